/*
 * Checks jContext's view handling through HeadlessContext on a 240 x 320 display: the zoom ladder,
 * SetView's clamping and anchoring, a twenty-entry back history, fitting to geographic and screen
 * rectangles, panning, whole-degree rotation, resizing and unit scaling. Most view tests note the
 * geographic point under a pixel with PointUnder, change the view, and check with PixelOf where
 * that point lands. Further tests cover the chain of open charts, the map table and who destroys
 * its map sets, the reentrant locks and the module path. The fixture's Place moves with history
 * off, so only a test's own changes appear in the history.
 */
#include "engine/core/jContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/core/jAlloc.h"
#include "engine/core/jContextLock.h"
#include "engine/core/geometry/jCoverage.h"
#include "engine/core/jMapTable.h"
#include "engine/core/jOpenChart.h"
#include "engine/core/jRouterTypes.h"
#include "tests/support/contexts/HeadlessContext.h"
#include "tests/support/images/TestScreen.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::HeadlessContext;

// Longitudes go through the projection and back exactly; latitudes to a tenth of a pixel.
constexpr double kGeoTolerance = 1e-9;

// A 240 x 320 display: view rectangle (0, 0, 239, 319), centre pixel (120, 160).
using testsupport::kScreenHeight;
using testsupport::kScreenWidth;

// A fifth of a pixel in radians of latitude or longitude (an upper bound away from the equator).
double PixelTolerance(const jContext& context) {
  // Scale divided by pixels per metre gives ground metres per pixel, and dividing by the radius
  // gives radians. At scale 100000 and 4 pixels per mm, that is 25 m, about 3.9e-6 radians, and a
  // fifth of it is about 7.8e-7.
  constexpr double kEarthRadiusM = 6378137.0;
  return 0.2 * context.Scale() / (context.PixelsPerMm() * 1000.0 * kEarthRadiusM);
}

jGeoPoint PointUnder(const jContext& context, double x, double y) {
  jGeoPoint point;
  // EXPECT rather than ASSERT, so a failed conversion is reported and the caller goes on with a
  // default point.
  EXPECT_TRUE(context.ScreenToGeo(x, y, point.latitude, point.longitude));
  return point;
}

jPoint PixelOf(const jContext& context, const jGeoPoint& point) {
  // The far-off start value makes a failed conversion fail every later pixel comparison.
  jPoint pixel{-99999, -99999};
  EXPECT_TRUE(context.GeoToScreen(point.latitude, point.longitude, pixel));
  return pixel;
}

class ContextTest : public ::testing::Test {
 protected:
  // Sizing in the constructor gives every fixture test the view rectangle (0, 0, 239, 319).
  ContextTest() { context.SetViewSize(kScreenWidth, kScreenHeight); }

  // Moves the view without recording it.
  void Place(double scale, double latitudeDeg, double longitudeDeg) {
    context.SetHistoryEnabled(false);
    const jGeoPoint point{latitudeDeg * kRadiansPerDegree, longitudeDeg * kRadiansPerDegree};
    // Without an anchor SetView puts the point at the top-left pixel, so Place fixes the view's
    // north-west corner, not its centre.
    context.SetView(scale, &point, nullptr);
    // Turned back on so the view changes a test makes afterwards are recorded.
    context.SetHistoryEnabled(true);
  }

  HeadlessContext context;
};

// ---- Construction ----

TEST(ContextConstruction, StartsAtScale100000OverTheOriginWithNoSizeAndNoHistory) {
  // The view starts unsized, so its rectangle has zero width. It starts flagged as changed, with
  // empty map table indices of -1.
  HeadlessContext context(4.0);
  EXPECT_DOUBLE_EQ(context.Scale(), 100000.0);
  const jGeoPoint topLeft = PointUnder(context, 0, 0);
  EXPECT_NEAR(topLeft.latitude, 0.0, kGeoTolerance);
  EXPECT_NEAR(topLeft.longitude, 0.0, kGeoTolerance);
  EXPECT_FALSE(context.HasViewHistory());
  EXPECT_TRUE(context.ViewChanged());
  EXPECT_TRUE(context.HistoryEnabled());
  EXPECT_FALSE(context.TrueScale());
  EXPECT_EQ(context.MapTable().count, 0);
  EXPECT_EQ(context.MapTable().current, -1);
  EXPECT_EQ(context.MapTable().chosen, -1);
  EXPECT_EQ(context.MapTable().further, -1);
  EXPECT_EQ(context.CurrentChartSet(), nullptr);
  EXPECT_TRUE(context.Marks().IsEmpty());
  EXPECT_TRUE(context.Bookmarks().IsEmpty());
  const jBox rect = context.GetViewRect();
  EXPECT_EQ(rect.right - rect.left, 0);
  EXPECT_EQ(context.Defaults().cross2Left, 12);
  EXPECT_EQ(context.Defaults().cross2UTurn, 255);
  // The speeds are 30 and 50 km/h converted to metres per second.
  EXPECT_DOUBLE_EQ(context.Defaults().slowSpeedMps, 30.0 / 3.6);
  EXPECT_DOUBLE_EQ(context.Defaults().fastSpeedMps, 50.0 / 3.6);
  EXPECT_EQ(context.Defaults().warnTimeS, 3);
  EXPECT_EQ(context.Defaults().routeEndKind, 1);
}

