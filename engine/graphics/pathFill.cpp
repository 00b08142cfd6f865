// Scan conversion of the canvas's current path and the even-odd fills (plain, 4 x 4
// anti-aliased, translucent, into the clip mask), and the non-zero fill of stroked polylines.
//
// Scan conversion puts every non-horizontal line edge of the path into per-row crossing lists of
// the canvas (whole-pixel rows for plain fills, quarter-pixel rows for anti-aliased ones), laid
// out one row after the other in one store once every row's count is known. An
// edge covers the rows strictly below its upper end down to its lower end. A steep edge gives
// each row the x of its Bresenham walk; a flat edge gives each row the midpoint of the run of x
// the walk spends in that row, from the end of the previous row's run. Both walks are evaluated
// in closed form at the first row inside the grid and stepped from there, so edges reaching far
// outside the canvas cost only the rows they cross inside it, and a row's crossing is the same
// wherever the canvas starts. Each row is sorted as the fill reaches it and filled pair by pair
// of sorted crossings. A path of one closed figure going only down on one side and only up on
// the other (a capsule, a road heading one way down the canvas, a convex building) skips the
// lists: each of its rows holds one crossing of each side, walked the same way into two arrays.
//
// The anti-aliased fill counts quarter-pixel samples per pixel in the canvas's coverage row
// (at most 16 per pixel), writes each pixel row once after its four quarter rows and leaves the
// coverage row zero. Pixels inside a span in all four quarter rows are written directly as
// fully covered instead of being counted. A pixel row whose quarter rows hold one span each at
// most (most rows of roads and buildings) skips the coverage row: each pixel's sum is formed
// from the four spans directly. A span running past the right edge of the canvas
// covers the last column fully, as it would any interior pixel. Every fill empties the crossing
// lists it used.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/graphics.h"
#include "engine/graphics/pathFillLists.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/rasterSupport.h"
#include "engine/core/jAlloc.h"

namespace {

// Full coverage of a pixel in quarter-pixel samples.
constexpr unsigned kFullCoverage = 16;
// Partial sums are held at or below this so that the interior additions of the remaining
// quarter rows of a pixel row (at most 3 x 4) can never wrap the byte; any value >= 16 already
// means a fully covered pixel, even after dividing by the largest translucency level.
constexpr unsigned kCoverageCap = 240;
constexpr uint64_t kFullCoverageWord = 0x1010101010101010ull;

// --- scan conversion ---------------------------------------------------------------------------

// A fill's crossings, all rows' in one store, are held to this many.
constexpr int64_t kMaxCrossings = INT32_MAX / 8;

struct EdgeGrid {
  CanvasEdgeList* lists = nullptr;
  int32_t* crossings = nullptr;  // the canvas's store; row r's from lists[r].start
  int32_t rows = 0;
  int32_t first = 0;  // first and last row that may hold crossings
  int32_t last = -1;
  // Non-zero fills keep each crossing's direction in its low bit (1: the edge runs down), with
  // x held to [-kWindingMargin, xLimit] so that the doubled value fits; spans are cut to the
  // canvas anyway.
  bool winding = false;
  int32_t xLimit = 0;
};
constexpr int32_t kWindingMargin = 16;

// One row's crossings in the store.
struct RowCrossings {
  int32_t* x;
  int32_t count;
};

// A crossing's x as the fill keeps it: held to the winding fill's range (kInRange: the caller
// knows it lies there already).
template <bool kWinding, bool kInRange = false>
inline int64_t HeldX(int64_t x, int32_t xLimit) {
  if constexpr (kWinding && !kInRange) x = std::clamp<int64_t>(x, -kWindingMargin, xLimit);
  return x;
}

// Where an edge's walk puts its crossings. GridRows appends row `row`'s crossing at x (its
// direction in the low bit for non-zero fills) to the row's list; the row has room, counted
// before any edge was added. Rows are sorted once after all edges are in, which costs the same
// whatever order the edges come in, where inserting in order grows with the square of a row's
// count when a path runs right to left.
template <bool kWinding>
struct GridRows {
  CanvasEdgeList* lists;
  int32_t* crossings;
  int32_t down;  // direction of the edge being added
  int32_t xLimit;

  // A crossing as stored, and the step of a stored crossing for a step of dx in x.
  int32_t Stored(int64_t x) const { return static_cast<int32_t>(kWinding ? 2 * x + down : x); }
  static int32_t StoredStep(int64_t dx) { return static_cast<int32_t>(kWinding ? 2 * dx : dx); }

  void PutStored(int64_t row, int32_t value) const {
    CanvasEdgeList& list = lists[row];
    crossings[list.start + list.count] = value;
    ++list.count;
  }
  void Put(int64_t row, int64_t x) const { PutStored(row, Stored(x)); }
};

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

// Rows of a few crossings are sorted in place by insertion, longer ones by std::sort; equal
// values are equal integers, so the result is the same either way.
constexpr int32_t kInsertionSortMax = 24;

void SortCrossings(int32_t* c, int32_t n) {
  if (n > kInsertionSortMax) {
    std::sort(c, c + n);
    return;
  }
  for (int32_t k = 1; k < n; ++k) {
    const int32_t x = c[k];
    int32_t i = k;
    while (i > 0 && c[i - 1] > x) {
      c[i] = c[i - 1];
      --i;
    }
    c[i] = x;
  }
}

// Turns a row's sorted directed crossings into the crossing pairs of the spans where the
// winding number is not zero, in place (there are never more of them); returns their count.
// kCount: n known here, so that the loop unrolls.
template <int32_t kCount = 0>
inline int32_t ResolveWinding(int32_t* c, int32_t n) {
  if constexpr (kCount > 0) n = kCount;
  int32_t winding = 0;
  int32_t out = 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t value = c[k];
    const int32_t x = value >> 1;  // arithmetic shift: floor for negative x as well
    const int32_t before = winding;
    winding += 2 * (value & 1) - 1;
    // Stored unconditionally (out <= k): a span's ends are where the winding leaves or reaches
    // zero, which no branch predictor guesses well.
    c[out] = x;
    out += static_cast<int32_t>(before == 0) | static_cast<int32_t>(winding == 0);
  }
  return out;
}

// Puts the smaller of a and b first, without a branch to mispredict.
inline void OrderPair(int32_t& a, int32_t& b) {
  const int32_t lo = std::min(a, b);
  b = std::max(a, b);
  a = lo;
}

