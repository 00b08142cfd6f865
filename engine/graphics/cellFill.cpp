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
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "engine/graphics/crossingLists.h"
#include "engine/graphics/fillWriters.h"
#include "engine/graphics/pathEdgeWalk.h"
#include "engine/graphics/pathFills.h"

namespace pathfill {
namespace {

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

}  // namespace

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

}  // namespace pathfill
