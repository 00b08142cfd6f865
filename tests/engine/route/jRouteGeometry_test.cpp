// The route polyline and its cutting helpers, and FindRoute on small drawn maps.
#include "engine/route/graph/jRouteGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/core/geometry/jCoverage.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/map/jMapTableOps.h"
#include "engine/route/graph/jRoutingIndex.h"
#include "engine/route/jRouteSearch.h"
#include "engine/route/jRouteToFinish.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/fakes/RecordingDrawContext.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"

static bool operator==(const jPoint& a, const jPoint& b) { return a.x == b.x && a.y == b.y; }

namespace {

using testsupport::RoadMapBuilder;
using testsupport::RoadSpec;

TEST(ExtractPartialEdge, CutsBetweenDistancesWithoutRepeats) {
  const jPoint line[] = {{0, 0}, {100, 0}, {100, 100}};
  jPoint out[5];
  struct Case {
    double from, to;
    std::vector<jPoint> expected;
  } cases[] = {
      {50, 150, {{50, 0}, {100, 0}, {100, 50}}},
      {0, 100, {{0, 0}, {100, 0}}},          // ends on a vertex: no repeat
      {100, kToPolylineEnd, {{100, 0}, {100, 100}}},
      {20, 20, {{20, 0}}},
  };
  for (const Case& c : cases) {
    const int32_t n = jRouteGeometry::ExtractPartialEdge(line, 3, c.from, c.to, out);
    EXPECT_EQ(std::vector<jPoint>(out, out + n), c.expected) << c.from << ".." << c.to;
  }
}

class Geometry : public ::testing::Test {
 protected:
  void Build(const RoadMapBuilder& map) {
    chart = std::make_unique<jUpdatableChart>();
    ASSERT_TRUE(testsupport::LoadChartBytes(*chart, map.Chart()));
    ASSERT_EQ(router.BuildGraph(chart.get()), 1);
  }
  void SetPath(std::vector<int32_t> entries, int32_t startOffset, int32_t finishOffset) {
    jFree(router.path, __FILE__, __LINE__);
    router.path = static_cast<int32_t*>(
        jAlloc(static_cast<uint32_t>(entries.size() * sizeof(int32_t)), __FILE__, __LINE__));
    for (size_t i = 0; i < entries.size(); ++i) router.path[i] = entries[i];
    router.pathCount = static_cast<int32_t>(entries.size());
    router.startOffset = startOffset;
    router.finishOffset = finishOffset;
  }
  std::vector<jPoint> Polyline(int32_t& count) {
    jRouteGeometry geometry(router, nullptr);
    jPoint* points = geometry.Build(count);
    std::vector<jPoint> result;
    if (points != nullptr) result.assign(points, points + count);
    jFree(points, __FILE__, __LINE__);
    return result;
  }
  // Geographic coordinates of a chart point.
  jGeoPoint Geo(jPoint p) const {
    jGeoPoint g;
    chart->Projection()->Inverse(jPointD{static_cast<double>(p.x), static_cast<double>(p.y)},
                                 g.latitude, g.longitude);
    return g;
  }

