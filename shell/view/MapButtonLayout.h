// Where the map view's buttons lie. The on-screen buttons sit on a grid of square cells of
// ButtonSize pixels along the bottom, left and right edges of the view; the six marker buttons
// (the map's context menu) fill the bottom of the view in two rows. Painting and hit-testing
// both place them from here, so a button is tapped where it is drawn.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/jTypes.h"

namespace shell {

// On-screen button bits of "TouchButtons2".
inline constexpr uint32_t kButtonHideMenu = 0x1;
inline constexpr uint32_t kButtonZoom = 0x4;
inline constexpr uint32_t kButtonGps = 0x8;
inline constexpr uint32_t kButtonQuick = 0x100;
inline constexpr uint32_t kButtonFinish = 0x200;
inline constexpr uint32_t kButtonCompass = 0x400;
inline constexpr uint32_t kButtonInfo = 0x800;
inline constexpr uint32_t kButtonTilt = 0x1000;

inline constexpr int kMarkerButtonCount = 6;
// The button size in typographic points.
inline constexpr double kButtonSizePoints = 40.0;

// Pixels per typographic point from the display's pixels per millimetre.
double PointUnit(double pixelsPerMm);
// round(40 x p).
int32_t ButtonSize(double pointUnit);

// The cell of a column counted from the bottom (1 = bottom cell): column 0 is the left edge,
// column 1 the right edge, column 2 the second from the right. Corners inclusive.
enum class ButtonColumn : uint8_t { Left, Right, SecondRight };
jBox ButtonCell(const jBox& view, int32_t size, ButtonColumn column, int cellFromBottom);
// The bottom row's centred cell (the GPS button).
jBox CentreButtonCell(const jBox& view, int32_t size);

struct MarkerButtons {
  std::array<jPoint, kMarkerButtonCount> origins{};  // top-left corners
  int32_t size = 0;
  int32_t margin = 0;
  // Button i's rectangle, corners inclusive.
  jBox Rect(int i) const {
    return {origins[i].x, origins[i].y, origins[i].x + size - 1, origins[i].y + size - 1};
  }
};
// The six marker buttons over view (corners inclusive): two rows at the bottom, two above four
// on a landscape screen (screen height below its width), three above three otherwise.
MarkerButtons GetMarkerButtons(const jBox& view, int32_t screenWidth, int32_t screenHeight);

}  // namespace shell
