// The map view's hit codes over three screens: every button by its bit, the order in which
// overlapping buttons win, points on the borders (no button) and the marker buttons that alone
// count while the marker is up.
#include "shell/view/OrtaviaViewButtons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell {
namespace {

struct Screen {
  int32_t width;
  int32_t height;
  double pointUnit;  // button size 40 x this, north-up square 22 x this
};

constexpr uint32_t kAllButtons = kButtonZoom | kButtonGps | kButtonQuick | kButtonFinish |
                                 kButtonCompass | kButtonInfo;

ButtonHitState StateFor(const Screen& screen, uint32_t bits) {
  ButtonHitState state;
  state.client = jBox{0, 0, screen.width - 1, screen.height - 1};
  state.pointUnit = screen.pointUnit;
  state.touchButtons = bits;
  state.marker = GetMarkerButtons(state.client, screen.width, screen.height);
  return state;
}

class HitCodes : public ::testing::TestWithParam<Screen> {};

TEST_P(HitCodes, ButtonsInsideAndOnTheirBorders) {
  const Screen screen = GetParam();
  const int32_t w = screen.width;
  const int32_t h = screen.height;
  const int32_t s = ButtonSize(screen.pointUnit);
  const int32_t n = static_cast<int32_t>(22 * screen.pointUnit + 0.5);
  const int32_t mid = w / 2;
  const ButtonHitState all = StateFor(screen, kAllButtons);
  struct Case {
    int32_t x, y, code;
  };
  const std::vector<Case> cases = {
      // One point well inside each button.
      {w - s / 2, h - s - s / 2, kHitZoomIn},
      {w - s / 2, h - s / 2, kHitZoomOut},
      {s / 2, h - s - s / 2, kHitQuick},
      {s / 2, h - 2 * s - s / 2, kHitFinishMenu},
      {w - s / 2, h - 2 * s - s / 2, kHitCompass},
      {w - s - s / 2, h - 2 * s - s / 2, kHitInfo},
      {mid, h - s / 2, kHitGps},
      {s / 2, h - s / 2, kHitMenu},
      {n / 2, n / 2, kHitNorthUp},
      {w / 2, h / 3, kHitNone},
      // Borders: the cell's own edges are no button.
      {w - s, h - s / 2, kHitNone},            // left edge of the bottom right cell
      {w - s / 2, h - s, kHitNone},            // edge between the two zoom buttons
      {s, h - s / 2, kHitNone},                // right edge of the menu button
      {s / 2, h - 2 * s, kHitNone},            // between the quick and the finish buttons
      {n, n / 2, kHitNone},                    // right edge of the north-up square
      {n / 2, 0, kHitNone},                    // top of the view
      {0, h - s / 2, kHitNone},                // left edge of the view
      {mid - s / 2, h - s / 2, kHitNone},      // left edge of the GPS button
      {mid - s / 2 + 1, h - s / 2, kHitGps},   // one pixel inside it
      {w - s + 1, h - s + 1, kHitZoomOut},     // the bottom right cell's first inner pixel
      {w - 1, h - 1, kHitZoomOut},             // its last
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HitTestButtons(all, c.x, c.y), c.code)
        << w << "x" << h << " at (" << c.x << ", " << c.y << ")";
  }
  // Without their bits only the menu and the north-up button stay.
  const ButtonHitState none = StateFor(screen, 0);
  EXPECT_EQ(HitTestButtons(none, w - s / 2, h - s / 2), kHitNone);
  EXPECT_EQ(HitTestButtons(none, mid, h - s / 2), kHitNone);
  EXPECT_EQ(HitTestButtons(none, s / 2, h - s / 2), kHitMenu);
  EXPECT_EQ(HitTestButtons(none, n / 2, n / 2), kHitNorthUp);
}

