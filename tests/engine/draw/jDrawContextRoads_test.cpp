// The drawing context's road services for taps and guidance (engine/draw/jDrawContextRoads.cpp):
// the road and side under a tap, and the driven-road log kept by the context.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRoutingIndex.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::HeadlessDrawContext;
using testsupport::HeadlessLocks;
using testsupport::RoadMapBuilder;
using testsupport::RoadMapFile;

// Road 1 runs east from A to B, then south-east to C; road 2 runs east from D to E further
// south. Chart y grows southward; one unit is 0.1 m.
RoadMapBuilder TapMap() {
  RoadMapBuilder map;
  map.Node('A', 0, 0).Node('B', 4000, 0).Node('C', 6000, 2000);
  map.Node('D', 0, 3000).Node('E', 8000, 3000);
  map.Road("ABC");
  map.Road("DE");
  return map;
}

// Roads 1 A-B, 2 B-C, 3 C-D in a row, 2000 units (200 m) each at 50 km/h.
RoadMapBuilder RowMap() {
  RoadMapBuilder map("A-B-C-D");
  map.Road("AB");
  map.Road("BC");
  map.Road("CD");
  return map;
}

// A context whose current map is a road map written to the program folder, its base chart
// loaded, at view scale 1:10000 on a 400 x 400 view centred on chart point (2000, 1000).
class DrawContextRoads : public ::testing::Test {
 protected:
  void Open(const RoadMapBuilder& map, const RoadMapFile& file = {}) {
    const std::u16string path = folder.File(u"roads.dcm");
    ASSERT_TRUE(file.Write(path, map.Chart()));
    ASSERT_TRUE(testsupport::AddUnopenedMap(context, path));
    ASSERT_EQ(context.SelectMapByName(path), 0);
    chart = BaseChartOf(context.MapHost(), context.MapTable().current);
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(context.SetViewSize(400, 400));
    // The view's scale true where the map is, as the chart's is: one pixel is 2.5 m.
    context.SetTrueScale(true);
    ShowAtScale(10000.0);
  }
  void ShowAtScale(double scale) {
    const jGeoPoint centre = GeoOf(2000, 1000);
    const jPoint anchor{200, 200};
    context.SetView(scale, &centre, &anchor);
  }
  jGeoPoint GeoOf(double x, double y) const {
    jGeoPoint point;
    chart->Projection()->Inverse(jPointD{x, y}, point.latitude, point.longitude);
    return point;
  }
  // The tap that lands on chart point (x, y).
  int32_t TapAt(double x, double y) {
    const jGeoPoint point = GeoOf(x, y);
    jPoint pixel;
    EXPECT_TRUE(context.GeoToScreen(point.latitude, point.longitude, pixel));
    return context.RoadSideAt(pixel.x, pixel.y);
  }

  testsupport::ScopedProgramFolder folder;
  testsupport::FakeClock clock;
  HeadlessDrawContext context;
  jUpdatableChart* chart = nullptr;
};

