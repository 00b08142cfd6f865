// The walks that give a path edge's crossings, one a row, shared by the path fills (the per-row
// crossing lists, the one-figure shortcut and the stroke's coverage cells).
//
// An edge covers the rows strictly below its upper end down to its lower end. A steep edge gives
// each row the x of its Bresenham walk; a flat edge gives each row the midpoint of the run of x
// the walk spends in that row, from the end of the previous row's run. Both walks are evaluated
// in closed form at the first row inside the grid and stepped from there, so edges reaching far
// outside the canvas cost only the rows they cross inside it, and a row's crossing is the same
// wherever the canvas starts. Where the crossings go is the walk's `Out` (Put, PutStored,
// Stored, StoredStep and xLimit).
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "engine/graphics/rasterSupport.h"

namespace pathfill {

// Non-zero fills hold a crossing's x to [-kWindingMargin, xLimit] (spans are cut to the canvas
// anyway), so that its doubled value with the direction in the low bit fits.
constexpr int32_t kWindingMargin = 16;

// A crossing's x as the fill keeps it: held to the winding fill's range (kInRange: the caller
// knows it lies there already).
template <bool kWinding, bool kInRange = false>
inline int64_t HeldX(int64_t x, int32_t xLimit) {
  if constexpr (kWinding && !kInRange) x = std::clamp<int64_t>(x, -kWindingMargin, xLimit);
  return x;
}

// Flat edge (|dx| >= |dy| > 0) walked from its left end. Row j of the walk (j = 0..ady, row
// yl + sy j) holds the x from the end of the previous row's run to the end of its own run;
// the run of row j ends at xl + floor((adx (2j + 1) - 1) / (2 ady)), the last one at xr.
// One division, adx = Q (2 ady) + R, gives both the step and, for the first rows an edge starting
// inside the grid begins with (j <= 1), the start: floor((R (2j + 1) - 1) / (2 ady)) lies in
// -1..2 there. Edges cut by the grid further down their walk divide in full.
template <bool kWinding, bool kInRange, class Out>
void AddFlatEdge(const Out& out, int64_t xl, int64_t yl, int64_t xr, int64_t yr, int64_t rowLo,
                 int64_t rowHi) {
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
void AddSteepEdge(const Out& out, int64_t xt, int64_t yt, int64_t xb, int64_t yb, int64_t rowLo,
                  int64_t rowHi) {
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

}  // namespace pathfill
