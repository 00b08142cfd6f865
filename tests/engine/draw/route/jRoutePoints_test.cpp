// The route's end points and via points: setting, adding, deleting, the hit test and stepping.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/jAlloc.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/route/jRouteLineEdit.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::HeadlessDrawContext;

// Counts the shell-level SetFinish calls that ClearRouteLine makes through the slot.
class ShellContext : public HeadlessDrawContext {
 public:
  // Counts the call before passing it on, so the test can tell whether ClearRouteLine goes through
  // this virtual slot.
  int SetFinish(const jGeoPoint& point) override {
    ++shellFinishCalls;
    return HeadlessDrawContext::SetFinish(point);
  }
  int shellFinishCalls = 0;
};

// Headings are kept in (-180, 180]: 270 is stored as -90 and 180 stays 180. SetStartPoint leaves
// maneuverDistanceM as it was, while SetStart clears it. A finish latitude counts as set only up
// to pi, so 3.14159 is set and 4.0 and kUnsetLatitude are not.
TEST(RoutePoints, StartHeadingAndUnsetEnds) {
  HeadlessDrawContext context;
  EXPECT_EQ(context.GetStart(nullptr), 0);
  EXPECT_EQ(context.startHeadingDeg, kNoHeadingDeg);
  context.maneuverDistanceM = 50;
  context.SetStartPoint({0.9, 0.1}, 270.0);
  EXPECT_EQ(context.startHeadingDeg, -90.0);
  EXPECT_EQ(context.maneuverDistanceM, 50);  // planning legs clears nothing
  context.SetStart({0.9, 0.1}, 180.0);
  EXPECT_EQ(context.startHeadingDeg, 180.0);
  EXPECT_EQ(context.maneuverDistanceM, 0);

  jGeoPoint out;
  context.SetFinishPoint({3.14159, 0.2});
  EXPECT_EQ(context.GetFinish(&out), 1);
  EXPECT_EQ(out.latitude, 3.14159);
  context.SetFinishPoint({kUnsetLatitude, 0.2});
  EXPECT_EQ(context.GetFinish(&out), 0);
  context.SetFinishPoint({4.0, 0.2});
  EXPECT_EQ(context.GetFinish(&out), 0);  // beyond pi is unset too
}

// SetFinish stores the end, requests a replan and zeroes routePlannedMs, lastRerouteMs and
// previousManeuverDistanceM.
TEST(RoutePoints, SetFinishAsksForARoute) {
  HeadlessDrawContext context;
  context.routePlannedMs = 7;
  context.lastRerouteMs = 9;
  context.previousManeuverDistanceM = 3;
  EXPECT_EQ(context.SetFinish({0.9, 0.2}), 1);
  EXPECT_EQ(context.GetFinish(nullptr), 1);
  EXPECT_EQ(context.rerouteRequest, jRerouteRequest::kReplan);
  EXPECT_EQ(context.routePlannedMs, 0u);
  EXPECT_EQ(context.lastRerouteMs, 0u);
  EXPECT_EQ(context.previousManeuverDistanceM, 0);
}

// Indices outside 0..viaPointCount-1 return 0. Deleting index 1 of three keeps the others in order
// (longitudes 0.0 and 0.2) and sets the replan request. Deleting the last point frees the array to
// null.
TEST(RoutePoints, AddAndDeleteViaPoints) {
  HeadlessDrawContext context;
  EXPECT_EQ(context.DeleteRoutePoint(-1), 0);
  EXPECT_EQ(context.DeleteRoutePoint(0), 0);  // empty list
  for (int i = 0; i < 3; ++i) ASSERT_EQ(context.AddRoutePoint({0.9, 0.1 * i}), 1);
  EXPECT_EQ(context.viaPointCount, 3);
  EXPECT_EQ(context.rerouteRequest, jRerouteRequest::kReplan);
  EXPECT_EQ(context.DeleteRoutePoint(3), 0);
  EXPECT_EQ(context.DeleteRoutePoint(-1), 0);
  context.rerouteRequest = jRerouteRequest::kNone;
  ASSERT_EQ(context.DeleteRoutePoint(1), 1);
  ASSERT_EQ(context.viaPointCount, 2);
  EXPECT_EQ(context.viaPoints[0].longitude, 0.0);
  EXPECT_EQ(context.viaPoints[1].longitude, 0.2);
  EXPECT_EQ(context.rerouteRequest, jRerouteRequest::kReplan);
  ASSERT_EQ(context.DeleteRoutePoint(0), 1);
  ASSERT_EQ(context.DeleteRoutePoint(0), 1);
  EXPECT_EQ(context.viaPoints, nullptr);
  EXPECT_EQ(context.viaPointCount, 0);
}

