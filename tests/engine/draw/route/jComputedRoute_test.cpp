#include "engine/draw/route/jComputedRoute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/painter/jCellPainter.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/contexts/CellPainterSetup.h"

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartPoint;
using testsupport::CellPainterSetup;

constexpr ColorRef kArrowGreen = 0x0000FF00;

struct RouteRun {
  std::vector<jPointD> points;
};

class ComputedRouteTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(setup.Ready()); }
  void TearDown() override { setup.Context().SetCamera3D(0.0); }

  // A base chart of the given roads (chart units are view pixels); their object indices.
  std::vector<uint32_t> Load(const std::vector<std::vector<ChartPoint>>& roads) {
    ChartBuilder builder;
    std::vector<uint32_t> objects;
    for (const auto& road : roads) {
      const uint32_t object = builder.AddObject(road);
      objects.push_back(object);
      builder.AddObjectFeature(
          object, builder.AddAttrList(jClassCode::kLine,
                                      {ChartAttr::Text(jAttrKey::kStyleText, u"#w40rff0000")}));
    }
    painter = setup.Load(builder, kChartFlagBase);
    return objects;
  }

  jRouter& Router() { return setup.MapSet()->router; }

  // Sets the path (finish first) and the offsets; the path block is the router's.
  void SetPath(const std::vector<int32_t>& path, int32_t startOffset, int32_t finishOffset) {
    jRouter& router = Router();
    jFree(router.path, __FILE__, __LINE__);
    router.path = static_cast<int32_t*>(
        jAlloc(static_cast<uint32_t>(path.size() * sizeof(int32_t)), __FILE__, __LINE__));
    std::copy(path.begin(), path.end(), router.path);
    router.pathCount = static_cast<int32_t>(path.size());
    router.startOffset = startOffset;
    router.finishOffset = finishOffset;
  }

  jRouteEnds Gather(std::vector<RouteRun>& runs, jChartBounds visible = {{-10000, -10000},
                                                                     {10000, 10000}}) {
    jRouteWalk walk;
    walk.router = &Router();
    walk.chart = setup.Chart();
    walk.transform = setup.Chart()->Transform();
    walk.visible = visible;
    std::vector<jPointD> work(1024);
    return GatherComputedRoute(walk, work.data(), [&](int32_t n, const jPointD* points) {
      runs.push_back({std::vector<jPointD>(points, points + n)});
    });
  }

  CellPainterSetup setup;
  testsupport::HeadlessCellPainter* painter = nullptr;
};

TEST_F(ComputedRouteTest, OneRoadDrivenBothWaysIsDrawnBetweenTheAttachments) {
  const auto roads = Load({{{20, 75}, {180, 75}}});
  ASSERT_NE(painter, nullptr);
  const int32_t r = static_cast<int32_t>(roads[0]);
  struct Case {
    std::vector<int32_t> path;
    int32_t start, finish;
    double startX, finishX;
  } cases[] = {
      {{r, -r}, 40, 100, 60.0, 120.0},
      {{-r, r}, 40, 100, 60.0, 120.0},
      {{r, -r}, 130, 10, 150.0, 30.0},  // driven back towards the first point
  };
  for (const Case& c : cases) {
    SetPath(c.path, c.start, c.finish);
    std::vector<RouteRun> runs;
    const jRouteEnds ends = Gather(runs);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].points.size(), 2u);
    // Finish first, as the route polyline runs.
    EXPECT_NEAR(runs[0].points[0].x, c.finishX, 0.6);
    EXPECT_NEAR(runs[0].points[1].x, c.startX, 0.6);
    EXPECT_EQ(ends.flags, kRouteStartDrawn | kRouteFinishDrawn);
    EXPECT_NEAR(ends.start.x, c.startX, 0.6);
    EXPECT_NEAR(ends.finish.x, c.finishX, 0.6);
  }
}

