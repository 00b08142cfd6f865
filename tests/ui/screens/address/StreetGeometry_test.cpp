// Extents, midpoints, crossroads and houses on small charts made by the chart builder.
#include "ui/screens/address/StreetGeometry.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "tests/support/builders/AddressEntryBuilder.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartWord;
using screens::CrossroadInfo;

// Packs a feature reference with the index in the upper bits and the kind in the low byte, so
// Word(2, 5) is (5 << 8) | 2 = 1282; the midpoint cases use kind 1 for a point, 2 for an object, 4
// for a parts block and 8 for a sub-feature block.
uint32_t Word(uint8_t kind, uint32_t index) { return (index << 8) | kind; }

struct StreetChart {
  ChartBuilder builder;
  // Adds one polyline object and ties it to an attribute list carrying the street name and type
  // word, so the test can place streets with a single call; classCode lets a street be given
  // another class.
  uint32_t Street(std::u16string name, std::u16string type, std::vector<mapwriter::ChartPoint> points,
                  uint16_t classCode = 1700) {
    const uint32_t list = builder.AddAttrList(
        classCode, {ChartAttr::Text(102, name), ChartAttr::Int(133, 0), ChartAttr::Text(148, type)});
    return builder.AddObjectFeature(builder.AddObject(std::move(points)), list);
  }
};

TEST(StreetGeometry, CrossroadsOnePerCrossingStreetNoneForASelfTouchingStreet) {
  // Switched to 1251 for the Cyrillic street names and set back to 1252 at the end so later tests
  // see the usual page.
  shellbase::SetUiCodePage(1251);
  StreetChart map;
  map.Street(u"Речная", u"улица", {{0, 0}, {1000, 0}});
  map.Street(u"Речная", u"#", {{1000, 0}, {2000, 0}});
  map.Street(u"Лесная", u"улица", {{1000, -1000}, {1000, 0}, {1000, 1000}});
  map.Street(u"Лесная", u"улица", {{2000, -1000}, {2000, 0}, {2000, 1000}});
  map.Street(u"Аллея", u"проспект", {{500, 0}, {500, 900}});
  map.Street(u"Мимо", u"улица", {{3000, 3000}, {1500, 10}});  // overlapping box, no shared vertex
  // Though it shares (0,0) with Речная, the single expected result shows a street of class 1659 is
  // not reported.
  map.Street(u"Скрытая", u"улица", {{0, 0}, {0, 500}}, 1659);
  // The two Сама pieces touch only each other, so Сама is found but has no crossroads.
  map.Street(u"Сама", u"улица", {{5000, 5000}, {6000, 5000}});
  map.Street(u"Сама", u"улица", {{6000, 5000}, {7000, 5000}});
  jUpdatableChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, map.builder.Build()));

  std::vector<CrossroadInfo> results;
  // The return value says whether the street was found, and results holds one entry per crossing
  // street name.
  ASSERT_EQ(screens::FindCrossroad(u"Речная", u"улица", &chart, results), 1);
  ASSERT_EQ(results.size(), 1u);  // Аллея's (500,0) is no vertex of Речная
  EXPECT_EQ(results[0].name, u"Лесная");
  EXPECT_EQ(results[0].typeWord, u"улица");
  EXPECT_EQ(results[0].point.x, 1000);
  EXPECT_EQ(results[0].point.y, 0);

  ASSERT_EQ(screens::FindCrossroad(u"Сама", u"улица", &chart, results), 1);
  EXPECT_TRUE(results.empty());
  // An unknown name, an empty name and a null chart all return 0.
  EXPECT_EQ(screens::FindCrossroad(u"Нет", u"улица", &chart, results), 0);
  EXPECT_EQ(screens::FindCrossroad(u"", u"улица", &chart, results), 0);
  EXPECT_EQ(screens::FindCrossroad(u"Речная", u"улица", nullptr, results), 0);

  ASSERT_EQ(screens::FindCrossroad(u"Лесная", u"улица", &chart, results), 1);
  CrossroadInfo info;
  // Picks out the entry for Речная from the crossroads of Лесная; a type word that does not match
  // returns 0.
  EXPECT_EQ(screens::FindCrossroadInfo(u"Речная", u"улица", results, info), 1);
  // Walked from the highest feature down, the last street object with a shared vertex is the
  // one at x = 1000.
  EXPECT_EQ(info.point.x, 1000);
  EXPECT_EQ(screens::FindCrossroadInfo(u"Речная", u"проспект", results, info), 0);
  shellbase::SetUiCodePage(1252);
}

