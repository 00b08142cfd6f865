// Helpers shared by the line, path and span files of the raster layer (not part of its API).
//
// Walks work in 64-bit coordinates clamped to +-kLineCoordLimit, so every difference, doubled
// difference and error term fits in 64 bits; the few products that skip the outside part of a
// walk in one step (difference x steps) are formed in 128 bits.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"

// Engine-block tag of the path and crossing-list allocations made here.
inline constexpr const char* kPrimitivesAllocTag = "primitives";
// Walk coordinates (any unit) are clamped to this either way: 2^40 sixteenths is 2^36 pixels,
// far beyond anything a 32-bit pixel argument can name.
inline constexpr int64_t kLineCoordLimit = int64_t{1} << 40;

using Int128 = __int128;
using UInt128 = unsigned __int128;

inline int64_t ClampCoord(int64_t v) {
  if (v > kLineCoordLimit) return kLineCoordLimit;
  if (v < -kLineCoordLimit) return -kLineCoordLimit;
  return v;
}

// (int64)(v x scale + 0.5) with the truncation of a C cast, clamped to +-kLineCoordLimit.
// False for NaN.
inline bool ScaleDoubleCoord(double v, double scale, int64_t* out) {
  const double scaled = v * scale + 0.5;
  if (std::isnan(scaled)) return false;
  const double limit = static_cast<double>(kLineCoordLimit);
  if (scaled >= limit) {
    *out = kLineCoordLimit;
  } else if (scaled <= -limit) {
    *out = -kLineCoordLimit;
  } else {
    *out = static_cast<int64_t>(scaled);
  }
  return true;
}