TEST_F(ComputedRouteTest, EndsAreCutAlongTheTravelJoinsDropRepeatsAndFarRoadsSplitRuns) {
  // Start road driven backwards, a middle road forwards, one far outside, then the finish road.
  const auto roads = Load({{{60, 20}, {20, 20}},
                           {{60, 20}, {60, 60}},
                           {{5000, 5000}, {5100, 5000}},
                           {{100, 60}, {180, 60}}});
  ASSERT_NE(painter, nullptr);
  const int32_t a = static_cast<int32_t>(roads[0]);
  const int32_t b = static_cast<int32_t>(roads[1]);
  const int32_t c = static_cast<int32_t>(roads[2]);
  const int32_t d = static_cast<int32_t>(roads[3]);
  // Finish first; a is driven from its last point to its first (positive entry).
  SetPath({-d, -c, -b, a}, 10, 50);
  std::vector<RouteRun> runs;
  const jRouteEnds ends = Gather(runs, {{0, 0}, {300, 300}});
  ASSERT_EQ(runs.size(), 2u);  // finish first
  for (const RouteRun& run : runs) {
    for (size_t i = 1; i < run.points.size(); ++i) {
      EXPECT_FALSE(run.points[i].x == run.points[i - 1].x &&
                   run.points[i].y == run.points[i - 1].y);
    }
  }
  // Start: 10 units from a's first point (60, 20), driven towards that point; the rest of a,
  // behind the start, is left out.
  ASSERT_EQ(runs[1].points.size(), 3u);
  EXPECT_NEAR(runs[1].points[0].y, 60.0, 0.6);
  EXPECT_NEAR(runs[1].points[1].x, 60.0, 0.6);
  EXPECT_NEAR(runs[1].points[2].x, 50.0, 0.6);
  EXPECT_NEAR(ends.start.x, 50.0, 0.6);
  // Finish: d driven forwards up to 50 units from its first point.
  ASSERT_EQ(runs[0].points.size(), 2u);
  EXPECT_NEAR(runs[0].points[0].x, 150.0, 0.6);
  EXPECT_NEAR(runs[0].points[1].x, 100.0, 0.6);
  EXPECT_EQ(ends.flags, kRouteStartDrawn | kRouteFinishDrawn);
  EXPECT_NEAR(ends.finish.x, 150.0, 0.6);
}

TEST_F(ComputedRouteTest, ArrowOutlineIsAShaftWithAHeadAlongTheBackVector) {
  jPointD out[kManeuverArrowOutlineRoom];
  const int n = ManeuverArrowOutline(100.0, 100.0, -20.0, 0.0, 0.0, -30.0, 4.0, out);
  ASSERT_GE(n, 8);
  ASSERT_LE(n, kManeuverArrowOutlineRoom);
  EXPECT_EQ(out[n - 1].x, out[0].x);
  EXPECT_EQ(out[n - 1].y, out[0].y);
  // The tip lies at node + 2 x back vector; the head's base spans 2w on either side.
  EXPECT_NEAR(out[n - 3].x, 60.0, 1e-6);
  EXPECT_NEAR(out[n - 3].y, 100.0, 1e-6);
  EXPECT_NEAR(std::abs(out[n - 4].y - 100.0), 8.0, 0.2);
  EXPECT_NEAR(std::abs(out[n - 2].y - 100.0), 8.0, 0.2);
}