// With every allocation failing, both adding and deleting return 0 and leave the array pointer and
// count as they were, so deleting also needs a new allocation.
TEST(RoutePoints, AllocationFailureKeepsTheList) {
  testsupport::HeapFailures heapFailures;
  HeadlessDrawContext context;
  ASSERT_EQ(context.AddRoutePoint({0.9, 0.1}), 1);
  ASSERT_EQ(context.AddRoutePoint({0.9, 0.2}), 1);
  jGeoPoint* before = context.viaPoints;
  heapFailures.FailAll();
  EXPECT_EQ(context.AddRoutePoint({0.9, 0.3}), 0);
  EXPECT_EQ(context.DeleteRoutePoint(0), 0);
  heapFailures.Stop();
  EXPECT_EQ(context.viaPoints, before);
  EXPECT_EQ(context.viaPointCount, 2);
}

// The nearest via point wins, and equal distances go to the lower index: points 1 and 2 share
// longitude 0.1, so a tap at 0.1001 finds 1, and with no points the answer is -1.
TEST(RoutePoints, ExactHitTestPrefersTheLowerIndexOnTies) {
  HeadlessDrawContext context;
  EXPECT_EQ(context.FindRoutePoint({0.9, 0.1}, 1), -1);
  context.AddRoutePoint({0.9, 0.3});
  context.AddRoutePoint({0.9, 0.1});
  context.AddRoutePoint({0.9, 0.1});
  EXPECT_EQ(context.FindRoutePoint({0.9, 0.1001}, 1), 1);
  EXPECT_EQ(context.FindRoutePoint({0.9, 0.29}, 1), 0);
}

// routePointIndex -1 stands for the start and viaPointCount for the finish. With one via point,
// two steps forward reach 1. A step that finds its end unset returns 0 and leaves the index where
// it was.
TEST(RoutePoints, SteppingStaysWithinStartAndFinish) {
  HeadlessDrawContext context;
  context.AddRoutePoint({0.9, 0.1});
  EXPECT_EQ(context.PrevRoutePoint(), 0);  // the start is unset
  EXPECT_EQ(context.routePointIndex, -1);
  context.NextRoutePoint();
  context.NextRoutePoint();
  EXPECT_EQ(context.routePointIndex, 1);  // the finish
  EXPECT_EQ(context.NextRoutePoint(), 0);  // unset finish
  EXPECT_EQ(context.routePointIndex, 1);
}

// ClearRouteLine(0) unsets both ends without the virtual SetFinish and keeps the via points.
// ClearRouteLine(1) calls SetFinish once through the slot, drops the via points and turns
// kDrawCurrentChartOnly into kDrawCurrentChartRequested.
TEST(RoutePoints, ClearRouteLineWithAndWithoutPoints) {
  ShellContext context;
  context.SetStart({0.9, 0.1}, kNoHeadingDeg);
  context.SetFinish({0.9, 0.2});
  context.AddRoutePoint({0.9, 0.3});
  context.ClearRouteLine(0);
  EXPECT_EQ(context.GetStart(nullptr), 0);
  EXPECT_EQ(context.GetFinish(nullptr), 0);
  EXPECT_EQ(context.viaPointCount, 1);
  EXPECT_EQ(context.shellFinishCalls, 1);  // only the explicit call above
  context.drawingMode = kDrawCurrentChartOnly;
  context.ClearRouteLine(1);
  EXPECT_EQ(context.shellFinishCalls, 2);
  EXPECT_EQ(context.viaPointCount, 0);
  EXPECT_EQ(context.drawingMode, kDrawCurrentChartRequested);
}

// With routeLineActive set, points go to the route line and not to the via list; the three
// inserted at -1 lie at longitudes 0, 0.001 and 0.002.
TEST(RoutePoints, RouteLineVariants) {
  HeadlessDrawContext context;
  context.routeLineActive = 1;
  ASSERT_EQ(InsertRoutePoint(context, -1, {0.0, 0.0}), 1);
  ASSERT_EQ(InsertRoutePoint(context, -1, {0.0, 0.001}), 1);
  ASSERT_EQ(InsertRoutePoint(context, -1, {0.0, 0.002}), 1);
  ASSERT_EQ(context.routeLine.pointCount, 3);
  // No selected segment: the tap selects one and inserts nothing.
  EXPECT_EQ(context.AddRoutePoint({0.00001, 0.0015}), 1);
  EXPECT_EQ(context.routeLine.selectedSegment, 1);
  EXPECT_EQ(context.routeLine.pointCount, 3);
  EXPECT_EQ(context.AddRoutePoint({0.00001, 0.0015}), 1);
  ASSERT_EQ(context.routeLine.pointCount, 4);
  EXPECT_EQ(context.routeLine.points[2].longitude, 0.0015);
  EXPECT_EQ(context.viaPointCount, 0);
  EXPECT_EQ(context.FindRoutePoint({0.0, 0.0019}, 1), 3);

  // With no manoeuvre point, index -1 has nothing to delete, and 4 is past the four points.
  context.routeLine.maneuverPoint = -1;
  EXPECT_EQ(context.DeleteRoutePoint(-1), 0);  // no manoeuvre point
  EXPECT_EQ(context.DeleteRoutePoint(4), 0);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(context.DeleteRoutePoint(0), 1);
  ASSERT_EQ(context.routeLine.pointCount, 2);
  // The line never drops below two points: deleting down to one leaves that point twice.
  ASSERT_EQ(context.DeleteRoutePoint(0), 1);
  ASSERT_EQ(context.routeLine.pointCount, 2);  // one point stands as two equal ones
  EXPECT_EQ(context.routeLine.points[0].longitude, context.routeLine.points[1].longitude);
  context.ClearRoute();
  EXPECT_FALSE(context.routeLine.HasPoints());
}

