// The non-zero fill of a stroke's outline, whose figures (one a run of gentle turns, a new one at
// every sharp turn) overlap at their joints and wherever the line crosses itself: rows of ten to
// thirty crossings, which the crossing lists would have to sort. Here every quarter-row crossing
// (walked as for the lists) adds its direction to the cell of its quarter-pixel column in its
// pixel row, and marks the pixel; the sample at a crossing and those right of it take its
// direction. A pixel's coverage is then four times the row's running sum left of it plus its own
// four cells weighted 4, 3, 2 and 1: the winding number summed over its sixteen samples. No row
// is sorted; each pixel row is swept from marked pixel to marked pixel, and the pixels between two
// marked ones share one coverage. Where figures of one orientation overlap inside a pixel the sum
// counts the overlap twice and is held to full coverage; a span lying inside one pixel counts the
// samples from its first crossing up to, not including, its last (the lists also count the last):
// a sixteenth at most per quarter row, at the tips of the caps.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/crossingLists.h"
#include "engine/graphics/fillWriters.h"
#include "engine/graphics/pathEdgeWalk.h"
#include "engine/graphics/pathFills.h"

namespace pathfill {
namespace {

// Cells hold 16 bits; each edge adds at most 4 to a cell (one a quarter row of the pixel row), so
// more edges than this could wrap one, and the fill takes the crossing lists instead.
constexpr int32_t kMaxCellEdges = 2000;

// The cells and their marks, kept between fills by the thread (a canvas belongs to the thread
// drawing on it); all zero between fills: the sweep clears what the deposits touched.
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

// The cells of the box a fill covers: four a pixel (its quarter-pixel columns), a row of them per
// pixel row, and a bit a pixel marking those a crossing fell in.
struct CellBox {
  int16_t* cells;
  uint64_t* bits;
  int32_t top;     // the box's first pixel row
  int32_t left;    // its first column on the canvas
  int32_t stride;  // cells of a row: four a column
  int32_t words;   // bit words of a row

  int16_t* CellRow(int32_t pixelRow) const {
    return cells + static_cast<int64_t>(pixelRow - top) * stride;
  }
  uint64_t* BitRow(int32_t pixelRow) const {
    return bits + static_cast<int64_t>(pixelRow - top) * words;
  }
  // Marks column `column` of the box in a row's bits.
  static void Mark(uint64_t* bitRow, int32_t column) {
    bitRow[column >> 6] |= uint64_t{1} << (column & 63);
  }
};

// Where WalkEdge puts a crossing of an edge reaching left or right of the canvas: quarter row
// `row`'s crossing at x (held to the winding fill's range) adds `down` (+1 for an edge going down,
// -1 going up) to its quarter-pixel cell and marks its pixel.
struct ClippedCellRows {
  CellBox box;
  int32_t maxQ;  // the canvas's last quarter-pixel column
  int32_t down;
  int32_t xLimit;

  static int32_t Stored(int64_t x) { return static_cast<int32_t>(x); }
  static int32_t StoredStep(int64_t dx) { return static_cast<int32_t>(dx); }

