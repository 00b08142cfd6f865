/*
 * Turns display density into button pixels and places the map's buttons. PointUnit and ButtonSize
 * give the square side, ButtonCell and CentreButtonCell put one square on the view's left, right
 * or bottom edge, and GetMarkerButtons lays the six marker squares out in two rows along the
 * bottom.
 */
#include "shell/view/MapButtonLayout.h"

#include "engine/core/jHelpers.h"

namespace shell {

namespace {
// One typographic point in millimetres (25.4 / 72).
constexpr double kMmPerPointExact = 0.35277777777777777;
// The marker buttons' margin is this fraction (1/n) of the view's shorter side.
constexpr int32_t kMarkerMarginDivisor = 80;
}  // namespace

double PointUnit(double pixelsPerMm) { return pixelsPerMm * kMmPerPointExact; }

int32_t ButtonSize(double pointUnit) { return RoundToInt(kButtonSizePoints * pointUnit); }

jBox ButtonCell(const jBox& view, int32_t size, ButtonColumn column, int cellFromBottom) {
  // bottom is one past the cell's last row. Cell 1 ends on view.bottom, and each higher cell moves
  // up one size: bottom 479, size 60, cell 2 gives rows 360..419.
  const int32_t bottom = view.bottom + 1 - (cellFromBottom - 1) * size;
  int32_t left = view.left;
  if (column == ButtonColumn::Right) left = view.right + 1 - size;
  if (column == ButtonColumn::SecondRight) left = view.right + 1 - 2 * size;
  return {left, bottom - size, left + size - 1, bottom - 1};
}

jBox CentreButtonCell(const jBox& view, int32_t size) {
  // For a view of 0..799 and size 60, centre is 400 and the cell spans 370..429.
  const int32_t centre = (view.left + view.right + 1) / 2;
  const int32_t left = centre - size / 2;
  return {left, view.bottom + 1 - size, left + size - 1, view.bottom};
}

MarkerButtons GetMarkerButtons(const jBox& view, int32_t screenWidth, int32_t screenHeight) {
  MarkerButtons out;
  const int32_t l = view.left;
  const int32_t t = view.top;
  // r and b are exclusive edges, so widths are r - l and heights b - t.
  const int32_t r = view.right + 1;
  const int32_t b = view.bottom + 1;
  if (screenHeight < screenWidth) {
    // Landscape has four squares across with five margins. For 800x480, c = 6, k = (800 - 30) / 4
    // = 192, lower = 282 and upper = 84.
    const int32_t c = (b - t) / kMarkerMarginDivisor;
    const int32_t k = (r - 5 * c - l) / 4;
    const int32_t upper = b - 2 * c - 2 * k;
    const int32_t lower = b - k - c;
    out.origins = {jPoint{c, upper}, jPoint{k + 2 * c + l, upper}, jPoint{c, lower},
                   jPoint{k + 2 * c + l, lower}, jPoint{2 * k + 3 * c + l, lower},
                   jPoint{r - k - c, lower}};
    out.size = k;
    out.margin = c;
  } else {
    // Portrait has three squares across with four margins. For 480x800, c = 6, k = 152 and middle
    // = (480 - 152) / 2 = 164.
    const int32_t c = (r - l) / kMarkerMarginDivisor;
    const int32_t k = (r - 4 * c - l) / 3;
    const int32_t upper = b - 2 * c - 2 * k;
    const int32_t lower = b - k - c;
    const int32_t middle = (l + r - k) / 2;
    out.origins = {jPoint{c, upper}, jPoint{middle, upper}, jPoint{r - k - c, upper},
                   jPoint{c, lower}, jPoint{middle, lower}, jPoint{r - k - c, lower}};
    out.size = k;
    out.margin = c;
  }
  return out;
}

}  // namespace shell
