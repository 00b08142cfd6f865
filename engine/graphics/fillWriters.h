// How the path fills turn spans and coverage into pixels: a plain fill's spans, one pixel from its
// coverage in quarter-pixel samples (at most 16 a pixel), fully covered runs, and the pixel rows
// whose quarter rows hold one span each at most, summed from the spans directly.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/rasterSupport.h"

namespace pathfill {

// Full coverage of a pixel in quarter-pixel samples.
constexpr unsigned kFullCoverage = 16;
// Partial sums are held at or below this so that the interior additions of the remaining
// quarter rows of a pixel row (at most 3 x 4) can never wrap the byte; any value >= 16 already
// means a fully covered pixel, even after dividing by the largest translucency level.
constexpr unsigned kCoverageCap = 240;
constexpr uint64_t kFullCoverageWord = 0x1010101010101010ull;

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

// Pixels lo..hi of a row.
struct Run {
  int32_t lo, hi;
};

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

// A fully covered run under the clip mask or at a translucency level.
[[gnu::noinline]] inline void ShadeFullRun(GraphicsCanvas* canvas, int32_t y, Run run,
                                           uint16_t pixel, int level) {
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

}  // namespace pathfill
