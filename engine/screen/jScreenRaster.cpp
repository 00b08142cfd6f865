/*
 * Moves, scrolls and stretches blocks of 16-bit pixel rows reached through CanvasRow, and draws
 * the inverting pen. Every public function returns at once unless Live accepts its canvas. The pen
 * never flips a pixel while it draws. It gathers a figure's in-canvas pixels into a PixelList,
 * then sorts them, drops duplicates and inverts each one once. Joints and symmetric points are
 * therefore never flipped twice.
 */
#include "engine/screen/jScreenRaster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Figures larger than this many pixels per side are cut to it: a screen is far smaller, and the
// limit keeps the pixel lists of the inverting pen bounded whatever a caller passes.
constexpr int64_t kMaxFigureSpan = 1 << 16;

// A canvas counts only when IsCanvas accepts it and it has pixel storage.
bool Live(const GraphicsCanvas* canvas) { return IsCanvas(canvas) && canvas->pixels != nullptr; }

int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return std::min(std::max(v, lo), hi); }

// Collects the pixels of one figure across several strokes, so a pixel shared by two strokes, such
// as a rectangle corner, is inverted only once at the end.
struct PixelList {
  std::vector<jPoint> points;

  void Add(int64_t x, int64_t y, const GraphicsCanvas* canvas) {
    // The bounds test runs on 64-bit values, so the narrowing casts below never lose bits.
    if (x < 0 || y < 0 || x >= canvas->width || y >= canvas->height) return;
    points.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
  }
  // Inverts each listed pixel once, duplicates removed.
  void Invert(GraphicsCanvas* canvas) {
    // Ordering by row, then column, puts equal points side by side, which std::unique needs in
    // order to remove them.
    std::sort(points.begin(), points.end(), [](const jPoint& a, const jPoint& b) {
      return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    points.erase(std::unique(points.begin(), points.end(),
                             [](const jPoint& a, const jPoint& b) {
                               return a.x == b.x && a.y == b.y;
                             }),
                 points.end());
    for (const jPoint& p : points) {
      // Each pixel is one 16-bit word; the bitwise NOT flips all its bits, so two inversions
      // restore it.
      uint16_t* pixel = CanvasRow(canvas, p.y) + p.x;
      *pixel = static_cast<uint16_t>(~*pixel);
    }
  }
};

// Bresenham walk, both ends included, clipped to the canvas by skipping outside pixels; the span
// is bounded by kMaxFigureSpan before the walk.
void AddLine(PixelList& list, const GraphicsCanvas* canvas, int64_t x0, int64_t y0, int64_t x1,
             int64_t y1) {
  // With both ends in [-65536, 65536], each delta is at most 131072, so the walk takes at most
  // 131073 steps.
  const int64_t lo = -kMaxFigureSpan;
  const int64_t hi = kMaxFigureSpan;
  x0 = Clamp64(x0, lo, hi);
  y0 = Clamp64(y0, lo, hi);
  x1 = Clamp64(x1, lo, hi);
  y1 = Clamp64(y1, lo, hi);
  const int64_t dx = std::llabs(x1 - x0);
  // dy is kept negative so that one error term serves every octant.
  const int64_t dy = -std::llabs(y1 - y0);
  const int64_t sx = x0 < x1 ? 1 : -1;
  const int64_t sy = y0 < y1 ? 1 : -1;
  // Example (0,0) to (3,1): dx=3, dy=-1, err=2; the walk adds (0,0), (1,0), (2,1), (3,1).
  int64_t err = dx + dy;
  for (;;) {
    list.Add(x0, y0, canvas);
    // The test comes after Add, so the end pixel is included, and a zero-length line adds one
    // pixel.
    if (x0 == x1 && y0 == y1) break;
    const int64_t e2 = 2 * err;
    // When both branches fire in one step, the walk moves diagonally.
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

}  // namespace

void CopyCanvasShifted(GraphicsCanvas* dst, const GraphicsCanvas* src, int32_t dx, int32_t dy,
                       ColorRef background) {
  // Refusing dst == src matters because rows would be overwritten while they are still being read.
  if (!Live(dst) || !Live(src) || dst == src) return;
  const uint16_t fill = ColorToPixel(dst, background);
  for (int32_t y = 0; y < dst->height; ++y) {
    uint16_t* row = CanvasRow(dst, y);
    // The destination row y shows source row y - dy; 64-bit math keeps extreme shifts from
    // overflowing.
    const int64_t sy = int64_t{y} - dy;
    if (sy < 0 || sy >= src->height) {
      std::fill(row, row + dst->width, fill);
      continue;
    }
    const uint16_t* srcRow = CanvasRow(src, static_cast<int32_t>(sy));
    // Destination columns x with 0 <= x - dx < src->width.
    const int64_t from = std::max<int64_t>(0, dx);
    // Example with dst width 10 and src width 8: dx=3 gives columns 3..9 from source 0..6; dx=-2
    // gives 0..5 from source 2..7.
    const int64_t to = std::min<int64_t>(dst->width, int64_t{src->width} + dx);
    // A horizontal shift that puts the whole source off this row leaves only the background fill.
    if (from >= to) {
      std::fill(row, row + dst->width, fill);
      continue;
    }
    std::fill(row, row + from, fill);
    // The length is in bytes, at two per pixel.
    std::memcpy(row + from, srcRow + (from - dx), static_cast<size_t>(to - from) * 2);
    std::fill(row + to, row + dst->width, fill);
  }
}

void ScrollCanvasBlock(GraphicsCanvas* canvas, const jBox& area, int32_t dx, int32_t dy) {
  if (!Live(canvas)) return;
  // The area is first cut to the canvas; its corners are inclusive.
  const int64_t left = std::max<int64_t>(area.left, 0);
  const int64_t top = std::max<int64_t>(area.top, 0);
  const int64_t right = std::min<int64_t>(area.right, canvas->width - 1);
  const int64_t bottom = std::min<int64_t>(area.bottom, canvas->height - 1);
  const int64_t width = right - left + 1;
  const int64_t height = bottom - top + 1;
  // An empty area, or a move as large as the area, leaves nothing to move, so the canvas is
  // untouched.
  if (width <= 0 || height <= 0 || std::llabs(dx) >= width || std::llabs(dy) >= height) return;
  // Rows that keep a picture, walked so that no row is overwritten before it is read.
  const int64_t from = dy > 0 ? top : top - dy;
  const int64_t to = dy > 0 ? bottom - dy : bottom;
  const int64_t columns = width - std::llabs(dx);
  // With dx < 0 the kept columns start |dx| past left and land at left.
  const int64_t srcX = dx > 0 ? left : left - dx;
  const int64_t dstX = srcX + dx;
  auto move = [&](int64_t y) {
    const uint16_t* src = CanvasRow(canvas, static_cast<int32_t>(y)) + srcX;
    uint16_t* dst = CanvasRow(canvas, static_cast<int32_t>(y + dy)) + dstX;
    // memmove rather than memcpy, because with dy == 0 the source and destination spans overlap in
    // one row.
    std::memmove(dst, src, static_cast<size_t>(columns) * 2);
  };
  if (dy > 0) {
    for (int64_t y = to; y >= from; --y) move(y);
  } else {
    for (int64_t y = from; y <= to; ++y) move(y);
  }
}

void StretchCanvasBlock(GraphicsCanvas* dst, const jBox& dstRect, const GraphicsCanvas* src,
                        const jBox& srcRect) {
  if (!Live(dst) || !Live(src) || dst == src) return;
  // Widths and heights come from inclusive corners in 64 bits; an inverted rectangle gives a size
  // of zero or less and is rejected.
  const int64_t dw = int64_t{dstRect.right} - dstRect.left + 1;
  const int64_t dh = int64_t{dstRect.bottom} - dstRect.top + 1;
  const int64_t sw = int64_t{srcRect.right} - srcRect.left + 1;
  const int64_t sh = int64_t{srcRect.bottom} - srcRect.top + 1;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // Only the drawn range is clipped; the mapping below still uses the unclipped dstRect, so
  // clipping does not shift the picture.
  const int64_t x0 = std::max<int64_t>(dstRect.left, 0);
  const int64_t x1 = std::min<int64_t>(dstRect.right, dst->width - 1);
  const int64_t y0 = std::max<int64_t>(dstRect.top, 0);
  const int64_t y1 = std::min<int64_t>(dstRect.bottom, dst->height - 1);
  if (x0 > x1 || y0 > y1) return;

  // Each destination pixel takes the source pixel under its centre.
  std::vector<int32_t> columns(static_cast<size_t>(x1 - x0 + 1));
  for (int64_t x = x0; x <= x1; ++x) {
    // Example sw=4, dw=2: destination 0 takes 1*4/4 = 1 and destination 1 takes 3*4/4 = 3; for
    // sw=2, dw=4 the sources are 0, 0, 1, 1.
    const int64_t sx = srcRect.left + ((x - dstRect.left) * 2 + 1) * sw / (2 * dw);
    columns[static_cast<size_t>(x - x0)] = static_cast<int32_t>(sx);
  }
  for (int64_t y = y0; y <= y1; ++y) {
    const int64_t sy = srcRect.top + ((y - dstRect.top) * 2 + 1) * sh / (2 * dh);
    // A source row outside src leaves that destination row as it was.
    if (sy < 0 || sy >= src->height) continue;
    const uint16_t* srcRow = CanvasRow(src, static_cast<int32_t>(sy));
    uint16_t* row = CanvasRow(dst, static_cast<int32_t>(y));
    for (int64_t x = x0; x <= x1; ++x) {
      const int32_t sx = columns[static_cast<size_t>(x - x0)];
      if (sx >= 0 && sx < src->width) row[x] = srcRow[sx];
    }
  }
}

void InvertLine(GraphicsCanvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!Live(canvas)) return;
  PixelList list;
  AddLine(list, canvas, x0, y0, x1, y1);
  list.Invert(canvas);
}

void InvertRectOutline(GraphicsCanvas* canvas, const jBox& rect) {
  if (!Live(canvas)) return;
  // The corners are sorted, so any two opposite corners describe the same outline.
  const int64_t left = std::min(rect.left, rect.right);
  const int64_t right = std::max(rect.left, rect.right);
  const int64_t top = std::min(rect.top, rect.bottom);
  const int64_t bottom = std::max(rect.top, rect.bottom);
  PixelList list;
  // The four sides share their corner pixels; PixelList drops the repeats, so a one-pixel-high or
  // one-pixel-wide rectangle is still inverted once per pixel.
  AddLine(list, canvas, left, top, right, top);
  AddLine(list, canvas, right, top, right, bottom);
  AddLine(list, canvas, right, bottom, left, bottom);
  AddLine(list, canvas, left, bottom, left, top);
  list.Invert(canvas);
}

void InvertCircle(GraphicsCanvas* canvas, int32_t cx, int32_t cy, int32_t radius) {
  if (!Live(canvas)) return;
  PixelList list;
  // A negative radius becomes 0. The loop then adds the centre eight times and stops after one
  // step, so only the centre is inverted.
  const int64_t r = Clamp64(radius, 0, kMaxFigureSpan);
  const int64_t x0 = cx;
  const int64_t y0 = cy;
  // Midpoint circle: the eight symmetric points of each step of one octant.
  int64_t x = r;
  int64_t y = 0;
  // err is the midpoint decision value. Example r=1: the first step adds (±1,0) and (0,±1), each
  // twice; then x drops to 0 and the loop ends, giving four pixels.
  int64_t err = 1 - r;
  // Points on the axes and diagonals repeat among the eight reflections; Invert removes them.
  while (x >= y) {
    list.Add(x0 + x, y0 + y, canvas);
    list.Add(x0 + y, y0 + x, canvas);
    list.Add(x0 - y, y0 + x, canvas);
    list.Add(x0 - x, y0 + y, canvas);
    list.Add(x0 - x, y0 - y, canvas);
    list.Add(x0 - y, y0 - x, canvas);
    list.Add(x0 + y, y0 - x, canvas);
    list.Add(x0 + x, y0 - y, canvas);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
  list.Invert(canvas);
}
