// The route polyline's band, core and arrows, and the jam colour ramp.
#include "engine/draw/route/jRoutePolyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/draw/jams/jJamColor.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/images/TestColours.h"

namespace {

using testsupport::CountPixels;
using testsupport::PixelAt;
using testsupport::Rgb565;

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 200;
using testsupport::kBlack565;

class RoutePolyline : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(context.MakeCanvases(kWidth, kHeight));
    canvas = context.Canvas(0);
    dc = context.Dc(0);
    CanvasClear(canvas, 0);
    canvas->antiAlias = 0;
    const jGeoPoint centre{0.0, 0.0};
    const jPoint anchor{kWidth / 2, kHeight / 2};
    context.SetView(2000.0, &centre, &anchor);
  }
  // One nautical mile on screen, measured as the arrows measure it.
  double PixelsPerMile() const {
    double latitude = 0.0;
    double longitude = 0.0;
    context.ScreenToGeo(0.0, 0.0, latitude, longitude);
    jPointD north;
    context.ProjectForward(latitude + kArcMinuteRad, longitude, north);
    return std::hypot(north.x, north.y);
  }
  void Draw(std::vector<jPointD> points, bool dim) {
    DrawRoutePolyline(context, dc, static_cast<int32_t>(points.size()), points.data(), dim);
  }
  testsupport::HeadlessDrawContext context;
  GraphicsCanvas* canvas = nullptr;
  DeviceContext dc = nullptr;
};

TEST_F(RoutePolyline, BandAndCoreColoursByDayNightAndDim) {
  struct Case {
    bool night;
    bool dim;
    uint16_t band;
    uint16_t core;
  } cases[] = {{false, false, Rgb565(0, 0, 255), Rgb565(255, 255, 0)},
               {false, true, Rgb565(0, 0, 255), Rgb565(192, 192, 0)},
               {true, false, Rgb565(0, 0, 128), Rgb565(128, 128, 0)},
               {true, true, Rgb565(0, 0, 128), Rgb565(96, 96, 0)}};
  context.plainDrawing.store(1);  // no arrows over the core
  const double half = kRouteFlatBandPoints * PointScaleMm(context) / 2.0;
  for (const Case& c : cases) {
    CanvasClear(canvas, 0);
    context.night = c.night ? 1 : 0;
    Draw({{40.0, 100.0}, {440.0, 100.0}}, c.dim);
    EXPECT_EQ(PixelAt(canvas, 240, 100), c.core) << c.night << c.dim;
    // The band shows in the pixel row just inside its edge, the core does not reach it.
    EXPECT_EQ(PixelAt(canvas, 240, 100 - static_cast<int32_t>(half)), c.band) << c.night << c.dim;
    EXPECT_EQ(PixelAt(canvas, 240, 100 - static_cast<int32_t>(half) - 2), kBlack565);
  }
}

TEST_F(RoutePolyline, FlatArrowsTwelvePointsLongEveryFiftyMetres) {
  const double s = PointScaleMm(context);
  const double m = PixelsPerMile();
  double spacing = 0.0;
  int doublings = -1;
  ASSERT_TRUE(RouteArrowSpacing(m, kFlatArrowPoints.leastSpacing * s, spacing, doublings));
  ASSERT_EQ(doublings, 0);
  ASSERT_NEAR(spacing, m * 50.0 / 1852.0, 1e-9);
  const double length = kFlatArrowPoints.length * s;

  const uint16_t blue = Rgb565(0, 0, 255);
  const uint16_t yellow = Rgb565(255, 255, 0);
  // From right to left: the arrows start at the first point and point back at it.
  Draw({{460.0, 100.0}, {20.0, 100.0}}, false);
  int arrows = 0;
  for (double start = 460.0; start - length > 20.0; start -= spacing, ++arrows) {
    const int32_t x = static_cast<int32_t>(std::lround(start - length / 2));
    EXPECT_EQ(PixelAt(canvas, x, 100), blue) << start;
    EXPECT_EQ(PixelAt(canvas, x, 100 - 2), blue) << start;  // the arrow's base end is wide
    EXPECT_EQ(PixelAt(canvas, static_cast<int32_t>(std::lround(start - length - 3)), 100),
              yellow)
        << start;
  }
  EXPECT_GE(arrows, 2);
}

TEST_F(RoutePolyline, ZoomingOutDoublesTheSpacing) {
  struct Case {
    double spacingAtFifty;  // pixels of 50 m
    int doublings;
    double spacing;
  } cases[] = {{60.0, 0, 60.0}, {36.0, 0, 36.0}, {30.0, 1, 60.0}, {10.0, 2, 40.0}, {5.0, 3, 40.0}};
  for (const Case& c : cases) {
    double spacing = 0.0;
    int doublings = -1;
    ASSERT_TRUE(RouteArrowSpacing(c.spacingAtFifty * 1852.0 / 50.0, 36.0, spacing, doublings));
    EXPECT_EQ(doublings, c.doublings) << c.spacingAtFifty;
    EXPECT_NEAR(spacing, c.spacing, 1e-9) << c.spacingAtFifty;
  }
  double spacing = 0.0;
  int doublings = 0;
  EXPECT_FALSE(RouteArrowSpacing(0.0, 36.0, spacing, doublings));
}

