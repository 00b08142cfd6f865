// Horizontal and vertical spans, filled rectangles and rectangle frames, solid or blended.
//
// Arguments come in either order; a span or rectangle wholly outside the canvas draws nothing,
// anything else is clamped to columns 0..stride - 1 and rows 0..height - 1 (the stride's spare
// column included, as the whole-canvas operations do). Frames are drawn on the clamped
// rectangle's border. None of these consult the clip mask.
#include <algorithm>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"

namespace {

constexpr int kOpaqueAlpha = 256;

struct Span {
  int32_t lo, hi;
};

// The part of [a, b] (either order) inside 0..extent - 1; false when none.
bool ClampSpan(int32_t a, int32_t b, int32_t extent, Span* out) {
  // Accepting either order here is what lets every public call take its corners or ends either way
  // round: a = 120, b = -5 with extent 100 becomes -5..120, then 0..99.
  if (a > b) std::swap(a, b);
  // The range is rejected only when it lies wholly outside. Anything that touches 0..extent - 1 is
  // clipped to it and never widened.
  if (b < 0 || a > extent - 1) return false;
  out->lo = std::max(a, 0);
  out->hi = std::min(b, extent - 1);
  return true;
}

struct Rect {
  Span x, y;
};

bool ClampRect(const GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
               int32_t bottom, Rect* out) {
  // Columns are clamped to the stride, not the width, so the stride's spare column can be drawn.
  // Both spans must be non-empty; the && skips the row test when the columns already fail.
  return ClampSpan(left, right, canvas->stride, &out->x) &&
         ClampSpan(top, bottom, canvas->height, &out->y);
}

void FillRow(GraphicsCanvas* canvas, int32_t y, Span x, uint16_t pixel) {
  uint16_t* row = CanvasRow(canvas, y);
  // The span is inclusive, hence the hi + 1 end. lo and hi are already inside the row, so nothing
  // is checked here.
  std::fill(row + x.lo, row + x.hi + 1, pixel);
}

// Each pixel goes through BlendPixel on its own, with the old value read from the row itself.
void BlendRow(GraphicsCanvas* canvas, int32_t y, Span x, uint16_t pixel, int alpha) {
  uint16_t* row = CanvasRow(canvas, y);
  for (int32_t i = x.lo; i <= x.hi; ++i) row[i] = BlendPixel(canvas, pixel, row[i], alpha);
}

void FillColumn(GraphicsCanvas* canvas, int32_t x, Span y, uint16_t pixel) {
  // Rows are reached one at a time through CanvasRow, since a column's pixels lie a stride apart.
  for (int32_t i = y.lo; i <= y.hi; ++i) CanvasRow(canvas, i)[x] = pixel;
}

void BlendColumn(GraphicsCanvas* canvas, int32_t x, Span y, uint16_t pixel, int alpha) {
  for (int32_t i = y.lo; i <= y.hi; ++i) {
    uint16_t* p = CanvasRow(canvas, i) + x;
    *p = BlendPixel(canvas, pixel, *p, alpha);
  }
}

}  // namespace

void CanvasHLine(GraphicsCanvas* canvas, int32_t x0, int32_t x1, int32_t y, ColorRef color) {
  // Passing kOpaqueAlpha sends the line down CanvasHLineAlpha's solid path.
  CanvasHLineAlpha(canvas, x0, x1, y, color, kOpaqueAlpha);
}

void CanvasHLineAlpha(GraphicsCanvas* canvas, int32_t x0, int32_t x1, int32_t y, ColorRef color,
                      uint16_t alpha) {
  Span x;
  // Only the x ends are clamped. A row above or below the canvas draws nothing at all.
  if (!IsCanvas(canvas) || y < 0 || y >= canvas->height) return;
  if (!ClampSpan(x0, x1, canvas->stride, &x)) return;
  // The colour is converted once per call, and the same pixel value is used for the whole span.
  const uint16_t pixel = ColorToPixel(canvas, color);
  if (alpha >= kOpaqueAlpha) {
    FillRow(canvas, y, x, pixel);
  } else {
    BlendRow(canvas, y, x, pixel, alpha);
  }
}

void CanvasVLine(GraphicsCanvas* canvas, int32_t x, int32_t y0, int32_t y1, ColorRef color) {
  CanvasVLineAlpha(canvas, x, y0, y1, color, kOpaqueAlpha);
}