  void PutStored(int64_t row, int32_t x) const {
    if (x > maxQ) return;  // right of the canvas: nothing of the row lies beyond
    // Left of the canvas, every sample of the first column lies right of it.
    x = std::max(x, 0);
    const int32_t q = x - 4 * box.left;
    const auto y = static_cast<int32_t>(row >> 2);
    int16_t* cell = box.CellRow(y) + q;
    *cell = static_cast<int16_t>(*cell + down);
    CellBox::Mark(box.BitRow(y), q >> 2);
  }
  void Put(int64_t row, int64_t x) const { PutStored(row, Stored(x)); }
};

// Crossings of quarter rows row..lastRow that all fall in cell column q (a vertical edge, or one
// lying wholly left of the canvas): a pixel row's crossings added to its cell at once.
void DepositColumn(const CellBox& box, int32_t q, int32_t row, int32_t lastRow, int32_t down) {
  int16_t* cells = box.CellRow(row >> 2);
  uint64_t* bits = box.BitRow(row >> 2);
  for (;;) {
    const int32_t end = std::min(lastRow, row | 3);
    CellBox::Mark(bits, q >> 2);
    cells[q] = static_cast<int16_t>(cells[q] + down * (end - row + 1));
    row = end + 1;
    if (row > lastRow) return;
    cells += box.stride;
    bits += box.words;
  }
}

// A steep edge (|dx| < |dy|) lying inside the canvas, walked from its upper end over its rows
// rowLo..rowHi exactly as AddSteepEdge walks it, a pixel row at a time: the row's cells and bits
// are stepped to once for its quarter rows, whose crossings lie in two adjacent pixels at most.
void DepositSteepEdge(const CellBox& box, int64_t xt, int64_t yt, int64_t xb, int64_t yb,
                      int64_t rowLo, int64_t rowHi, int32_t down) {
  const int32_t step = xb > xt ? 1 : (xb < xt ? -1 : 0);
  const int64_t twoAdx = 2 * (xb - xt) * step;
  const int64_t ady = yb - yt;
  const int64_t twoAdy = 2 * ady;
  const int64_t j0 = rowLo - yt;
  QuotRem start;
  if (j0 == 1) {
    const int64_t n = twoAdx + ady;
    start = n >= twoAdy ? QuotRem{1, n - twoAdy} : QuotRem{0, n};
  } else {
    start = DivMod(Int128{twoAdx} * j0 + ady, twoAdy);
  }
  int64_t r = start.r;
  auto q = static_cast<int32_t>(xt + step * start.q - 4 * int64_t{box.left});
  auto row = static_cast<int32_t>(rowLo);
  const auto lastRow = static_cast<int32_t>(rowHi);
  if (twoAdx == 0) {
    DepositColumn(box, q, row, lastRow, down);
    return;
  }
  int16_t* cells = box.CellRow(row >> 2);
  uint64_t* bits = box.BitRow(row >> 2);
  // One quarter row's crossing, then the walk's step to the next row. The crossings are counted
  // in `run` while the walk stays in one cell (a steep edge's do for rows on end) and added as it
  // leaves it, so that no cell is read back just after it was written.
  int32_t run = 0;
  auto put = [&] {
    run += down;
    r += twoAdx;
    if (r >= twoAdy) {
      r -= twoAdy;
      cells[q] = static_cast<int16_t>(cells[q] + run);
      run = 0;
      q += step;
    }
  };
  for (;;) {
    const int32_t firstQ = q;
    int32_t lastQ = q;
    if ((row & 3) == 0 && row + 3 <= lastRow) {
      // A whole pixel row.
      put();
      put();
      put();
      lastQ = q;
      put();
      row += 4;
    } else {
      for (const int32_t end = std::min(lastRow, row | 3); row <= end; ++row) {
        lastQ = q;
        put();
      }
    }
    // The crossings of the row's last cell; a step just taken may have left q in the next.
    if (run != 0) {
      cells[lastQ] = static_cast<int16_t>(cells[lastQ] + run);
      run = 0;
    }
    // A steep edge mostly stays in one pixel for a pixel row: marked once then.
    CellBox::Mark(bits, firstQ >> 2);
    if ((lastQ >> 2) != (firstQ >> 2)) CellBox::Mark(bits, lastQ >> 2);
    if (row > lastRow) return;
    cells += box.stride;
    bits += box.words;
  }
}

// A flat edge (|dx| >= |dy| > 0) lying inside the canvas, walked from its left end over its rows
// rowLo..rowHi exactly as AddFlatEdge walks it (each row the midpoint of the run of x the walk
// spends in it), the cells and bits of a pixel row stepped to as the walk enters it.
void DepositFlatEdge(const CellBox& box, int64_t xl, int64_t yl, int64_t xr, int64_t yr,
                     int64_t rowLo, int64_t rowHi, int32_t down) {
  const int64_t adx = xr - xl;
  const int64_t sy = yr > yl ? 1 : -1;
  const int64_t ady = (yr - yl) * sy;
  const int64_t twoAdy = 2 * ady;
  const int64_t jA = sy > 0 ? rowLo - yl : yl - rowHi;
  const int64_t jB = sy > 0 ? rowHi - yl : yl - rowLo;
  const int64_t bigQ = adx / twoAdy;
  const int64_t bigR = adx % twoAdy;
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
  const int64_t ownFirst = sy > 0 ? 1 : 0;
  const int64_t base = 4 * int64_t{box.left};
  int64_t xFirst = xl - base;
  if (jA != ownFirst) xFirst = (jA - 1 >= ady ? xr : xl + runDiv(jA - 1).q) - base;
  const QuotRem start = runDiv(jA);
  int64_t q = start.q;
  int64_t r = start.r;
  const bool upperHalf = bigR >= ady;
  const int64_t stepQ = 2 * bigQ + (upperHalf ? 1 : 0);
  const int64_t stepR = 2 * (upperHalf ? bigR - ady : bigR);
  const int64_t xlRel = xl - base;
  const int64_t xrRel = xr - base;
  auto row = static_cast<int32_t>(yl + sy * jA);
  int16_t* cells = box.CellRow(row >> 2);
  uint64_t* bits = box.BitRow(row >> 2);
  // Going up, a pixel row is entered at its last quarter row; going down, at its first.
  const int32_t entered = sy > 0 ? 0 : 3;
  const int64_t cellStep = sy * int64_t{box.stride};
  const int64_t bitStep = sy * int64_t{box.words};
  for (int64_t j = jA;;) {
    const int64_t xLast = j >= ady ? xrRel : xlRel + q;
    const auto x = static_cast<int32_t>((xFirst + xLast + 2) >> 1);
    cells[x] = static_cast<int16_t>(cells[x] + down);
    CellBox::Mark(bits, x >> 2);
    if (j == jB) return;
    xFirst = xLast;
    q += stepQ;
    r += stepR;
    if (r >= twoAdy) {
      r -= twoAdy;
      ++q;
    }
    ++j;
    row += static_cast<int32_t>(sy);
    if ((row & 3) == entered) {
      cells += cellStep;
      bits += bitStep;
    }
  }
}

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

// WriteCoverageRun's opaque 5-6-5 case (level 0, no clip mask) for pixels from..to of a row at
// hand: a thin road's inside between its edge pixels is a run of a pixel or two, for which the
// general run's set-up cost more than its stores.
inline void WriteOpaqueRun(uint16_t* row, int32_t from, int32_t to, int32_t sum, uint16_t pixel,
                           unsigned shade) {
  const auto c = static_cast<unsigned>(std::min<int32_t>(sum < 0 ? -sum : sum, kFullCoverage));
  if (c >= kFullCoverage) {
    if (to - from < 3) {
      // One to three pixels: their first, last and middle ones, stored without a loop.
      row[from] = pixel;
      row[(from + to) >> 1] = pixel;
      row[to] = pixel;
      return;
    }
    // Four pixels a store; the last store ends at the run's end, overlapping the one before.
    const uint64_t pixels4 = pixel * 0x0001000100010001ull;
    for (int32_t x = from; to - x >= 3; x += 4) std::memcpy(row + x, &pixels4, sizeof pixels4);
    std::memcpy(row + to - 3, &pixels4, sizeof pixels4);
    return;
  }
  if (c == 0) return;
  const unsigned weight = std::min(kFullCoverage, (c + shade) & 0xFFu);
  for (int32_t x = from; x <= to; ++x) row[x] = Blend565(pixel, row[x], weight);
}

// The edges of the path that give crossings.
int32_t CountCrossingEdges(const GraphicsCanvas* canvas) {
  const int32_t rows = canvas->edgeRowCount;
  int32_t count = 0;
  int32_t py = 0;
  for (int32_t i = 0; i < canvas->pathCount; ++i) {
    const int32_t y = canvas->pathY[i];
    if (canvas->pathKinds[i] == kPathKindLine && y != py &&
        std::max(std::min(y, py) + 1, 0) <= std::min(std::max(y, py), rows - 1)) {
      ++count;
    }
    py = y;
  }
  return count;
}

// The box's pixel rows top..bottom, swept from marked pixel to marked pixel, their cells and bits
// cleared; `right` is the box's last column on the canvas. Between two marked pixels the pixels
// share four times the running sum. kOpaque565: the writer's opaque 5-6-5 case, its tests settled.
template <bool kOpaque565>
void SweepCells(GraphicsCanvas* canvas, const CellBox& box, const CoverageWriter& writer,
                int32_t top, int32_t bottom, int32_t right) {
  const uint16_t pixel = writer.Pixel();
  const unsigned shade = canvas->shade;
  int16_t* cellRow = box.CellRow(top);
  uint64_t* bitRow = box.BitRow(top);
  for (int32_t y = top; y <= bottom; ++y, cellRow += box.stride, bitRow += box.words) {
    uint16_t* row = CanvasRow(canvas, y) + box.left;
    int32_t sum = 0;   // the winding numbers of a quarter row's samples, summed over the four
    int32_t next = 0;  // the first column of the box not yet written
    for (int32_t w = 0; w < box.words; ++w) {
      uint64_t word = bitRow[w];
      if (word == 0) continue;
      bitRow[w] = 0;
      do {
        const int32_t column = 64 * w + __builtin_ctzll(word);
        word &= word - 1;
        if (sum != 0 && column > next) {
          if constexpr (kOpaque565) {
            WriteOpaqueRun(row, next, column - 1, 4 * sum, pixel, shade);
          } else {
            WriteCoverageRun(writer, row - box.left, y, box.left + next, box.left + column - 1,
                             4 * sum);
          }
        }
        int16_t* c = cellRow + 4 * column;
        // Four times the sum left of the pixel, and its own cells weighted 4, 3, 2 and 1.
        const int32_t s1 = c[0];
        const int32_t s2 = s1 + c[1];
        const int32_t s3 = s2 + c[2];
        const int32_t s4 = s3 + c[3];
        const int32_t coverage = 4 * sum + s1 + s2 + s3 + s4;
        sum += s4;
        std::memset(c, 0, 4 * sizeof(int16_t));
        const auto cover =
            static_cast<unsigned>(std::min<int32_t>(std::abs(coverage), kFullCoverage));
        if constexpr (kOpaque565) {
          if (cover >= kFullCoverage) {
            row[column] = pixel;
          } else if (cover != 0) {
            row[column] =
                Blend565(pixel, row[column], std::min(kFullCoverage, (cover + shade) & 0xFFu));
          }
        } else {
          writer.Write(row - box.left, y, box.left + column, cover);
        }
        next = column + 1;
      } while (word != 0);
    }
    // A span running on past the canvas's right edge.
    if (sum != 0 && box.left + next <= right) {
      if constexpr (kOpaque565) {
        WriteOpaqueRun(row, next, right - box.left, 4 * sum, pixel, shade);
      } else {
        WriteCoverageRun(writer, row - box.left, y, box.left + next, right, 4 * sum);
      }
    }
  }
}

}  // namespace

// The anti-aliased non-zero fill of the path through the cells. Returns 1, or -1 when the path is
// left to the crossing lists (too many edges, or no room for the cells).
int FillCells(GraphicsCanvas* canvas, uint16_t pixel, int level) {
  static thread_local CellStore store;
  const int32_t n = canvas->pathCount;
  if (n < 2) return 1;
  if (n > kMaxCellEdges && CountCrossingEdges(canvas) > kMaxCellEdges) return -1;
  const int32_t rows = canvas->edgeRowCount;
  const int32_t* pathX = canvas->pathX;
  const int32_t* pathY = canvas->pathY;
  const uint8_t* kinds = canvas->pathKinds;
  // The box of the path's points bounds its crossings' (and, a quarter pixel right, its flat
  // edges' crossings): the cells cover it, cut to the canvas.
  int32_t minX = INT32_MAX;
  int32_t maxX = INT32_MIN;
  int32_t minY = INT32_MAX;
  int32_t maxY = INT32_MIN;
  for (int32_t i = 0; i < n; ++i) {
    minX = std::min(minX, pathX[i]);
    maxX = std::max(maxX, pathX[i]);
    minY = std::min(minY, pathY[i]);
    maxY = std::max(maxY, pathY[i]);
  }
  const int32_t maxQ = 4 * canvas->stride - 1;
  const int32_t first = std::max(minY + 1, 0);
  const int32_t last = std::min(maxY, rows - 1);
  if (first > last || maxX < 0 || minX > maxQ) return 1;
  const int32_t top = first >> 2;
  const int32_t bottom = last >> 2;
  const int32_t left = std::max(minX, 0) >> 2;
  const int32_t right = std::min(maxX + 1, maxQ) >> 2;
  const int32_t columns = right - left + 1;
  const int32_t words = (columns + 63) >> 6;
  const int32_t height = bottom - top + 1;
  if (!store.Reserve(int64_t{height} * 4 * columns, int64_t{height} * words)) return -1;
  const CellBox box{store.Cells(), store.Bits(), top, left, 4 * columns, words};
  const int32_t xLimit = 4 * canvas->stride + kWindingMargin;
  ClippedCellRows clipped{box, maxQ, 0, xLimit};
  int32_t px = 0;
  int32_t py = 0;
  for (int32_t i = 0; i < n; px = pathX[i], py = pathY[i], ++i) {
    const int32_t x = pathX[i];
    const int32_t y = pathY[i];
    if (kinds[i] != kPathKindLine || y == py) continue;
    const int32_t rowLo = std::max(std::min(y, py) + 1, 0);
    const int32_t rowHi = std::min(std::max(y, py), rows - 1);
    if (rowLo > rowHi) continue;
    const int32_t lo = std::min(x, px);
    const int32_t hi = std::max(x, px);
    const int32_t down = y > py ? 1 : -1;
    // Crossings lie between the edge's ends, or a quarter pixel right of them.
    if (lo >= 0 && hi < maxQ) {
      if (hi - lo < std::abs(y - py)) {
        if (down > 0) {
          DepositSteepEdge(box, px, py, x, y, rowLo, rowHi, down);
        } else {
          DepositSteepEdge(box, x, y, px, py, rowLo, rowHi, down);
        }
      } else if (px < x) {
        DepositFlatEdge(box, px, py, x, y, rowLo, rowHi, down);
      } else {
        DepositFlatEdge(box, x, y, px, py, rowLo, rowHi, down);
      }
    } else if (hi < 0) {
      // Left of the canvas an edge counts for every sample: its crossings (at most a quarter
      // pixel right of its ends) all go to the box's first cell, the canvas's first column.
      DepositColumn(box, 0, rowLo, rowHi, down);
    } else if (lo <= maxQ) {
      // Right of the canvas an edge counts for no sample; left of it, for every one.
      clipped.down = down;
      WalkEdge<true>(clipped, px, py, x, y, rowLo, rowHi);
    }
  }
  const CoverageWriter writer(canvas, pixel, level);
  if (level == 0 && !writer.Clip() && IsCanvas565(*canvas)) {
    SweepCells<true>(canvas, box, writer, top, bottom, right);
  } else {
    SweepCells<false>(canvas, box, writer, top, bottom, right);
  }
  return 1;
}

}  // namespace pathfill