TEST_F(RoutePolyline, NothingOutsideTheWidenedView) {
  Draw({{-300.0, -300.0}, {-100.0, -250.0}, {-50.0, -40.0}}, false);
  Draw({{kWidth + 40.0, 10.0}, {kWidth + 400.0, 150.0}}, false);
  Draw({}, false);
  EXPECT_EQ(CountPixels(canvas, kBlack565), int64_t{kWidth} * kHeight);
}

TEST_F(RoutePolyline, TiltedTheLineIsRibbons) {
  context.SetCamera3D(0.2);
  ASSERT_TRUE(context.CameraOn());
  context.plainDrawing.store(1);
  Draw({{100.0, 150.0}, {380.0, 150.0}}, false);
  const int64_t core = CountPixels(canvas, Rgb565(255, 255, 0));
  const int64_t band = CountPixels(canvas, Rgb565(0, 0, 255));
  EXPECT_GT(core, 0);
  EXPECT_GT(band, 0);
  // A ribbon crossing far behind the horizon draws only the halves that fit, and ends.
  CanvasClear(canvas, 0);
  Draw({{240.0, 150.0}, {240.0, -1e6}}, false);
  EXPECT_LT(CountPixels(canvas, Rgb565(255, 255, 0)), int64_t{kWidth} * kHeight);
}

// A following driver reads the tilted route as well as the flat one: near the car (the bottom
// row, where the camera keeps the scale) the ribbon is as broad as the flat band, blue edges
// and yellow core, and it narrows with depth.
TEST_F(RoutePolyline, TiltedTheRibbonIsAsBroadAtTheBottomAsTheFlatBand) {
  const auto widthAt = [this](int32_t row, uint16_t colour) {
    int32_t count = 0;
    for (int32_t x = 0; x < kWidth; ++x) count += PixelAt(canvas, x, row) == colour ? 1 : 0;
    return count;
  };
  const uint16_t core = Rgb565(255, 255, 0);
  const uint16_t band = Rgb565(0, 0, 255);
  context.plainDrawing.store(1);
  const std::vector<jPointD> line = {{240.0, kHeight + 20.0}, {240.0, -400.0}};
  Draw(line, false);
  const int32_t flatCore = widthAt(kHeight - 3, core);
  const int32_t flatBand = widthAt(kHeight - 3, band);
  ASSERT_GT(flatCore, 4);
  ASSERT_GT(flatBand, 0);

  CanvasClear(canvas, 0);
  context.SetCamera3D(0.2);
  ASSERT_TRUE(context.CameraOn());
  Draw(line, false);
  EXPECT_GE(widthAt(kHeight - 3, core), flatCore - 2);
  EXPECT_GT(widthAt(kHeight - 3, band), 0);
  EXPECT_LT(widthAt(kHeight / 2, core), widthAt(kHeight - 3, core));
  EXPECT_GT(widthAt(kHeight / 2, core), 0);
}

TEST(JamColor, Ramp) {
  struct Case {
    int speed;
    int top;
    int middle;
    uint32_t rgb;  // 0x00BBGGRR
  } cases[] = {
      {0, 70, 175, 0x4040D0},         // (208, 64, 64)
      {20, 70, 175, 0x0066FF},        // (255, 102, 0)
      {39, 70, 175, 0x00C6FF},        // (255, 198, 0)
      {45, 70, 204, 0x00CCFF},        // (255, 204, 0)
      {40, 70, 174, 0x00AEFF},        // (255, 204 - 30 * 10 / 10, 0)
      {50, 70, 175, 0x00AFFF},        // (255, 175, 0)
      {60, 70, 175, 0x00AF7F},        // (127, 175, 0)
      {90, 70, 175, 0x00AF00},        // capped at the top
      {50, 50, 175, 0x00AFFF},        // a top of 50 is raised to 51
      {51, 30, 175, 0x00AF00},
  };
  struct RampContext : testsupport::HeadlessDrawContext {
    int top = 70;
    int middle = 175;
    int JamRampTop() const override { return top; }
    int JamRampGreen() const override { return middle; }
  } ramp;
  for (const Case& c : cases) {
    ramp.top = c.top;
    ramp.middle = c.middle;
    EXPECT_EQ(JamColor(c.speed, ramp), c.rgb) << c.speed << " " << c.top;
  }
}

}  // namespace
