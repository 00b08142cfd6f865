// Where the navigation panel and the status block draw: the view rectangle with right and
// bottom moved one pixel out, and the panel unit u = min(right, bottom) / 180 pixels
// (GetPanelScale). Lengths of the panel are multiples of u; U(k) is k units rounded to whole
// pixels, the form in which most of them reach the canvas.
#pragma once

#include <cstdint>

class jDrawContext;

struct jPanelGeometry {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;   // the view's right + 1
  int32_t bottom = 0;  // the view's bottom + 1
  double u = 0.0;      // pixels per panel unit
  bool landscape = false;

  // k panel units in whole pixels: (int)(k x u + 0.5).
  int32_t U(double k) const { return static_cast<int32_t>(k * u + 0.5); }
};

// The panel is laid out with plain integer sums of view coordinates and panel lengths; a view
// beyond this many pixels from the origin is not drawn on, so no sum can overflow.
inline constexpr int32_t kMaxPanelCoordinate = 1 << 20;

// The geometry of the context's view; false (nothing to draw) for an empty view or one whose
// edges lie beyond kMaxPanelCoordinate.
bool GetPanelGeometry(const jDrawContext& context, jPanelGeometry& out);