TEST(ContextConstruction, HooksAnswerTheirNeutralValues) {
  HeadlessContext context;
  // The base hooks return fixed values whatever their arguments, and the event callbacks leave the
  // view history alone.
  EXPECT_EQ(context.LinkRouteEdges(3, -4), 0);
  EXPECT_EQ(context.ShellHook(), 1);
  EXPECT_EQ(context.AllowPatternFill(), 1);
  EXPECT_EQ(context.GetMapName(nullptr), nullptr);
  context.OnMapChanged();
  context.OnNamedEvent(u"NewRoute", 0);
  EXPECT_FALSE(context.HasViewHistory());
}

TEST(ContextConstruction, InitGuidanceDefaultsSetsThresholdsWarnTimeAndFlags) {
  HeadlessContext context;
  // The preset 7 shows that InitGuidanceDefaults overwrites the turn threshold instead of keeping
  // it.
  context.Defaults().turnThreshold = 7;
  context.InitGuidanceDefaults(5, 1);
  EXPECT_EQ(context.Defaults().turnThreshold, 30);
  EXPECT_EQ(context.Defaults().secondThreshold, 50);
  EXPECT_EQ(context.Defaults().warnTimeS, 5);
  EXPECT_EQ(context.Defaults().routeEndKind, 1);
  EXPECT_EQ(context.Defaults().guidanceFlag, 1);
}

// ---- Zoom ladder ----

TEST_F(ContextTest, ZoomInAndOutMoveTheViewAlongTheLadderKeepingTheCentre) {
  struct Case {
    const char* label;
    bool in;
    double scale;
    bool changed;
    double expected;
  };
  const Case cases[] = {
      {"in at 2000", true, 2000, true, 1000},
      {"in at 1750", true, 1750, false, 1750},
      {"in at 70000", true, 70000, true, 50000},
      {"in at 60000", true, 60000, true, 30000},
      {"in at 100000000", true, 100000000, true, 50000000},
      {"out at 1000", false, 1000, true, 2500},
      {"out at 40000000", false, 40000000, true, 80000000},
  };
  for (const Case& c : cases) {
    // Each case starts afresh and notes the point under the centre pixel. The zoom must keep that
    // point there, and the 1750 case leaves the view unchanged.
    Place(c.scale, 48.0, 11.0);
    const jGeoPoint centre = PointUnder(context, 120, 160);
    EXPECT_EQ(c.in ? context.ZoomIn() : context.ZoomOut(), c.changed) << c.label;
    EXPECT_DOUBLE_EQ(context.Scale(), c.expected) << c.label;
    const jPoint pixel = PixelOf(context, centre);
    EXPECT_EQ(pixel.x, 120) << c.label;
    EXPECT_EQ(pixel.y, 160) << c.label;
  }
}

TEST_F(ContextTest, SetScaleKeepsTheCentreAtSmallScalesFarFromTheEquator) {
  // At 1:20000000 the view spans tens of degrees of latitude, where the middle latitude of the
  // view's box and the latitude at its centre differ by several pixels. The point under the
  // centre pixel is kept on purpose, not the box's middle: with that every zoom would move the
  // view towards the equator.
  Place(20000000, 60.0, 30.0);
  const jGeoPoint centre = PointUnder(context, 120, 160);
  ASSERT_TRUE(context.SetScale(10000000));
  const jPoint pixel = PixelOf(context, centre);
  EXPECT_EQ(pixel.x, 120);
  EXPECT_EQ(pixel.y, 160);
}

// ---- SetView ----

