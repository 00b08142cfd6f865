// GPS cursor, position to screen, view frame and busy indicator of the screen context.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/graphics.h"
#include "engine/core/geometry/PointScale.h"
#include "engine/draw/panel/jNavigationPanel.h"
#include "engine/screen/jScreenContext.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/HeadlessScreenContext.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::HeadlessScreenContext;

// Each test gets a 240 x 320 headless display and a context at scale 50000 with kCentre at (120,
// 160). SetUp draws the pattern and presents it once before each test.
class ScreenMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::fw::DisplayConfig config;
    config.widthPx = 240;
    config.heightPx = 320;
    display = std::make_unique<platform::fw::HeadlessDisplay>(config);
    context = std::make_unique<HeadlessScreenContext>(display.get(), &clock);
    context->SetViewSize(240, 320);
    const jPoint middle{120, 160};
    context->SetView(50000.0, &kCentre, &middle);
    context->drawPattern = true;
    context->Present(nullptr, jBox{0, 0, 239, 319});
  }

  // The copy holds the canvas row by row, with pixel (x, y) at index y * width + x, so whole
  // frames can be compared or indexed directly.
  std::vector<uint16_t> Pixels(int slot) {
    GraphicsCanvas* canvas = context->Canvas(slot);
    std::vector<uint16_t> copy;
    for (int32_t y = 0; y < canvas->height; ++y) {
      copy.insert(copy.end(), CanvasRow(canvas, y), CanvasRow(canvas, y) + canvas->width);
    }
    return copy;
  }
  // The marks in these tests are drawn into canvas 1 through this device context.
  DeviceContext SecondDc() { return CanvasGetDC(context->Canvas(1)); }
  uint16_t SecondPixel(int32_t x, int32_t y) { return CanvasRow(context->Canvas(1), y)[x]; }
  // A colour converted to canvas 1's pixel format, for comparing with its pixels.
  uint16_t Pixel(uint32_t colour) { return ColorToPixel(context->Canvas(1), colour); }

  static constexpr jGeoPoint kCentre{55.75 * kPi / 180.0, 37.6 * kPi / 180.0};

  testsupport::ScopedProgramFolder folder;
  testsupport::FakeClock clock;
  std::unique_ptr<platform::fw::HeadlessDisplay> display;
  std::unique_ptr<HeadlessScreenContext> context;
};

TEST_F(ScreenMarksTest, CursorIsNotDrawnWhileThePositionIsUnset) {
  const std::vector<uint16_t> before = Pixels(1);
  context->DrawGpsCursor(SecondDc());
  EXPECT_EQ(Pixels(1), before);

  context->SetPosition(&kCentre);
  context->DrawGpsCursor(SecondDc());
  // The left arm runs from 2 to 12 point units left of the position.
  const double u = PointScaleMm(*context);
  // 7 point units is the middle of the arm's 2 to 12, so the sampled pixel lies on the arm however
  // its ends round.
  const int32_t armX = 120 - static_cast<int32_t>(7.0 * u);
  EXPECT_EQ(SecondPixel(armX, 160), Pixel(0x000000));

  context->SetPosition(nullptr);
  // After the position is unset, presenting redraws canvas 1 without the cursor. The next
  // DrawGpsCursor call then leaves it as it was.
  context->Present(nullptr, jBox{0, 0, 239, 319});
  const std::vector<uint16_t> cleared = Pixels(1);
  context->DrawGpsCursor(SecondDc());
  EXPECT_EQ(Pixels(1), cleared);
}

TEST_F(ScreenMarksTest, PositionToScreenFollowsTheViewAndTheCamera) {
  // With no position set, PositionToScreen reports (-1, -1).
  EXPECT_EQ(context->PositionToScreen().x, -1);
  EXPECT_EQ(context->PositionToScreen().y, -1);
  context->SetPosition(&kCentre);
  EXPECT_EQ(context->PositionToScreen().x, 120);
  EXPECT_EQ(context->PositionToScreen().y, 160);

  // In the tilted view the point goes through the camera, kept below the navigation panel.
  context->SetCamera3D(0.2);
  double x = 0.0;
  double y = 0.0;
  // The middle of the map is projected through the camera; a non-zero return means the projection
  // succeeded. The expected screen point is the truncated result.
  ASSERT_NE(context->MapToScreen3D(120.0, 160.0, x, y), 0);
  EXPECT_EQ(context->PositionToScreen().x, static_cast<int32_t>(x));
  EXPECT_EQ(context->PositionToScreen().y, static_cast<int32_t>(y));
  // With the panel's bottom 50 pixels below the projected point, the reported y becomes 20 pixels
  // under the panel's bottom.
  context->panelBottom = static_cast<int32_t>(y) + 50;
  EXPECT_EQ(context->PositionToScreen().y, context->panelBottom + 20);
}

