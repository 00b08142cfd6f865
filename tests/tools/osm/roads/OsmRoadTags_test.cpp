// How highway tags become a road of the routing chart: speeds from maxspeed in its many
// spellings, one-way rules, access, and the road types the guidance reads.
#include <gtest/gtest.h>

#include <string>

#include "tools/mapgen/osm/roads/OsmRoadTags.h"

namespace {

using osmimport::LookOfRoad;
using osmimport::OsmRoadLook;
using osmimport::OsmRoadTags;
using osmimport::ParseMaxSpeed;

// Each maxspeed spelling must come out in whole km/h: mph and knots are converted and rounded (30
// mph is 48.3, so 48; 10 knots is 18.5, so 19), country and zone codes map to fixed speeds, and
// anything over 120 or "none" is held at 120.
TEST(OsmRoadTags, MaxSpeedValuesGiveKilometresPerHourWithinTheGraphsRange) {
  struct Case {
    const char* value;
    int kmh;
  };
  // Text the parser cannot read gives 0, such as "signals", "fast", an unknown country code or an
  // unknown unit; "50;30" takes its first value and spaces around a number are ignored.
  const Case cases[] = {
      {"50", 50},           {"50 km/h", 50},   {"30 mph", 48},      {"20mph", 32},
      {"10 knots", 19},     {"RU:urban", 60},  {"RU:rural", 90},    {"FR:urban", 50},
      {"DE:rural", 100},    {"IT:urban", 50},  {"RU:living_street", 20},
      {"DE:zone30", 30},    {"DE:zone:20", 20}, {"FR:motorway", 120}, {"none", 120},
      {"walk", 5},          {"200", 120},      {"0", 0},            {"signals", 0},
      {"variable", 0},      {"", 0},           {"fast", 0},         {"50;30", 50},
      {" 40 ", 40},         {"XX:nowhere", 0}, {"60 furlongs", 0},
  };
  // The value is printed in quotes so an empty value or one with spaces shows plainly in a
  // failure.
  for (const Case& c : cases) EXPECT_EQ(ParseMaxSpeed(c.value), c.kmh) << '"' << c.value << '"';
}

// Expected kinds in the table: 1 for a two-way road, 2 one-way along the drawing (oneway=yes or 1,
// motorways, their links, roundabouts), 3 one-way against it (oneway=-1); oneway=no overrides a
// motorway's implied one-way.
TEST(OsmRoadTags, OneWayAccessAndTypeFollowTheTags) {
  struct Case {
    const char* label;
    OsmRoadTags tags;
    bool accepted;
    int kind;
    int speed;
    int type;
  };
  // Tags with only the highway value set; every other field keeps its default.
  auto road = [](const char* highway) {
    OsmRoadTags tags;
    tags.highway = highway;
    return tags;
  };
  // Takes the tags by value and returns the changed copy, so calls nest to set several fields on
  // one road.
  auto with = [](OsmRoadTags tags, std::string OsmRoadTags::*field, const char* value) {
    tags.*field = value;
    return tags;
  };
  // A motorcar value overrides a general access value either way: "no" plus cars "yes" gives an
  // open road, "yes" plus cars "private" gives destination-only; flags combine, as on the private
  // service road.
  const Case cases[] = {
      {"residential", road("residential"), true, 1, 30, 0},
      {"oneway yes", with(road("residential"), &OsmRoadTags::oneway, "yes"), true, 2, 30, 0},
      {"oneway 1", with(road("residential"), &OsmRoadTags::oneway, "1"), true, 2, 30, 0},
      {"oneway -1", with(road("residential"), &OsmRoadTags::oneway, "-1"), true, 3, 30, 0},
      {"oneway no", with(road("motorway"), &OsmRoadTags::oneway, "no"), true, 1, 110, 0},
      {"motorway is one-way", road("motorway"), true, 2, 110, 0},
      {"motorway link is one-way", road("motorway_link"), true, 2, 60, 3},
      {"roundabout", with(road("primary"), &OsmRoadTags::junction, "roundabout"), true, 2, 60, 1},
      {"reversible", with(road("residential"), &OsmRoadTags::oneway, "reversible"), false, 0, 0, 0},
      {"maxspeed", with(road("secondary"), &OsmRoadTags::maxspeed, "70"), true, 1, 70, 0},
      {"maxspeed forward on a one-way",
       with(with(road("tertiary"), &OsmRoadTags::oneway, "yes"), &OsmRoadTags::maxspeedForward,
            "20"),
       true, 2, 20, 0},
      {"service is a side road", road("service"), true, 1, 15, 2},
      {"living street", road("living_street"), true, 1, 10, 0},
      {"wide primary", with(road("primary"), &OsmRoadTags::lanes, "4"), true, 1, 60, 9},
      // Private and no-access roads alike: kept at their speed, open only to reach them.
      {"access no", with(road("residential"), &OsmRoadTags::access, "no"), true, 1, 30,
       jRoadType::kDestinationOnly},
      {"access no but cars yes",
       with(with(road("residential"), &OsmRoadTags::access, "no"), &OsmRoadTags::motorcar, "yes"),
       true, 1, 30, 0},
      {"private", with(road("residential"), &OsmRoadTags::access, "private"), true, 1, 30,
       jRoadType::kDestinationOnly},
      {"private service road", with(road("service"), &OsmRoadTags::vehicle, "private"), true, 1, 15,
       jRoadType::kSideRoad | jRoadType::kDestinationOnly},
      {"cars only with leave",
       with(with(road("residential"), &OsmRoadTags::access, "yes"), &OsmRoadTags::motorcar,
            "private"),
       true, 1, 30, jRoadType::kDestinationOnly},
      {"buses only", with(road("residential"), &OsmRoadTags::motorVehicle, "psv"), false, 0, 0, 0},
      {"highway area", with(road("service"), &OsmRoadTags::area, "yes"), false, 0, 0, 0},
      {"footway", road("footway"), false, 0, 0, 0},
      {"track left out", road("track"), false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const OsmRoadLook look = LookOfRoad(c.tags, false);
    EXPECT_EQ(look.accepted, c.accepted);
    // Rejected roads must name a reason; their kind, speed and type are not checked.
    if (!c.accepted) {
      EXPECT_FALSE(look.skipReason.empty());
      continue;
    }
    EXPECT_EQ(look.kind, c.kind);
    EXPECT_EQ(look.speedKmh, c.speed);
    EXPECT_EQ(look.type, c.type);
  }
  // With the second argument true a track is accepted, while the table above, run with false,
  // rejects it.
  EXPECT_TRUE(LookOfRoad(road("track"), true).accepted);
}

}  // namespace
