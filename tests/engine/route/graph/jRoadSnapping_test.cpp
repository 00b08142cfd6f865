// Nearest-road searches and road sides (engine/route/graph/jRoadSnapping.cpp).
#include "engine/route/graph/jRoadSnapping.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/builders/RoadMapBuilder.h"

namespace {

using testsupport::RoadMapBuilder;
using testsupport::RoadSpec;

class RoadSnapping : public ::testing::Test {
 protected:
  void Load(const RoadMapBuilder& map) {
    chart = std::make_unique<jUpdatableChart>();
    ASSERT_TRUE(testsupport::LoadChartBytes(*chart, map.Chart()));
  }
  std::unique_ptr<jUpdatableChart> chart;
};

// Road 1 A-B-C (bent at B), road 2 D-E parallel below, object 3 F-G no road, 4 a restriction.
// A (0, 0) to B (4000, 0) to C (6000, 2000); D-E at y 3000 and F-G at y 3500, x 0 to 8000.
RoadMapBuilder SnapMap() {
  RoadMapBuilder map;
  map.Node('A', 0, 0).Node('B', 4000, 0).Node('C', 6000, 2000);
  map.Node('D', 0, 3000).Node('E', 8000, 3000);
  map.Node('F', 0, 3500).Node('G', 8000, 3500);
  map.Road("ABC");
  map.Road("DE", RoadSpec().Kind(3));
  map.Object("FG");
  map.TurnBan(1, 2);
  return map;
}

TEST_F(RoadSnapping, NearestRoadsAreSortedAndKeepTheirBestPoint) {
  Load(SnapMap());
  jNearRoad found[kMaxNearRoads];
  struct Case {
    const char* label;
    double x, y, radius;
    int count;
    int expected;
    uint32_t firstRoad;
    int32_t segment;
    double t;
    double distance;
  };
  const Case cases[] = {
      {"inside the first segment", 1000, 500, 5000, 32, 2, 1, 0, 0.25, 500},
      {"at the corner vertex", 4000, -300, 5000, 32, 2, 1, 0, 1.0, 300},
      {"beyond the last point", 6800, 1800, 1500, 32, 2, 1, 1, 1.0, 824.62112512353212},
      {"near the lower road", 2000, 2900, 5000, 32, 2, 2, 0, 0.25, 100},
      {"the count caps the list", 2000, 2900, 5000, 1, 1, 2, 0, 0.25, 100},
      {"the radius keeps roads out", 1000, 500, 400, 32, 0, 0, 0, 0, 0},
      {"the no-road object is not a road", 2000, 3600, 200, 32, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const int n = FindNearestRoads(*chart, c.x, c.y, c.radius, c.count, found);
    ASSERT_EQ(n, c.expected);
    if (n == 0) continue;
    EXPECT_EQ(found[0].road, c.firstRoad);
    EXPECT_EQ(found[0].segment, c.segment);
    EXPECT_DOUBLE_EQ(found[0].t, c.t);
    EXPECT_NEAR(found[0].distance, c.distance, 1e-9);
    for (int i = 1; i < n; ++i) EXPECT_LE(found[i - 1].distance, found[i].distance);
  }
}

TEST_F(RoadSnapping, ALaterRoadGoesBeforeOneAtTheSameDistance) {
  RoadMapBuilder map;
  map.Node('A', 0, 0).Node('B', 4000, 0).Node('C', 0, 2000).Node('D', 4000, 2000);
  map.Road("AB");
  map.Road("CD");
  Load(map);
  jNearRoad found[2];
  ASSERT_EQ(FindNearestRoads(*chart, 2000, 1000, 5000, 2, found), 2);
  EXPECT_EQ(found[0].road, 2u);
  EXPECT_EQ(found[1].road, 1u);
  // A full list shrinks the radius to its largest distance: a tie still enters.
  ASSERT_EQ(FindNearestRoads(*chart, 2000, 1000, 5000, 1, found), 1);
  EXPECT_EQ(found[0].road, 2u);
}

TEST_F(RoadSnapping, SnapToGraphSkipsRoadsWithoutADirection) {
  RoadMapBuilder map = SnapMap();
  Load(map);
  jRouter router;
  ASSERT_EQ(router.BuildGraph(chart.get()), 1);
  jNearRoad found[4];
  ASSERT_EQ(SnapToGraph(router, 2000, 2900, 4, 5000, found), 2);
  EXPECT_EQ(found[0].road, 2u);
  router.roadInfo[2] &= ~0xFFu;  // road 2 closed to all traffic
  ASSERT_EQ(SnapToGraph(router, 2000, 2900, 4, 5000, found), 1);
  EXPECT_EQ(found[0].road, 1u);
  jRouter empty;
  EXPECT_EQ(SnapToGraph(empty, 0, 0, 4, 5000, found), 0);
}

// A finish on a junction of a two-way road X-J and a one-way road from Y to J: on the one-way
// road the point is reached only after driving all of it, from Y.
TEST_F(RoadSnapping, AFinishOnAJunctionPrefersARoadThatReachesIt) {
  RoadMapBuilder map;
  map.Node('X', 0, 0).Node('J', 4000, 0).Node('Y', 8000, 0);
  const uint32_t xj = map.Road("XJ");
  const uint32_t jy = map.Road("JY", RoadSpec().Kind(3));  // one-way from Y to J
  Load(map);
  jRouter router;
  ASSERT_EQ(router.BuildGraph(chart.get()), 1);
  struct Case {
    const char* label;
    double x, y;
    bool ignoreOneWay;
    uint32_t road;
  };
  const Case cases[] = {
      {"on the junction", 4000, 0, false, xj},
      {"on the junction, one-way roads ignored", 4000, 0, true, jy},
      {"nearer the one-way road", 4010, 5, false, jy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    jRoadSnap snaps[kMaxNearRoads];
    const int n = SnapToRoads(*chart, c.x, c.y, kMaxNearRoads, snaps, 1000, false);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(snaps[0].road, jy) << "the later road goes first";
    PreferReachableFinish(router, snaps, n, c.ignoreOneWay);
    EXPECT_EQ(snaps[0].road, c.road);
    EXPECT_NE(snaps[1].road, snaps[0].road);
  }
}

TEST_F(RoadSnapping, SnapToRoadsGivesThePointTheOffsetAndTheBearing) {
  Load(SnapMap());
  jRoadSnap snaps[4];
  // On the bent part B-C: 4000 units to B, then half of B-C's 2828.4.
  ASSERT_EQ(SnapToRoads(*chart, 5000 + 100, 1000 - 100, 1, snaps, 1000, true), 1);
  EXPECT_EQ(snaps[0].road, 1u);
  EXPECT_NEAR(snaps[0].point.x, 5000, 1e-9);
  EXPECT_NEAR(snaps[0].point.y, 1000, 1e-9);
  EXPECT_EQ(snaps[0].offset, 4000 + 1414);
  EXPECT_NEAR(snaps[0].bearingDeg, 135.0, 1e-9);  // east-south-east on the chart: south-east
  ASSERT_EQ(SnapToRoads(*chart, 5000 + 100, 1000 - 100, 1, snaps, 1000, false), 1);
  EXPECT_EQ(snaps[0].bearingDeg, 0.0);
  EXPECT_EQ(SnapToRoads(*chart, 5000, 1000, 4, snaps, 10, true), 1);
  EXPECT_EQ(SnapToRoads(*chart, 20000, 20000, 4, snaps, 10, true), 0);
}

TEST_F(RoadSnapping, RoadSideTellsWhichTrafficPassesTheTap) {
  // Road 1 runs east A-B then turns south-east to C; chart y grows southward.
  Load(SnapMap());
  struct Case {
    const char* label;
    double x, y;
    bool leftTraffic;
    int32_t expected;
  };
  const Case cases[] = {
      {"north of an eastward road: its left", 2000, -300, false, 1},
      {"south of it: its right", 2000, 300, false, -1},
      {"left-hand traffic flips", 2000, -300, true, -1},
      {"on the line", 2000, 0, false, 0},
      {"outside the right-turn corner", 4100, -200, false, 1},
      {"on the first segment's line past the corner", 4300, 0, false, 1},
      {"nothing near", 20000, 20000, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(RoadSideAt(*chart, c.x, c.y, 1000, c.leftTraffic), c.expected);
  }
}

}  // namespace
