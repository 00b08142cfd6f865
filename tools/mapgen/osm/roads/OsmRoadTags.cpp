/*
 * Turns the tags of one highway way into what the routing chart records. LookOfRoad first classes
 * the highway value with ParseHighway, then drops areas, roads closed to cars and reversible
 * one-ways, and then settles the direction, the speed and the road type. Speeds come from
 * ParseMaxSpeed on maxspeed or its directional forms, which reads numbers with units, or zone
 * values through ZoneValue and the zone table. When no tag gives a speed, ClassSpeedKmh supplies
 * one. Parsed speeds pass Clamp, so they lie in kMinSpeedKmh to kMaxSpeedKmh, or are 0 when the
 * value says nothing usable.
 */
#include "tools/mapgen/osm/roads/OsmRoadTags.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace osmimport {

namespace {

constexpr double kKmhPerMph = 1.609344;
constexpr double kKmhPerKnot = 1.852;
constexpr int kWalkKmh = 5;
constexpr int kWideRoadLanes = 4;

// Lowers ASCII letters only; other bytes, including those of multi-byte UTF-8 characters, are
// copied unchanged.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Zero, negative and NaN inputs all fail the test and give 0, the result for nothing usable.
// Anything else is capped at 1000 before lround so the long cannot overflow, then held to 1-120:
// 0.3 gives 1 and 200 gives 120.
int Clamp(double kmh) {
  if (!(kmh > 0.0)) return 0;
  const long rounded = std::lround(std::min(kmh, 1000.0));
  return static_cast<int>(std::clamp<long>(rounded, kMinSpeedKmh, kMaxSpeedKmh));
}

// Implicit limits by zone, for the countries whose zones differ from the common values below.
struct ZoneSpeed {
  const char* country;  // "" for every country
  const char* zone;
  double kmh;
};

// Searched in order and the first match wins, so the country rows must stay ahead of the rows for
// every country: "RU:urban" finds 60 before the common 50. The mile rows are converted here, so 60
// mph is 96.56 km/h, which Clamp rounds to 97.
constexpr ZoneSpeed kZoneSpeeds[] = {
    {"ru", "urban", 60},         {"ru", "living_street", 20}, {"by", "urban", 60},
    {"by", "living_street", 20}, {"kz", "urban", 60},         {"kz", "living_street", 20},
    {"ua", "living_street", 20}, {"ru", "rural", 90},         {"ru", "motorway", 110},
    {"by", "motorway", 110},     {"fr", "rural", 80},         {"de", "rural", 100},
    {"", "urban", 50},           {"", "rural", 90},           {"", "trunk", 100},
    {"", "motorway", 130},       {"", "living_street", 10},   {"", "pedestrian_zone", 10},
    {"", "school", 30},          {"", "bicycle_road", 30},    {"", "walk", kWalkKmh},
    {"", "nsl_restricted", 30 * kKmhPerMph}, {"", "nsl_single", 60 * kKmhPerMph},
    {"", "nsl_dual", 70 * kKmhPerMph},
};

// "RU:urban", "DE:zone30", "DE:zone:30", "GB:nsl_single".
int ZoneValue(std::string_view value) {
  const size_t colon = value.find(':');
  if (colon == std::string_view::npos) return 0;
  const std::string country = Lower(value.substr(0, colon));
  std::string zone = Lower(value.substr(colon + 1));
  // Both "DE:zone30" and "DE:zone:30" give 30. atoi stops at the first non-digit, and a value with
  // no digits gives 0.
  if (zone.rfind("zone", 0) == 0) {
    std::string_view digits = std::string_view(zone).substr(4);
    if (!digits.empty() && digits.front() == ':') digits.remove_prefix(1);
    const int kmh = std::atoi(std::string(digits).c_str());
    return kmh > 0 ? Clamp(kmh) : 0;
  }
  // The country is compared lowercased, so "RU" matches "ru". "FR:motorway" has no French row, so
  // it takes the common 130, which Clamp holds to 120.
  for (const ZoneSpeed& z : kZoneSpeeds) {
    if (zone == z.zone && (country == z.country || z.country[0] == '\0')) return Clamp(z.kmh);
  }
  return 0;
}

}  // namespace

