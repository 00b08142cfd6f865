// The per-row crossing lists of the canvas's current path: whole-pixel rows for plain fills,
// quarter-pixel rows for anti-aliased ones, laid out one row after the other in the canvas's
// crossing store once every row's count is known. Each row is sorted as the fill takes it.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/graphics/graphics.h"
#include "engine/graphics/pathEdgeWalk.h"

namespace pathfill {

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

// One row's crossings in the store.
struct RowCrossings {
  int32_t* x;
  int32_t count;
};

// Sorts a row of more than two crossings into span pairs; returns their count.
int32_t SortBusyRow(int32_t* c, int32_t n, bool winding);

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

// Makes the crossing store hold `count` crossings, keeping what it holds; false when it cannot
// grow.
bool ReserveCrossings(GraphicsCanvas* canvas, int64_t count);

// An edge of the path in the grid's units, as gathered at the head of the crossing store.
constexpr int32_t kEdgeInts = 4;

// Fills `grid` from the path: whole-pixel rows or quarter rows. The rows are sorted as the fill
// takes them (TakeRow). False when the store could not grow; the rows are then all empty.
bool BuildPathEdges(GraphicsCanvas* canvas, bool quarter, EdgeGrid* grid, bool winding = false);

}  // namespace pathfill
