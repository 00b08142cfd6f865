// The canvas's current path, its scan conversion and the even-odd fills (plain, 4 x 4
// anti-aliased, translucent, into the clip mask).
//
// Scan conversion puts every non-horizontal line edge of the path into per-row crossing lists of
// the canvas (whole-pixel rows for plain fills, quarter-pixel rows for anti-aliased ones). An
// edge covers the rows strictly below its upper end down to its lower end. A steep edge gives
// each row the x of its Bresenham walk; a flat edge gives each row the midpoint of the run of x
// the walk spends in that row. Both walks are evaluated in closed form at the first row inside
// the grid and stepped from there, so edges reaching far outside the canvas cost only the rows
// they cross inside it. Rows are then filled pair by pair of sorted crossings.
//
// The anti-aliased fill counts quarter-pixel samples per pixel in the canvas's coverage row
// (at most 16 per pixel), writes each pixel row once after its four quarter rows and leaves the
// coverage row zero. Every fill empties the crossing lists it used.
#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/Graphics/graphics.h"
#include "engine/Graphics/primitives.h"
#include "engine/Graphics/rasterSupport.h"
#include "engine/core/jAlloc.h"

namespace {

constexpr int32_t kInitialPathCapacity = 32;
// 9 bytes a point: this keeps a path block well inside the allocator's 32-bit sizes.
constexpr int64_t kMaxPathCapacity = int64_t{1} << 26;
constexpr int32_t kBytesPerPathPoint = 9;
// Crossing lists grow by this many entries; their count is 16-bit.
constexpr int32_t kCrossingStep = 32;
constexpr int32_t kMaxCrossings = INT16_MAX;
// Full coverage of a pixel in quarter-pixel samples.
constexpr unsigned kFullCoverage = 16;
// Partial sums are held at or below this so that the interior additions of the remaining
// quarter rows of a pixel row (at most 3 x 4) can never wrap the byte; any value >= 16 already
// means a fully covered pixel, even after dividing by the largest translucency level.
constexpr unsigned kCoverageCap = 240;
constexpr uint64_t kFullCoverageWord = 0x1010101010101010ull;

int32_t ClampPathCoord(int64_t v) {
  if (v > kPathCoordLimit) return kPathCoordLimit;
  if (v < -kPathCoordLimit) return -kPathCoordLimit;
  return static_cast<int32_t>(v);
}

void AppendRaw(GraphicsCanvas* canvas, int32_t x, int32_t y, uint8_t kind) {
  const int32_t i = canvas->pathCount;
  canvas->pathX[i] = x;
  canvas->pathY[i] = y;
  canvas->pathKinds[i] = kind;
  canvas->pathCount = i + 1;
}

// --- scan conversion ---------------------------------------------------------------------------

struct EdgeGrid {
  CanvasEdgeList* lists = nullptr;
  int32_t rows = 0;
  int32_t first = 0;  // first and last row that may hold crossings
  int32_t last = -1;
  bool failed = false;
};

bool InsertCrossing(CanvasEdgeList* list, int32_t x) {
  if (list->count >= list->capacity) {
    const int32_t capacity = list->capacity + kCrossingStep;
    void* grown = capacity > kMaxCrossings
                      ? nullptr
                      : jRealloc(list->crossings, static_cast<uint32_t>(capacity) * 4,
                                 kPrimitivesAllocTag, __LINE__);
    if (!grown) {
      jFree(list->crossings, kPrimitivesAllocTag, __LINE__);
      list->crossings = nullptr;
      list->count = 0;
      list->capacity = 0;
      return false;
    }
    list->crossings = static_cast<int32_t*>(grown);
    list->capacity = static_cast<int16_t>(capacity);
  }
  int32_t* crossings = list->crossings;
  int32_t i = list->count;
  while (i > 0 && crossings[i - 1] >= x) {
    crossings[i] = crossings[i - 1];
    --i;
  }
  crossings[i] = x;
  list->count = static_cast<int16_t>(list->count + 1);
  return true;
}

void Insert(EdgeGrid& grid, int64_t row, int64_t x) {
  if (!grid.failed && !InsertCrossing(&grid.lists[row], static_cast<int32_t>(x))) {
    grid.failed = true;
  }
}

// Flat edge (|dx| >= |dy| > 0) walked from its left end. Row j of the walk (j = 0..ady, row
// yl + sy j) holds the x from the end of the previous row's run to the end of its own run;
// the run of row j ends at xl + floor((adx (2j + 1) - 1) / (2 ady)), the last one at xr.
void AddFlatEdge(EdgeGrid& grid, int64_t xl, int64_t yl, int64_t xr, int64_t yr, int64_t rowLo,
                 int64_t rowHi) {
  const int64_t adx = xr - xl;
  const int64_t sy = yr > yl ? 1 : -1;
  const int64_t ady = (yr - yl) * sy;
  const int64_t twoAdy = 2 * ady;
  const int64_t jA = sy > 0 ? rowLo - yl : yl - rowHi;
  const int64_t jB = sy > 0 ? rowHi - yl : yl - rowLo;
  auto runEnd = [&](int64_t j) -> int64_t {
    if (j >= ady) return xr;
    return xl + static_cast<int64_t>((Int128{adx} * (2 * j + 1) - 1) / twoAdy);
  };
  // The excluded upper end row of a downward edge folds into the edge's first own row, so
  // that row's run starts at the left end. Rows cut off by the grid still end their runs
  // where the walk does, so a row's crossing does not depend on where the canvas starts.
  const int64_t ownFirst = sy > 0 ? 1 : 0;
  int64_t xFirst = jA == ownFirst ? xl : runEnd(jA - 1);
  const Int128 n = Int128{adx} * (2 * jA + 1) - 1;
  int64_t q = static_cast<int64_t>(n / twoAdy);
  int64_t r = static_cast<int64_t>(n % twoAdy);
  const int64_t stepQ = adx / ady;
  const int64_t stepR = 2 * (adx % ady);
  for (int64_t j = jA; j <= jB; ++j) {
    const int64_t xLast = j >= ady ? xr : xl + q;
    Insert(grid, yl + sy * j, (xFirst + xLast + 2) >> 1);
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
void AddSteepEdge(EdgeGrid& grid, int64_t xt, int64_t yt, int64_t xb, int64_t yb, int64_t rowLo,
                  int64_t rowHi) {
  const int64_t sx = xb > xt ? 1 : (xb < xt ? -1 : 0);
  const int64_t twoAdx = 2 * (xb - xt) * sx;
  const int64_t ady = yb - yt;
  const int64_t twoAdy = 2 * ady;
  const int64_t j0 = rowLo - yt;
  const Int128 n = Int128{twoAdx} * j0 + ady;
  int64_t m = static_cast<int64_t>(n / twoAdy);
  int64_t r = static_cast<int64_t>(n % twoAdy);
  for (int64_t row = rowLo; row <= rowHi; ++row) {
    Insert(grid, row, xt + sx * m);
    r += twoAdx;
    if (r >= twoAdy) {
      r -= twoAdy;
      ++m;
    }
  }
}

void AddEdge(EdgeGrid& grid, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const int64_t rowLo = std::max<int64_t>(std::min(y0, y1) + 1, 0);
  const int64_t rowHi = std::min<int64_t>(std::max(y0, y1), grid.rows - 1);
  if (rowLo > rowHi) return;
  grid.first = std::min<int32_t>(grid.first, static_cast<int32_t>(rowLo));
  grid.last = std::max<int32_t>(grid.last, static_cast<int32_t>(rowHi));
  const int64_t adx = x1 >= x0 ? x1 - x0 : x0 - x1;
  const int64_t ady = y1 >= y0 ? y1 - y0 : y0 - y1;
  if (adx >= ady) {
    if (x0 <= x1) {
      AddFlatEdge(grid, x0, y0, x1, y1, rowLo, rowHi);
    } else {
      AddFlatEdge(grid, x1, y1, x0, y0, rowLo, rowHi);
    }
  } else if (y0 < y1) {
    AddSteepEdge(grid, x0, y0, x1, y1, rowLo, rowHi);
  } else {
    AddSteepEdge(grid, x1, y1, x0, y0, rowLo, rowHi);
  }
}

void EmptyLists(const EdgeGrid& grid) {
  for (int32_t row = grid.first; row <= grid.last; ++row) grid.lists[row].count = 0;
}

// Fills `grid` from the path: whole-pixel rows (quarter coordinates floored) or quarter rows.
// False when a crossing list could not grow; every list it touched is then empty again.
bool BuildPathEdges(GraphicsCanvas* canvas, bool quarter, EdgeGrid* grid) {
  grid->lists = canvas->edgeLists;
  grid->rows = quarter ? canvas->edgeRowCount : canvas->height;
  grid->first = grid->rows - 1;
  grid->last = 0;
  grid->failed = false;
  const int shift = quarter ? 0 : 2;
  int64_t px = 0;
  int64_t py = 0;
  for (int32_t i = 0; i < canvas->pathCount && !grid->failed; ++i) {
    const int64_t x = canvas->pathX[i] >> shift;
    const int64_t y = canvas->pathY[i] >> shift;
    if (canvas->pathKinds[i] == kPathKindLine && y != py) AddEdge(*grid, px, py, x, y);
    px = x;
    py = y;
  }
  if (grid->failed) {
    EmptyLists(*grid);
    return false;
  }
  return true;
}

// --- fills -------------------------------------------------------------------------------------

void FillRowsPlain(GraphicsCanvas* canvas, const EdgeGrid& grid, uint16_t pixel, int level) {
  const int32_t maxX = canvas->stride - 1;
  const bool clip = canvas->clipEnabled != 0;
  const int shadeLevel = level > 0 ? static_cast<int>(kFullCoverage) / level : 0;
  for (int32_t y = grid.first; y <= grid.last; ++y) {
    CanvasEdgeList& list = grid.lists[y];
    uint16_t* row = CanvasRow(canvas, y);
    for (int32_t k = 0; k + 1 < list.count; k += 2) {
      int32_t a = list.crossings[k];
      int32_t b = list.crossings[k + 1];
      if (b < 0 || a > maxX) continue;
      a = std::max(a, 0);
      b = std::min(b, maxX);
      if (level == 0 && !clip) {
        std::fill(row + a, row + b + 1, pixel);
        continue;
      }
      for (int32_t x = a; x <= b; ++x) {
        if (clip && !CanvasClipBit(canvas, x, y)) continue;
        if (level == 0) {
          row[x] = pixel;
        } else {
          ShadePixel(canvas, &row[x], shadeLevel, pixel, shadeLevel);
        }
      }
    }
    list.count = 0;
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
  for (; i <= to; ++i) cov[i] = static_cast<uint8_t>(cov[i] + 4);
}

// Writes pixel row y from its coverage between lo and hi and zeroes that coverage.
void FlushCoverageRow(GraphicsCanvas* canvas, int32_t y, int32_t lo, int32_t hi, uint16_t pixel,
                      int level) {
  uint16_t* row = CanvasRow(canvas, y);
  uint8_t* cov = canvas->coverageRow;
  const bool clip = canvas->clipEnabled != 0;
  const bool solidFull = level <= 1;  // full coverage writes the colour itself
  const int cap = level > 0 ? static_cast<int>(kFullCoverage) / level : static_cast<int>(kFullCoverage);
  const uint64_t pixels4 = pixel * 0x0001000100010001ull;
  int32_t x = lo;
  while (x <= hi) {
    if (hi - x >= 7) {
      uint64_t word;
      std::memcpy(&word, cov + x, sizeof word);
      if (word == 0) {
        x += 8;
        continue;
      }
      if (word == kFullCoverageWord && solidFull && !clip) {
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
    if (c != 0 && (!clip || CanvasClipBit(canvas, x, y))) {
      const unsigned v = level > 0 ? c / static_cast<unsigned>(level) : c;
      if (v >= kFullCoverage) {
        row[x] = pixel;
      } else if (v >= 1) {
        ShadePixel(canvas, &row[x], static_cast<int>(v), pixel, cap);
      }
    }
    ++x;
  }
}

void FillRowsAA(GraphicsCanvas* canvas, const EdgeGrid& grid, uint16_t pixel, int level) {
  const int32_t maxQ = 4 * canvas->stride - 1;
  const int32_t maxPixel = canvas->stride - 1;
  uint8_t* cov = canvas->coverageRow;
  int32_t lo = INT32_MAX;
  int32_t hi = -1;
  for (int32_t r = grid.first; r <= grid.last; ++r) {
    CanvasEdgeList& list = grid.lists[r];
    for (int32_t k = 0; k + 1 < list.count; k += 2) {
      int32_t x0 = list.crossings[k];
      int32_t x1 = list.crossings[k + 1];
      if (x0 > maxQ || x1 < 0) continue;
      x0 = std::max(x0, 0);
      const int32_t p = x0 >> 2;
      if (x1 > maxQ) {
        // The span runs on past the canvas: the last column is an interior pixel of it, not
        // its end pixel (which would get only x1 - 4q, 3 of its 4 samples).
        AddCoverage(cov + p, static_cast<unsigned>(4 * (p + 1) - x0));
        AddInterior(cov, p + 1, maxPixel);
        lo = std::min(lo, p);
        hi = maxPixel;
        continue;
      }
      const int32_t q = x1 >> 2;
      if (p == q) {
        AddCoverage(cov + p, static_cast<unsigned>(x1 - x0 + 1));
      } else {
        AddCoverage(cov + p, static_cast<unsigned>(4 * (p + 1) - x0));
        AddInterior(cov, p + 1, q - 1);
        AddCoverage(cov + q, static_cast<unsigned>(x1 - 4 * q));
      }
      lo = std::min(lo, p);
      hi = std::max(hi, q);
    }
    list.count = 0;
    if (r == grid.last || ((r + 1) >> 2) != (r >> 2)) {
      if (hi >= lo) FlushCoverageRow(canvas, r >> 2, lo, hi, pixel, level);
      lo = INT32_MAX;
      hi = -1;
    }
  }
}

int FillCore(GraphicsCanvas* canvas, ColorRef color, int level, bool antiAlias) {
  if (!IsCanvas(canvas)) return 0;
  if (level < 0 || level > kMaxFillLevel || canvas->pathCount < 0) return 0;
  const uint16_t pixel = ColorToPixel(canvas, CanvasResolveColor(canvas, color));
  EdgeGrid grid;
  if (!BuildPathEdges(canvas, antiAlias, &grid)) return 0;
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

// --- path storage ------------------------------------------------------------------------------

bool PathReserve(GraphicsCanvas* canvas, int64_t points) {
  if (points <= canvas->pathCapacity) return true;
  int64_t capacity = kInitialPathCapacity;
  while (capacity < points) capacity *= 2;
  void* block = capacity > kMaxPathCapacity
                    ? nullptr
                    : jAlloc(static_cast<uint32_t>(capacity * kBytesPerPathPoint),
                             kPrimitivesAllocTag, __LINE__);
  if (!block) {
    canvas->pathCapacity = 0;
    return false;
  }
  auto* x = static_cast<int32_t*>(block);
  int32_t* y = x + capacity;
  auto* kinds = reinterpret_cast<uint8_t*>(y + capacity);
  const int32_t count = canvas->pathCount;
  if (count > 0 && canvas->pathBlock) {
    std::memcpy(x, canvas->pathX, static_cast<size_t>(count) * sizeof(int32_t));
    std::memcpy(y, canvas->pathY, static_cast<size_t>(count) * sizeof(int32_t));
    std::memcpy(kinds, canvas->pathKinds, static_cast<size_t>(count));
  }
  jFree(canvas->pathBlock, kPrimitivesAllocTag, __LINE__);
  canvas->pathBlock = block;
  canvas->pathX = x;
  canvas->pathY = y;
  canvas->pathKinds = kinds;
  canvas->pathCapacity = static_cast<int32_t>(capacity);
  return true;
}

int AddPathPoint64(GraphicsCanvas* canvas, int64_t x64, int64_t y64, int kind) {
  const int32_t x = ClampPathCoord(x64);
  const int32_t y = ClampPathCoord(y64);
  const auto k = static_cast<uint8_t>(kind);
  const int32_t count = canvas->pathCount;
  if (count > 0 && canvas->pathX[count - 1] == x && canvas->pathY[count - 1] == y &&
      canvas->pathKinds[count - 1] == k) {
    return 1;
  }
  if (!PathReserve(canvas, int64_t{count} + 1)) return 0;
  AppendRaw(canvas, x, y, k);
  if (k == kPathKindMove) {
    canvas->figureStartX = x;
    canvas->figureStartY = y;
    canvas->figureStartIndex = count;
  }
  return 1;
}

void CanvasBeginPath(GraphicsCanvas* canvas) {
  if (!IsCanvas(canvas)) return;
  canvas->pathCount = 0;
}

int CanvasAddPathPoint(GraphicsCanvas* canvas, int32_t x, int32_t y, int kind) {
  if (!IsCanvas(canvas)) return 0;
  return AddPathPoint64(canvas, x, y, kind);
}

int CanvasPathPoint(GraphicsCanvas* canvas, int32_t x, int32_t y, int kind) {
  if (!IsCanvas(canvas)) return 0;
  return AddPathPoint64(canvas, int64_t{x} * 4, int64_t{y} * 4, kind);
}

int CanvasPathPointF(GraphicsCanvas* canvas, double x, double y, int kind) {
  if (!IsCanvas(canvas)) return 0;
  int64_t qx = 0;
  int64_t qy = 0;
  if (!ScaleDoubleCoord(x, 4.0, &qx) || !ScaleDoubleCoord(y, 4.0, &qy)) return 0;
  return AddPathPoint64(canvas, qx, qy, kind);
}

int32_t CanvasGetPathCount(const GraphicsCanvas* canvas) {
  return IsCanvas(canvas) ? canvas->pathCount : -1;
}

int CanvasClosePath(GraphicsCanvas* canvas) {
  if (!IsCanvas(canvas)) return 0;
  const int32_t count = canvas->pathCount;
  if (count <= 0) return 2;
  if (!PathReserve(canvas, int64_t{count} + 1)) return 0;
  AppendRaw(canvas, canvas->pathX[0], canvas->pathY[0], kPathKindLine);
  return 2;
}

int CanvasCloseFigure(GraphicsCanvas* canvas) {
  if (!IsCanvas(canvas)) return 0;
  const int32_t start = canvas->figureStartIndex;
  if (canvas->pathCount <= 0 || start < 0) return 1;
  const int32_t last = canvas->pathCount - 1;
  // A start index at or past the end belongs to a figure cut off by CanvasBeginPath: there is
  // nothing of it left to close, and dropping "to" it would resurrect stale points.
  if (start <= last) {
    if (last - start < 2) {
      canvas->pathCount = start;
    } else if (canvas->pathX[last] != canvas->figureStartX ||
               canvas->pathY[last] != canvas->figureStartY) {
      if (!AddPathPoint64(canvas, canvas->figureStartX, canvas->figureStartY, kPathKindLine)) {
        return 0;
      }
    }
  }
  canvas->figureStartX = INT_MAX;
  canvas->figureStartY = INT_MAX;
  canvas->figureStartIndex = -1;
  return 1;
}

int FillPath(GraphicsCanvas* canvas, ColorRef color, int level) {
  if (!IsCanvas(canvas)) return 0;
  return FillCore(canvas, color, level, canvas->antiAlias != 0);
}

int FillPathAA(GraphicsCanvas* canvas, ColorRef color, int level) {
  return FillCore(canvas, color, level, true);
}

int CanvasClipToPath(GraphicsCanvas* canvas, int flag) {
  if (!IsCanvas(canvas) || canvas->pathCount < 0) return 0;
  EdgeGrid grid;
  if (!BuildPathEdges(canvas, false, &grid)) return 0;
  const int32_t maxX = canvas->clipWidth - 1;
  for (int32_t y = grid.first; y <= grid.last; ++y) {
    CanvasEdgeList& list = grid.lists[y];
    uint8_t* row = canvas->clipMask + static_cast<intptr_t>(y) * canvas->clipRowBytes;
    for (int32_t k = 0; k + 1 < list.count; k += 2) {
      const int32_t a = list.crossings[k];
      const int32_t b = list.crossings[k + 1];
      if (b < 0 || a > maxX) continue;
      SetClipBits(row, std::max(a, 0), std::min(b, maxX), flag != 0);
    }
    list.count = 0;
  }
  return 1;
}