bool ParseHighway(std::string_view highway, bool includeTracks, OsmRoadClass* roadClass,
                  bool* link) {
  struct Entry {
    const char* value;
    OsmRoadClass roadClass;
    bool link;
  };
  static constexpr Entry kEntries[] = {
      {"motorway", OsmRoadClass::Motorway, false},
      {"motorway_link", OsmRoadClass::Motorway, true},
      {"trunk", OsmRoadClass::Trunk, false},
      {"trunk_link", OsmRoadClass::Trunk, true},
      {"primary", OsmRoadClass::Primary, false},
      {"primary_link", OsmRoadClass::Primary, true},
      {"secondary", OsmRoadClass::Secondary, false},
      {"secondary_link", OsmRoadClass::Secondary, true},
      {"tertiary", OsmRoadClass::Tertiary, false},
      {"tertiary_link", OsmRoadClass::Tertiary, true},
      {"unclassified", OsmRoadClass::Unclassified, false},
      {"road", OsmRoadClass::Unclassified, false},
      {"residential", OsmRoadClass::Residential, false},
      {"living_street", OsmRoadClass::LivingStreet, false},
      {"service", OsmRoadClass::Service, false},
      {"track", OsmRoadClass::Track, false},
  };
  // On false the outputs are not written, also for a track when tracks are excluded.
  for (const Entry& e : kEntries) {
    if (highway != e.value) continue;
    if (e.roadClass == OsmRoadClass::Track && !includeTracks) return false;
    *roadClass = e.roadClass;
    *link = e.link;
    return true;
  }
  return false;
}

int ParseMaxSpeed(std::string_view value) {
  value = Trim(value.substr(0, value.find(';')));
  if (value.empty()) return 0;
  const std::string lower = Lower(value);
  // "none" maps to the top of the range rather than to 0, so an unlimited road gets the fastest
  // speed the chart stores.
  if (lower == "none") return kMaxSpeedKmh;
  if (lower == "walk") return kWalkKmh;
  // A value that does not start with a digit can only be a zone; ZoneValue gets the untrimmed-case
  // text and lowers it itself.
  if (lower[0] < '0' || lower[0] > '9') return ZoneValue(value);
  char* end = nullptr;
  // Only the text before the first ';' is read here. strtod leaves end at the unit: "30 mph" gives
  // 30 and " mph", which trims to "mph" and becomes Clamp(48.28) = 48. A bare number is km/h, and
  // an unknown unit gives 0.
  const double number = std::strtod(lower.c_str(), &end);
  const std::string_view unit = Trim(std::string_view(end));
  if (unit.empty() || unit == "km/h" || unit == "kmh" || unit == "kph") return Clamp(number);
  if (unit == "mph") return Clamp(number * kKmhPerMph);
  if (unit == "knots") return Clamp(number * kKmhPerKnot);
  return 0;
}

int ClassSpeedKmh(OsmRoadClass roadClass, bool link) {
  switch (roadClass) {
    case OsmRoadClass::Motorway:
      return link ? 60 : 110;
    case OsmRoadClass::Trunk:
      return link ? 50 : 90;
    case OsmRoadClass::Primary:
      return link ? 40 : 60;
    case OsmRoadClass::Secondary:
      return link ? 40 : 50;
    case OsmRoadClass::Tertiary:
      return link ? 30 : 40;
    case OsmRoadClass::Unclassified:
    case OsmRoadClass::Residential:
      return 30;
    case OsmRoadClass::LivingStreet:
      return 10;
    case OsmRoadClass::Service:
      return 15;
    case OsmRoadClass::Track:
      return 10;
  }
  // Reached only for a value outside the enum, since every named class returns inside the switch.
  return 30;
}