void CanvasVLineAlpha(GraphicsCanvas* canvas, int32_t x, int32_t y0, int32_t y1, ColorRef color,
                      uint16_t alpha) {
  Span y;
  // The column must lie inside the stride, matching the columns ClampSpan allows for rows.
  if (!IsCanvas(canvas) || x < 0 || x >= canvas->stride) return;
  if (!ClampSpan(y0, y1, canvas->height, &y)) return;
  const uint16_t pixel = ColorToPixel(canvas, color);
  if (alpha >= kOpaqueAlpha) {
    FillColumn(canvas, x, y, pixel);
  } else {
    BlendColumn(canvas, x, y, pixel, alpha);
  }
}

void CanvasFillRect(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, ColorRef color) {
  Rect r;
  // The clamped rectangle is filled row by row. A rectangle wholly off the canvas in either axis
  // draws nothing.
  if (!IsCanvas(canvas) || !ClampRect(canvas, left, top, right, bottom, &r)) return;
  const uint16_t pixel = ColorToPixel(canvas, color);
  for (int32_t y = r.y.lo; y <= r.y.hi; ++y) FillRow(canvas, y, r.x, pixel);
}

void CanvasFillRectR(GraphicsCanvas* canvas, const jBox* rect, ColorRef color) {
  if (!rect) return;
  CanvasFillRect(canvas, rect->left, rect->top, rect->right, rect->bottom, color);
}

void CanvasFillRectAlpha(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, ColorRef color, uint16_t alpha) {
  // The solid case is handed over before any canvas test; CanvasFillRect makes its own.
  if (alpha >= kOpaqueAlpha) {
    CanvasFillRect(canvas, left, top, right, bottom, color);
    return;
  }
  Rect r;
  if (!IsCanvas(canvas) || !ClampRect(canvas, left, top, right, bottom, &r)) return;
  const uint16_t pixel = ColorToPixel(canvas, color);
  for (int32_t y = r.y.lo; y <= r.y.hi; ++y) BlendRow(canvas, y, r.x, pixel, alpha);
}

void CanvasFillRectAlphaR(GraphicsCanvas* canvas, const jBox* rect, ColorRef color,
                          uint16_t alpha) {
  if (!rect) return;
  CanvasFillRectAlpha(canvas, rect->left, rect->top, rect->right, rect->bottom, color, alpha);
}

// The corner pixels are written twice, by a row and by a column. This is harmless for a solid
// colour but would double a blend, which is why the Alpha form splits the work differently.
void CanvasFrameRect(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, ColorRef color) {
  Rect r;
  if (!IsCanvas(canvas) || !ClampRect(canvas, left, top, right, bottom, &r)) return;
  const uint16_t pixel = ColorToPixel(canvas, color);
  FillRow(canvas, r.y.lo, r.x, pixel);
  FillRow(canvas, r.y.hi, r.x, pixel);
  FillColumn(canvas, r.x.lo, r.y, pixel);
  FillColumn(canvas, r.x.hi, r.y, pixel);
}

void CanvasFrameRectR(GraphicsCanvas* canvas, const jBox* rect, ColorRef color) {
  if (!rect) return;
  CanvasFrameRect(canvas, rect->left, rect->top, rect->right, rect->bottom, color);
}

void CanvasFrameRectAlpha(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, ColorRef color, int alpha) {
  Rect r;
  if (!IsCanvas(canvas) || !ClampRect(canvas, left, top, right, bottom, &r)) return;
  const uint16_t pixel = ColorToPixel(canvas, color);
  // The weight is clamped rather than rejected: -7 blends at 0 and 300 blends at 256. Even 256
  // still goes through BlendPixel here and never takes the solid fill path.
  const int weight = std::clamp(alpha, 0, kOpaqueAlpha);
  // Rows without their end pixels, which the columns own; a one-row or one-column rectangle
  // is drawn once, not twice over itself.
  if (r.x.hi - r.x.lo >= 2) {
    // Columns 10..14 give inner 11..13. When hi - lo is 1 or 0, the two columns already cover
    // every pixel, so the rows are skipped.
    const Span inner{r.x.lo + 1, r.x.hi - 1};
    BlendRow(canvas, r.y.lo, inner, pixel, weight);
    // For a one-row rectangle the top and bottom rows are the same row, so it is blended once.
    if (r.y.hi != r.y.lo) BlendRow(canvas, r.y.hi, inner, pixel, weight);
  }
  BlendColumn(canvas, r.x.lo, r.y, pixel, weight);
  // For a one-column rectangle the left and right columns coincide, so the column is blended once.
  if (r.x.hi != r.x.lo) BlendColumn(canvas, r.x.hi, r.y, pixel, weight);
}
