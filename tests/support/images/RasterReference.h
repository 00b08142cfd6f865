// Step-by-step reference walks for the raster tests: the one-pixel lines and the even-odd path
// fill done the slow, literal way (every x or 1/16 step walked from the lower end, even far
// outside the canvas). The library evaluates the same walks in closed form and skips what lies
// outside; tests compare the two on lines and polygons of moderate extent, where walking every
// step is cheap. Header-only; it uses only the canvas's pixel and blend helpers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/graphics/graphics.h"

namespace testsupport {

struct RefPoint {
  int64_t x = 0;
  int64_t y = 0;
  uint8_t kind = kPathKindLine;
};

// Plain Bresenham line in pixels, walked from the lower end of the major axis.
inline void RefLinePlain(GraphicsCanvas* c, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                         uint16_t pixel) {
  const int64_t adx = x1 > x0 ? x1 - x0 : x0 - x1;
  const int64_t ady = y1 > y0 ? y1 - y0 : y0 - y1;
  const bool xMajor = ady == 0 || adx >= ady;
  int64_t lo = xMajor ? x0 : y0, loMinor = xMajor ? y0 : x0;
  int64_t hi = xMajor ? x1 : y1, hiMinor = xMajor ? y1 : x1;
  if (lo > hi) {
    std::swap(lo, hi);
    std::swap(loMinor, hiMinor);
  }
  const int64_t extent = xMajor ? c->stride : c->height;
  const int64_t minorExtent = xMajor ? c->height : c->stride;
  if (lo >= extent || hi < 0) return;
  const int64_t d = hi - lo;
  const int64_t dm = hiMinor > loMinor ? hiMinor - loMinor : loMinor - hiMinor;
  const int64_t sm = hiMinor >= loMinor ? 1 : -1;
  int64_t minor = loMinor;
  int64_t e = 0;
  for (int64_t major = lo; major <= std::min(hi, extent - 1); ++major) {
    if (major >= 0 && minor >= 0 && minor < minorExtent) {
      if (xMajor) {
        CanvasRow(c, static_cast<int32_t>(minor))[major] = pixel;
      } else {
        CanvasRow(c, static_cast<int32_t>(major))[minor] = pixel;
      }
    }
    if (e + 2 * dm >= d) {
      e += 2 * dm - 2 * d;
      minor += sm;
    } else {
      e += 2 * dm;
    }
  }
}

// Anti-aliased line in 1/16 pixel: every 1/16 step walked, each pixel column drawn when the
// walk reaches its right edge.
inline void RefLineFixedAA(GraphicsCanvas* c, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                           uint16_t pixel) {
  if (x0 == x1 && y0 == y1) return;
  const int64_t adx = x1 > x0 ? x1 - x0 : x0 - x1;
  const int64_t ady = y1 > y0 ? y1 - y0 : y0 - y1;
  const bool xMajor = ady == 0 || adx >= ady;
  int64_t s = xMajor ? x0 : y0, sMinor = xMajor ? y0 : x0;
  int64_t e = xMajor ? x1 : y1, eMinor = xMajor ? y1 : x1;
  if (s > e) {
    std::swap(s, e);
    std::swap(sMinor, eMinor);
  }
  const int64_t extent = xMajor ? c->stride : c->height;
  const int64_t minorExtent = xMajor ? c->height : c->stride;
  const int64_t length = e - s;
  if (s >= 16 * extent - 16 || e < 0) return;
  e = std::min(e, 16 * extent - 17);
  const int64_t dm = eMinor > sMinor ? eMinor - sMinor : sMinor - eMinor;
  const int64_t sm = eMinor >= sMinor ? 1 : -1;
  int64_t v = sMinor + 4 + (eMinor < sMinor ? 8 : 0);
  int64_t a = 0;
  const int64_t firstCell = s >> 4;
  const int64_t lastCell = e >> 4;
  for (int64_t x = s;;) {
    ++x;
    a += 2 * dm;
    if (a >= length) {
      v += sm;
      a -= 2 * length;
    }
    if ((x & 15) != 0) continue;
    const int64_t cell = x / 16 - 1;
    if (cell >= 0 && v >= 16 && v < 16 * minorExtent - 16) {
      const int64_t w = v >> 4;
      int lower = static_cast<int>(v - 16 * w);
      int upper = 16 - lower;
      if (cell == firstCell) {
        lower = lower * (16 - static_cast<int>(s & 15)) / 16;
        upper = upper * (16 - static_cast<int>(s & 15)) / 16;
      }
      if (cell == lastCell) {
        lower = lower * static_cast<int>(e & 15) / 16;
        upper = upper * static_cast<int>(e & 15) / 16;
      }
      auto at = [&](int64_t minor) -> uint16_t* {
        return xMajor ? CanvasRow(c, static_cast<int32_t>(minor)) + cell
                      : CanvasRow(c, static_cast<int32_t>(cell)) + minor;
      };
      ShadePixel(c, at(w), lower, pixel, 16);
      if (v >= 17) ShadePixel(c, at(w - 1), upper, pixel, 16);
    }
    if (cell >= lastCell) break;
  }
}

// Crossing lists of a path, walked literally: flat edges step x by x from their left end and
// give each row the midpoint from the end of the previous row's run to the end of its own;
// steep edges step row by row from their upper end. Rows are those strictly below an edge's
// upper end down to its lower end; a row's run ends where the walk leaves it even when the row
// lies outside the grid (only the excluded upper end row folds into the next).
inline std::vector<std::vector<int64_t>> RefCrossings(const std::vector<RefPoint>& path,
                                                      bool quarter, int64_t rows) {
  std::vector<std::vector<int64_t>> lists(static_cast<size_t>(rows));
  const int shift = quarter ? 0 : 2;
  int64_t px = 0, py = 0;
  for (const RefPoint& p : path) {
    const int64_t x = p.x >> shift, y = p.y >> shift;
    if (p.kind == kPathKindLine && y != py) {
      const int64_t top = std::min(py, y), bottom = std::max(py, y);
      auto inEdge = [&](int64_t row) { return row >= top + 1 && row <= bottom; };
      auto insert = [&](int64_t row, int64_t value) {
        if (row >= 0 && row < rows) lists[static_cast<size_t>(row)].push_back(value);
      };
      const int64_t adx = x > px ? x - px : px - x;
      const int64_t ady = bottom - top;
      if (adx >= ady) {
        const bool fromPrev = px <= x;
        const int64_t xl = fromPrev ? px : x, yl = fromPrev ? py : y;
        const int64_t xr = fromPrev ? x : px, yr = fromPrev ? y : py;
        const int64_t sy = yr > yl ? 1 : -1;
        int64_t row = yl, err = 0, xFirst = xl;
        for (int64_t cx = xl;; ++cx) {
          err += 2 * ady;
          const bool change = err >= adx;
          if (change || cx == xr) {
            if (inEdge(row)) {
              insert(row, (xFirst + cx + 2) >> 1);
              xFirst = cx;
            }
            if (change) {
              row += sy;
              err -= 2 * adx;
            }
          }
          if (cx == xr) break;
        }
      } else {
        const bool fromPrev = py < y;
        const int64_t xt = fromPrev ? px : x, yt = fromPrev ? py : y;
        const int64_t xb = fromPrev ? x : px;
        const int64_t sx = xb > xt ? 1 : (xb < xt ? -1 : 0);
        int64_t cx = xt, err = 0;
        for (int64_t row = yt; row <= bottom; ++row) {
          if (row != yt) {
            err += 2 * adx;
            if (err >= ady) {
              cx += sx;
              err -= 2 * ady;
            }
          }
          if (inEdge(row)) insert(row, cx);
        }
      }
    }
    px = x;
    py = y;
  }
  for (auto& list : lists) std::sort(list.begin(), list.end());
  return lists;
}

// The even-odd fill from the literal crossings: plain or 4 x 4 anti-aliased, opaque (level 0)
// or translucent, obeying the clip mask while it is enabled.
inline void RefFillPath(GraphicsCanvas* c, const std::vector<RefPoint>& path, bool antiAlias,
                        uint16_t pixel, int level) {
  const bool clip = c->clipEnabled != 0;
  if (!antiAlias) {
    const auto lists = RefCrossings(path, false, c->height);
    for (int32_t y = 0; y < c->height; ++y) {
      const auto& list = lists[static_cast<size_t>(y)];
      for (size_t k = 0; k + 1 < list.size(); k += 2) {
        const int64_t a = std::max<int64_t>(list[k], 0);
        const int64_t b = std::min<int64_t>(list[k + 1], c->stride - 1);
        for (int64_t x = a; x <= b; ++x) {
          if (clip && !CanvasClipBit(c, static_cast<int32_t>(x), y)) continue;
          uint16_t* p = CanvasRow(c, y) + x;
          if (level == 0) {
            *p = pixel;
          } else {
            ShadePixel(c, p, 16 / level, pixel, 16 / level);
          }
        }
      }
    }
    return;
  }
  const auto lists = RefCrossings(path, true, int64_t{4} * c->height);
  std::vector<int> coverage(static_cast<size_t>(c->stride));
  const int64_t maxQ = int64_t{4} * c->stride - 1;
  for (int32_t y = 0; y < c->height; ++y) {
    std::fill(coverage.begin(), coverage.end(), 0);
    for (int32_t sub = 0; sub < 4; ++sub) {
      const auto& list = lists[static_cast<size_t>(4 * y + sub)];
      for (size_t k = 0; k + 1 < list.size(); k += 2) {
        if (list[k] > maxQ || list[k + 1] < 0) continue;
        const int64_t x0 = std::max<int64_t>(list[k], 0);
        const int64_t x1 = list[k + 1];
        const int64_t p = x0 / 4, q = x1 / 4;
        if (x1 > maxQ) {  // runs on past the canvas: the last column is interior
          coverage[static_cast<size_t>(p)] += static_cast<int>(4 * (p + 1) - x0);
          for (int64_t i = p + 1; i < c->stride; ++i) coverage[static_cast<size_t>(i)] += 4;
          continue;
        }
        if (p == q) {
          coverage[static_cast<size_t>(p)] += static_cast<int>(x1 - x0 + 1);
          continue;
        }
        coverage[static_cast<size_t>(p)] += static_cast<int>(4 * (p + 1) - x0);
        for (int64_t i = p + 1; i < q; ++i) coverage[static_cast<size_t>(i)] += 4;
        coverage[static_cast<size_t>(q)] += static_cast<int>(x1 - 4 * q);
      }
    }
    for (int32_t x = 0; x < c->stride; ++x) {
      const int cov = coverage[static_cast<size_t>(x)];
      if (cov == 0 || (clip && !CanvasClipBit(c, x, y))) continue;
      uint16_t* p = CanvasRow(c, y) + x;
      const int v = level > 0 ? cov / level : cov;
      if (v >= 16) {
        *p = pixel;
      } else if (v >= 1) {
        ShadePixel(c, p, v, pixel, level > 0 ? 16 / level : 16);
      }
    }
  }
}

}  // namespace testsupport