TEST_F(ContextTest, SetViewClampsTheScaleToItsLimits) {
  // Out-of-range scales are clamped and still count as a change. NaN is refused and leaves the
  // scale as it was.
  EXPECT_TRUE(context.SetView(5e9, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(context.Scale(), 1e9);
  EXPECT_TRUE(context.SetView(500, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(context.Scale(), 1000);
  EXPECT_FALSE(context.SetView(std::nan(""), nullptr, nullptr));
  EXPECT_DOUBLE_EQ(context.Scale(), 1000);
}

TEST_F(ContextTest, SetViewWithoutScaleOrPointDoesNothing) {
  // A scale of 0 keeps the current scale, as the anchored call in the next test shows. With no
  // point either, there is nothing to change and nothing to record.
  EXPECT_FALSE(context.SetView(0, nullptr, nullptr));
  EXPECT_FALSE(context.HasViewHistory());
}

TEST_F(ContextTest, SetViewPutsThePointAtTheAnchorPixelOrTheTopLeft) {
  const jGeoPoint point{55.75 * kRadiansPerDegree, 37.62 * kRadiansPerDegree};
  ASSERT_TRUE(context.SetView(50000, &point, nullptr));
  EXPECT_EQ(PixelOf(context, point).x, 0);
  EXPECT_EQ(PixelOf(context, point).y, 0);

  const jGeoPoint other{59.94 * kRadiansPerDegree, 30.31 * kRadiansPerDegree};
  const jPoint anchor{100, 200};
  // The second call keeps 50000 through scale 0 and places the point at the anchor pixel.
  ASSERT_TRUE(context.SetView(0, &other, &anchor));
  EXPECT_DOUBLE_EQ(context.Scale(), 50000);
  EXPECT_EQ(PixelOf(context, other).x, 100);
  EXPECT_EQ(PixelOf(context, other).y, 200);
  // The projection stays anchored at the top-left pixel.
  EXPECT_EQ(context.ViewProjection().GetAnchorPixel().x, 0.0);
  EXPECT_EQ(context.ViewProjection().GetAnchorPixel().y, 0.0);
}

TEST_F(ContextTest, SettingTheSameViewTwiceReportsNoChangeAndRecordsNothing) {
  const jGeoPoint point{48.1 * kRadiansPerDegree, 11.6 * kRadiansPerDegree};
  const jPoint anchor{120, 160};
  // This first change records one entry: the view before it.
  ASSERT_TRUE(context.SetView(25000, &point, &anchor));
  ASSERT_EQ(context.ViewHistory().Count(), 1);
  // An identical scale, point and anchor reports no change and pushes nothing.
  EXPECT_FALSE(context.SetView(25000, &point, &anchor));
  EXPECT_EQ(context.ViewHistory().Count(), 1);
}

TEST_F(ContextTest, SetViewSetsTheViewChangedFlag) {
  context.SetViewChanged(false);
  const jGeoPoint point{10 * kRadiansPerDegree, 10 * kRadiansPerDegree};
  ASSERT_TRUE(context.SetView(0, &point, nullptr));
  EXPECT_TRUE(context.ViewChanged());
}

TEST_F(ContextTest, LatitudeAtThePoleIsRefused) {
  // A point at the pole is refused, and the view under the top-left pixel stays exactly the same.
  const jGeoPoint before = PointUnder(context, 0, 0);
  const jGeoPoint pole{kPi / 2, 0};
  EXPECT_FALSE(context.SetView(0, &pole, nullptr));
  const jGeoPoint after = PointUnder(context, 0, 0);
  EXPECT_DOUBLE_EQ(after.latitude, before.latitude);
  EXPECT_DOUBLE_EQ(after.longitude, before.longitude);
}

TEST_F(ContextTest, WestEdgeOutsideTheDatelineIsWrappedByAWholeTurn) {
  struct Case {
    const char* label;
    double westDeg;
    double expectedWestDeg;
  };
  const Case cases[] = {
      {"west edge at -190 moves to 170", -190.0, 170.0},
      {"west edge at -550 moves to 170", -550.0, 170.0},
      {"west edge at 200 moves to -160", 200.0, -160.0},
      {"west edge at 179 stays", 179.0, 179.0},
  };
  // West edges outside ±180 degrees are wrapped by whole turns: -190 and -550 both become 170, and
  // 200 becomes -160. The view's extent and the point under pixel (0, 0) both report the wrapped
  // value.
  for (const Case& c : cases) {
    const jGeoPoint topLeft{50.0 * kRadiansPerDegree, c.westDeg * kRadiansPerDegree};
    context.SetView(100000, &topLeft, nullptr);
    EXPECT_NEAR(context.GetViewExtent().west, c.expectedWestDeg * kRadiansPerDegree, 1e-9)
        << c.label;
    EXPECT_NEAR(PointUnder(context, 0, 0).longitude, c.expectedWestDeg * kRadiansPerDegree, 1e-9)
        << c.label;
    EXPECT_NEAR(PointUnder(context, 0, 0).latitude, 50.0 * kRadiansPerDegree,
                PixelTolerance(context))
        << c.label;
  }
}

TEST_F(ContextTest, TrueScaleMakesTheScaleTrueAtTheViewCentre) {
  // With true scale on, centring moves the projection's true-scale latitude to the centre point's
  // latitude. The centre is only checked to one pixel, looser than the other centring tests.
  context.SetTrueScale(true);
  const jGeoPoint centre{60.0 * kRadiansPerDegree, 30.0 * kRadiansPerDegree};
  ASSERT_TRUE(context.CenterOnMapPoint(centre.latitude, centre.longitude));
  EXPECT_NEAR(context.ViewProjection().TrueScaleLatitude(), 60.0 * kRadiansPerDegree, 1e-4);
  const jPoint pixel = PixelOf(context, centre);
  EXPECT_NEAR(pixel.x, 120, 1);
  EXPECT_NEAR(pixel.y, 160, 1);
}

// ---- History ----

TEST_F(ContextTest, HistoryKeepsTheLastTwentyViewsAndBackWalksThemNewestFirst) {
  struct View {
    double scale;
    jGeoPoint topLeft;
  };
  // before[i] holds the view as it was just before the i-th SetView, which is the entry that
  // change pushes.
  View before[25];
  for (int i = 0; i < 25; ++i) {
    before[i] = View{context.Scale(), PointUnder(context, 0, 0)};
    const jGeoPoint point{(10.0 + i) * kRadiansPerDegree, (20.0 + i) * kRadiansPerDegree};
    ASSERT_TRUE(context.SetView(10000.0 + 1000.0 * i, &point, nullptr)) << i;
  }
  EXPECT_EQ(context.ViewHistory().Count(), jViewHistory::kSize);
  // The newest twenty views are kept; the five oldest were pushed out.
  for (int back = 0; back < 20; ++back) {
    // 25 pushes into a ring of kSize twenty leave before[5] to before[24]. The first ViewBack
    // returns before[24] and the twentieth returns before[5].
    const View& expected = before[24 - back];
    ASSERT_TRUE(context.ViewBack()) << back;
    EXPECT_DOUBLE_EQ(context.Scale(), expected.scale) << back;
    const jGeoPoint topLeft = PointUnder(context, 0, 0);
    EXPECT_NEAR(topLeft.latitude, expected.topLeft.latitude, PixelTolerance(context)) << back;
    EXPECT_NEAR(topLeft.longitude, expected.topLeft.longitude, kGeoTolerance) << back;
  }
  EXPECT_FALSE(context.HasViewHistory());
  EXPECT_FALSE(context.ViewBack());
}

TEST_F(ContextTest, ViewBackRecordsNothingAndAViewMadeWithHistoryOffIsNotRecorded) {
  const jGeoPoint a{10 * kRadiansPerDegree, 10 * kRadiansPerDegree};
  const jGeoPoint b{20 * kRadiansPerDegree, 20 * kRadiansPerDegree};
  // Two SetViews record two entries. ViewBack restores one and takes it off without pushing the
  // view it leaves.
  ASSERT_TRUE(context.SetView(20000, &a, nullptr));
  ASSERT_TRUE(context.SetView(30000, &b, nullptr));
  ASSERT_EQ(context.ViewHistory().Count(), 2);
  ASSERT_TRUE(context.ViewBack());
  EXPECT_EQ(context.ViewHistory().Count(), 1);
  EXPECT_TRUE(context.HistoryEnabled());

  context.SetHistoryEnabled(false);
  // With history off the change still happens but is not recorded.
  ASSERT_TRUE(context.SetView(40000, &b, nullptr));
  EXPECT_EQ(context.ViewHistory().Count(), 1);
  context.ClearViewHistory();
  EXPECT_FALSE(context.HasViewHistory());
}

// ---- Fitting ----

TEST_F(ContextTest, ZoomToRectFitsTheBoxAtTheViewCentre) {
  Place(100000, 50.0, 10.0);
  const double north = 50.2 * kRadiansPerDegree, west = 10.0 * kRadiansPerDegree,
               south = 50.0 * kRadiansPerDegree, east = 10.5 * kRadiansPerDegree;
  // The factor 1.0 fits the box to the view. Factor 2 later doubles the scale.
  ASSERT_TRUE(context.ZoomToRect(north, west, south, east, 1.0));
  const jPoint nw = PixelOf(context, {north, west});
  const jPoint se = PixelOf(context, {south, east});
  // The box's larger side fills the view's; its middle lands on the centre pixel.
  const double fx = (se.x - nw.x) / 239.0;
  const double fy = (se.y - nw.y) / 319.0;
  EXPECT_NEAR(std::max(fx, fy), 1.0, 0.02);
  EXPECT_LE(std::min(fx, fy), 1.0);
  // The box's middle in radians of latitude and longitude must land exactly on the centre pixel
  // (120, 160).
  const jPoint middle = PixelOf(context, {(north + south) / 2, (west + east) / 2});
  EXPECT_EQ(middle.x, 120);
  EXPECT_EQ(middle.y, 160);

  // A factor of 2 leaves the box half the view.
  const double fitted = context.Scale();
  ASSERT_TRUE(context.ZoomToRect(north, west, south, east, 2.0));
  EXPECT_NEAR(context.Scale(), 2.0 * fitted, fitted * 0.01);
}

TEST(ContextFitting, ZoomToRectOnAViewOfNoSizeFails) {
  HeadlessContext context;
  // An unsized view and a one-pixel-wide view both have zero width, so there is nothing to fit and
  // the call fails.
  EXPECT_FALSE(context.ZoomToRect(1 * kRadiansPerDegree, 1 * kRadiansPerDegree, 0,
                                  2 * kRadiansPerDegree, 1.0));
  context.SetViewSize(1, 100);  // rectangle (0, 0, 0, 99): no width
  EXPECT_FALSE(context.ZoomToRect(1 * kRadiansPerDegree, 1 * kRadiansPerDegree, 0,
                                  2 * kRadiansPerDegree, 1.0));
}

TEST_F(ContextTest, ZoomToScreenRectMakesTheRectanglesCornerTheViewsCorner) {
  Place(100000, 45.0, 7.0);
  const jGeoPoint corner = PointUnder(context, 30, 40);
  // Corners given in the other order; the rectangle is 119 x 80 pixels of a 239 x 319 view.
  ASSERT_TRUE(context.ZoomToScreenRect(149, 120, 30, 40, 1.0));
  EXPECT_DOUBLE_EQ(context.Scale(), 100000 * (119.0 / 239.0));
  const jPoint pixel = PixelOf(context, corner);
  EXPECT_EQ(pixel.x, 0);
  EXPECT_EQ(pixel.y, 0);
}

TEST_F(ContextTest, ZoomToScreenRectRefusesScalesBeyondTheLimits) {
  Place(2000, 45.0, 7.0);
  const jGeoPoint topLeft = PointUnder(context, 0, 0);
  // Unlike SetView, a scale beyond the limits is refused, not clamped. Scale and position stay as
  // they were.
  EXPECT_FALSE(context.ZoomToScreenRect(0, 0, 10, 10, 1.0));  // 2000 * 10/239 < 1000
  EXPECT_DOUBLE_EQ(context.Scale(), 2000);
  EXPECT_NEAR(PointUnder(context, 0, 0).latitude, topLeft.latitude, PixelTolerance(context));
  Place(5e8, 45.0, 7.0);
  EXPECT_FALSE(context.ZoomToScreenRect(0, 0, 239, 319, 4.0));  // 2e9 > 1e9
  EXPECT_DOUBLE_EQ(context.Scale(), 5e8);
}

TEST(ContextFitting, ZoomToScreenRectOnAViewOfNoSizeReturnsFalse) {
  HeadlessContext context;  // never sized: rectangle (0, 0, 0, 0)
  // Without width or height the call fails before changing the scale or recording anything.
  EXPECT_FALSE(context.ZoomToScreenRect(0, 0, 10, 10, 1.0));
  context.SetViewSize(100, 1);  // rectangle (0, 0, 99, 0): no height
  EXPECT_FALSE(context.ZoomToScreenRect(0, 0, 10, 10, 1.0));
  EXPECT_DOUBLE_EQ(context.Scale(), 100000);
  EXPECT_FALSE(context.HasViewHistory());
}

// ---- Moving ----

TEST_F(ContextTest, PansCentreTheMiddleOfOneEdge) {
  struct Case {
    const char* label;
    // A pointer to member, so one loop can call each pan.
    bool (jContext::*pan)();
    int x;
    int y;
  };
  // Each case is the middle pixel of one edge. The right and bottom edges are 239 and 319, the
  // last pixels of the rectangle.
  const Case cases[] = {
      {"left", &jContext::PanLeft, 0, 160},
      {"up", &jContext::PanUp, 120, 0},
      {"right", &jContext::PanRight, 239, 160},
      {"down", &jContext::PanDown, 120, 319},
  };
  for (const Case& c : cases) {
    Place(50000, 52.0, 13.0);
    const jGeoPoint edge = PointUnder(context, c.x, c.y);
    // A pan centres the point that was at that edge's middle and keeps the scale.
    ASSERT_TRUE((context.*c.pan)()) << c.label;
    const jPoint pixel = PixelOf(context, edge);
    EXPECT_EQ(pixel.x, 120) << c.label;
    EXPECT_EQ(pixel.y, 160) << c.label;
    EXPECT_DOUBLE_EQ(context.Scale(), 50000) << c.label;
  }
}

TEST_F(ContextTest, CenterOnScreenPointCentresThatPoint) {
  Place(50000, 52.0, 13.0);
  const jGeoPoint point = PointUnder(context, 17, 301);
  // The point first under (17, 301) must end on the centre pixel.
  ASSERT_TRUE(context.CenterOnScreenPoint(17, 301));
  EXPECT_EQ(PixelOf(context, point).x, 120);
  EXPECT_EQ(PixelOf(context, point).y, 160);
}

// ---- Rotation ----

TEST_F(ContextTest, SetRotationTurnsInWholeDegreesAboutThePixelGiven) {
  Place(20000, 52.0, 13.0);
  const jGeoPoint pivot = PointUnder(context, 60, 250);
  const jGeoPoint centre = PointUnder(context, 120, 160);
  // 30.4 degrees is rounded to 30. The point under the pivot pixel (60, 250) stays there while the
  // others move.
  ASSERT_TRUE(context.SetRotation(60, 250, 30.4 * kRadiansPerDegree));
  EXPECT_NEAR(context.GetRotation(), 30.0 * kRadiansPerDegree, 1e-12);
  EXPECT_EQ(context.ViewProjection().RotationDegrees(), 30);
  const jPoint pivotPixel = PixelOf(context, pivot);
  EXPECT_EQ(pivotPixel.x, 60);
  EXPECT_EQ(pivotPixel.y, 250);
  // Other points moved.
  const jPoint centrePixel = PixelOf(context, centre);
  EXPECT_FALSE(centrePixel.x == 120 && centrePixel.y == 160);

  // The same rotation again changes nothing.
  EXPECT_FALSE(context.SetRotation(60, 250, 30.2 * kRadiansPerDegree));
  // A full turn more is the same rotation.
  EXPECT_FALSE(context.SetRotation(60, 250, (30.0 + 360.0) * kRadiansPerDegree));
  // Negative angles come out in 0..359 degrees.
  ASSERT_TRUE(context.SetRotation(120, 160, -90.0 * kRadiansPerDegree));
  EXPECT_EQ(context.ViewProjection().RotationDegrees(), 270);
  EXPECT_NEAR(context.GetRotation(), 270.0 * kRadiansPerDegree, 1e-12);
}

TEST_F(ContextTest, PansFollowTheRotatedScreen) {
  Place(20000, 52.0, 13.0);
  // After a quarter turn, PanRight still brings the middle of the screen's right edge to the
  // centre, so pans follow screen directions.
  ASSERT_TRUE(context.SetRotation(120, 160, 90.0 * kRadiansPerDegree));
  const jGeoPoint edge = PointUnder(context, 239, 160);
  ASSERT_TRUE(context.PanRight());
  EXPECT_EQ(PixelOf(context, edge).x, 120);
  EXPECT_EQ(PixelOf(context, edge).y, 160);
}

// ---- View size ----

TEST(ContextViewSize, SetViewSizeReportsAndFlagsOnlyAChange) {
  HeadlessContext context;
  const jGeoPoint point{40 * kRadiansPerDegree, 20 * kRadiansPerDegree};
  context.SetView(0, &point, nullptr);
  context.ClearViewHistory();
  context.SetViewChanged(false);
  // Sizing an unsized view is a change and sets the flag. Repeating the same size changes nothing
  // and leaves the flag clear.
  EXPECT_TRUE(context.SetViewSize(kScreenWidth, kScreenHeight));
  EXPECT_TRUE(context.ViewChanged());
  const jBox rect = context.GetViewRect();
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 239);
  EXPECT_EQ(rect.bottom, 319);

  context.SetViewChanged(false);
  EXPECT_FALSE(context.SetViewSize(kScreenWidth, kScreenHeight));
  EXPECT_FALSE(context.ViewChanged());

  // The top-left point stays; the box grows to the south-east.
  EXPECT_TRUE(context.SetViewSize(480, 640));
  EXPECT_TRUE(context.ViewChanged());
  EXPECT_EQ(PixelOf(context, point).x, 0);
  EXPECT_EQ(PixelOf(context, point).y, 0);
  const jGeoBox extent = context.GetViewExtent();
  EXPECT_NEAR(extent.north, 40 * kRadiansPerDegree, PixelTolerance(context));
  EXPECT_NEAR(extent.west, 20 * kRadiansPerDegree, kGeoTolerance);
  EXPECT_NEAR(PointUnder(context, 479, 639).latitude, extent.south, PixelTolerance(context));
  EXPECT_NEAR(PointUnder(context, 479, 639).longitude, extent.east, kGeoTolerance);
  EXPECT_FALSE(context.HasViewHistory());
}

TEST_F(ContextTest, ResizeViewKeepsTheCentreAndRecordsNothing) {
  Place(30000, 40.0, 20.0);
  const jGeoPoint centre = PointUnder(context, 120, 160);
  // Unlike SetViewSize, ResizeView keeps the centre point. The old centre lands on the new centre
  // (160, 120) of a 320 x 240 view, with the scale unchanged and nothing recorded.
  ASSERT_TRUE(context.ResizeView(320, 240));
  EXPECT_EQ(context.GetViewRect().right, 319);
  EXPECT_EQ(PixelOf(context, centre).x, 160);
  EXPECT_EQ(PixelOf(context, centre).y, 120);
  EXPECT_DOUBLE_EQ(context.Scale(), 30000);
  EXPECT_FALSE(context.HasViewHistory());
  EXPECT_FALSE(context.ResizeView(320, 240));
}

// ---- Units ----

TEST(ContextUnits, PointScaleAndScaledUnitFollowThePixelSize) {
  struct Case {
    double pixelsPerMm;
    double pointScale;
    int32_t scaledUnit;
  };
  // The expected units are 1.5 times pixelsPerMm rounded to nearest, halves away from zero: 6,
  // 5.25 and 7.5.
  const Case cases[] = {
      {4.0, 4.0 * 0.35278, 6},
      {3.5, 3.5 * 0.35278, 5},  // 5.25 rounds down
      {5.0, 5.0 * 0.35278, 8},  // 7.5 rounds away from zero
  };
  for (const Case& c : cases) {
    HeadlessContext context(c.pixelsPerMm);
    EXPECT_DOUBLE_EQ(PointScaleMm(context), c.pointScale) << c.pixelsPerMm;
    EXPECT_EQ(context.ScaledUnit(), c.scaledUnit) << c.pixelsPerMm;
  }
}

TEST_F(ContextTest, ScreenAndGeographicPointsConvertBothWays) {
  Place(10000, 55.0, 37.0);
  const jGeoPoint point = PointUnder(context, 101, 202);
  jPointD exact;
  // ProjectForward gives the exact fractional pixel: x to 1e-6 and y to a tenth, as with the
  // latitudes above. PixelOf rounds these to (101, 202).
  ASSERT_TRUE(context.ProjectForward(point.latitude, point.longitude, exact));
  EXPECT_NEAR(exact.x, 101.0, 1e-6);
  EXPECT_NEAR(exact.y, 202.0, 0.1);
  EXPECT_EQ(PixelOf(context, point).x, 101);
  EXPECT_EQ(PixelOf(context, point).y, 202);
}

// ---- Maps and charts ----

// A chart in the open-chart chain: its own projection at 1:50000, a transform into the view.
class FakeChart : public jOpenChart {
 public:
  // The transform maps the chart's own projection into the context's view projection. The context
  // rebuilds it whenever the view changes.
  FakeChart(jContext& context, const jGeoBox& box, bool* deleted = nullptr)
      : m_projection(0.0, 50000.0, 4.0, "W84"), m_box(box), m_deleted(deleted) {
    m_transform =
        std::make_unique<jAffineTransform>(nullptr, &m_projection, &context.ViewProjection());
  }
  // Setting the flag lets a test see when the context, not the test, destroyed the chart.
  ~FakeChart() override {
    if (m_deleted != nullptr) *m_deleted = true;
  }
  // Always reports the fixed box given at construction.
  bool GetGeoBox(jGeoBox& box) const override {
    box = m_box;
    return true;
  }

 private:
  jMercatorProjection m_projection;
  jGeoBox m_box;
  bool* m_deleted;
};

TEST_F(ContextTest, ShowWholeMapWithNoMapsAndNoChartsReturnsFalse) {
  // With no maps and no charts there is no box to show, so the view and the history stay as they
  // were.
  const jGeoPoint before = PointUnder(context, 0, 0);
  EXPECT_FALSE(context.ShowWholeMap());
  EXPECT_DOUBLE_EQ(PointUnder(context, 0, 0).latitude, before.latitude);
  EXPECT_FALSE(context.HasViewHistory());
}

// A map set as the context sees it, without an archive.
class EmptyMapSet : public jChartSetBase {
 public:
  using jChartSetBase::jChartSetBase;
  // The shared counter lets a test count how many sets the context destroys.
  ~EmptyMapSet() override { ++destroyed; }
  bool HasArchive() const override { return false; }
  int UnloadCharts(int) override { return 0; }
  int AddMapInfoText(std::u16string_view) override { return 0; }

  static inline int destroyed = 0;
};

// Adds an entry holding a new, empty map set to the context's map table.
jChartSetBase* AddMap(jContext& context, const char16_t* path) {
  jMapTable& table = context.MapTable();
  // Grows the table by one entry through jRealloc. On failure the old table stays as it was and
  // null is returned.
  auto* grown = static_cast<jMapTableEntry*>(
      jRealloc(table.entries, static_cast<uint32_t>((table.count + 1) * sizeof(jMapTableEntry)),
               __FILE__, __LINE__));
  if (grown == nullptr) return nullptr;
  table.entries = grown;
  jMapTableEntry& entry = table.entries[table.count++];
  // The grown memory is not initialised, so the entry is zeroed before its path and map set are
  // set.
  std::memset(static_cast<void*>(&entry), 0, sizeof(entry));
  EXPECT_TRUE(entry.SetPath(path));
  // The entry takes the new set, and the context later destroys it, as the destruction test
  // counts.
  entry.SetMapSet(new EmptyMapSet(&context));
  return entry.MapSet();
}

TEST_F(ContextTest, ShowWholeMapZoomsToTheCurrentMapsCatalogExtent) {
  jChartSetBase* mapSet = AddMap(context, u"/maps/a.dcm");
  ASSERT_NE(mapSet, nullptr);
  // Selecting entry 0 makes its set the current chart set.
  context.MapTable().current = 0;
  EXPECT_EQ(context.CurrentChartSet(), mapSet);
  // No extent read yet: no home box.
  EXPECT_FALSE(context.ShowWholeMap());

  // The extent was zero before, so ShowWholeMap had no box. With it set, the box must fit within
  // one pixel of the view's edges and fill at least one direction to within three pixels.
  mapSet->extentNorth = 56.0 * kRadiansPerDegree;
  mapSet->extentWest = 37.0 * kRadiansPerDegree;
  mapSet->extentSouth = 55.5 * kRadiansPerDegree;
  mapSet->extentEast = 38.0 * kRadiansPerDegree;
  ASSERT_TRUE(context.ShowWholeMap());
  const jPoint nw = PixelOf(context, {56.0 * kRadiansPerDegree, 37.0 * kRadiansPerDegree});
  const jPoint se = PixelOf(context, {55.5 * kRadiansPerDegree, 38.0 * kRadiansPerDegree});
  EXPECT_GE(nw.x, -1);
  EXPECT_GE(nw.y, -1);
  EXPECT_LE(se.x, 240);
  EXPECT_LE(se.y, 320);
  EXPECT_TRUE(se.x - nw.x >= 236 || se.y - nw.y >= 316);
}

TEST_F(ContextTest, ShowWholeMapWithoutMapsShowsTheFirstOpenChart) {
  const jGeoBox box{10.5 * kRadiansPerDegree, 20.0 * kRadiansPerDegree, 10.0 * kRadiansPerDegree,
                    20.2 * kRadiansPerDegree};
  auto* chart = new FakeChart(context, box);
  ASSERT_TRUE(context.AddOpenChart(chart));
  ASSERT_TRUE(context.ShowWholeMap());
  // With no maps in the table, the first open chart's box is used: its middle at the centre pixel
  // and one side spanning nearly the whole view.
  const jPoint middle = PixelOf(context, {10.25 * kRadiansPerDegree, 20.1 * kRadiansPerDegree});
  EXPECT_EQ(middle.x, 120);
  EXPECT_EQ(middle.y, 160);
  const jPoint nw = PixelOf(context, {box.north, box.west});
  const jPoint se = PixelOf(context, {box.south, box.east});
  EXPECT_TRUE(se.x - nw.x >= 236 || se.y - nw.y >= 316);

  // With a map known (even one without a home box) the chart is not used.
  AddMap(context, u"/maps/b.dcm");
  EXPECT_FALSE(context.ShowWholeMap());
  // The context deletes the chart still in its chain.
}

TEST_F(ContextTest, EveryChangeOfViewRebuildsTheOpenChartsTransforms) {
  const jGeoBox box{1 * kRadiansPerDegree, 1 * kRadiansPerDegree, 0, 2 * kRadiansPerDegree};
  FakeChart chart(context, box);
  // A chart is added to the chain only once, and removed only once.
  ASSERT_TRUE(context.AddOpenChart(&chart));
  EXPECT_FALSE(context.AddOpenChart(&chart));  // already in the chain
  // Placing at 50000, the chart's own scale, makes the transform's A equal 1. Halving the detail
  // to 100000 makes it 0.5. A pan changes the translation C.
  Place(50000, 0.5, 1.5);
  const double a = chart.Transform()->A();
  const double c = chart.Transform()->C();
  EXPECT_NEAR(a, 1.0, 1e-9);  // the chart's scale equals the view's
  ASSERT_TRUE(context.SetScale(100000));
  EXPECT_NEAR(chart.Transform()->A(), 0.5, 1e-9);
  ASSERT_TRUE(context.PanRight());
  EXPECT_NE(chart.Transform()->C(), c);
  EXPECT_TRUE(context.RemoveOpenChart(&chart));
  EXPECT_FALSE(context.RemoveOpenChart(&chart));
}

TEST(ContextCharts, ChartsLeaveTheChainWhenDestroyedAndTheRestDieWithTheContext) {
  bool firstDeleted = false, secondDeleted = false, thirdDeleted = false;
  {
    HeadlessContext context;
    auto* first = new FakeChart(context, {}, &firstDeleted);
    auto* second = new FakeChart(context, {}, &secondDeleted);
    auto* third = new FakeChart(context, {}, &thirdDeleted);
    ASSERT_TRUE(context.AddOpenChart(first));
    ASSERT_TRUE(context.AddOpenChart(second));
    ASSERT_TRUE(context.AddOpenChart(third));
    EXPECT_EQ(context.FirstOpenChart(), first);
    EXPECT_EQ(first->NextOpen(), second);
    EXPECT_EQ(third->PrevOpen(), second);

    // Destroying a chart unlinks it from its neighbours. Removing the head passes the head to the
    // next chart, which keeps its context.
    delete second;  // leaves the chain in the middle
    EXPECT_EQ(first->NextOpen(), third);
    EXPECT_EQ(third->PrevOpen(), first);
    delete first;  // leaves it at the head
    EXPECT_EQ(context.FirstOpenChart(), third);
    EXPECT_EQ(third->PrevOpen(), nullptr);
    EXPECT_EQ(third->OpenContext(), &context);
  }
  // The third chart was never deleted here, so its flag shows the context destroyed it.
  EXPECT_TRUE(firstDeleted);
  EXPECT_TRUE(secondDeleted);
  EXPECT_TRUE(thirdDeleted);
}

TEST(ContextMaps, ClearMapTableFreesEveryEntryAndResetsTheIndices) {
  HeadlessContext context;
  jChartSetBase* a = AddMap(context, u"/maps/a.dcm");
  jChartSetBase* b = AddMap(context, u"/maps/b.dcm");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  jMapTable& table = context.MapTable();
  EXPECT_EQ(std::u16string(table.Entry(1)->Path()), u"/maps/b.dcm");
  // Entry returns null for indices outside 0..count-1, on either side.
  EXPECT_EQ(table.Entry(2), nullptr);
  EXPECT_EQ(table.Entry(-1), nullptr);
  table.current = 1;
  table.chosen = 0;
  table.further = 0;
  table.atlasUpToDate = 1;
  EXPECT_EQ(context.CurrentChartSet(), b);
  // RouterOf gives the address of the set's own router, or null for no set.
  EXPECT_EQ(jContext::RouterOf(b), &b->router);
  EXPECT_EQ(jContext::RouterOf(nullptr), nullptr);
  EXPECT_EQ(b->Owner(), &context);

  // Clearing frees every entry and the array, then resets the indices to -1 and the atlas flag to
  // 0.
  context.ClearMapTable();
  EXPECT_EQ(table.count, 0);
  EXPECT_EQ(table.entries, nullptr);
  EXPECT_EQ(table.current, -1);
  EXPECT_EQ(table.chosen, -1);
  EXPECT_EQ(table.further, -1);
  EXPECT_EQ(table.atlasUpToDate, 0);
  EXPECT_EQ(context.CurrentChartSet(), nullptr);
}

TEST(ContextMaps, ContextFreesItsMapTableAndPointListsWhenDestroyed) {
  // Leaks of the point lists show under the address sanitizer.
  auto context = std::make_unique<HeadlessContext>();
  ASSERT_NE(AddMap(*context, u"/maps/a.dcm"), nullptr);
  ASSERT_NE(AddMap(*context, u"/maps/b.dcm"), nullptr);
  context->Marks().Push(0.1, 0.2)->SetName(u"mark");
  context->Bookmarks().Push(0.3, 0.4)->SetName(u"home");
  context->Favorites().Push(0.5, 0.6);
  const int destroyedBefore = EmptyMapSet::destroyed;
  // Destroying the context destroys both map sets.
  context.reset();
  EXPECT_EQ(EmptyMapSet::destroyed - destroyedBefore, 2);
}

TEST(ContextMaps, CoverageSelectionRunsOnAnEmptyTable) {
  HeadlessContext context;
  jMapTable& table = context.MapTable();
  // On an empty table the selection returns 0 and leaves chosen at -1, and the lookup returns -1.
  EXPECT_EQ(jCoverage::SelectFor(table.Coverage(), table.current, table.chosen, 0.5, 0.5), 0);
  EXPECT_EQ(table.chosen, -1);
  EXPECT_EQ(jCoverage::FindFor(table.Coverage(), table.current, 0.5, 0.5), -1);
}

// ---- Locks and program folder ----

TEST(ContextServices, LocksAreTakenAndLeftAndMayBeReentered) {
  HeadlessContext context;
  {
    // jContextLock takes the lock through the member pointer given and holds it for its scope.
    // Taking the view lock twice nests it to depth 2, and both releases happen at the scope's end.
    jContextLock view(context, &jContext::LockView);
    ASSERT_TRUE(view.Held());
    jContextLock again(context, &jContext::LockView);
    EXPECT_TRUE(again.Held());
    EXPECT_EQ(context.Depth(HeadlessContext::kView), 2);
    jContextLock maps(context, &jContext::LockMapData);
    EXPECT_EQ(context.Depth(HeadlessContext::kMapData), 1);
  }
  EXPECT_EQ(context.Depth(HeadlessContext::kView), 0);
  EXPECT_EQ(context.Depth(HeadlessContext::kMapData), 0);
  // TimesTaken counts each acquisition, so the nested take counts twice.
  EXPECT_EQ(context.TimesTaken(HeadlessContext::kView), 2);
  // LockRoute(0) answers 0 when the lock is not held. The trail and position-log locks answer 1
  // both to taking and to releasing.
  EXPECT_EQ(context.LockRoute(0), 0);  // not held
  EXPECT_EQ(context.LockTrail(1), 1);
  EXPECT_EQ(context.LockTrail(0), 1);
  EXPECT_EQ(context.LockPositionLog(1), 1);
  EXPECT_EQ(context.LockPositionLog(0), 1);
}

TEST(ContextServices, ModulePathIsTheProgramFolderAndTheFileName) {
  testsupport::ScopedProgramFolder folder;
  HeadlessContext context;
  // The module path is the program folder's path followed directly by the name given.
  EXPECT_EQ(context.GetModulePath(u"atlas"), folder.Path() + u"atlas");
}

}  // namespace
