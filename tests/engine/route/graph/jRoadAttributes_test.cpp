/*
 * Checks the chart readers for road attributes against charts made in memory. GetRoadKind and
 * GetRoadSpeedAttr read a feature's attribute list, taking keys 1698 and 1699 over 1651 and 1653
 * whatever their order, and return 0 and -1 when nothing is found. PolylineLengthUnits adds up the
 * exact lengths of an object's segments and rounds only the total.
 */
#include "engine/route/graph/jRoadAttributes.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/map/chart/jChart.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tools/mapwriter/ChartBuilder.h"

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;

// All cases become features of one object, in table order, followed by one feature with no
// attribute list.
TEST(RoadAttributes, KindAndSpeedPreferTheNewerKeys) {
  struct Case {
    const char* label;
    std::vector<ChartAttr> attrs;
    int32_t kind;
    int32_t speed;
  };
  const Case cases[] = {
      {"none", {}, 0, -1},
      {"newer keys", {ChartAttr::Int(1698, 2), ChartAttr::Int(1699, 60)}, 2, 60},
      {"older keys", {ChartAttr::Int(1651, 3), ChartAttr::Int(1653, 20)}, 3, 20},
      {"both, older first",
       {ChartAttr::Int(1651, 1), ChartAttr::Int(1698, 4), ChartAttr::Int(1653, 5),
        ChartAttr::Int(1699, 110)},
       4,
       110},
      {"negative values", {ChartAttr::Int(1698, -2), ChartAttr::Int(1699, -7)}, -2, -7},
  };
  ChartBuilder builder;
  const uint32_t object = builder.AddObject({{0, 0}, {1, 1}});
  // Features are added in case order, so feature k + 1 holds case k. The reading loop below relies
  // on this.
  for (const Case& c : cases) builder.AddObjectFeature(object, builder.AddAttrList(1700, c.attrs));
  builder.AddObjectFeature(object);  // no attribute list at all
  jChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, builder.Build()));
  // Feature numbers start at 1 here.
  uint32_t feature = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(GetRoadKind(chart, *chart.Feature(feature)), c.kind);
    EXPECT_EQ(GetRoadSpeedAttr(chart, *chart.Feature(feature)), c.speed);
    ++feature;
  }
  EXPECT_EQ(GetRoadKind(chart, *chart.Feature(feature)), 0);
  EXPECT_EQ(GetRoadSpeedAttr(chart, *chart.Feature(feature)), -1);
}

// Rounding once is visible in halves. Each of its three segments is 1.414, so the sum 4.243 rounds
// to 4, while rounding each segment would give 3.
TEST(RoadAttributes, PolylineLengthSumsTheSegmentsAndRoundsOnce) {
  ChartBuilder builder;
  const uint32_t bent = builder.AddObject({{0, 0}, {3, 4}, {3, 10}});          // 5 + 6
  const uint32_t halves = builder.AddObject({{0, 0}, {1, 1}, {2, 2}, {3, 3}});  // 3 x 1.414
  const uint32_t single = builder.AddObject({{7, 7}});
  // The 4 000 000 000 units of wide fit in a uint32_t but not in an int32_t.
  const uint32_t wide = builder.AddObject({{-2000000000, 0}, {2000000000, 0}});
  jChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, builder.Build()));
  EXPECT_EQ(PolylineLengthUnits(chart, bent), 11u);
  EXPECT_EQ(PolylineLengthUnits(chart, halves), 4u);
  EXPECT_EQ(PolylineLengthUnits(chart, single), 0u);
  EXPECT_EQ(PolylineLengthUnits(chart, wide), 4000000000u);
  // An object the chart does not hold, and a single point, both measure 0.
  EXPECT_EQ(PolylineLengthUnits(chart, 99), 0u);
}

}  // namespace