  std::unique_ptr<jUpdatableChart> chart;
  jRouter router;
};

TEST_F(Geometry, BuildRunsFromTheFinishBackToTheStart) {
  RoadMapBuilder map(R"(
A---B---C
    |   |
    D   E
)");
  const int32_t ab = static_cast<int32_t>(map.Road("AB"));
  const int32_t bc = static_cast<int32_t>(map.Road("CB"));  // drawn against the travel
  const int32_t bd = static_cast<int32_t>(map.Road("BD"));
  const int32_t ce = static_cast<int32_t>(map.Road("CE"));
  Build(map);
  const jPoint a = map.At('A'), b = map.At('B'), c = map.At('C');
  // Along A-B from 1000 units in, then B-D to 500 units in: the junction once.
  SetPath({-bd, -ab}, 1000, 500);
  int32_t count = 0;
  std::vector<jPoint> line = Polyline(count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(line[0], (jPoint{b.x, b.y + 500}));
  EXPECT_EQ(line[1], b);
  EXPECT_EQ(line[2], (jPoint{a.x + 1000, a.y}));
  EXPECT_DOUBLE_EQ(router.routeLength, 500.0 + 3000.0);

  // A-B, B-C, C-E: the middle road whole, finish first.
  SetPath({-ce, bc, -ab}, 1000, 500);
  line = Polyline(count);
  EXPECT_EQ(line, (std::vector<jPoint>{{c.x, c.y + 500}, c, b, {a.x + 1000, a.y}}));

  // One road: the stretch between the offsets, finish first.
  SetPath({-ab, ab}, 1000, 3000);
  line = Polyline(count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(line[0], (jPoint{a.x + 3000, a.y}));
  EXPECT_EQ(line[1], (jPoint{a.x + 1000, a.y}));

  SetPath({ab}, 0, 0);
  EXPECT_TRUE(Polyline(count).empty());
  EXPECT_EQ(count, kBuildShortPath);
}

TEST_F(Geometry, CutEdgeKeepsTheEndAtTheJunction) {
  RoadMapBuilder map("A---B");
  const int32_t ab = static_cast<int32_t>(map.Road("AB"));
  Build(map);
  jRouteGeometry geometry(router, nullptr);
  jPoint out[4];
  ASSERT_EQ(geometry.CutEdge(ab, 1000, map.At('A'), out), 2);
  EXPECT_EQ(out[0], map.At('A'));
  ASSERT_EQ(geometry.CutEdge(ab, 1000, map.At('B'), out), 2);
  EXPECT_EQ(out[1], map.At('B'));
  EXPECT_EQ(geometry.CutEdge(ab, 1000, jPoint{7, 7}, out), 0);
}

TEST_F(Geometry, FindRouteOnOneRoadAndAcrossRoads) {
  RoadMapBuilder map(R"(
A-------B
        |
        C
)");
  const int32_t ab = static_cast<int32_t>(map.Road("AB"));
  const int32_t bc = static_cast<int32_t>(map.Road("BC"));
  Build(map);
  testsupport::HeadlessDrawContext context;
  jRouteGeometry geometry(router, &context);
  const jPoint a = map.At('A');
  const jGeoPoint s = Geo({a.x + 1000, a.y + 10});
  const jGeoPoint f = Geo({a.x + 5000, a.y - 10});
  ASSERT_EQ(geometry.FindRoute(context, {}, s.latitude, s.longitude, f.latitude, f.longitude,
                               kNoHeading),
            1);
  ASSERT_EQ(router.pathCount, 2);
  EXPECT_EQ(router.path[0], -ab);
  EXPECT_EQ(router.path[1], ab);
  int32_t count = 0;
  jPoint* line = geometry.Build(count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(line[0], (jPoint{a.x + 5000, a.y}));
  EXPECT_EQ(line[1], (jPoint{a.x + 1000, a.y}));
  jFree(line, __FILE__, __LINE__);

  // Backwards along the road: (r, -r).
  ASSERT_EQ(geometry.FindRoute(context, {}, f.latitude, f.longitude, s.latitude, s.longitude,
                               kNoHeading),
            1);
  EXPECT_EQ(router.path[0], ab);
  EXPECT_EQ(router.path[1], -ab);

  // To C: A-B forwards, then B-C.
  const jGeoPoint toC = Geo({map.At('C').x, map.At('C').y - 500});
  ASSERT_EQ(geometry.FindRoute(context, {}, s.latitude, s.longitude, toC.latitude,
                               toC.longitude, kNoHeading),
            1);
  ASSERT_EQ(router.pathCount, 2);
  EXPECT_EQ(router.path[0], -bc);
  EXPECT_EQ(router.path[1], -ab);
  // The steps are built from the snapped start: on A-B, one junction, then the end record;
  // 700 m along A-B and 150 m down B-C remain.
  EXPECT_EQ(router.currentStep, 1);
  ASSERT_EQ(router.stepCount, 2);
  EXPECT_EQ(router.steps[0].turnAngleDeg, 90);
  EXPECT_EQ(router.steps[0].lengthM, 150);
  EXPECT_EQ(router.remainingM, 850);
}

TEST_F(Geometry, AHeadingAgainstTheRoadStartsBackwards) {
  // A-B runs east; C hangs off both ends, so either way leads there.
  RoadMapBuilder map(R"(
D-------A-------B-------E
|                       |
F-----------C-----------G
)");
  map.Road("DA");
  const int32_t ab = static_cast<int32_t>(map.Road("AB"));
  map.Road("BE");
  map.Road("DF");
  map.Road("EG");
  map.Road("FC");
  const int32_t cg = static_cast<int32_t>(map.Road("CG"));
  Build(map);
  testsupport::HeadlessDrawContext context;
  jRouteGeometry geometry(router, &context);
  const jGeoPoint s = Geo({map.At('A').x + 6000, map.At('A').y});
  const jGeoPoint f = Geo({map.At('C').x + 1000, map.At('C').y});
  // East-bound (bearing 90): forwards, on to B and round by G.
  ASSERT_EQ(geometry.FindRoute(context, {}, s.latitude, s.longitude, f.latitude, f.longitude, 80.0),
            1);
  EXPECT_EQ(router.path[router.pathCount - 1], -ab);
  EXPECT_EQ(router.path[0], cg);
  // Heading west (over 150 degrees off): backwards, round by D and F, although longer.
  ASSERT_EQ(geometry.FindRoute(context, {}, s.latitude, s.longitude, f.latitude, f.longitude, -85.0),
            1);
  EXPECT_EQ(router.path[router.pathCount - 1], ab);
  EXPECT_EQ(router.path[0], -cg);
}

TEST_F(Geometry, AFarSideFinishOnADividedRoadIsReachedFromTheOtherWay) {
  RoadMapBuilder map(R"(
A-------B-------C
|               |
D---------------E
)");
  map.Road("AB");
  const int32_t bc = static_cast<int32_t>(map.Road("BC", RoadSpec().Type(9)));
  map.Road("AD");
  map.Road("DE");
  map.Road("EC");
  Build(map);
  testsupport::HeadlessDrawContext context;
  jRouteGeometry geometry(router, &context);
  const jGeoPoint s = Geo({map.At('A').x + 1000, map.At('A').y});
  // North of B-C (y smaller): on the left of eastward travel, the far side in right-hand traffic.
  const jGeoPoint north = Geo({map.At('B').x + 4000, map.At('B').y - 200});
  const jGeoPoint south = Geo({map.At('B').x + 4000, map.At('B').y + 200});
  ASSERT_EQ(geometry.FindRoute(context, {}, s.latitude, s.longitude, south.latitude,
                               south.longitude, kNoHeading),
            1);
  EXPECT_EQ(router.path[0], -bc);  // straight on, eastwards
  ASSERT_EQ(geometry.FindRoute(context, {}, s.latitude, s.longitude, north.latitude,
                               north.longitude, kNoHeading),
            1);
  EXPECT_EQ(router.path[0], bc);  // round by D and E, arriving westwards
}

// A point exactly on a junction lies on every road that meets there. The dead-end one-way
// roads J-C (leaving J) and D-K (arriving at K) are the last listed, so the nearest-road search
// alone would put the start on J-C and the finish on D-K, and find no route.
TEST_F(Geometry, APointOnAJunctionRoutesOverTheBestOfItsRoads) {
  RoadMapBuilder map(R"(
A-------J-------B-------K-------E
        |               |
        |               |
        C               D
)");
  map.Road("AJ");
  const int32_t jb = static_cast<int32_t>(map.Road("JB"));
  map.Road("JC", RoadSpec().Kind(2));
  map.Road("BK");
  map.Road("KE");
  map.Road("DK", RoadSpec().Kind(2));
  Build(map);
  testsupport::HeadlessDrawContext context;
  jRouteGeometry geometry(router, &context);
  const jPoint j = map.At('J'), k = map.At('K');
  struct Case {
    const char* label;
    jPoint from, to;
    int32_t metres;  // straight along J-B-K
  } cases[] = {
      {"from the junction", j, {k.x - 1000, k.y}, 1500},
      {"to the junction", {j.x + 1000, j.y}, k, 1500},
      {"junction to junction", j, k, 1600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const jGeoPoint s = Geo(c.from), f = Geo(c.to);
    ASSERT_EQ(geometry.FindRoute(context, {}, s.latitude, s.longitude, f.latitude, f.longitude,
                                 kNoHeading),
              1);
    EXPECT_EQ(router.path[router.pathCount - 1], -jb);
    EXPECT_NEAR(router.remainingM, c.metres, 2);
  }
}

// The road nearest to the finish (C-D) is joined to no other: the finish goes on the nearest
// road within reach that routes (A-B, 70 m away), as a parking aisle reached only through a road
// closed to cars sends its finish to the street beside it. Farther than that, no route.
TEST_F(Geometry, AFinishOnARoadCutOffFromTheRestGoesOnTheNearestThatRoutes) {
  RoadMapBuilder map("A-------BC---D");
  const int32_t ab = static_cast<int32_t>(map.Road("AB"));
  map.Road("CD");
  Build(map);
  testsupport::HeadlessDrawContext context;
  jRouteGeometry geometry(router, &context);
  const jPoint a = map.At('A'), c = map.At('C'), d = map.At('D');
  const jGeoPoint s = Geo({a.x + 1000, a.y});
  const jGeoPoint f = Geo({c.x - 300, c.y});
  ASSERT_EQ(geometry.FindRoute(context, {}, s.latitude, s.longitude, f.latitude, f.longitude,
                               kNoHeading),
            1);
  EXPECT_EQ(router.path[0], -ab);
  EXPECT_NEAR(router.remainingM, 700, 2);
  const jGeoPoint far = Geo({d.x, d.y});
  EXPECT_EQ(geometry.FindRoute(context, {}, s.latitude, s.longitude, far.latitude, far.longitude,
                               kNoHeading),
            0);
}

TEST_F(Geometry, NoRoadNoRoute) {
  RoadMapBuilder map("A---B");
  map.Object("AB");  // an object that no road feature lists
  map.Road("AB");
  Build(map);
  testsupport::HeadlessDrawContext context;
  jRouter empty;
  jRouteGeometry geometry(empty, &context);
  const jGeoPoint s = Geo(map.At('A'));
  EXPECT_EQ(geometry.FindRoute(context, {}, s.latitude, s.longitude, s.latitude, s.longitude,
                               kNoHeading),
            0);
}

}  // namespace

namespace {

// The map A-B-C (two roads of 200 m from (0, 0) east) written to the folder and made the
// context's current map with its road graph: its base chart, or null.
jUpdatableChart* OpenLineMap(testsupport::TempFolder& folder, jDrawContext& context) {
  RoadMapBuilder map("A-B-C");
  map.Road("AB");
  map.Road("BC");
  return testsupport::OpenRoutableMap(context, folder.File(u"roads.dcm"), map.Chart());
}

// The leg calculation on the context's current map.
TEST(RouteToFinish, RoutesBetweenTheContextsEndsOnTheCurrentMap) {
  testsupport::TempFolder folder;
  testsupport::HeadlessDrawContext context;
  jUpdatableChart* chart = OpenLineMap(folder, context);
  ASSERT_NE(chart, nullptr);
  jChartSetBase* mapSet = context.CurrentChartSet();

  EXPECT_EQ(RouteToFinish(context, mapSet, kNoHeading), 0);  // no ends yet
  jGeoPoint start, finish;
  chart->Projection()->Inverse(jPointD{500, 0}, start.latitude, start.longitude);
  chart->Projection()->Inverse(jPointD{3500, 0}, finish.latitude, finish.longitude);
  context.SetStart(start, kNoHeadingDeg);
  context.SetFinish(finish);
  ASSERT_EQ(RouteToFinish(context, mapSet, kNoHeading), 1);
  ASSERT_EQ(mapSet->router.pathCount, 2);
  EXPECT_EQ(mapSet->router.path[0], -2);
  EXPECT_EQ(mapSet->router.path[1], -1);
  EXPECT_EQ(context.startOutsideMap, 0);
  EXPECT_EQ(RouteToFinish(context, nullptr, kNoHeading), 0);
}

// A finish beyond the current map's edge, on a larger map that covers both ends: the route runs
// to where the larger map's route leaves the current map, and the part beyond is kept with its
// distance and time.
TEST(RouteToFinish, AFinishBeyondTheMapIsReachedOverALargerOne) {
  testsupport::TempFolder folder;
  testsupport::HeadlessDrawContext context;
  // Cells of 100 m: A-B and B-C are 800 m each; the current map has only A-B and ends 600 m
  // east of A.
  RoadMapBuilder big("A-------B-------C");
  big.Road("AB");
  big.Road("BC");
  RoadMapBuilder small("A-------B");
  small.Road("AB");
  jUpdatableChart probe;
  ASSERT_TRUE(testsupport::LoadChartBytes(probe, small.Chart()));
  const jPoint a = small.At('A');
  auto geo = [&](int32_t eastUnits) {
    jGeoPoint g;
    probe.Projection()->Inverse(jPointD{double(a.x + eastUnits), double(a.y)}, g.latitude,
                                g.longitude);
    return g;
  };
  const jGeoPoint edge = geo(6000);
  testsupport::RoadMapFile smallFile;
  smallFile.east = edge.longitude * 180.0 / M_PI;
  testsupport::RoadMapFile bigFile;
  bigFile.scale = 50000;
  const std::u16string smallPath = folder.File(u"small.dcm");
  const std::u16string bigPath = folder.File(u"big.dcm");
  ASSERT_TRUE(smallFile.Write(smallPath, small.Chart()));
  ASSERT_TRUE(bigFile.Write(bigPath, big.Chart()));
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, smallPath));
  ASSERT_TRUE(testsupport::AddUnopenedMap(context, bigPath));
  for (int32_t i = 0; i < 2; ++i) ASSERT_EQ(context.OpenMapFile(context.MapTable().Entry(i), u""), 0);
  ASSERT_EQ(context.SelectMapByName(smallPath), 0);
  jUpdatableChart* chart = BaseChartOf(context.MapHost(), context.MapTable().current);
  ASSERT_NE(chart, nullptr);
  ASSERT_EQ(LoadRoutingIndex(context, *chart, u"*"), 1);
  jChartSetBase* mapSet = context.CurrentChartSet();
  jChartSet* bigSet = jChartSet::Of(context.MapTable().Entry(1)->MapSet());
  jRouter& router = mapSet->router;

  const jGeoPoint finish = geo(12000);
  context.SetStart(geo(1000), kNoHeadingDeg);
  context.SetFinish(finish);
  context.routePlannedMs = 1;
  ASSERT_EQ(RouteToFinish(context, mapSet, kNoHeading), 1);
  EXPECT_EQ(context.Defaults().routeEndKind, kRouteTargetMapEdge);
  // On the current map: along A-B to the edge, 500 m.
  ASSERT_EQ(router.pathCount, 2);
  EXPECT_EQ(router.path[0], -1);
  // The edge lies within a tenth of an arc-second (some 2 m here) of where it was asked for.
  EXPECT_NEAR(router.finishOffset, 6000, 20);
  EXPECT_NEAR(router.remainingM, 500, 2);
  // Beyond it: the finish first, the crossing last; 600 m at 50 km/h scaled by the reference
  // speeds (8.3 m/s), some 72 s.
  ASSERT_GE(router.multiMapPointCount, 2);
  const jPoint first = router.multiMapPoints[0];
  const jPoint crossing = router.multiMapPoints[router.multiMapPointCount - 1];
  EXPECT_NEAR(first.y, RadiansToTenths(finish.longitude), 2);
  EXPECT_NEAR(crossing.y, RadiansToTenths(edge.longitude), 2);
  EXPECT_NEAR(crossing.x, RadiansToTenths(edge.latitude), 2);
  EXPECT_NEAR(router.multiMapRemainingM, 600, 2);
  EXPECT_NEAR(router.multiMapRemainingS, 72, 2);
  EXPECT_NE(router.multiMapIdentity, 0u);
  // The larger map was loaded for this and stays loaded with its graph for the next re-route.
  ASSERT_NE(bigSet, nullptr);
  jUpdatableChart* const kept = bigSet->BaseChart();
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(kept->Router(), nullptr);
  EXPECT_TRUE(kept->Router()->HasGraph());

  // Planned again for the same finish: what lies beyond is not computed again.
  router.multiMapRemainingM = 12345;
  ASSERT_EQ(RouteToFinish(context, mapSet, kNoHeading), 1);
  EXPECT_EQ(router.multiMapRemainingM, 12345);
  EXPECT_EQ(context.Defaults().routeEndKind, kRouteTargetMapEdge);

  // Another finish beyond: planned on the larger map as it stayed, not opened again.
  context.SetFinish(geo(14000));
  context.routePlannedMs = 1;
  ASSERT_EQ(RouteToFinish(context, mapSet, kNoHeading), 1);
  EXPECT_EQ(bigSet->BaseChart(), kept);
  EXPECT_NEAR(router.multiMapRemainingM, 800, 2);
  EXPECT_EQ(context.Defaults().routeEndKind, kRouteTargetMapEdge);

  // Released to make room, it is loaded again when a route needs it.
  bigSet->UnloadCharts(kUnloadAllCharts);
  ASSERT_EQ(bigSet->BaseChart(), nullptr);
  context.SetFinish(finish);
  context.routePlannedMs = 1;
  ASSERT_EQ(RouteToFinish(context, mapSet, kNoHeading), 1);
  EXPECT_NEAR(router.multiMapRemainingM, 600, 2);
  EXPECT_NE(bigSet->BaseChart(), nullptr);

  // A finish on the map: routed to directly, the part beyond forgotten.
  context.SetFinish(geo(4000));
  context.routePlannedMs = 1;
  ASSERT_EQ(RouteToFinish(context, mapSet, kNoHeading), 1);
  EXPECT_EQ(router.multiMapPointCount, 0);
  EXPECT_EQ(context.Defaults().routeEndKind, kRouteTargetFinish);
  EXPECT_NEAR(router.finishOffset, 4000, 2);
}

TEST(AnnounceStep, ArrivalLeavesAMarkOrDropsTheIntermediatePoint) {
  testsupport::TempFolder folder;
  testsupport::RecordingDrawContext context;
  jUpdatableChart* chart = OpenLineMap(folder, context);
  ASSERT_NE(chart, nullptr);
  jChartSetBase* mapSet = context.CurrentChartSet();
  jRouter& router = mapSet->router;
  jGeoPoint start, finish, via[2];
  chart->Projection()->Inverse(jPointD{500, 0}, start.latitude, start.longitude);
  chart->Projection()->Inverse(jPointD{3500, 0}, finish.latitude, finish.longitude);
  context.SetStart(start, kNoHeadingDeg);
  context.SetFinish(finish);
  ASSERT_EQ(RouteToFinish(context, mapSet, kNoHeading), 1);
  EXPECT_TRUE(context.events.empty());  // planned silently

  // Arrival at the finish with the add-finish flag: a mark there, the route cleared.
  context.addFinishMark = 1;
  router.speak = 1;
  router.ExtractSteps(context, 3300, 0, kNoHeading, 300.0);
  context.AnnounceStep(chart);
  EXPECT_EQ(context.Words(), (std::vector<std::u16string>{u"Finish"}));
  ASSERT_NE(context.Marks().Head(), nullptr);
  const std::u16string name = context.Marks().Head()->name;
  EXPECT_EQ(name.substr(0, 7), u"Finish\n");
  EXPECT_EQ(name.size(), 7u + 16u);  // "YYYY-MM-DD hh:mm"
  EXPECT_EQ(context.routeFinish.latitude, kUnsetLatitude);

  // Arrival at an intermediate point: the first one goes, a re-route is asked for.
  context.SetStart(start, kNoHeadingDeg);
  context.SetFinish(finish);
  context.routeTargetKind = kRouteTargetViaPoint;
  context.Defaults().routeEndKind = kRouteTargetViaPoint;
  ASSERT_EQ(RouteToFinish(context, mapSet, kNoHeading), 1);
  chart->Projection()->Inverse(jPointD{3500, 0}, via[0].latitude, via[0].longitude);
  chart->Projection()->Inverse(jPointD{3600, 0}, via[1].latitude, via[1].longitude);
  ASSERT_EQ(context.AddRoutePoint(via[0]), 1);
  ASSERT_EQ(context.AddRoutePoint(via[1]), 1);
  context.rerouteRequest = jRerouteRequest::kNone;
  context.events.clear();
  router.speak = 1;
  router.ExtractSteps(context, 3300, 0, kNoHeading, 300.0);
  context.AnnounceStep(chart);
  EXPECT_EQ(context.Words(), (std::vector<std::u16string>{u"StopOver"}));
  ASSERT_EQ(context.viaPointCount, 1);
  EXPECT_DOUBLE_EQ(context.viaPoints[0].longitude, via[1].longitude);
  EXPECT_EQ(context.rerouteRequest.load(), jRerouteRequest::kReplan);
}

}  // namespace

namespace {

TEST(AnnounceStep, TheFinishIsSaidOnceOnTheLastRoad) {
  testsupport::TempFolder folder;
  testsupport::RecordingDrawContext context;
  jUpdatableChart* chart = OpenLineMap(folder, context);
  ASSERT_NE(chart, nullptr);
  jRouter& router = context.CurrentChartSet()->router;
  jGeoPoint start, finish;
  chart->Projection()->Inverse(jPointD{2500, 0}, start.latitude, start.longitude);
  chart->Projection()->Inverse(jPointD{3500, 0}, finish.latitude, finish.longitude);
  context.SetStart(start, kNoHeadingDeg);
  context.SetFinish(finish);
  ASSERT_EQ(RouteToFinish(context, context.CurrentChartSet(), kNoHeading), 1);
  router.speak = 1;
  for (int x = 2600; x <= 3500; x += 100) {
    router.ExtractSteps(context, x, 0, kNoHeading, 300.0);
    context.AnnounceStep(chart);
  }
  EXPECT_EQ(context.Words(), (std::vector<std::u16string>{u"Finish"}));
}

}  // namespace