// Sorts a row of more than two crossings into span pairs; returns their count. Four crossings
// (a joint, two roads of a path side by side) are the commonest of these rows and go through a
// fixed network of five exchanges, six through one of twelve, eight through one of nineteen.
[[gnu::noinline]] int32_t SortBusyRow(int32_t* c, int32_t n, bool winding) {
  if (n == 6) {
    int32_t v0 = c[0], v1 = c[1], v2 = c[2], v3 = c[3], v4 = c[4], v5 = c[5];
    OrderPair(v0, v5);
    OrderPair(v1, v3);
    OrderPair(v2, v4);
    OrderPair(v1, v2);
    OrderPair(v3, v4);
    OrderPair(v0, v3);
    OrderPair(v2, v5);
    OrderPair(v0, v1);
    OrderPair(v2, v3);
    OrderPair(v4, v5);
    OrderPair(v1, v2);
    OrderPair(v3, v4);
    c[0] = v0;
    c[1] = v1;
    c[2] = v2;
    c[3] = v3;
    c[4] = v4;
    c[5] = v5;
    return winding ? ResolveWinding<6>(c, n) : n;
  }
  if (n == 4) {
    int32_t a = c[0], b = c[1], d = c[2], e = c[3];
    OrderPair(a, b);
    OrderPair(d, e);
    OrderPair(a, d);
    OrderPair(b, e);
    OrderPair(b, d);
    c[0] = a;
    c[1] = b;
    c[2] = d;
    c[3] = e;
    return winding ? ResolveWinding<4>(c, n) : n;
  }
  if (n == 8) {
    int32_t v[8];
    std::memcpy(v, c, sizeof v);
    OrderPair(v[0], v[2]);
    OrderPair(v[1], v[3]);
    OrderPair(v[4], v[6]);
    OrderPair(v[5], v[7]);
    OrderPair(v[0], v[4]);
    OrderPair(v[1], v[5]);
    OrderPair(v[2], v[6]);
    OrderPair(v[3], v[7]);
    OrderPair(v[0], v[1]);
    OrderPair(v[2], v[3]);
    OrderPair(v[4], v[5]);
    OrderPair(v[6], v[7]);
    OrderPair(v[2], v[4]);
    OrderPair(v[3], v[5]);
    OrderPair(v[1], v[4]);
    OrderPair(v[3], v[6]);
    OrderPair(v[1], v[2]);
    OrderPair(v[3], v[4]);
    OrderPair(v[5], v[6]);
    std::memcpy(c, v, sizeof v);
    return winding ? ResolveWinding<8>(c, n) : n;
  }
  SortCrossings(c, n);
  return winding ? ResolveWinding(c, n) : n;
}

// Row `row`'s crossings sorted into span pairs, for the fill that reads them next; the row is
// left empty for the next fill.
inline RowCrossings TakeRow(const EdgeGrid& grid, int32_t row) {
  CanvasEdgeList& list = grid.lists[row];
  RowCrossings out{grid.crossings + list.start, list.count};
  list.count = 0;
  int32_t* c = out.x;
  if (out.count == 2) {
    // Most rows: one crossing in each direction (or, for even-odd fills, any two).
    int32_t a = c[0];
    int32_t b = c[1];
    if (a > b) std::swap(a, b);
    if (grid.winding) {
      out.count = ((a ^ b) & 1) != 0 ? 2 : 1;
      a >>= 1;
      b >>= 1;
    }
    c[0] = a;
    c[1] = b;
    return out;
  }
  if (out.count > 2) {
    out.count = SortBusyRow(c, out.count, grid.winding);
  } else if (out.count == 1 && grid.winding) {
    c[0] >>= 1;
  }
  return out;
}

// n / d and n % d for d > 0, in 64 bits whenever n fits (nearly always: the 128-bit division
// is a library call that costs more than a short edge's whole walk).
struct QuotRem {
  int64_t q, r;
};

inline QuotRem DivMod(Int128 n, int64_t d) {
  if (n >= INT64_MIN && n <= INT64_MAX) {
    const auto n64 = static_cast<int64_t>(n);
    return {n64 / d, n64 % d};
  }
  return {static_cast<int64_t>(n / d), static_cast<int64_t>(n % d)};
}

// Flat edge (|dx| >= |dy| > 0) walked from its left end. Row j of the walk (j = 0..ady, row
// yl + sy j) holds the x from the end of the previous row's run to the end of its own run;
// the run of row j ends at xl + floor((adx (2j + 1) - 1) / (2 ady)), the last one at xr.
// One division, adx = Q (2 ady) + R, gives both the step and, for the first rows an edge starting
// inside the grid begins with (j <= 1), the start: floor((R (2j + 1) - 1) / (2 ady)) lies in
// -1..2 there. Edges cut by the grid further down their walk divide in full.
template <bool kWinding, bool kInRange, class Out>
void AddFlatEdge(const Out& out, int64_t xl, int64_t yl, int64_t xr, int64_t yr,
                 int64_t rowLo, int64_t rowHi) {
  const int64_t adx = xr - xl;
  const int64_t sy = yr > yl ? 1 : -1;
  const int64_t ady = (yr - yl) * sy;
  const int64_t twoAdy = 2 * ady;
  const int64_t jA = sy > 0 ? rowLo - yl : yl - rowHi;
  const int64_t jB = sy > 0 ? rowHi - yl : yl - rowLo;
  const int64_t bigQ = adx / twoAdy;
  const int64_t bigR = adx % twoAdy;
  // floor((adx (2j + 1) - 1) / (2 ady)) and its remainder; the numerator is never negative.
  auto runDiv = [&](int64_t j) -> QuotRem {
    if (j > 1) return DivMod(Int128{adx} * (2 * j + 1) - 1, twoAdy);
    const int64_t odd = 2 * j + 1;
    int64_t q = bigQ * odd;
    int64_t r = bigR * odd - 1;
    if (r < 0) {
      r += twoAdy;
      --q;
    }
    while (r >= twoAdy) {
      r -= twoAdy;
      ++q;
    }
    return {q, r};
  };
  // The excluded upper end row of a downward edge folds into the edge's first own row, so
  // that row's run starts at the left end. Rows cut off by the grid still end their runs
  // where the walk does, so a row's crossing does not depend on where the canvas starts.
  const int64_t ownFirst = sy > 0 ? 1 : 0;
  int64_t xFirst = xl;
  if (jA != ownFirst) xFirst = jA - 1 >= ady ? xr : xl + runDiv(jA - 1).q;
  const QuotRem start = runDiv(jA);
  int64_t q = start.q;
  int64_t r = start.r;
  // adx / ady and twice adx % ady, from the same division.
  const bool upperHalf = bigR >= ady;
  const int64_t stepQ = 2 * bigQ + (upperHalf ? 1 : 0);
  const int64_t stepR = 2 * (upperHalf ? bigR - ady : bigR);
  for (int64_t j = jA; j <= jB; ++j) {
    const int64_t xLast = j >= ady ? xr : xl + q;
    out.Put(yl + sy * j, HeldX<kWinding, kInRange>((xFirst + xLast + 2) >> 1, out.xLimit));
    xFirst = xLast;
    q += stepQ;
    r += stepR;
    if (r >= twoAdy) {
      r -= twoAdy;
      ++q;
    }
  }
}

// Steep edge (|dx| < |dy|) walked from its upper end: row yt + j gets
// xt + sx floor((2 adx j + ady) / (2 ady)).
template <bool kWinding, class Out>
void AddSteepEdge(const Out& out, int64_t xt, int64_t yt, int64_t xb, int64_t yb,
                  int64_t rowLo, int64_t rowHi) {
  const int64_t sx = xb > xt ? 1 : (xb < xt ? -1 : 0);
  const int64_t twoAdx = 2 * (xb - xt) * sx;
  const int64_t ady = yb - yt;
  const int64_t twoAdy = 2 * ady;
  const int64_t j0 = rowLo - yt;
  // An edge starting inside the grid begins at j0 = 1, where 2 adx + ady < 3 ady: the quotient
  // is 0 or 1, no division needed.
  QuotRem start;
  if (j0 == 1) {
    const int64_t n = twoAdx + ady;
    start = n >= twoAdy ? QuotRem{1, n - twoAdy} : QuotRem{0, n};
  } else {
    start = DivMod(Int128{twoAdx} * j0 + ady, twoAdy);
  }
  int64_t r = start.r;
  // An edge inside the winding fill's x range needs no clamping on the way.
  if (!kWinding || (std::min(xt, xb) >= -kWindingMargin && std::max(xt, xb) <= out.xLimit)) {
    // Stepped as stored (for the crossing lists of a non-zero fill: doubled, with the
    // direction in the low bit).
    int32_t value = out.Stored(xt + sx * start.q);
    const int32_t step = out.StoredStep(sx);
    for (int64_t row = rowLo; row <= rowHi; ++row) {
      out.PutStored(row, value);
      r += twoAdx;
      if (r >= twoAdy) {
        r -= twoAdy;
        value += step;
      }
    }
    return;
  }
  int64_t m = start.q;
  for (int64_t row = rowLo; row <= rowHi; ++row) {
    out.Put(row, HeldX<kWinding>(xt + sx * m, out.xLimit));
    r += twoAdx;
    if (r >= twoAdy) {
      r -= twoAdy;
      ++m;
    }
  }
}

