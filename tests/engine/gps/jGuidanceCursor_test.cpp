// Where guidance puts the car on a sharp bend of its route: the position 1.5 s ahead of the fix
// cuts across the bend, nearer a path inside it than the route's own road. The car stays on its
// route (at the bend's junction until the fixes turn into the road after it), at the fixes and
// between them; it is never put on the path, where a large-scale view (the buildings view) draws
// it beside the route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::RoadMapBuilder;
using testsupport::SharedFakeClock;

// Chart units (0.1 m, x east, y south): the route runs east from A to B, then back south-west
// to C, a hairpin of some 160 degrees at B. The path E-F crosses the inside of the bend at the
// course of a car swinging round it, joined to nothing.
RoadMapBuilder HairpinMap() {
  RoadMapBuilder map;
  map.Node('A', 0, 0).Node('B', 1000, 0).Node('C', 900, 300);
  map.Node('E', 980, 40).Node('F', 1150, 240);
  map.Road("AB");
  map.Road("BC");
  map.Road("EF");
  return map;
}

// Distance from p to the segment a-b.
double SegmentDistance(const jPointD& p, const jPoint& a, const jPoint& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double t =
      std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

class HairpinCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    context.SetViewSize(240, 320);
    chart = testsupport::OpenRoutableMap(context, folder.File(u"roads.dcm"), map.Chart());
    ASSERT_NE(chart, nullptr);
    context.SetStart(Geo(500, 0), kNoHeadingDeg);
    context.SetFinish(Geo(900, 300));
    ASSERT_EQ(context.CalcRoute(0), 1);
  }

  jGeoPoint Geo(double x, double y) const {
    jGeoPoint g;
    chart->Projection()->Inverse(jPointD{x, y}, g.latitude, g.longitude);
    return g;
  }
  jPointD Chart(const jGeoPoint& g) const {
    jPointD p;
    chart->Projection()->Forward(g.latitude, g.longitude, p);
    return p;
  }
  void Fix(double x, double y, double speedMps, double courseDeg) {
    const jGeoPoint g = Geo(x, y);
    context.FixRecord().Update([&](jGpsFix& fix) {
      fix.SetFix(g.latitude, g.longitude, speedMps, courseDeg, clock.TickCountMs());
      fix.SetFixState(1.0);
    });
    context.GuidanceStep();
    clock.Advance(1000);
  }
  // The cursor's distance from the route's two roads, chart units.
  double OffRoute() const {
    const jPointD at = Chart(context.guidancePosition);
    return std::min(SegmentDistance(at, map.At('A'), map.At('B')),
                    SegmentDistance(at, map.At('B'), map.At('C')));
  }

  testsupport::TempFolder folder;
  SharedFakeClock clock{100000};
  RoadMapBuilder map = HairpinMap();
  testsupport::GpsTestContext context{nullptr, &clock};
  jUpdatableChart* chart = nullptr;
};

TEST_F(HairpinCursor, SwingingRoundTheBendTheCarStaysOnItsRoute) {
  struct Case {
    double x, y;  // the fix, chart units
    double courseDeg;
  } cases[] = {
      {700, 0, 90.0},   // straight on towards the bend
      {900, 0, 100.0},  // starting to swing
      {950, 0, 140.0},  // half round: 1.5 s ahead lies on the path inside the bend
      {990, 20, 170.0},  {975, 75, 200.0},  // round, down the road after the bend
      {950, 150, 200.0},
  };
  for (const Case& c : cases) {
    Fix(c.x, c.y, 10.0, c.courseDeg);
    EXPECT_EQ(context.offRoute.load(), 0) << c.x << ", " << c.y;
    // Within a metre of the route (a car on the path would be 12 m off it).
    EXPECT_LT(OffRoute(), 10.0) << c.x << ", " << c.y;
  }
}

// Between fixes the receiver's predicted positions move the car on; half round the bend the
// street snap names the path (its course fits it), but the car goes on along its route's road.
TEST_F(HairpinCursor, BetweenFixesTheCarMovesOnAlongItsRoute) {
  Fix(900, 0, 10.0, 100.0);
  Fix(950, 0, 10.0, 140.0);
  const jGeoPoint ahead = Geo(1040, 100);  // on the path, where the course leads
  context.FixRecord().Update([&](jGpsFix& fix) {
    fix.latitude = ahead.latitude;
    fix.longitude = ahead.longitude;
    fix.newData = kNewPredictedData;
  });
  context.GuidanceStep();
  EXPECT_LT(OffRoute(), 10.0);
}

}  // namespace