// IsGuidanceStreet answers 0 until fixState is set, with 0.0 counting as set. It then matches the
// current or next street name, case-sensitively.
TEST(RoutePoints, GuidanceStreetNeedsAFix) {
  HeadlessDrawContext context;
  std::char_traits<char16_t>::copy(context.currentStreet, u"Main", 5);
  std::char_traits<char16_t>::copy(context.nextStreet, u"Oak", 4);
  EXPECT_EQ(context.IsGuidanceStreet(u"Main"), 0);
  context.fixState = 0.0;
  EXPECT_EQ(context.IsGuidanceStreet(u"Main"), 1);
  EXPECT_EQ(context.IsGuidanceStreet(u"Oak"), 1);
  EXPECT_EQ(context.IsGuidanceStreet(u"oak"), 0);
}

// A context whose current map is a row of roads A-B-C (1, 2) and a separate road D-E (3), its
// graph on the heap.
class RoutePointsOnAMap : public ::testing::Test {
 protected:
  // Roads 1 (A-B) and 2 (B-C) share B, and road 3 (D-E) touches neither. The router is taken from
  // the current chart set after the view is sized.
  void SetUp() override {
    testsupport::RoadMapBuilder map("A-B-C D-E");
    map.Road("AB");
    map.Road("BC");
    map.Road("DE");
    chart = testsupport::OpenRoutableMap(context, folder.File(u"roads.dcm"), map.Chart());
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(context.SetViewSize(400, 400));
    router = context.RouterOf(context.CurrentChartSet());
    ASSERT_NE(router, nullptr);
  }

  testsupport::TempFolder folder;
  HeadlessDrawContext context;
  jUpdatableChart* chart = nullptr;
  jRouter* router = nullptr;
};

// LinkRouteEdges needs the two roads to meet, and the router path lists its second argument first.
// Linking 2 then 1 runs from C to A, so the rebuilt line's first point matches point 1 of object
// 2.
TEST_F(RoutePointsOnAMap, LinkedRoadsBecomeATwoRoadRoute) {
  EXPECT_EQ(context.LinkRouteEdges(-1, -3), 0);  // D-E does not touch A-B
  EXPECT_FALSE(router->HasRoute());
  ASSERT_EQ(context.LinkRouteEdges(-1, -2), 1);
  ASSERT_EQ(router->pathCount, 2);
  EXPECT_EQ(router->path[0], -2);  // finish end first
  EXPECT_EQ(router->path[1], -1);
  // Backwards: from C to A.
  ASSERT_EQ(context.LinkRouteEdges(2, 1), 1);
  EXPECT_EQ(router->path[0], 1);
  EXPECT_EQ(router->path[1], 2);

  // The linked route becomes the route line, start first.
  ASSERT_EQ(context.RebuildRouteLine(), 1);
  ASSERT_EQ(context.routeLine.pointCount, 3);
  jPointD first;
  chart->Projection()->Forward(context.routeLine.points[0].latitude,
                               context.routeLine.points[0].longitude, first);
  EXPECT_NEAR(first.x, chart->Object(2)->PointAt(1, *chart).x, 0.01);

  context.ClearRouteLine(0);
  EXPECT_FALSE(router->HasRoute());
}

// With neither end set FitViewToRoute returns 0. A lone finish is centred in the 400 by 400 view,
// and with a start as well the view is fitted so that the start falls inside it.
TEST_F(RoutePointsOnAMap, FitViewCentresOnALoneFinish) {
  EXPECT_EQ(context.FitViewToRoute(), 0);
  jGeoPoint finish;
  chart->Projection()->Inverse(jPointD{1000, 0}, finish.latitude, finish.longitude);
  context.SetFinish(finish);
  ASSERT_EQ(context.FitViewToRoute(), 1);
  jPoint pixel;
  ASSERT_TRUE(context.GeoToScreen(finish.latitude, finish.longitude, pixel));
  EXPECT_NEAR(pixel.x, 200, 1);
  EXPECT_NEAR(pixel.y, 200, 1);
  // With a start too, both lie in the view.
  jGeoPoint start;
  chart->Projection()->Inverse(jPointD{3000, 0}, start.latitude, start.longitude);
  context.SetStart(start, kNoHeadingDeg);
  ASSERT_EQ(context.FitViewToRoute(), 1);
  ASSERT_TRUE(context.GeoToScreen(start.latitude, start.longitude, pixel));
  EXPECT_GT(pixel.x, 0);
  EXPECT_LT(pixel.x, 400);
}

}  // namespace