TEST_P(HitCodes, TiltButtonsWinOverZoomInPerspectiveAndTheCompassOverTheTiltToggle) {
  const Screen screen = GetParam();
  const int32_t w = screen.width;
  const int32_t h = screen.height;
  const int32_t s = ButtonSize(screen.pointUnit);
  ButtonHitState state = StateFor(screen, kButtonZoom | kButtonTilt);
  state.perspective = true;
  state.tiltPanel = true;
  EXPECT_EQ(HitTestButtons(state, w - s / 2, h - s - s / 2), kHitTiltUp);
  EXPECT_EQ(HitTestButtons(state, w - s / 2, h - s / 2), kHitTiltDown);
  EXPECT_EQ(HitTestButtons(state, w - s / 2, h - 2 * s - s / 2), kHitTiltToggle);
  state.touchButtons |= kButtonCompass;
  EXPECT_EQ(HitTestButtons(state, w - s / 2, h - 2 * s - s / 2), kHitCompass);
  // In plan view the tilt panel counts for nothing.
  state.perspective = false;
  EXPECT_EQ(HitTestButtons(state, w - s / 2, h - s / 2), kHitZoomOut);
  state.touchButtons &= ~kButtonCompass;
  EXPECT_EQ(HitTestButtons(state, w - s / 2, h - 2 * s - s / 2), kHitNone);
}

TEST_P(HitCodes, MarkerButtonsAloneCountWhileTheMarkerIsUp) {
  const Screen screen = GetParam();
  ButtonHitState state = StateFor(screen, kAllButtons);
  state.markerMode = 2;
  const int32_t expected[kMarkerButtonCount] = {kHitRouteStart, kHitRouteFinish, kHitBookmark,
                                                kHitAddPoint,   kHitDeletePoint, kHitInfo};
  const int32_t k = state.marker.size;
  ASSERT_GT(k, 2);
  for (int i = 0; i < kMarkerButtonCount; ++i) {
    const jPoint o = state.marker.origins[i];
    EXPECT_EQ(HitTestButtons(state, o.x + k / 2, o.y + k / 2), expected[i]) << i;
    EXPECT_EQ(HitTestButtons(state, o.x + 1, o.y + 1), expected[i]) << i;
    EXPECT_EQ(HitTestButtons(state, o.x, o.y + k / 2), kHitOffMarker) << i;
    EXPECT_EQ(HitTestButtons(state, o.x + k, o.y + k / 2), kHitOffMarker) << i;
  }
  // The on-screen buttons are covered: the menu corner and the view's middle are off-marker.
  EXPECT_EQ(HitTestButtons(state, 5, 5), kHitOffMarker);
  EXPECT_EQ(HitTestButtons(state, screen.width / 2, screen.height / 3), kHitOffMarker);
}

INSTANTIATE_TEST_SUITE_P(Screens, HitCodes,
                         ::testing::Values(Screen{240, 320, 1.0}, Screen{320, 240, 1.0},
                                           Screen{480, 640, 2.0}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST(HitCodesPanel, ManoeuvreAreaBelowTheTopBand) {
  ButtonHitState state = StateFor(Screen{240, 320, 1.0}, 0);
  state.panelShown = true;
  state.panelRect = jBox{0, 40, 239, 120};
  state.panelScale = 1.0;
  state.panelScaled = true;
  // Other styles: (x1 - 48k, y0)-(x1, y0 + 48k) below a 23.5k band.
  EXPECT_EQ(HitTestButtons(state, 230, 80), kHitPanel);
  EXPECT_EQ(HitTestButtons(state, 230, 50), kHitNone);  // the top band
  EXPECT_EQ(HitTestButtons(state, 191, 80), kHitNone);  // left border
  EXPECT_EQ(HitTestButtons(state, 180, 80), kHitNone);
  // The column style: (x1 - 48k, y0 + 22k)-(x1, y0 + 70k).
  state.panelStyle = 2;
  EXPECT_EQ(HitTestButtons(state, 230, 100), kHitPanel);
  EXPECT_EQ(HitTestButtons(state, 230, 62), kHitNone);
  state.panelShown = false;
  EXPECT_EQ(HitTestButtons(state, 230, 100), kHitNone);
}

}  // namespace
}  // namespace shell
