// Which on-screen button of the map view lies under a client point (the view's hit codes).
// Everything the test reads is gathered first, so the same rules serve the view and its tests.
#pragma once

#include <cstdint>

#include "engine/core/jTypes.h"
#include "shell/view/MapButtonLayout.h"

namespace shell {

// Hit codes: the on-screen buttons, the marker buttons and the command-like ones.
inline constexpr int32_t kHitNone = 0;
inline constexpr int32_t kHitMenu = 1;
inline constexpr int32_t kHitQuick = 2;
inline constexpr int32_t kHitFinishMenu = 3;
inline constexpr int32_t kHitCompass = 4;
inline constexpr int32_t kHitInfo = 5;
inline constexpr int32_t kHitRouteStart = 6;
inline constexpr int32_t kHitRouteFinish = 7;
inline constexpr int32_t kHitAddPoint = 8;
inline constexpr int32_t kHitDeletePoint = 9;
inline constexpr int32_t kHitBookmark = 10;
inline constexpr int32_t kHitPanel = 11;
inline constexpr int32_t kHitNorthUp = 13;
inline constexpr int32_t kHitTiltToggle = 14;
inline constexpr int32_t kHitTiltUp = 15;
inline constexpr int32_t kHitTiltDown = 16;
inline constexpr int32_t kHitOffMarker = 99;
inline constexpr int32_t kHitZoomIn = 32777;
inline constexpr int32_t kHitZoomOut = 32778;
inline constexpr int32_t kHitGps = 32801;

// The north-up button's side in typographic points.
inline constexpr double kNorthUpSizePoints = 22.0;

struct ButtonHitState {
  jBox client;                 // corners inclusive
  double pointUnit = 1.0;      // pixels per typographic point
  uint32_t touchButtons = 0;   // "TouchButtons2"
  bool perspective = false;    // the tilted view is on
  bool tiltPanel = false;      // the tilted view shows the tilt buttons
  int16_t markerMode = 0;      // nonzero: only the marker buttons count
  MarkerButtons marker;
  // The navigation panel, while it is shown: its rectangle, scale and style, and whether the
  // panel-scale operation reported a scale (then its top band is the shorter one).
  bool panelShown = false;
  jBox panelRect;
  double panelScale = 0.0;
  bool panelScaled = false;
  uint8_t panelStyle = 0;
};

// The hit code under (x, y). Borders belong to no button.
int32_t HitTestButtons(const ButtonHitState& state, int32_t x, int32_t y);

}  // namespace shell