TEST_F(ScreenMarksTest, FrameDrawnTwiceLeavesNoTrace) {
  const std::vector<uint16_t> before = Pixels(1);
  context->DrawFrame(nullptr);
  EXPECT_NE(SecondPixel(120, 10), before[10 * 240 + 120]);  // the vertical line
  EXPECT_NE(SecondPixel(10, 160), before[160 * 240 + 10]);  // the horizontal line
  // The frame also reaches the display, not only canvas 1.
  EXPECT_EQ(display->PixelAt(120, 10), SecondPixel(120, 10));
  context->DrawFrame(nullptr);
  // Every pixel the first call changed is changed back by the second call.
  EXPECT_EQ(Pixels(1), before);
}

TEST_F(ScreenMarksTest, BusyIndicatorShowsWhatTheDownloadsLeft) {
  struct Case {
    const char* label;
    int leaveState;        // LockDrawing(0, state) after entering; -2: stay inside
    uint8_t trafficState;  // trafficStateDisplay
    bool drawn;
    uint32_t fill;         // centre colour when drawn and filled, else 0xFFFFFFFF
  };
  const uint32_t kNoFill = 0xFFFFFFFFu;
  const Case cases[] = {
      {"idle", 0, 0, false, kNoFill},
      {"download running", -2, 0, true, kNoFill},
      {"finished, result not shown", kDrawingBusyDone, 0, false, kNoFill},
      {"finished well, shown", kDrawingBusyDone, 1, true, 0x00C000},
      {"failed, shown", kDrawingBusyFailed, 1, true, 0x0000FF},
  };
  const double u = PointScaleMm(*context);
  // The dot's centre lies 3 pixels plus 5 point units in from the top-right corner, on both axes.
  const int32_t cx = static_cast<int32_t>(239 - 3 - 5.0 * u);
  const int32_t cy = static_cast<int32_t>(3 + 5.0 * u);
  // Each case puts the busy state under test in place and presents a frame. It then returns to
  // idle, presents again, and compares the two frames; the dot was drawn when they differ.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    context->trafficStateDisplay = c.trafficState;
    context->LockDrawing(1);
    if (c.leaveState != -2) context->LockDrawing(0, c.leaveState);
    context->Present(nullptr, jBox{0, 0, 239, 319});
    const std::vector<uint16_t> with = Pixels(1);
    const bool inside = c.leaveState == -2;
    // If the case stayed inside, it leaves first. One enter and one leave with state 0 then bring
    // the context back to idle.
    if (inside) context->LockDrawing(0, 0);
    context->LockDrawing(1);
    context->LockDrawing(0, 0);
    context->Present(nullptr, jBox{0, 0, 239, 319});
    const std::vector<uint16_t> without = Pixels(1);
    EXPECT_EQ(with != without, c.drawn);
    if (c.fill != kNoFill) {
      EXPECT_EQ(with[static_cast<size_t>(cy) * 240 + static_cast<size_t>(cx)], Pixel(c.fill));
    }
  }
}

// While the navigation panel is shown the busy dot goes under whatever the panel (and its
// clock) puts in the top-right corner, in either layout: every pixel it changes lies outside
// the panel's boxes.
TEST_F(ScreenMarksTest, BusyIndicatorKeepsOutOfThePanel) {
  // A panelBottom of 64 stands for a shown panel. The end of the test puts back -1.
  context->panelBottom = 64;
  // The loops cover both panel styles, each with the clock off and on: four combinations.
  for (const uint8_t style : {uint8_t{1}, kNavPanelColumnStyle}) {
    for (const int clock : {0, 1}) {
      SCOPED_TRACE(std::to_string(style) + (clock != 0 ? " clock" : ""));
      context->navPanStyle = style;
      context->ShowClock(clock);
      context->LockDrawing(1);
      context->Present(nullptr, jBox{0, 0, 239, 319});
      const std::vector<uint16_t> with = Pixels(1);
      context->LockDrawing(0, 0);
      context->Present(nullptr, jBox{0, 0, 239, 319});
      const std::vector<uint16_t> without = Pixels(1);
      // The panel's rectangles for the current style and clock state, with inclusive edges as in
      // the check below.
      const std::vector<jBox> boxes = NavigationPanelBoxes(*context);
      ASSERT_FALSE(boxes.empty());
      int changed = 0;
      for (int32_t y = 0; y < 320; ++y) {
        for (int32_t x = 0; x < 240; ++x) {
          const size_t i = static_cast<size_t>(y) * 240 + static_cast<size_t>(x);
          if (with[i] == without[i]) continue;
          ++changed;
          for (const jBox& b : boxes) {
            ASSERT_FALSE(x >= b.left && x <= b.right && y >= b.top && y <= b.bottom)
                << "(" << x << ", " << y << ")";
          }
        }
      }
      // At least one pixel must differ, so the dot was drawn somewhere.
      EXPECT_GT(changed, 0);
    }
  }
  context->ShowClock(0);
  context->panelBottom = -1;
}

}  // namespace
