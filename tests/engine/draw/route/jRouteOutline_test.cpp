/*
 * Checks that the route held by the current chart's router becomes a screen outline. The route is
 * projected, points lying too close together are thinned out, and it is cut to the stretch that
 * reaches the view. The fixture builds a 240 by 320 view and a map table whose current entry holds
 * a chart set. SetRoute feeds the router screen points converted back to geographic ones, and
 * PrepareRoutePolyline must run before RouteOutline reads the result.
 */
#include "engine/draw/route/jRouteOutline.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/geometry/jCoverage.h"
#include "engine/core/jMapTable.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChartSet.h"
#include "tests/support/contexts/HeadlessDrawContext.h"

namespace {

// A current map whose router holds a route through the given screen points (listed from the
// start; the router keeps them from the finish, in tenths of an arc-second).
class RouteOutlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.MakeCanvases(240, 320));
    const jGeoPoint centre{0.97, 0.66};
    const jPoint anchor{120, 160};
    context.SetView(100000.0, &centre, &anchor);
    jMapTableEntry* entry = context.MapTable().AddEntry();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->SetPath(u"/maps/city.dcm"));
    entry->SetMapSet(new jChartSet(&context));
    context.MapTable().current = 0;
  }
  // The router keeps points from the finish, so screen point i goes to slot count - 1 - i; the old
  // path is freed first so the new buffer replaces it.
  void SetRoute(const std::vector<jPoint>& screen) {
    jRouter* router = jContext::RouterOf(context.CurrentChartSet());
    ASSERT_NE(router, nullptr);
    router->FreePath();
    router->multiMapPoints = static_cast<jPoint*>(
        jAlloc(static_cast<uint32_t>(screen.size() * sizeof(jPoint)), __FILE__, __LINE__));
    ASSERT_NE(router->multiMapPoints, nullptr);
    for (size_t i = 0; i < screen.size(); ++i) {
      double latitude = 0.0;
      double longitude = 0.0;
      context.ScreenToGeo(screen[i].x, screen[i].y, latitude, longitude);
      router->multiMapPoints[screen.size() - 1 - i] = {RadiansToTenths(latitude),
                                                       RadiansToTenths(longitude)};
    }
    router->multiMapPointCount = static_cast<int32_t>(screen.size());
  }
  testsupport::HeadlessDrawContext context;
};

// Of the eight points, (-500, 10) is dropped because only (-400, 10) directly precedes the view,
// and (2000, 2000) is dropped after (1000, 1000) has left it, so one outside point stays on each
// side. (11, 12) is thinned out beside (10, 10), while (52, 60) stays. The geographic round trip
// allows a pixel of error.
TEST_F(RouteOutlineTest, ProjectedThinnedAndCutToTheStretchThatReachesTheView) {
  SetRoute({{-500, 10}, {-400, 10}, {10, 10}, {11, 12}, {50, 50}, {52, 60}, {1000, 1000},
            {2000, 2000}});
  const jBox view{0, 0, 239, 319};
  PrepareRoutePolyline(context, view);
  const jOutlineList outline = RouteOutline(context);
  const std::vector<jPoint> expected = {{-400, 10}, {10, 10}, {50, 50}, {52, 60}, {1000, 1000}};
  ASSERT_EQ(outline.count, static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(outline.points[i].x, expected[i].x, 1) << i;
    EXPECT_NEAR(outline.points[i].y, expected[i].y, 1) << i;
  }

  // Only the current chart is drawn: no outline.
  context.drawingMode = kDrawCurrentChartOnly;
  PrepareRoutePolyline(context, view);
  EXPECT_EQ(RouteOutline(context).count, 0);
  context.drawingMode = kDrawAllCharts;

  // A route wholly outside the view leaves nothing either.
  SetRoute({{-500, 10}, {-400, 10}, {-300, 400}});
  PrepareRoutePolyline(context, view);
  EXPECT_EQ(RouteOutline(context).count, 0);
}

}  // namespace