TEST_F(ComputedRouteTest, ArrowExclusions) {
  const auto roads = Load({{{20, 75}, {100, 75}}, {{100, 75}, {100, 10}}});
  ASSERT_NE(painter, nullptr);
  const jAffineTransform& transform = *setup.Chart()->Transform();
  const jManeuverArrowSize size{11.0, 15.0, 4.0};
  jManeuverPoints points{{100, 75}, {100, 10}, {20, 75}, 2, 1};  // node, head, tail
  jPointD out[kManeuverArrowOutlineRoom];
  jRouteEnds none;
  EXPECT_GT(ManeuverArrowForRoute(points, transform, none, size, out), 0);
  jRouteEnds atFinish{kRouteFinishDrawn, {}, {103.0, 72.0}};
  EXPECT_EQ(ManeuverArrowForRoute(points, transform, atFinish, size, out), 0);
  jRouteEnds atStart{kRouteStartDrawn, {97.0, 78.0}, {}};
  EXPECT_EQ(ManeuverArrowForRoute(points, transform, atStart, size, out), 0);
  jRouteEnds finishNotDrawn{kRouteStartDrawn, {0.0, 0.0}, {100.0, 75.0}};
  EXPECT_GT(ManeuverArrowForRoute(points, transform, finishNotDrawn, size, out), 0);
  jManeuverPoints shortBack = points;
  shortBack.head = {100, 67};  // 8 < Lb
  EXPECT_EQ(ManeuverArrowForRoute(shortBack, transform, none, size, out), 0);
  jManeuverPoints shortAhead = points;
  shortAhead.tail = {94, 75};  // 6 < La / 2
  EXPECT_EQ(ManeuverArrowForRoute(shortAhead, transform, none, size, out), 0);
}

// A route of two roads meeting at (100, 75), the manoeuvre chosen.
class ComputedRouteDrawTest : public ComputedRouteTest {
 protected:
  void LoadTurn(ChartPoint node) {
    const auto roads = Load({{{node.x - 80, node.y}, node}, {node, {node.x, node.y - 60}}});
    ASSERT_NE(painter, nullptr);
    // Finish first: the road after the turn, then the one before; both driven forwards.
    SetPath({-static_cast<int32_t>(roads[1]), -static_cast<int32_t>(roads[0])}, 0, 60);
    jRouter& router = Router();
    router.stepCount = 1;
    router.steps[0] = {};
    router.steps[0].pathIndex = 1;
    router.currentStep = 0;
    router.firstStep = 0;
  }
  int Draw(const jBox& rect = {-10, -10, 209, 159}) {
    jPoint end;
    jPoint start;
    setup.Draw();
    return painter->DrawComputedRoute(setup.Dc(), rect, end, start);
  }
};

TEST_F(ComputedRouteDrawTest, TheArrowsGreenLiesAtTheManoeuvreNode) {
  LoadTurn({100, 75});
  EXPECT_EQ(Draw(), kRouteStartDrawn | kRouteFinishDrawn);
  EXPECT_GT(setup.Count(kArrowGreen, 96, 71, 104, 79), 20);
  // The shaft comes from the road before (left), the head points up the road after.
  EXPECT_GT(setup.Count(kArrowGreen, 60, 73, 70, 77), 0);
  EXPECT_GT(setup.Count(kArrowGreen, 98, 30, 102, 40), 0);
  EXPECT_EQ(setup.Count(kArrowGreen, 120, 60, 199, 90), 0);
  EXPECT_EQ(setup.Count(kArrowGreen, 90, 100, 110, 149), 0);
  // Night: a darker green.
  setup.Context().SetNightMode(true);
  Draw();
  EXPECT_EQ(setup.Count(kArrowGreen, 0, 0, 199, 149), 0);
  EXPECT_GT(setup.Count(0x00008000, 96, 71, 104, 79), 20);
  setup.Context().SetNightMode(false);
}