// The rows rowLo..rowHi an edge from y0 to y1 gives a crossing each, cut to the grid's `rows`;
// false when it gives none.
inline bool EdgeRows(int32_t rows, int64_t y0, int64_t y1, int64_t* rowLo, int64_t* rowHi) {
  *rowLo = std::max<int64_t>(std::min(y0, y1) + 1, 0);
  *rowHi = std::min<int64_t>(std::max(y0, y1), rows - 1);
  return *rowLo <= *rowHi;
}

// Walks the edge from (x0, y0) to (x1, y1) over its rows rowLo..rowHi.
template <bool kWinding, class Out>
void WalkEdge(const Out& out, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t rowLo,
              int64_t rowHi) {
  const int64_t adx = x1 >= x0 ? x1 - x0 : x0 - x1;
  const int64_t ady = y1 >= y0 ? y1 - y0 : y0 - y1;
  if (adx >= ady) {
    if (x0 > x1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    // A flat edge's crossings lie between its ends.
    if (kWinding && x0 >= -kWindingMargin && x1 <= out.xLimit) {
      AddFlatEdge<kWinding, true>(out, x0, y0, x1, y1, rowLo, rowHi);
    } else {
      AddFlatEdge<kWinding, false>(out, x0, y0, x1, y1, rowLo, rowHi);
    }
  } else if (y0 < y1) {
    AddSteepEdge<kWinding>(out, x0, y0, x1, y1, rowLo, rowHi);
  } else {
    AddSteepEdge<kWinding>(out, x1, y1, x0, y0, rowLo, rowHi);
  }
}

template <bool kWinding>
void AddEdge(const EdgeGrid& grid, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  int64_t rowLo = 0;
  int64_t rowHi = 0;
  if (!EdgeRows(grid.rows, y0, y1, &rowLo, &rowHi)) return;
  const GridRows<kWinding> out{grid.lists, grid.crossings, y1 > y0 ? 1 : 0, grid.xLimit};
  WalkEdge<kWinding>(out, x0, y0, x1, y1, rowLo, rowHi);
}

// Makes the crossing store hold `count` crossings, keeping what it holds; false when it cannot
// grow.
bool ReserveCrossings(GraphicsCanvas* canvas, int64_t count) {
  if (count <= canvas->crossingCapacity) return true;
  if (count > kMaxCrossings) return false;
  // Some room to spare, so that a slightly bigger fill does not grow the store again.
  const int64_t capacity = std::min(kMaxCrossings, count + count / 4 + 256);
  void* grown = jRealloc(canvas->crossings, static_cast<uint32_t>(capacity) * 4,
                         kPrimitivesAllocTag, __LINE__);
  if (!grown) return false;
  canvas->crossings = static_cast<int32_t*>(grown);
  canvas->crossingCapacity = static_cast<int32_t>(capacity);
  return true;
}

// An edge of the path in the grid's units, as gathered at the head of the crossing store.
constexpr int32_t kEdgeInts = 4;

// Fills `grid` from the path: whole-pixel rows or quarter rows. One pass over the path gathers
// the line edges that give the grid crossings (x0, y0, x1, y1 each, at the head of the canvas's
// crossing store) and counts every row's crossings, so that the rows can be laid out one after
// the other behind the edges and the edges then walked without a check. The rows are sorted as
// the fill takes them (TakeRow). False when the store could not grow; the rows are then all
// empty.
bool BuildPathEdges(GraphicsCanvas* canvas, bool quarter, EdgeGrid* grid,
                    bool winding = false) {
  grid->lists = canvas->edgeLists;
  grid->rows = quarter ? canvas->edgeRowCount : canvas->height;
  grid->first = grid->rows;
  grid->last = -1;
  grid->winding = winding;
  grid->xLimit = 4 * canvas->stride + kWindingMargin;
  if (canvas->pathCount <= 0) return true;
  if (!ReserveCrossings(canvas, int64_t{kEdgeInts} * canvas->pathCount)) return false;
  const int shift = quarter ? 0 : 2;
  // Counting: each edge adds one at its first row and takes one off after its last, in the
  // rows' counts (zero between fills); the running sum is then each row's count.
  CanvasEdgeList* lists = grid->lists;
  const int32_t rows = grid->rows;
  int32_t first = rows;
  int32_t last = -1;
  int32_t* edges = canvas->crossings;
  int32_t edgeInts = 0;
  const int32_t* pathX = canvas->pathX;
  const int32_t* pathY = canvas->pathY;
  const uint8_t* kinds = canvas->pathKinds;
  int32_t px = 0;
  int32_t py = 0;
  for (int32_t i = 0; i < canvas->pathCount; ++i) {
    const int32_t x = pathX[i] >> shift;
    const int32_t y = pathY[i] >> shift;
    // Horizontal edges, and edges wholly above or below the grid, give no crossings.
    if (kinds[i] == kPathKindLine && y != py) {
      const int32_t rowLo = std::max(std::min(y, py) + 1, 0);
      const int32_t rowHi = std::min(std::max(y, py), rows - 1);
      if (rowLo <= rowHi) {
        ++lists[rowLo].count;
        if (rowHi + 1 < rows) --lists[rowHi + 1].count;
        first = std::min(first, rowLo);
        last = std::max(last, rowHi);
        edges[edgeInts] = px;
        edges[edgeInts + 1] = py;
        edges[edgeInts + 2] = x;
        edges[edgeInts + 3] = y;
        edgeInts += kEdgeInts;
      }
    }
    px = x;
    py = y;
  }
  grid->first = first;
  grid->last = last;
  if (first > last) return true;
  int64_t total = edgeInts;
  int32_t running = 0;
  // Totals past kMaxCrossings make the store refuse to grow below and the fill stop, so the
  // starts need not be held to it.
  for (int32_t row = first; row <= last; ++row) {
    CanvasEdgeList& list = lists[row];
    running += list.count;
    list.start = static_cast<int32_t>(total);
    list.count = 0;
    total += running;
  }
  if (last + 1 < rows) lists[last + 1].count = 0;
  if (!ReserveCrossings(canvas, total)) return false;
  grid->crossings = canvas->crossings;
  edges = canvas->crossings;
  for (int32_t e = 0; e < edgeInts; e += kEdgeInts) {
    if (winding) {
      AddEdge<true>(*grid, edges[e], edges[e + 1], edges[e + 2], edges[e + 3]);
    } else {
      AddEdge<false>(*grid, edges[e], edges[e + 1], edges[e + 2], edges[e + 3]);
    }
  }
  return true;
}

// --- fills -------------------------------------------------------------------------------------

// Writes the pixels a..b of row y (cut to the canvas) of a plain fill.
class PlainSpans {
 public:
  PlainSpans(GraphicsCanvas* canvas, uint16_t pixel, int level)
      : m_canvas(canvas),
        m_maxX(canvas->stride - 1),
        m_clip(canvas->clipEnabled != 0),
        m_level(level),
        m_shadeLevel(level > 0 ? static_cast<int>(kFullCoverage) / level : 0),
        m_pixel(pixel) {}

  void Fill(int32_t y, int32_t a, int32_t b) const {
    if (b < 0 || a > m_maxX) return;
    a = std::max(a, 0);
    b = std::min(b, m_maxX);
    uint16_t* row = CanvasRow(m_canvas, y);
    if (m_level == 0 && !m_clip) {
      std::fill(row + a, row + b + 1, m_pixel);
      return;
    }
    for (int32_t x = a; x <= b; ++x) {
      if (m_clip && !CanvasClipBit(m_canvas, x, y)) continue;
      if (m_level == 0) {
        row[x] = m_pixel;
      } else {
        ShadeCanvasPixel(*m_canvas, &row[x], m_shadeLevel, m_pixel, m_shadeLevel);
      }
    }
  }

 private:
  GraphicsCanvas* m_canvas;
  int32_t m_maxX;
  bool m_clip;
  int m_level;
  int m_shadeLevel;
  uint16_t m_pixel;
};

void FillRowsPlain(GraphicsCanvas* canvas, const EdgeGrid& grid, uint16_t pixel, int level) {
  const PlainSpans spans(canvas, pixel, level);
  for (int32_t y = grid.first; y <= grid.last; ++y) {
    const RowCrossings list = TakeRow(grid, y);
    for (int32_t k = 0; k + 1 < list.count; k += 2) spans.Fill(y, list.x[k], list.x[k + 1]);
  }
}

inline void AddCoverage(uint8_t* cell, unsigned amount) {
  cell[0] = static_cast<uint8_t>(std::min(kCoverageCap, cell[0] + amount));
}

// Adds 4 (one full quarter row) to the coverage of pixels from..to, eight at a time: a byte is
// at most 248 before such an addition (partial sums stop at kCoverageCap, and a pixel is
// interior at most once per quarter row), so no byte carries into its neighbour.
inline void AddInterior(uint8_t* cov, int32_t from, int32_t to) {
  constexpr uint64_t kFourEach = 0x0404040404040404ull;
  int32_t i = from;
  for (; to - i >= 7; i += 8) {
    uint64_t word;
    std::memcpy(&word, cov + i, sizeof word);
    word += kFourEach;
    std::memcpy(cov + i, &word, sizeof word);
  }
  // The rest (up to seven) four, two and one at a time.
  if (to - i >= 3) {
    uint32_t word;
    std::memcpy(&word, cov + i, sizeof word);
    word += 0x04040404u;
    std::memcpy(cov + i, &word, sizeof word);
    i += 4;
  }
  if (to - i >= 1) {
    uint16_t word;
    std::memcpy(&word, cov + i, sizeof word);
    word = static_cast<uint16_t>(word + 0x0404u);
    std::memcpy(cov + i, &word, sizeof word);
    i += 2;
  }
  if (i <= to) cov[i] = static_cast<uint8_t>(cov[i] + 4);
}

// Pixel runs inside the spans of all four quarter rows of a pixel row. They would gain exactly
// 4 in each quarter row and nothing else (a pixel interior to a span is no end pixel of any
// span of that row), so they are written as fully covered without being accumulated.
struct Run {
  int32_t lo, hi;
};
constexpr int kMaxFullRuns = 32;
// Shorter interior runs are left to the accumulation: finding and skipping them costs more
// than it saves (any subset of the fully covered pixels gives the same picture). Busy rows are
// mostly crossing roads a few pixels wide, where the word-wise accumulation is cheaper than
// splitting it around short runs; only wide areas keep the runs.
constexpr int32_t kMinFullRun = 64;

struct FullRuns {
  Run runs[kMaxFullRuns];  // only the first `count` are set
  int count = 0;
};

// Interior pixel runs (of kMinFullRun pixels or more) of one quarter row's spans (clamped as the
// fill clamps them), sorted and disjoint; false when there are more than kMaxFullRuns.
bool InteriorRuns(const RowCrossings& list, int32_t maxQ, int32_t maxPixel, FullRuns* out) {
  out->count = 0;
  for (int32_t k = 0; k + 1 < list.count; k += 2) {
    const int32_t x0 = list.x[k];
    const int32_t x1 = list.x[k + 1];
    if (x0 > maxQ || x1 < 0) continue;
    const int32_t a = (std::max(x0, 0) >> 2) + 1;
    const int32_t b = x1 > maxQ ? maxPixel : (x1 >> 2) - 1;
    if (b - a + 1 < kMinFullRun) continue;
    if (out->count == kMaxFullRuns) return false;
    out->runs[out->count++] = {a, b};
  }
  return true;
}

void IntersectRuns(const FullRuns& a, const FullRuns& b, FullRuns* out) {
  out->count = 0;
  int i = 0, j = 0;
  while (i < a.count && j < b.count) {
    const int32_t lo = std::max(a.runs[i].lo, b.runs[j].lo);
    const int32_t hi = std::min(a.runs[i].hi, b.runs[j].hi);
    if (lo <= hi) {
      // Runs left out are merely accumulated like the rest.
      if (out->count == kMaxFullRuns) return;
      out->runs[out->count++] = {lo, hi};
    }
    if (a.runs[i].hi < b.runs[j].hi) {
      ++i;
    } else {
      ++j;
    }
  }
}

// The runs fully covered in all four quarter rows, in one of the two buffers (none when a row
// is missing or too busy).
const FullRuns& FindFullRuns(const RowCrossings* const rows[4], int32_t maxQ, int32_t maxPixel,
                             FullRuns buffers[3]) {
  static const FullRuns kNone = {};
  FullRuns* full = &buffers[0];
  FullRuns* spare = &buffers[1];
  FullRuns& row = buffers[2];
  for (int k = 0; k < 4; ++k) {
    if (!rows[k] || !InteriorRuns(*rows[k], maxQ, maxPixel, k == 0 ? full : &row)) return kNone;
    if (k > 0) {
      IntersectRuns(*full, row, spare);
      std::swap(full, spare);
    }
    if (full->count == 0) return kNone;
  }
  return *full;
}

// Adds one quarter row's spans to the coverage row, leaving out the full runs.
void AccumulateQuarterRow(uint8_t* cov, const RowCrossings& list, int32_t maxQ, int32_t maxPixel,
                          const FullRuns& full, int32_t* lo, int32_t* hi) {
  int f = 0;
  for (int32_t k = 0; k + 1 < list.count; k += 2) {
    int32_t x0 = list.x[k];
    const int32_t x1 = list.x[k + 1];
    if (x0 > maxQ || x1 < 0) continue;
    x0 = std::max(x0, 0);
    const int32_t p = x0 >> 2;
    int32_t a = p + 1;
    int32_t b;
    if (x1 > maxQ) {
      // The span runs on past the canvas: the last column is an interior pixel of it, not
      // its end pixel (which would get only x1 - 4q, 3 of its 4 samples).
      AddCoverage(cov + p, static_cast<unsigned>(4 * (p + 1) - x0));
      b = maxPixel;
      *hi = maxPixel;
    } else {
      const int32_t q = x1 >> 2;
      *hi = std::max(*hi, q);
      if (p == q) {
        AddCoverage(cov + p, static_cast<unsigned>(x1 - x0 + 1));
        *lo = std::min(*lo, p);
        continue;
      }
      AddCoverage(cov + p, static_cast<unsigned>(4 * (p + 1) - x0));
      AddCoverage(cov + q, static_cast<unsigned>(x1 - 4 * q));
      b = q - 1;
    }
    *lo = std::min(*lo, p);
    while (f < full.count && full.runs[f].hi < a) ++f;
    for (int g = f; g < full.count && full.runs[g].lo <= b; ++g) {
      if (full.runs[g].lo > a) AddInterior(cov, a, full.runs[g].lo - 1);
      a = std::max(a, full.runs[g].hi + 1);
    }
    if (a <= b) AddInterior(cov, a, b);
  }
}

// Writes one pixel of a row from its coverage in quarter-pixel samples; set up once for a fill.
class CoverageWriter {
 public:
  CoverageWriter(GraphicsCanvas* canvas, uint16_t pixel, int level)
      : m_canvas(canvas),
        m_pixel(pixel),
        m_level(level),
        m_cap(level > 0 ? static_cast<int>(kFullCoverage) / level
                        : static_cast<int>(kFullCoverage)),
        m_clip(canvas->clipEnabled != 0),
        m_blend565(IsCanvas565(*canvas)),
        m_opaque565(level == 0 && !m_clip && m_blend565),
        m_shade(canvas->shade) {}

  GraphicsCanvas* Canvas() const { return m_canvas; }
  uint16_t Pixel() const { return m_pixel; }
  int Level() const { return m_level; }
  bool Clip() const { return m_clip; }
  // Full coverage writes the colour itself.
  bool SolidFull() const { return m_level <= 1; }

  // Pixel x of `row`, row y of the canvas.
  void Write(uint16_t* row, int32_t y, int32_t x, unsigned c) const {
    if (m_opaque565) {
      // Nearly every pixel: the general case below with its level and clip tests settled.
      if (c >= kFullCoverage) {
        row[x] = m_pixel;
      } else if (c != 0) {
        row[x] = Blend565(m_pixel, row[x], std::min(kFullCoverage, (c + m_shade) & 0xFFu));
      }
      return;
    }
    if (c == 0 || (m_clip && !CanvasClipBit(m_canvas, x, y))) return;
    const unsigned v = m_level > 0 ? c / static_cast<unsigned>(m_level) : c;
    if (v >= kFullCoverage) {
      row[x] = m_pixel;
    } else if (v >= 1) {
      if (m_blend565) {
        // As ShadeCanvasPixel: the cap is 16 at most, so the weight is too.
        const unsigned weight =
            std::min(static_cast<unsigned>(m_cap), (v + m_canvas->shade) & 0xFFu);
        row[x] = Blend565(m_pixel, row[x], weight);
      } else {
        ShadeCanvasPixel(*m_canvas, &row[x], static_cast<int>(v), m_pixel, m_cap);
      }
    }
  }

 private:
  GraphicsCanvas* m_canvas;
  uint16_t m_pixel;
  int m_level;
  int m_cap;
  bool m_clip;
  bool m_blend565;
  bool m_opaque565;
  unsigned m_shade;
};

// Writes pixels from..to of a row from their coverage and zeroes it.
void FlushCoverage(const CoverageWriter& writer, int32_t y, int32_t from, int32_t to) {
  GraphicsCanvas* canvas = writer.Canvas();
  const uint16_t pixel = writer.Pixel();
  uint16_t* row = CanvasRow(canvas, y);
  uint8_t* cov = canvas->coverageRow;
  const bool fastFull = writer.SolidFull() && !writer.Clip();
  const uint64_t pixels4 = pixel * 0x0001000100010001ull;
  int32_t x = from;
  while (x <= to) {
    if (to - x >= 7) {
      uint64_t word;
      std::memcpy(&word, cov + x, sizeof word);
      if (word == 0) {
        x += 8;
        continue;
      }
      if (word == kFullCoverageWord && fastFull) {
        const uint64_t zero = 0;
        std::memcpy(cov + x, &zero, sizeof zero);
        std::memcpy(row + x, &pixels4, sizeof pixels4);
        std::memcpy(row + x + 4, &pixels4, sizeof pixels4);
        x += 8;
        continue;
      }
    }
    const unsigned c = cov[x];
    cov[x] = 0;
    writer.Write(row, y, x, c);
    ++x;
  }
}

// A fully covered run under the clip mask or at a translucency level.
[[gnu::noinline]] void ShadeFullRun(GraphicsCanvas* canvas, int32_t y, Run run, uint16_t pixel,
                                    int level) {
  uint16_t* row = CanvasRow(canvas, y);
  const bool clip = canvas->clipEnabled != 0;
  const int v =
      level > 1 ? static_cast<int>(kFullCoverage) / level : static_cast<int>(kFullCoverage);
  for (int32_t x = run.lo; x <= run.hi; ++x) {
    if (clip && !CanvasClipBit(canvas, x, y)) continue;
    if (v >= static_cast<int>(kFullCoverage)) {
      row[x] = pixel;
    } else {
      ShadeCanvasPixel(*canvas, &row[x], v, pixel, v);
    }
  }
}

// Writes a fully covered run (its coverage bytes are zero and stay so).
inline void FillFullRun(GraphicsCanvas* canvas, int32_t y, Run run, uint16_t pixel, int level) {
  if (level > 1 || canvas->clipEnabled != 0) {
    ShadeFullRun(canvas, y, run, pixel, level);
    return;
  }
  uint16_t* row = CanvasRow(canvas, y);
  if (run.hi - run.lo < 3) {
    for (int32_t x = run.lo; x <= run.hi; ++x) row[x] = pixel;
    return;
  }
  // Four pixels a store; the last store ends at the run's end, overlapping the one before.
  const uint64_t pixels4 = pixel * 0x0001000100010001ull;
  for (int32_t x = run.lo; run.hi - x >= 3; x += 4) std::memcpy(row + x, &pixels4, sizeof pixels4);
  std::memcpy(row + run.hi - 3, &pixels4, sizeof pixels4);
}

// The quarter-pixel samples [from, to) of a row that one span adds, as the accumulation adds
// them: a span over several pixels gives its end pixel x1 - 4q, a span inside one pixel
// x1 - x0 + 1, and a span running past the right edge covers the last column fully. False when
// the span is off the canvas.
struct Samples {
  int32_t from, to;
};

inline bool SpanSamples(int32_t x0, int32_t x1, int32_t maxQ, Samples* out) {
  if (x0 > maxQ || x1 < 0) return false;
  x0 = std::max(x0, 0);
  if (x1 > maxQ) {
    *out = {x0, maxQ + 1};
  } else if ((x0 >> 2) == (x1 >> 2)) {
    *out = {x0, x1 + 1};
  } else {
    *out = {x0, x1};
  }
  return true;
}

// Four 32-bit lanes, one for each quarter row of a pixel row.
using Lanes4 = int32_t __attribute__((vector_size(16)));

// The spans of a pixel row whose quarter rows hold one span each at most: most rows of a road
// or a building. Each pixel's coverage is the sum of the spans' samples over it, the same sum
// the coverage row would collect, computed directly.
class SingleSpans {
 public:
  explicit SingleSpans(int32_t maxQ) : m_maxQ(maxQ) {}

  // Adds a quarter row's span from crossing a to crossing b (a <= b).
  [[gnu::always_inline]] void Add(int32_t a, int32_t b) {
    Samples span;
    if (!SpanSamples(a, b, m_maxQ, &span)) return;
    m_from[m_n] = span.from;
    m_to[m_n] = span.to;
    ++m_n;
    // Pixels inside all four spans are fully covered. The bounds are gathered as the spans are
    // read: reading them back from the array stalls on the stores just made.
    m_lo = std::min(m_lo, span.from >> 2);
    m_hi = std::max(m_hi, (span.to - 1) >> 2);
    m_fullLo = std::max(m_fullLo, (span.from + 3) >> 2);
    m_fullHi = std::min(m_fullHi, (span.to >> 2) - 1);
  }

  [[gnu::always_inline]] void Fill(const CoverageWriter& writer, int32_t y) const {
    const int n = m_n;
    if (n == 0) return;
    const int32_t fullHi = n < 4 ? -1 : m_fullHi;
    uint16_t* row = CanvasRow(writer.Canvas(), y);
    // A pixel's samples from all four spans at once; a missing span, from 0 to 0, adds none.
    auto partial = [&](int32_t from, int32_t to) {
      Lanes4 spanFrom;
      Lanes4 spanTo;
      std::memcpy(&spanFrom, m_from, sizeof spanFrom);
      std::memcpy(&spanTo, m_to, sizeof spanTo);
      const Lanes4 zero = {};
      Lanes4 left = zero + 4 * from;
      for (int32_t x = from; x <= to; ++x) {
        const Lanes4 right = left + 4;
        const Lanes4 hi = spanTo < right ? spanTo : right;
        const Lanes4 lo = spanFrom > left ? spanFrom : left;
        Lanes4 c = hi - lo;
        c = c > zero ? c : zero;
        writer.Write(row, y, x, static_cast<unsigned>(c[0] + c[1] + c[2] + c[3]));
        left = right;
      }
    };
    if (m_fullLo > fullHi) {
      partial(m_lo, m_hi);
      return;
    }
    partial(m_lo, m_fullLo - 1);
    FillFullRun(writer.Canvas(), y, {m_fullLo, fullHi}, writer.Pixel(), writer.Level());
    partial(fullHi + 1, m_hi);
  }

 private:
  int32_t m_maxQ;
  int32_t m_from[4] = {};
  int32_t m_to[4] = {};
  int m_n = 0;
  int32_t m_lo = INT32_MAX;
  int32_t m_hi = -1;
  int32_t m_fullLo = 0;
  int32_t m_fullHi = INT32_MAX;
};

// A pixel row (quarter rows kLo..kHi of the four, the rest outside the grid) whose quarter rows
// hold two crossings at most, read in place, without TakeRow's sorting and storing, and
// emptied. False (nothing drawn, nothing taken) when a quarter row holds more crossings.
bool FillSingleSpanRow(const CoverageWriter& writer, const EdgeGrid& grid, int32_t y,
                       int32_t kLo, int32_t kHi, int32_t maxQ) {
  CanvasEdgeList* lists = grid.lists + 4 * y;
  for (int32_t k = kLo; k <= kHi; ++k) {
    if (lists[k].count > 2) return false;
  }
  SingleSpans spans(maxQ);
  for (int32_t k = kLo; k <= kHi; ++k) {
    CanvasEdgeList& list = lists[k];
    const int32_t count = list.count;
    list.count = 0;
    if (count != 2) continue;
    const int32_t* c = grid.crossings + list.start;
    int32_t a = std::min(c[0], c[1]);
    int32_t b = std::max(c[0], c[1]);
    if (grid.winding) {
      // Two crossings the same way round leave the winding number zero between them.
      if (((a ^ b) & 1) == 0) continue;
      a >>= 1;
      b >>= 1;
    }
    spans.Add(a, b);
  }
  spans.Fill(writer, y);
  return true;
}

// A pixel row with a quarter row of more than two crossings. Rows where overlapping figures of a
// non-zero fill (a stroke's joints) resolve to one span each still go the single-span way;
// otherwise the coverage row collects the spans.
void FillBusyRow(const CoverageWriter& writer, const EdgeGrid& grid, int32_t y, int32_t kLo,
                 int32_t kHi, FullRuns buffers[3]) {
  GraphicsCanvas* canvas = writer.Canvas();
  const int32_t maxQ = 4 * canvas->stride - 1;
  const int32_t maxPixel = canvas->stride - 1;
  RowCrossings taken[4];
  const RowCrossings* rows[4] = {nullptr, nullptr, nullptr, nullptr};
  bool single = true;
  for (int32_t k = kLo; k <= kHi; ++k) {
    taken[k] = TakeRow(grid, 4 * y + k);
    rows[k] = &taken[k];
    if (taken[k].count > 2) single = false;
  }
  if (single) {
    SingleSpans spans(maxQ);
    for (int32_t k = kLo; k <= kHi; ++k) {
      if (taken[k].count == 2) spans.Add(taken[k].x[0], taken[k].x[1]);
    }
    spans.Fill(writer, y);
    return;
  }
  const FullRuns& full = FindFullRuns(rows, maxQ, maxPixel, buffers);
  int32_t lo = INT32_MAX;
  int32_t hi = -1;
  for (const RowCrossings* list : rows) {
    if (list) AccumulateQuarterRow(canvas->coverageRow, *list, maxQ, maxPixel, full, &lo, &hi);
  }
  if (hi < lo) return;
  int32_t x = lo;
  for (int f = 0; f < full.count; ++f) {
    FlushCoverage(writer, y, x, full.runs[f].lo - 1);
    FillFullRun(canvas, y, full.runs[f], writer.Pixel(), writer.Level());
    x = full.runs[f].hi + 1;
  }
  FlushCoverage(writer, y, x, hi);
}

void FillRowsAA(GraphicsCanvas* canvas, const EdgeGrid& grid, uint16_t pixel, int level) {
  const int32_t maxQ = 4 * canvas->stride - 1;
  const CoverageWriter writer(canvas, pixel, level);
  FullRuns buffers[3];
  for (int32_t y = grid.first >> 2; y <= (grid.last >> 2); ++y) {
    // The quarter rows of this pixel row that lie inside the grid's rows.
    const int32_t kLo = std::max(grid.first - 4 * y, 0);
    const int32_t kHi = std::min(grid.last - 4 * y, 3);
    if (FillSingleSpanRow(writer, grid, y, kLo, kHi, maxQ)) continue;
    FillBusyRow(writer, grid, y, kLo, kHi, buffers);
  }
}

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

// The fill of a figure IsMonotoneFigure accepts, in quarter rows (anti-aliased) or whole-pixel
// rows. Each row's two crossings, walked edge by edge exactly as for the crossing lists, go to
// one array for the edges going down and one for those going up, and the rows are filled from
// them directly (anti-aliased: every pixel row the single-span way): no counting, laying out or
// sorting of rows. The two crossings of a row run opposite ways, so the non-zero rule fills
// between them as the even-odd one does. Returns FillCore's result.
template <bool kWinding, bool kQuarter>
int FillMonotone(GraphicsCanvas* canvas, int32_t top, int32_t bottom, uint16_t pixel,
                 int level) {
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

// --- signed coverage cells -----------------------------------------------------------------------
//
// The non-zero fill of a stroke's outline, whose figures (one a run of gentle turns, a new one at
// every sharp turn) overlap at their joints and wherever the line crosses itself: rows of ten to
// thirty crossings, which the crossing lists would have to sort. Here every quarter-row crossing
// (walked as for the lists) adds its direction to the samples right of it as two cell
// deposits, 4 - f samples into its own pixel and f into the next (f: its place inside the pixel),
// so that a pixel row's running sum from the left is, at each pixel, the winding number summed
// over the pixel's sixteen samples. No row is sorted; each pixel row is swept from touched cell to
// touched cell, and the pixels between two touched cells share one coverage. Where figures of
// one orientation overlap inside a pixel the sum counts the overlap twice and is held to full
// coverage; a span lying inside one pixel counts the samples from its first crossing up to, not
// including, its last (the lists also count the last): a sixteenth at most per quarter row, at
// the tips of the caps.

// Cells hold 16 bits; each edge adds at most 16 to a cell, so more edges than this could wrap
// one, and the fill takes the crossing lists instead.
constexpr int32_t kMaxCellEdges = 2000;

// The cells and their touched bits, kept between fills by the thread (a canvas belongs to the
// thread drawing on it); all zero between fills: the sweep clears what the deposits touched.
class CellStore {
 public:
  CellStore() = default;
  CellStore(const CellStore&) = delete;
  CellStore& operator=(const CellStore&) = delete;
  ~CellStore() {
    std::free(m_cells);
    std::free(m_bits);
  }

  // Room for `cells` cells and `words` bit words, zero; false when it cannot be had.
  bool Reserve(int64_t cells, int64_t words) {
    if (cells > m_cellCapacity) {
      std::free(m_cells);
      m_cells = static_cast<int16_t*>(std::calloc(static_cast<size_t>(cells), sizeof(int16_t)));
      m_cellCapacity = m_cells ? cells : 0;
      if (!m_cells) return false;
    }
    if (words > m_wordCapacity) {
      std::free(m_bits);
      m_bits = static_cast<uint64_t*>(std::calloc(static_cast<size_t>(words), sizeof(uint64_t)));
      m_wordCapacity = m_bits ? words : 0;
      if (!m_bits) return false;
    }
    return true;
  }

  int16_t* Cells() const { return m_cells; }
  uint64_t* Bits() const { return m_bits; }

 private:
  int16_t* m_cells = nullptr;
  uint64_t* m_bits = nullptr;
  int64_t m_cellCapacity = 0;
  int64_t m_wordCapacity = 0;
};

// Where WalkEdge puts a crossing for the cells: quarter row `row`'s crossing at x (held to the
// winding fill's range) becomes its two deposits, into cells `column` and `column + 1` of pixel
// row row / 4 of the box the cells cover, and sets the row's bit of `column` (a bit stands for
// the pair). The box has one column more than it sweeps for the second deposit of a crossing in
// its last column. kClipped: the edge may reach left or right of the canvas.
template <bool kClipped>
struct CellRows {
  int16_t* cells;
  uint64_t* bits;
  int32_t top;      // the box's first pixel row
  int32_t left;     // its first column on the canvas
  int32_t columns;  // cells of a row, one more than the columns swept
  int32_t words;    // bit words of a row
  int32_t maxQ;     // the canvas's last quarter-pixel column
  int32_t down;     // +1 for an edge going down, -1 going up
  int32_t xLimit;

  static int32_t Stored(int64_t x) { return static_cast<int32_t>(x); }
  static int32_t StoredStep(int64_t dx) { return static_cast<int32_t>(dx); }

  void PutStored(int64_t row, int32_t x) const {
    const auto y = static_cast<int32_t>((row >> 2) - top);
    int32_t column = 0;
    int32_t f = 0;
    if constexpr (kClipped) {
      if (x > maxQ) return;  // right of the canvas: nothing of the row lies beyond
      // Left of the canvas, every sample of the first column lies right of it.
      if (x >= 0) {
        column = (x >> 2) - left;
        f = x & 3;
      }
    } else {
      column = (x >> 2) - left;
      f = x & 3;
    }
    int16_t* cell = cells + static_cast<int64_t>(y) * columns + column;
    cell[0] = static_cast<int16_t>(cell[0] + (4 - f) * down);
    cell[1] = static_cast<int16_t>(cell[1] + f * down);
    bits[static_cast<int64_t>(y) * words + (column >> 6)] |= uint64_t{1} << (column & 63);
  }
  void Put(int64_t row, int64_t x) const { PutStored(row, Stored(x)); }
};

// Writes pixels from..to of row y at coverage `sum` (a summed winding number: held to full).
inline void WriteCoverageRun(const CoverageWriter& writer, uint16_t* row, int32_t y, int32_t from,
                             int32_t to, int32_t sum) {
  const auto c = static_cast<unsigned>(std::min<int32_t>(sum < 0 ? -sum : sum, kFullCoverage));
  if (c >= kFullCoverage && writer.SolidFull()) {
    FillFullRun(writer.Canvas(), y, {from, to}, writer.Pixel(), writer.Level());
    return;
  }
  for (int32_t x = from; x <= to; ++x) writer.Write(row, y, x, c);
}

// The anti-aliased non-zero fill of the path through the cells. Returns 1, 0 when the crossing
// store could not grow (nothing drawn), or -1 when the path is left to the crossing lists (too
// many edges, or no room for the cells).
int FillCells(GraphicsCanvas* canvas, uint16_t pixel, int level) {
  static thread_local CellStore store;
  const int32_t rows = canvas->edgeRowCount;
  if (!ReserveCrossings(canvas, int64_t{kEdgeInts} * canvas->pathCount)) return 0;
  // The edges that give crossings, gathered at the head of the crossing store, and their box.
  int32_t* edges = canvas->crossings;
  int32_t edgeCount = 0;
  int32_t first = rows;
  int32_t last = -1;
  int32_t minX = INT32_MAX;
  int32_t maxX = INT32_MIN;
  const int32_t* pathX = canvas->pathX;
  const int32_t* pathY = canvas->pathY;
  const uint8_t* kinds = canvas->pathKinds;
  int32_t px = 0;
  int32_t py = 0;
  for (int32_t i = 0; i < canvas->pathCount; ++i) {
    const int32_t x = pathX[i];
    const int32_t y = pathY[i];
    if (kinds[i] == kPathKindLine && y != py) {
      const int32_t rowLo = std::max(std::min(y, py) + 1, 0);
      const int32_t rowHi = std::min(std::max(y, py), rows - 1);
      if (rowLo <= rowHi) {
        if (edgeCount == kMaxCellEdges) return -1;
        first = std::min(first, rowLo);
        last = std::max(last, rowHi);
        minX = std::min({minX, x, px});
        maxX = std::max({maxX, x, px});
        int32_t* e = edges + kEdgeInts * edgeCount;
        e[0] = px;
        e[1] = py;
        e[2] = x;
        e[3] = y;
        ++edgeCount;
      }
    }
    px = x;
    py = y;
  }
  if (first > last) return 1;
  const int32_t maxQ = 4 * canvas->stride - 1;
  if (maxX < 0 || minX > maxQ) return 1;
  const int32_t top = first >> 2;
  const int32_t bottom = last >> 2;
  const int32_t left = std::max(minX, 0) >> 2;
  // A flat edge's crossing may lie a quarter pixel beyond its right end.
  const int32_t right = std::min(maxX + 1, maxQ) >> 2;
  const int32_t columns = right - left + 2;
  const int32_t words = (columns + 63) >> 6;
  const int32_t height = bottom - top + 1;
  if (!store.Reserve(int64_t{height} * columns, int64_t{height} * words)) return -1;
  const int32_t xLimit = 4 * canvas->stride + kWindingMargin;
  CellRows<false> inside{store.Cells(), store.Bits(), top, left, columns, words, maxQ, 0, xLimit};
  CellRows<true> clipped{store.Cells(), store.Bits(), top, left, columns, words, maxQ, 0, xLimit};
  for (int32_t k = 0; k < edgeCount; ++k) {
    const int32_t* e = edges + kEdgeInts * k;
    int64_t rowLo = 0;
    int64_t rowHi = 0;
    EdgeRows(rows, e[1], e[3], &rowLo, &rowHi);
    const int32_t down = e[3] > e[1] ? 1 : -1;
    // Crossings lie between the edge's ends, or a quarter pixel right of them.
    if (std::min(e[0], e[2]) >= 0 && std::max(e[0], e[2]) < maxQ) {
      inside.down = down;
      WalkEdge<true>(inside, e[0], e[1], e[2], e[3], rowLo, rowHi);
    } else {
      clipped.down = down;
      WalkEdge<true>(clipped, e[0], e[1], e[2], e[3], rowLo, rowHi);
    }
  }
  // The sweep, from touched pair to touched pair of each row, clearing them. Between two pairs
  // the pixels share the sum.
  const CoverageWriter writer(canvas, pixel, level);
  const int32_t spare = columns - 1;
  auto coverage = [](int32_t sum) {
    return static_cast<unsigned>(std::min<int32_t>(sum < 0 ? -sum : sum, kFullCoverage));
  };
  for (int32_t j = 0; j < height; ++j) {
    const int32_t y = top + j;
    uint16_t* row = CanvasRow(canvas, y);
    int16_t* cells = store.Cells() + static_cast<int64_t>(j) * columns;
    uint64_t* bits = store.Bits() + static_cast<int64_t>(j) * words;
    int32_t sum = 0;
    int32_t next = 0;  // the first column not yet summed
    for (int32_t w = 0; w < words; ++w) {
      uint64_t word = bits[w];
      bits[w] = 0;
      while (word != 0) {
        const int32_t pair = 64 * w + __builtin_ctzll(word);
        word &= word - 1;
        // The pair's first cell may have gone with the pair before.
        const int32_t from = std::max(pair, next);
        if (sum != 0 && from > next) {
          WriteCoverageRun(writer, row, y, left + next, left + from - 1, sum);
        }
        for (int32_t column = from; column <= pair + 1; ++column) {
          sum += cells[column];
          cells[column] = 0;
          // The spare column's sum is back to none: no crossing lies in it.
          if (sum != 0 && column != spare) writer.Write(row, y, left + column, coverage(sum));
        }
        next = pair + 2;
      }
    }
    // A span running on past the canvas's right edge.
    if (sum != 0 && next < spare) WriteCoverageRun(writer, row, y, left + next, right, sum);
  }
  return 1;
}

int FillCore(GraphicsCanvas* canvas, ColorRef color, int level, bool antiAlias,
             bool winding = false, bool shortcut = true, bool cells = false) {
  if (!IsCanvas(canvas)) return 0;
  if (level < 0 || level > kMaxFillLevel || canvas->pathCount < 0) return 0;
  const uint16_t pixel = ColorToPixel(canvas, CanvasResolveColor(canvas, color));
  int32_t top = 0;
  int32_t bottom = 0;
  if (shortcut && IsMonotoneFigure(canvas, &top, &bottom)) {
    if (antiAlias) {
      return winding ? FillMonotone<true, true>(canvas, top, bottom, pixel, level)
                     : FillMonotone<false, true>(canvas, top, bottom, pixel, level);
    }
    return winding ? FillMonotone<true, false>(canvas, top, bottom, pixel, level)
                   : FillMonotone<false, false>(canvas, top, bottom, pixel, level);
  }
  if (cells && winding && antiAlias) {
    const int drawn = FillCells(canvas, pixel, level);
    if (drawn >= 0) return drawn;
  }
  EdgeGrid grid;
  if (!BuildPathEdges(canvas, antiAlias, &grid, winding)) return 0;
  if (antiAlias) {
    FillRowsAA(canvas, grid, pixel, level);
  } else {
    FillRowsPlain(canvas, grid, pixel, level);
  }
  return 1;
}

void SetClipBits(uint8_t* row, int32_t a, int32_t b, bool set) {
  for (int32_t x = a; x <= b;) {
    if ((x & 7) == 0 && b - x >= 7) {
      row[x >> 3] = set ? 0xFF : 0x00;
      x += 8;
      continue;
    }
    const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
    row[x >> 3] = static_cast<uint8_t>(set ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
    ++x;
  }
}

}  // namespace

// --- fills ---------------------------------------------------------------------------------------

int FillPath(GraphicsCanvas* canvas, ColorRef color, int level) {
  if (!IsCanvas(canvas)) return 0;
  return FillCore(canvas, color, level, canvas->antiAlias != 0);
}

int FillPathAA(GraphicsCanvas* canvas, ColorRef color, int level) {
  return FillCore(canvas, color, level, true);
}

int BlendCoverageMask(GraphicsCanvas* canvas, ColorRef color, int32_t left, int32_t top,
                      int32_t width, int32_t height, const uint8_t* coverage,
                      const uint8_t* rowSpans) {
  if (!IsCanvas(canvas) || !coverage || left < 0 || top < 0 || width < 0 || height < 0 ||
      width > canvas->stride - left || height > canvas->height - top) {
    return 0;
  }
  const uint16_t pixel = ColorToPixel(canvas, CanvasResolveColor(canvas, color));
  const CoverageWriter writer(canvas, pixel, 0);
  const bool opaque565 = !canvas->clipEnabled && IsCanvas565(*canvas);
  const unsigned shade = canvas->shade;
  for (int32_t j = 0; j < height; ++j) {
    uint16_t* row = CanvasRow(canvas, top + j) + left;
    const uint8_t* c = coverage + static_cast<size_t>(j) * width;
    const int32_t begin = rowSpans ? std::min<int32_t>(rowSpans[2 * j], width) : 0;
    const int32_t end = rowSpans ? std::min<int32_t>(rowSpans[2 * j + 1], width) : width;
    if (opaque565) {
      // CoverageWriter::Write's opaque case, with its tests settled once for the mask.
      for (int32_t i = begin; i < end; ++i) {
        const unsigned v = c[i];
        if (v >= kFullCoverage) {
          row[i] = pixel;
        } else if (v != 0) {
          row[i] = Blend565(pixel, row[i], std::min(kFullCoverage, (v + shade) & 0xFFu));
        }
      }
      continue;
    }
    for (int32_t i = begin; i < end; ++i) {
      if (c[i] != 0) writer.Write(row - left, top + j, left + i, c[i]);
    }
  }
  return 1;
}

int FillPathNonZero(GraphicsCanvas* canvas, ColorRef color, int level) {
  if (!IsCanvas(canvas)) return 0;
  return FillCore(canvas, color, level, canvas->antiAlias != 0, true);
}

int FillStrokeNonZero(GraphicsCanvas* canvas, ColorRef color, int level) {
  if (!IsCanvas(canvas)) return 0;
  return FillCore(canvas, color, level, canvas->antiAlias != 0, true, true, true);
}

bool PathTakesMonotoneFill(const GraphicsCanvas* canvas) {
  int32_t top = 0;
  int32_t bottom = 0;
  return canvas->pathCount > 0 && IsMonotoneFigure(canvas, &top, &bottom);
}

int FillPathByCrossingLists(GraphicsCanvas* canvas, ColorRef color, int level, bool antiAlias,
                            bool winding) {
  return FillCore(canvas, color, level, antiAlias, winding, false);
}

int CanvasClipToPath(GraphicsCanvas* canvas, int flag) {
  if (!IsCanvas(canvas) || canvas->pathCount < 0) return 0;
  EdgeGrid grid;
  if (!BuildPathEdges(canvas, false, &grid)) return 0;
  const int32_t maxX = canvas->clipWidth - 1;
  for (int32_t y = grid.first; y <= grid.last; ++y) {
    const RowCrossings list = TakeRow(grid, y);
    uint8_t* row = canvas->clipMask + static_cast<intptr_t>(y) * canvas->clipRowBytes;
    for (int32_t k = 0; k + 1 < list.count; k += 2) {
      const int32_t a = list.x[k];
      const int32_t b = list.x[k + 1];
      if (b < 0 || a > maxX) continue;
      SetClipBits(row, std::max(a, 0), std::min(b, maxX), flag != 0);
    }
  }
  return 1;
}