TEST(StreetGeometry, MidpointsBoxesAndLengths) {
  ChartBuilder builder;
  const uint32_t ten = builder.AddObject({{0, 0}, {10, 0}});
  const uint32_t three = builder.AddObject({{0, 0}, {-3, 0}});
  const uint32_t single = builder.AddObject({{7, 7}});
  const uint32_t legA = builder.AddObject({{0, 0}, {0, 4}});
  // Stored from (10,4) to (0,4); the true flag in the parts block below makes it walk as (0,4) to
  // (10,4).
  const uint32_t legB = builder.AddObject({{10, 4}, {0, 4}});  // walked backwards: (0,4) to (10,4)
  const uint32_t parts = builder.AddPartsBlock({ChartWord::Part(legA), ChartWord::Part(legB, true)});
  const uint32_t composite = builder.AddSubFeatureBlock({ChartWord::SubObject(three)});
  const uint32_t point = builder.AddPoint(-5, 9);
  jUpdatableChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, builder.Build()));

  struct Case {
    const char* label;
    uint32_t word;
    jPoint expected;
  } cases[] = {
      {"two points, length 10", Word(2, ten), {5, 0}},
      {"half 1.5 rounds away from zero", Word(2, three), {-2, 0}},
      {"parts, the second backwards", Word(4, parts), {3, 4}},
      {"sub-features: box centre, truncated", Word(8, composite), {-1, 0}},
      {"point", Word(1, point), {-5, 9}},
      {"no geometry", 0, {0, 0}},
  };
  for (const Case& c : cases) {
    // Starts at 99 so the test can tell a written result from an untouched one.
    jPoint out{99, 99};
    screens::FeatureMidpoint(out, chart, c.word);
    EXPECT_EQ(out.x, c.expected.x) << c.label;
    EXPECT_EQ(out.y, c.expected.y) << c.label;
  }
  jPoint untouched{42, 42};
  // A one-vertex object has no path to halve, so the output keeps its old value.
  screens::FeatureMidpoint(untouched, chart, Word(2, single));
  EXPECT_EQ(untouched.x, 42);

  EXPECT_DOUBLE_EQ(screens::ObjectPathLength(chart, ten), 10.0);
  jPoint min{0, 0};
  jPoint max{0, 0};
  // Grows the box to take in both legs, so max becomes (10,4); word 0 below leaves the box as it
  // was.
  screens::ExtendBoxByFeature(min, max, chart, Word(4, parts));
  EXPECT_EQ(max.x, 10);
  EXPECT_EQ(max.y, 4);
  screens::ExtendBoxByFeature(min, max, chart, 0);
  EXPECT_EQ(min.x, 0);
  // Boxes that only touch at the corner (10,10) count as overlapping.
  EXPECT_EQ(screens::BoxesOverlap({0, 0}, {10, 10}, {10, 10}, {20, 20}), 1);
  EXPECT_EQ(screens::BoxesOverlap({0, 0}, {10, 10}, {11, 0}, {20, 20}), 0);
}

TEST(StreetGeometry, HousesOfABlockAndBeyondIt) {
  testsupport::MapFixtureHost host;
  testsupport::TempFolder folder;
  testsupport::AddressEntryBuilder address;
  // Block 4 gets two houses at coordinates given in radians; the first label is stored as
  // 1251-encoded bytes and is expected back as UTF-16 text.
  address
      .House(4, 55.0 * kRadiansPerDegree, 37.0 * kRadiansPerDegree,
             platform::EncodeCodePage(1251, u"1а"))
      .House(4, 55.5 * kRadiansPerDegree, 37.5 * kRadiansPerDegree, "3");
  testsupport::AddressMapFile file;
  ChartBuilder chart;
  // A one-object chart, so the map file has chart data alongside the address block.
  chart.AddObjectFeature(chart.AddObject({{0, 0}, {10, 0}}));
  ASSERT_TRUE(file.Write(folder.File(u"h.dcm"), chart.Build(), address.Build()));
  ASSERT_NE(testsupport::OpenRoadMap(host, folder.File(u"h.dcm")), nullptr);
  jChartSet* mapSet = jChartSet::Of(host.context.MapTable().Entry(0)->MapSet());

  std::u16string text;
  // Set to -1 so the test can see whether a call wrote a coordinate.
  double point[2] = {-1.0, -1.0};
  for (int repeat = 0; repeat < 2; ++repeat) {  // the second round reads the cached block
    // House indexes start at 1 within the block.
    screens::GetHouse(text, mapSet, 4, 1, point);
    EXPECT_EQ(text, u"1а");
    EXPECT_NEAR(point[0], 55.0 * kRadiansPerDegree, 1e-6);
    screens::GetHouse(text, mapSet, 4, 2, point);
    EXPECT_EQ(text, u"3");
    EXPECT_NEAR(point[1], 37.5 * kRadiansPerDegree, 1e-6);
  }
  point[0] = point[1] = -1.0;
  // Index 3 lies past the two houses, so the text is empty and the point keeps its -1 values.
  screens::GetHouse(text, mapSet, 4, 3, point);
  EXPECT_EQ(text, u"");
  EXPECT_EQ(point[0], -1.0);
  screens::GetHouse(text, mapSet, 9, 1, point);
  EXPECT_EQ(text, u"");
  screens::GetHouse(text, nullptr, 4, 1, point);
  EXPECT_EQ(text, u"");
  // Drops the cached block so it does not outlive the map opened here.
  screens::ForgetHouseBlock();
}

}  // namespace