TEST_F(DrawContextRoads, ATapPicksTheRoadAndTheDirectionPassingItsSide) {
  Open(TapMap());
  // At 1:10000 the radius of ten points (3.53 mm) is 35.3 m: 353 chart units.
  struct Case {
    const char* label;
    double x, y;
    int32_t expected;
  };
  const Case cases[] = {
      {"north of an eastward road: its backward traffic", 2000, -300, 1},
      {"south of it: its forward traffic", 2000, 300, -1},
      {"north of the lower road", 2000, 2700, 2},
      {"outside the corner of a right turn", 4100, -200, 1},
      {"beyond the radius", 2000, -420, 0},
      {"between the roads, far from both", 1000, 1500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(TapAt(c.x, c.y), c.expected);
  }
  // The radius is a length on the screen: at half the map scale it covers twice the ground.
  ShowAtScale(20000.0);
  EXPECT_EQ(TapAt(2000, -420), 1);
  EXPECT_EQ(TapAt(2000, -800), 0);
}

TEST_F(DrawContextRoads, OnALeftHandTrafficMapTheSidesSwap) {
  RoadMapFile file;
  file.leftTraffic = true;
  Open(TapMap(), file);
  EXPECT_EQ(TapAt(2000, -300), -1);
  EXPECT_EQ(TapAt(2000, 300), 1);
}

TEST_F(DrawContextRoads, ATapFindsNothingWithoutAMapOrTheMapTableLock) {
  EXPECT_EQ(context.RoadSideAt(200, 200), 0);  // no map at all
  Open(TapMap());
  const int taken = context.locks.TimesTaken(HeadlessLocks::kMapData);
  EXPECT_EQ(TapAt(2000, -300), 1);
  EXPECT_GT(context.locks.TimesTaken(HeadlessLocks::kMapData), taken);
  context.locks.SetRefuse(HeadlessLocks::kMapData, true);
  EXPECT_EQ(TapAt(2000, -300), 0);
  context.locks.SetRefuse(HeadlessLocks::kMapData, false);
  context.locks.SetRefuse(HeadlessLocks::kView, true);
  EXPECT_EQ(TapAt(2000, -300), 0);
}

TEST_F(DrawContextRoads, DrivenRoadsAreLoggedOnTheCurrentMapsGraphAtTheTickInSeconds) {
  Open(RowMap());
  ASSERT_EQ(LoadRoutingIndex(context, *chart, u"*"), 1);
  const int routeTaken = context.locks.TimesTaken(HeadlessLocks::kRoute);
  const int logTaken = context.locks.TimesTaken(HeadlessLocks::kPositionLog);

  clock.SetTicks(100 * 1000 + 999);
  EXPECT_EQ(context.LogDrivenRoad(1, 2, 0), 255);  // B-C entered forwards
  ASSERT_EQ(context.drivenRoads.Count(), 1);
  EXPECT_EQ(context.drivenRoads.Entries()[0].enteredS, 100u);
  EXPECT_EQ(context.drivenRoads.Entries()[0].road, -2);

  clock.SetTicks(150 * 1000);
  EXPECT_EQ(context.LogDrivenRoad(2, 3, 0), 255);
  ASSERT_EQ(context.drivenRoads.Count(), 2);
  EXPECT_EQ(context.drivenRoads.Entries()[1].leftS, 150u);
  // 200 m of B-C in 50 s, the lengths turned into metres by the chart's 0.1 m per unit.
  EXPECT_DOUBLE_EQ(context.drivenRoads.metresDriven, 200.0);
  EXPECT_DOUBLE_EQ(context.drivenRoads.achievedWeighted, 200.0 * 4.0);
  EXPECT_EQ(context.locks.TimesTaken(HeadlessLocks::kRoute), routeTaken + 2);
  EXPECT_EQ(context.locks.TimesTaken(HeadlessLocks::kPositionLog), logTaken + 2);
  EXPECT_EQ(context.locks.Depth(HeadlessLocks::kRoute), 0);
  EXPECT_EQ(context.locks.Depth(HeadlessLocks::kPositionLog), 0);
}

TEST_F(DrawContextRoads, NothingIsLoggedWithoutAGraphOrALock) {
  Open(RowMap());
  // The cell painter of the headless context loads no graph.
  EXPECT_EQ(context.LogDrivenRoad(1, 2, 0), 0);
  ASSERT_EQ(LoadRoutingIndex(context, *chart, u"*"), 1);
  struct Case {
    const char* label;
    HeadlessLocks::LockId refused;
  };
  const Case cases[] = {{"route lock refused", HeadlessLocks::kRoute},
                        {"position-log lock refused", HeadlessLocks::kPositionLog}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    context.locks.SetRefuse(c.refused, true);
    EXPECT_EQ(context.LogDrivenRoad(1, 2, 0), 0);
    context.locks.SetRefuse(c.refused, false);
    EXPECT_EQ(context.drivenRoads.Count(), 0);
    EXPECT_EQ(context.locks.Depth(HeadlessLocks::kRoute), 0);
  }
  context.MapTable().current = -1;
  EXPECT_EQ(context.LogDrivenRoad(1, 2, 0), 0);
  EXPECT_EQ(context.drivenRoads.Count(), 0);
}

}  // namespace
