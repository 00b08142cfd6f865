// The demo city with the view turned, as heading-up following turns it: the map is drawn at
// every rotation and scale about as fully as north-up, and following puts the position where
// it belongs, with the scale kept true at the view's centre.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/graphics/graphics.h"
#include "engine/core/geometry/jTrig.h"
#include "platform/DebugOutput.h"
#include "tests/support/images/TestScreen.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/render/FrameRenderer.h"

namespace {

using render::FrameRenderer;
using render::RenderOptions;

using testsupport::kScreenHeight;
using testsupport::kScreenWidth;
constexpr int kRotations[] = {0, 15, 45, 90, 240, 315};
constexpr double kScales[] = {5000, 25000, 100000, 200000};

class TurnedView : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    ASSERT_TRUE(testsupport::WriteDemoDrawingFolder(m_folder));
  }
  void TearDown() override { platform::SetDebugOutputSink({}); }

  void Open(FrameRenderer& renderer, double scale, double rotationDeg = 0.0) {
    RenderOptions options = testsupport::DemoCityView(m_folder);
    options.scale = scale;
    options.rotationDeg = rotationDeg;
    options.width = kScreenWidth;
    options.height = kScreenHeight;
    std::string error;
    ASSERT_TRUE(renderer.Open(options, error)) << error;
  }

  // Pixels that differ from the background after the map pass alone (the compass, drawn over
  // the frame, turns with the view).
  static int32_t DrawnArea(FrameRenderer& renderer) {
    render::RenderContext& context = *renderer.Context();
    GraphicsCanvas* canvas = renderer.Canvas();
    CanvasClear(canvas, context.backgroundColor);
    EXPECT_EQ(context.DrawView(context.FrameDc(), 0, 0, kScreenWidth - 1, kScreenHeight - 1), 1);
    const uint16_t background = ColorToPixel(canvas, context.backgroundColor);
    int32_t count = 0;
    for (int32_t y = 0; y < canvas->height; ++y) {
      const uint16_t* row = CanvasRow(canvas, y);
      for (int32_t x = 0; x < canvas->width; ++x) count += row[x] != background ? 1 : 0;
    }
    return count;
  }

  testsupport::ScopedProgramFolder m_folder;
};

// Turned about the frame's centre, the map pass covers about as much of the frame as north-up:
// the city's outline turns, so a part may leave or enter the frame, but no map or cell drops
// out (at 1:200 000 the box around a turned view is wide enough to drop the whole city).
TEST_F(TurnedView, EveryRotationAndScaleDrawsTheMap) {
  for (double scale : kScales) {
    FrameRenderer renderer;
    Open(renderer, scale);
    render::RenderContext& context = *renderer.Context();
    const int32_t northUp = DrawnArea(renderer);
    ASSERT_GT(northUp, 500) << "1:" << scale;
    for (int degrees : kRotations) {
      ASSERT_TRUE(
          context.SetRotation(kScreenWidth / 2, kScreenHeight / 2, degrees * kRadiansPerDegree) ||
          degrees == 0);
      const int32_t area = DrawnArea(renderer);
      EXPECT_GT(area, northUp * 3 / 4) << "1:" << scale << " turned " << degrees;
      EXPECT_LT(area, northUp * 5 / 4) << "1:" << scale << " turned " << degrees;
    }
  }
}

// render --rotate 315 --scale 100000 draws about as much of the city as north-up.
TEST_F(TurnedView, TheRotateOptionTurnsTheFrame) {
  FrameRenderer northUp;
  Open(northUp, 100000);
  FrameRenderer turned;
  Open(turned, 100000, 315);
  EXPECT_EQ(turned.Context()->ViewProjection().RotationDegrees(), 315);
  const int32_t area = DrawnArea(turned);
  EXPECT_GT(area, DrawnArea(northUp) * 3 / 4);
}

// Following puts the position in the middle, near the bottom with the view turned with the
// course; turning keeps the point under the turn's centre. Checked in pixels after the view
// re-centred its true scale.
TEST_F(TurnedView, FollowAndTurnKeepThePointWhereItBelongs) {
  for (double scale : kScales) {
    FrameRenderer renderer;
    Open(renderer, scale);
    render::RenderContext& context = *renderer.Context();
    const jBox rect = context.GetViewRect();
    const int32_t middleX = (rect.left + rect.right + 1) / 2;
    const int32_t height = rect.bottom - rect.top + 1;
    const jPoint centre{middleX, (rect.top + rect.bottom + 1) / 2};
    const jPoint followedAt{middleX,
                            rect.bottom - static_cast<int32_t>(std::lround(height * 0.225)) + 1};
    for (int degrees : kRotations) {
      const std::string label =
          "1:" + std::to_string(static_cast<int>(scale)) + " turned " + std::to_string(degrees);
      jGeoPoint underCentre;
      ASSERT_TRUE(context.ScreenToGeo(centre.x, centre.y, underCentre.latitude,
                                      underCentre.longitude));
      context.SetRotation(centre.x, centre.y, degrees * kRadiansPerDegree);
      jPoint at;
      ASSERT_TRUE(context.GeoToScreen(underCentre.latitude, underCentre.longitude, at));
      EXPECT_LE(std::abs(at.x - centre.x), 1) << label;
      EXPECT_LE(std::abs(at.y - centre.y), 1) << label;

      // A position some 300 m north-east of the city's centre.
      const jGeoPoint position{(mapgen::kCityLatitudeDeg + 0.0027) * kRadiansPerDegree,
                               (mapgen::kCityLongitudeDeg + 0.0045) * kRadiansPerDegree};
      for (uint8_t orienter : {uint8_t{1}, uint8_t{0}}) {
        context.orienter = orienter;
        context.FollowPosition(position.latitude, position.longitude);
        const jPoint expected = orienter != 0 ? followedAt : centre;
        ASSERT_TRUE(context.GeoToScreen(position.latitude, position.longitude, at));
        EXPECT_LE(std::abs(at.x - expected.x), 1) << label << " orienter " << int{orienter};
        EXPECT_LE(std::abs(at.y - expected.y), 1) << label << " orienter " << int{orienter};
      }
      EXPECT_EQ(context.ViewProjection().RotationDegrees(), degrees) << label;
    }
  }
}

}  // namespace
