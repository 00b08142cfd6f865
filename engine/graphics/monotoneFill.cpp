// The shortcut for a path of one closed figure going only down on one side and only up on the
// other (a capsule, a road heading one way down the canvas, a convex building): it skips the
// crossing lists, each of its rows holding one crossing of each side, walked the same way into
// two arrays.
#include <algorithm>

#include "engine/graphics/crossingLists.h"
#include "engine/graphics/fillWriters.h"
#include "engine/graphics/pathEdgeWalk.h"
#include "engine/graphics/pathFills.h"

namespace pathfill {
namespace {

// One crossing a row, from row `first` on, of the edges of a one-figure outline going one way
// (see FillMonotone).
struct ChainRows {
  int32_t* xs;
  int64_t first;
  int32_t xLimit;

  static int32_t Stored(int64_t x) { return static_cast<int32_t>(x); }
  static int32_t StoredStep(int64_t dx) { return static_cast<int32_t>(dx); }
  void PutStored(int64_t row, int32_t value) const { xs[row - first] = value; }
  void Put(int64_t row, int64_t x) const { PutStored(row, Stored(x)); }
};

// The fill of a figure IsMonotoneFigure accepts, in quarter rows (anti-aliased) or whole-pixel
// rows. Each row's two crossings, walked edge by edge exactly as for the crossing lists, go to
// one array for the edges going down and one for those going up, and the rows are filled from
// them directly (anti-aliased: every pixel row the single-span way): no counting, laying out or
// sorting of rows. The two crossings of a row run opposite ways, so the non-zero rule fills
// between them as the even-odd one does. Returns FillCore's result.
template <bool kWinding, bool kQuarter>
int FillMonotone(GraphicsCanvas* canvas, int32_t top, int32_t bottom, uint16_t pixel, int level) {
  // Whole-pixel rows floor the path's quarter pixels, which keeps the figure's top and bottom
  // and the direction of every edge that does not become horizontal.
  const int shift = kQuarter ? 0 : 2;
  const int32_t rows = kQuarter ? canvas->edgeRowCount : canvas->height;
  const int32_t first = std::max((top >> shift) + 1, 0);
  const int32_t last = std::min(bottom >> shift, rows - 1);
  if (first > last) return 1;
  const int32_t count = last - first + 1;
  if (!ReserveCrossings(canvas, int64_t{2} * count)) return 0;
  const int32_t xLimit = 4 * canvas->stride + kWindingMargin;
  const ChainRows down{canvas->crossings, first, xLimit};
  const ChainRows up{canvas->crossings + count, first, xLimit};
  const int32_t* xs = canvas->pathX;
  const int32_t* ys = canvas->pathY;
  for (int32_t i = 1; i < canvas->pathCount; ++i) {
    const int32_t y0 = ys[i - 1] >> shift;
    const int32_t y1 = ys[i] >> shift;
    int64_t rowLo = 0;
    int64_t rowHi = 0;
    if (y0 == y1 || !EdgeRows(rows, y0, y1, &rowLo, &rowHi)) continue;
    WalkEdge<kWinding>(y1 > y0 ? down : up, xs[i - 1] >> shift, y0, xs[i] >> shift, y1, rowLo,
                       rowHi);
  }
  if constexpr (!kQuarter) {
    const PlainSpans spans(canvas, pixel, level);
    for (int32_t y = first; y <= last; ++y) {
      const int32_t i = y - first;
      spans.Fill(y, std::min(down.xs[i], up.xs[i]), std::max(down.xs[i], up.xs[i]));
    }
    return 1;
  }
  const int32_t maxQ = 4 * canvas->stride - 1;
  const CoverageWriter writer(canvas, pixel, level);
  for (int32_t y = first >> 2; y <= (last >> 2); ++y) {
    const int32_t kLo = std::max(first - 4 * y, 0);
    const int32_t kHi = std::min(last - 4 * y, 3);
    SingleSpans spans(maxQ);
    for (int32_t i = 4 * y + kLo - first; i <= 4 * y + kHi - first; ++i) {
      spans.Add(std::min(down.xs[i], up.xs[i]), std::max(down.xs[i], up.xs[i]));
    }
    spans.Fill(writer, y);
  }
  return 1;
}

}  // namespace

// Whether the path is one closed figure whose outline, in its own order and horizontal edges
// aside, goes only down and then only up (a road's stroke figure that keeps heading down or up,
// a capsule, a convex building): each of its quarter rows then crosses exactly one edge going
// down and one going up. Sets the figure's top and bottom.
bool IsMonotoneFigure(const GraphicsCanvas* canvas, int32_t* top, int32_t* bottom) {
  const int32_t n = canvas->pathCount;
  const int32_t* xs = canvas->pathX;
  const int32_t* ys = canvas->pathY;
  const uint8_t* kinds = canvas->pathKinds;
  if (n <= 0 || kinds[0] != kPathKindMove || xs[n - 1] != xs[0] || ys[n - 1] != ys[0]) {
    return false;
  }
  // Changes of direction along the outline. Around the closed outline they are even in number,
  // so two at most along it (plus possibly one where it closes) means two at most around it.
  // The top and the bottom lie where the direction changes, or where the outline closes.
  int turns = 0;
  int dir = 0;
  int32_t lo = ys[0];
  int32_t hi = ys[0];
  for (int32_t i = 1; i < n; ++i) {
    if (kinds[i] != kPathKindLine) return false;
    const int d = static_cast<int>(ys[i] > ys[i - 1]) - static_cast<int>(ys[i] < ys[i - 1]);
    if (d == 0 || d == dir) continue;
    if (dir != 0) {
      if (++turns > 2) return false;
      lo = std::min(lo, ys[i - 1]);
      hi = std::max(hi, ys[i - 1]);
    }
    dir = d;
  }
  *top = lo;
  *bottom = hi;
  return true;
}

int FillMonotoneFigure(GraphicsCanvas* canvas, int32_t top, int32_t bottom, uint16_t pixel,
                       int level, bool antiAlias, bool winding) {
  if (antiAlias) {
    return winding ? FillMonotone<true, true>(canvas, top, bottom, pixel, level)
                   : FillMonotone<false, true>(canvas, top, bottom, pixel, level);
  }
  return winding ? FillMonotone<true, false>(canvas, top, bottom, pixel, level)
                 : FillMonotone<false, false>(canvas, top, bottom, pixel, level);
}

}  // namespace pathfill
