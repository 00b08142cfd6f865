/*
 * Maps a client point to a button's hit code from a snapshot of the view's state. With the marker
 * up only the six marker squares count, and a miss is kHitOffMarker. Otherwise the buttons are
 * tried in a fixed order and the first match wins, so shared cells go to the earlier test: the
 * tilt buttons over zoom in right cells 1 and 2, and the compass over the tilt toggle in right
 * cell 3.
 */
#include "shell/view/OrtaviaViewButtons.h"

#include <array>

#include "engine/core/jHelpers.h"
#include "engine/draw/panel/jNavigationPanel.h"

namespace shell {
namespace {

// Strictly inside the square of side size whose top-left corner is (left, top).
bool Inside(int32_t left, int32_t top, int32_t size, int32_t x, int32_t y) {
  // The edges are excluded: a 60 px square at left 740 takes x from 741 to 799.
  return x > left && x < left + size && y > top && y < top + size;
}

bool InCell(const ButtonHitState& s, int32_t size, ButtonColumn column, int cell, int32_t x,
            int32_t y) {
  const jBox box = ButtonCell(s.client, size, column, cell);
  return Inside(box.left, box.top, size, x, y);
}

// The manoeuvre area of the navigation panel, in panel units of its scale.
constexpr double kPanelAreaWidth = 48.0;
constexpr double kColumnAreaTop = 22.0;
constexpr double kColumnAreaBottom = 70.0;
constexpr double kPanelAreaBottom = 48.0;
constexpr double kShortTopBand = 23.5;

bool InPanelArea(const ButtonHitState& s, int32_t x, int32_t y) {
  const double k = s.panelScale;
  const double x1 = s.panelRect.right;
  const double y0 = s.panelRect.top;
  // A strip 48 panel units wide ending at the panel's right edge.
  if (!(x > x1 - kPanelAreaWidth * k && x < x1)) return false;
  if (s.panelStyle == kNavPanelColumnStyle) {
    // The column style takes the band from 22 to 70 units below the panel's top.
    return y > y0 + kColumnAreaTop * k && y < y0 + kColumnAreaBottom * k;
  }
  if (!(y > y0 && y < y0 + kPanelAreaBottom * k)) return false;
  // A tap in the top band is no button.
  const double band = s.panelScaled ? kShortTopBand * k : kPanelAreaBottom * k;
  return y >= y0 + band;
}

// In the order of GetMarkerButtons' origins, so index 0 is the upper row's left square.
constexpr std::array<int32_t, kMarkerButtonCount> kMarkerCodes = {
    kHitRouteStart, kHitRouteFinish, kHitBookmark, kHitAddPoint, kHitDeletePoint, kHitInfo};

}  // namespace

int32_t HitTestButtons(const ButtonHitState& s, int32_t x, int32_t y) {
  if (s.markerMode != 0) {
    for (int i = 0; i < kMarkerButtonCount; ++i) {
      if (Inside(s.marker.origins[i].x, s.marker.origins[i].y, s.marker.size, x, y)) {
        return kMarkerCodes[i];
      }
    }
    return kHitOffMarker;
  }
  const int32_t size = ButtonSize(s.pointUnit);
  const uint32_t bits = s.touchButtons;
  // Tilt comes before zoom because both use the right column's two lowest cells.
  if (s.perspective && s.tiltPanel) {
    if (InCell(s, size, ButtonColumn::Right, 2, x, y)) return kHitTiltUp;
    if (InCell(s, size, ButtonColumn::Right, 1, x, y)) return kHitTiltDown;
  }
  if ((bits & kButtonZoom) != 0) {
    if (InCell(s, size, ButtonColumn::Right, 2, x, y)) return kHitZoomIn;
    if (InCell(s, size, ButtonColumn::Right, 1, x, y)) return kHitZoomOut;
  }
  if ((bits & kButtonQuick) != 0 && InCell(s, size, ButtonColumn::Left, 2, x, y)) return kHitQuick;
  if ((bits & kButtonFinish) != 0 && InCell(s, size, ButtonColumn::Left, 3, x, y)) {
    return kHitFinishMenu;
  }
  if ((bits & kButtonCompass) != 0 && InCell(s, size, ButtonColumn::Right, 3, x, y)) {
    return kHitCompass;
  }
  if ((bits & kButtonInfo) != 0 && InCell(s, size, ButtonColumn::SecondRight, 3, x, y)) {
    return kHitInfo;
  }
  if ((bits & kButtonGps) != 0) {
    const jBox box = CentreButtonCell(s.client, size);
    if (Inside(box.left, box.top, size, x, y)) return kHitGps;
  }
  // The menu button needs no enabling bit.
  if (InCell(s, size, ButtonColumn::Left, 1, x, y)) return kHitMenu;
  // The north-up corner is a square of kNorthUpSizePoints at the client's top-left.
  const int32_t corner = RoundToInt(kNorthUpSizePoints * s.pointUnit);
  if (Inside(s.client.left, s.client.top, corner, x, y)) return kHitNorthUp;
  if ((bits & kButtonTilt) != 0 && s.perspective &&
      InCell(s, size, ButtonColumn::Right, 3, x, y)) {
    return kHitTiltToggle;
  }
  if (s.panelShown && InPanelArea(s, x, y)) return kHitPanel;
  return kHitNone;
}

}  // namespace shell
