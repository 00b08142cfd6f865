// The fills through the sorted crossing lists, pair by pair of sorted crossings.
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
#include <cstring>

#include "engine/graphics/crossingLists.h"
#include "engine/graphics/fillWriters.h"
#include "engine/graphics/pathFills.h"

namespace pathfill {
namespace {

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

// A pixel row (quarter rows kLo..kHi of the four, the rest outside the grid) whose quarter rows
// hold two crossings at most, read in place, without TakeRow's sorting and storing, and
// emptied. False (nothing drawn, nothing taken) when a quarter row holds more crossings.
bool FillSingleSpanRow(const CoverageWriter& writer, const EdgeGrid& grid, int32_t y, int32_t kLo,
                       int32_t kHi, int32_t maxQ) {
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

}  // namespace

void FillRowsPlain(GraphicsCanvas* canvas, const EdgeGrid& grid, uint16_t pixel, int level) {
  const PlainSpans spans(canvas, pixel, level);
  for (int32_t y = grid.first; y <= grid.last; ++y) {
    const RowCrossings list = TakeRow(grid, y);
    for (int32_t k = 0; k + 1 < list.count; k += 2) spans.Fill(y, list.x[k], list.x[k + 1]);
  }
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

}  // namespace pathfill