OsmRoadLook LookOfRoad(const OsmRoadTags& tags, bool includeTracks) {
  OsmRoadLook look;
  if (!ParseHighway(tags.highway, includeTracks, &look.roadClass, &look.link)) {
    look.skipReason = "highway ways of other kinds";
    return look;
  }
  if (tags.area == "yes") {
    look.skipReason = "highway areas";
    return look;
  }
  // The most specific access tag that is given decides.
  std::string access;
  // A non-empty tag ends the search even when it permits: access=no with motorcar=yes reads as
  // yes, so the road is neither skipped nor private.
  for (const std::string* value : {&tags.motorcar, &tags.motorVehicle, &tags.vehicle, &tags.access}) {
    if (!value->empty()) {
      access = *value;
      break;
    }
  }
  if (access == "agricultural" || access == "forestry" || access == "emergency" ||
      access == "psv" || access == "bus" || access == "military") {
    look.skipReason = "roads closed to cars";
    return look;
  }
  // A gated drive or a yard with no entry for the public still leads to the addresses on it:
  // kept, but never a way through, whichever way routes are counted.
  const bool privateRoad =
      access == "private" || access == "no" || access == "delivery" || access == "discouraged";

  const bool roundabout = tags.junction == "roundabout" || tags.junction == "circular";
  const std::string oneway = Lower(tags.oneway);
  enum class Way { Both, Along, Against } way = Way::Both;
  // Only these spellings mean one-way. "no" or any other value keeps the road two-way, and an
  // untagged roundabout or motorway runs one-way along its points.
  if (oneway == "yes" || oneway == "1" || oneway == "true") {
    way = Way::Along;
  } else if (oneway == "-1" || oneway == "reverse") {
    way = Way::Against;
  } else if (oneway == "reversible" || oneway == "alternating") {
    look.skipReason = "reversible one-way roads";
    return look;
  } else if (oneway.empty() && (roundabout || look.roadClass == OsmRoadClass::Motorway)) {
    way = Way::Along;
  }
  look.kind = way == Way::Along     ? jRoadKind::kOneWay
              : way == Way::Against ? jRoadKind::kOneWayAgainst
                                    : jRoadKind::kTwoWay;

  int speed = ParseMaxSpeed(tags.maxspeed);
  // Directional limits are used only when plain maxspeed gives nothing. A one-way road takes the
  // limit of its own direction. A two-way road takes the lower of two given limits, or else the
  // one given: forward 50 with no backward gives 50.
  if (speed == 0) {
    const int forward = ParseMaxSpeed(tags.maxspeedForward);
    const int backward = ParseMaxSpeed(tags.maxspeedBackward);
    if (way == Way::Along) {
      speed = forward;
    } else if (way == Way::Against) {
      speed = backward;
    } else if (forward != 0 && backward != 0) {
      speed = std::min(forward, backward);
    } else {
      speed = std::max(forward, backward);
    }
  }
  if (speed == 0) speed = ClassSpeedKmh(look.roadClass, look.link);
  look.speedKmh = std::clamp(speed, kMinSpeedKmh, kMaxSpeedKmh);

  // The first matching case wins, so a roundabout link is a roundabout, not a ramp.
  if (roundabout) {
    look.type = jRoadType::kRoundabout;
  } else if (look.link) {
    look.type = jRoadType::kRamp;
  } else if (look.roadClass == OsmRoadClass::Service || look.roadClass == OsmRoadClass::Track) {
    look.type = jRoadType::kSideRoad;
  } else if (way == Way::Both && look.roadClass <= OsmRoadClass::Secondary &&
             std::atoi(tags.lanes.c_str()) >= kWideRoadLanes) {
    // Reached for a two-way road of Secondary class or higher in enum order with at least four
    // lanes; atoi reads a non-numeric lanes tag as 0.
    look.type = jRoadType::kSideMatters;
  }
  // The flag is or-ed onto whatever type was chosen, kNone included, so a private roundabout keeps
  // its roundabout type.
  if (privateRoad) look.type |= jRoadType::kDestinationOnly;
  look.accepted = true;
  return look;
}

}  // namespace osmimport
