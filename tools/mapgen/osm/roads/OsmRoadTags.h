// How the tags of a highway way become a road of the routing chart: its class, its road kind
// (attribute 1698: two-way, one-way along the way, one-way against it), its speed (attribute
// 1699, km/h 1-120) from maxspeed or the class, and its road type (attribute 1697: 1 roundabout,
// 2 side road, 3 a ramp entered with a turn, 9 a wide road whose side matters on arrival; the
// destination-only flag added for roads cars may use only with leave, access=private or no).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/map/chart/jChartKeys.h"
#include "tools/mapgen/osm/OsmData.h"

namespace osmimport {

// Most important first: when a routing chart has to shed roads to fit, it sheds from the end.
enum class OsmRoadClass : uint8_t {
  Motorway,
  Trunk,
  Primary,
  Secondary,
  Tertiary,
  Unclassified,
  Residential,
  LivingStreet,
  Service,
  Track,
};
inline constexpr int kOsmRoadClassCount = 10;

inline constexpr int kMinSpeedKmh = 1;
inline constexpr int kMaxSpeedKmh = 120;

// The class of a highway value; false for values that are no road for cars (footway, cycleway,
// pedestrian, construction...) and for tracks unless they are included.
bool ParseHighway(std::string_view highway, bool includeTracks, OsmRoadClass* roadClass,
                  bool* link);

// Speed in km/h of a maxspeed value: "50", "50 km/h", "30 mph", "walk", "none", zone values such
// as "RU:urban", "DE:rural", "FR:motorway", "RU:living_street"; the first of several values
// separated by ';'. 0 when the value says nothing usable ("signals", "variable", garbage).
// Results are clamped to 1-120.
int ParseMaxSpeed(std::string_view value);

int ClassSpeedKmh(OsmRoadClass roadClass, bool link);

// What one highway way is on the routing chart.
struct OsmRoadLook {
  bool accepted = false;
  std::string skipReason;  // when not accepted: one line of the skipped report
  OsmRoadClass roadClass = OsmRoadClass::Residential;
  bool link = false;
  int32_t kind = jRoadKind::kTwoWay;
  int32_t speedKmh = 0;
  int32_t type = jRoadType::kNone;
};

OsmRoadLook LookOfRoad(const OsmRoadTags& tags, bool includeTracks);

}  // namespace osmimport