// Imported roads bend in short steps: from a node whose next points lie nearer than the arrow's
// lengths, the arrow takes its direction from the points further along the route, over the
// roads after it; only a route that ends within the head's length has no arrow.
TEST_F(ComputedRouteDrawTest, DenselyPointedRoadsStillGetTheirArrow) {
  // Points every 2 units, from (x, y0) to (x, y1) or from (x0, y) to (x1, y).
  const auto column = [](int32_t x, int32_t y0, int32_t y1) {
    std::vector<ChartPoint> points;
    for (int32_t y = y0; y >= y1; y -= 2) points.push_back({x, y});
    return points;
  };
  std::vector<ChartPoint> before;
  for (int32_t x = 20; x <= 100; x += 2) before.push_back({x, 75});
  struct Case {
    const char* name;
    std::vector<std::vector<ChartPoint>> after;  // the roads after the node, in the travel
    bool drawn;
  } cases[] = {
      {"one dense road", {column(100, 75, 15)}, true},
      {"a short piece, then the road on", {column(100, 75, 69), column(100, 69, 15)}, true},
      {"the route ends within the head's length", {column(100, 75, 61)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<ChartPoint>> roads{before};
    roads.insert(roads.end(), c.after.begin(), c.after.end());
    const std::vector<uint32_t> objects = Load(roads);
    ASSERT_NE(painter, nullptr);
    // Finish first; every road driven forwards.
    std::vector<int32_t> path;
    for (size_t i = objects.size(); i-- > 0;) path.push_back(-static_cast<int32_t>(objects[i]));
    const int32_t finishLength = 2 * (static_cast<int32_t>(c.after.back().size()) - 1);
    SetPath(path, 0, finishLength);
    jRouter& router = Router();
    router.stepCount = 1;
    router.steps[0] = {};
    router.steps[0].pathIndex = static_cast<int32_t>(objects.size()) - 1;
    router.currentStep = 0;
    router.firstStep = 0;
    Draw();
    if (c.drawn) {
      EXPECT_GT(setup.Count(kArrowGreen, 96, 71, 104, 79), 20);
      // The shaft along the road before, the head up the road after.
      EXPECT_GT(setup.Count(kArrowGreen, 60, 73, 70, 77), 0);
      EXPECT_GT(setup.Count(kArrowGreen, 98, 30, 102, 40), 0);
      EXPECT_EQ(setup.Count(kArrowGreen, 120, 60, 199, 90), 0);
    } else {
      EXPECT_EQ(setup.Count(kArrowGreen, 0, 0, 199, 149), 0);
    }
  }
}

TEST_F(ComputedRouteDrawTest, TiltedArrowIsDrawnWholeOrNotAtAll) {
  struct Case {
    ChartPoint node;
    bool drawn;
  } cases[] = {{{100, 120}, true}, {{5, 120}, false}};
  // Seen from afar (a field of view of 30 degrees), as the node near the edge was laid out; the
  // program's one camera gets its own back at the end.
  jPerspective& camera = jPerspective::Instance();
  ASSERT_EQ(camera.SetFieldOfView(30.0), 1);
  for (const Case& c : cases) {
    LoadTurn(c.node);
    setup.Context().SetCamera3D(jPerspective::kDefaultTilt);
    // The shaft reaches left of the rectangle from the node near its edge.
    Draw({0, 0, 199, 149});
    const int64_t green = setup.Count(kArrowGreen, 0, 0, 199, 149);
    if (c.drawn) {
      EXPECT_GT(green, 0) << c.node.x;
    } else {
      EXPECT_EQ(green, 0) << c.node.x;
    }
    setup.Context().SetCamera3D(0.0);
  }
  camera.SetFieldOfView(jPerspective::kDefaultFieldOfView);
}

TEST_F(ComputedRouteDrawTest, NoArrowWithoutAChosenManoeuvre) {
  LoadTurn({100, 75});
  jRouter& router = Router();
  router.currentStep = 0;
  router.firstStep = 1;  // no such manoeuvre
  Draw();
  EXPECT_EQ(setup.Count(kArrowGreen, 0, 0, 199, 149), 0);
}

TEST_F(ComputedRouteDrawTest, CellsLeaveTheArrowToGuidanceOverTheFrame) {
  LoadTurn({100, 75});
  setup.Context().arrowOverFrame = true;
  EXPECT_EQ(Draw(), kRouteStartDrawn | kRouteFinishDrawn);
  EXPECT_EQ(setup.Count(kArrowGreen, 0, 0, 199, 149), 0);
  setup.Context().arrowOverFrame = false;
  // Without a current map the frame's arrow has nothing to draw.
  EXPECT_FALSE(DrawRouteManeuvers(setup.Context(), setup.Dc()));
}

}  // namespace
