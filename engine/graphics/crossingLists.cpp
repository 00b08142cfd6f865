// Building the crossing lists from the path, and sorting a row as the fill takes it.
#include "engine/graphics/crossingLists.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/core/jAlloc.h"
#include "engine/graphics/rasterSupport.h"

namespace pathfill {
namespace {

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

template <bool kWinding>
void AddEdge(const EdgeGrid& grid, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  int64_t rowLo = 0;
  int64_t rowHi = 0;
  if (!EdgeRows(grid.rows, y0, y1, &rowLo, &rowHi)) return;
  const GridRows<kWinding> out{grid.lists, grid.crossings, y1 > y0 ? 1 : 0, grid.xLimit};
  WalkEdge<kWinding>(out, x0, y0, x1, y1, rowLo, rowHi);
}

}  // namespace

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

// Fills `grid` from the path: whole-pixel rows or quarter rows. One pass over the path gathers
// the line edges that give the grid crossings (x0, y0, x1, y1 each, at the head of the canvas's
// crossing store) and counts every row's crossings, so that the rows can be laid out one after
// the other behind the edges and the edges then walked without a check. The rows are sorted as
// the fill takes them (TakeRow). False when the store could not grow; the rows are then all
// empty.
bool BuildPathEdges(GraphicsCanvas* canvas, bool quarter, EdgeGrid* grid, bool winding) {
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

}  // namespace pathfill