// floor(n / d) for d > 0, n of either sign.
inline Int128 FloorDiv128(Int128 n, Int128 d) {
  Int128 q = n / d;
  if ((n % d) != 0 && n < 0) --q;
  return q;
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

inline bool IsCanvas565(const GraphicsCanvas& canvas) {
  return canvas.redMask == 0xF800 && canvas.greenMask == 0x07E0 && canvas.blueMask == 0x001F;
}

// colorPixel over old at weight/16 (weight 0..16), each 5-6-5 channel floored.
inline uint16_t Blend565(uint16_t colorPixel, uint16_t old, uint32_t weight) {
  // Green moved to the high half: the three weighted sums (at most 16 x 63) keep clear of
  // each other, so one multiply per colour gives each channel's floor.
  constexpr uint32_t kSpread = 0x07E0F81Fu;
  const uint32_t c = (colorPixel | uint32_t{colorPixel} << 16) & kSpread;
  const uint32_t o = (old | uint32_t{old} << 16) & kSpread;
  const uint32_t v = ((weight * c + (16 - weight) * o) >> 4) & kSpread;
  return static_cast<uint16_t>(v | v >> 16);
}

// ShadePixel on a canvas and pixel known to be valid, for the fills' inner loops.
inline void ShadeCanvasPixel(const GraphicsCanvas& canvas, uint16_t* pixel, int level,
                             uint16_t colorPixel, int cap) {
  const int64_t weight = std::min(cap & 0xFF, (level + canvas.shade) & 0xFF);
  const uint16_t old = *pixel;
  if (weight <= 16 && IsCanvas565(canvas)) {
    *pixel = Blend565(colorPixel, old, static_cast<uint32_t>(weight));
    return;
  }
  auto channel = [&](uint16_t mask) {
    const int64_t v = (weight * (colorPixel & mask) + (16 - weight) * (old & mask)) >> 4;
    return static_cast<uint32_t>(v) & mask;
  };
  *pixel = static_cast<uint16_t>(channel(canvas.redMask) | channel(canvas.greenMask) |
                                 channel(canvas.blueMask));
}

// The non-zero fill of a polyline stroke's outline (pathFill.cpp): FillPathNonZero's result and
// pixels, but anti-aliased outlines of overlapping figures go through signed coverage cells
// instead of sorted crossing lists: a pixel where figures overlap partly counts the overlap
// twice (held to full coverage), and a quarter row's span inside one pixel a sample less.
int FillStrokeNonZero(GraphicsCanvas* canvas, ColorRef color, int level);

// The current path's storage (canvasPath.cpp). PathReserve makes room for `points` points
// without changing the path; false when it cannot (the capacity is then 0, the old block and
// count stay). Path points are added in line: outlines add several for every segment.
bool GrowPath(GraphicsCanvas* canvas, int64_t points);

inline bool PathReserve(GraphicsCanvas* canvas, int64_t points) {
  return points <= canvas->pathCapacity || GrowPath(canvas, points);
}

inline int32_t ClampPathCoord(int64_t v) {
  if (v > kPathCoordLimit) return kPathCoordLimit;
  if (v < -kPathCoordLimit) return -kPathCoordLimit;
  return static_cast<int32_t>(v);
}

// ScaleDoubleCoord and then ClampPathCoord in one step: clamping the scaled value before its
// truncation gives the same whole number. False for NaN.
inline bool ScalePathCoord(double v, double scale, int32_t* out) {
  const double scaled = v * scale + 0.5;
  if (std::isnan(scaled)) return false;
  constexpr double kLimit = kPathCoordLimit;
  *out = static_cast<int32_t>(std::min(std::max(scaled, -kLimit), kLimit));
  return true;
}

// Appends a point to a path with room for it.
inline void AppendPathPoint(GraphicsCanvas* canvas, int32_t x, int32_t y, uint8_t kind) {
  const int32_t i = canvas->pathCount;
  canvas->pathX[i] = x;
  canvas->pathY[i] = y;
  canvas->pathKinds[i] = kind;
  canvas->pathCount = i + 1;
}

// CanvasAddPathPoint with 64-bit quarter-pixel coordinates, clamped to +-kPathCoordLimit.
inline int AddPathPoint64(GraphicsCanvas* canvas, int64_t x64, int64_t y64, int kind) {
  const int32_t x = ClampPathCoord(x64);
  const int32_t y = ClampPathCoord(y64);
  const auto k = static_cast<uint8_t>(kind);
  const int32_t count = canvas->pathCount;
  if (count > 0 && canvas->pathX[count - 1] == x && canvas->pathY[count - 1] == y &&
      canvas->pathKinds[count - 1] == k) {
    return 1;
  }
  if (!PathReserve(canvas, int64_t{count} + 1)) return 0;
  AppendPathPoint(canvas, x, y, k);
  if (k == kPathKindMove) {
    canvas->figureStartX = x;
    canvas->figureStartY = y;
    canvas->figureStartIndex = count;
  }
  return 1;
}

// Appends points to a path that already has room for them, as AddPathPoint64 does (clamped, a
// repeat of the last point and kind dropped, a move opening a figure) but with the count and the
// last point held here rather than read back from the canvas for every point.
class PathWriter {
 public:
  void Open(GraphicsCanvas* canvas) {
    m_canvas = canvas;
    m_x = canvas->pathX;
    m_y = canvas->pathY;
    m_kinds = canvas->pathKinds;
    m_count = canvas->pathCount;
    if (m_count > 0) {
      m_lastX = m_x[m_count - 1];
      m_lastY = m_y[m_count - 1];
      m_lastKind = m_kinds[m_count - 1];
    }
    m_figureX = canvas->figureStartX;
    m_figureY = canvas->figureStartY;
    m_figureIndex = canvas->figureStartIndex;
  }

  void Put(int64_t x64, int64_t y64, uint8_t kind) {
    PutInRange(ClampPathCoord(x64), ClampPathCoord(y64), kind);
  }

  // A point already inside +-kPathCoordLimit.
  void PutInRange(int32_t x, int32_t y, uint8_t kind) {
    if (m_count > 0 && x == m_lastX && y == m_lastY && kind == m_lastKind) return;
    m_x[m_count] = x;
    m_y[m_count] = y;
    m_kinds[m_count] = kind;
    if (kind == kPathKindMove) {
      m_figureX = x;
      m_figureY = y;
      m_figureIndex = m_count;
    }
    ++m_count;
    m_lastX = x;
    m_lastY = y;
    m_lastKind = kind;
  }

  // Hands the count and the figure start back to the canvas.
  void Close() const {
    m_canvas->pathCount = m_count;
    m_canvas->figureStartX = m_figureX;
    m_canvas->figureStartY = m_figureY;
    m_canvas->figureStartIndex = m_figureIndex;
  }

 private:
  GraphicsCanvas* m_canvas = nullptr;
  int32_t* m_x = nullptr;
  int32_t* m_y = nullptr;
  uint8_t* m_kinds = nullptr;
  int32_t m_count = 0;
  int32_t m_lastX = 0;
  int32_t m_lastY = 0;
  uint8_t m_lastKind = 0;
  int32_t m_figureX = 0;
  int32_t m_figureY = 0;
  int32_t m_figureIndex = 0;
};
