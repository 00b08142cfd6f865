// Pens, one-pixel lines, segment outlines and path stroking.
//
// Both line walks run along the major axis (x when |dx| >= |dy|) from the lower end with a
// Bresenham error term: after k steps the minor coordinate has moved m(k) = floor((2 dm k + D) /
// (2 D)) times, D the major extent and dm the minor one. The walks start at the first step
// inside the canvas with m(k) and the error evaluated in closed form and stop at the canvas
// edge, so a line's cost is bounded by the canvas whatever its endpoints.
//
// The anti-aliased walk works in sixteenths of a pixel and draws each pixel column crossed
// (row, for steep lines) from the minor coordinate v reached at the column's right edge: the
// pixel holding v gets the fraction v mod 16 and the one above it the rest. The first and last
// columns are weighted by the part of them the line covers.
#include "engine/graphics/primitives.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/graphics/rasterSupport.h"
#include "engine/core/jAlloc.h"

namespace {

constexpr int32_t kOnePixelPen = 4;  // quarter pixels
constexpr double kMaxPenPixelsF = 200.0;
// Points of a butt outline and of a half-octagon outline.
constexpr int32_t kButtOutlinePoints = 5;
constexpr int32_t kRoundOutlinePoints = 11;
// Segments of a polyline stroked in one fill.
constexpr int32_t kStrokePieceSegments = 256;
// Separate segments filled in one go (CanvasDrawSegmentsF).
constexpr int32_t kSegmentsPerFill = 128;

// Quarter-pixel width of an integer width argument; 0 when nothing is to be drawn.
int32_t ResolveWidth(const GraphicsCanvas* canvas, int32_t width) {
  if (width == -1) return canvas->penWidth;
  if (width >= 1 && width <= kMaxPenPixels) return width * 4;
  return 0;
}

int32_t ResolveWidthF(const GraphicsCanvas* canvas, double width) {
  if (std::isnan(width)) return 0;
  if (width > -2.0 && width <= -1.0) return canvas->penWidth;  // integer part -1
  if (width <= 0.0 || width > kMaxPenPixelsF) return 0;
  return static_cast<int32_t>(width * 4.0 + 0.5);
}

// Geometry of one walk: the major axis runs over `majorExtent` pixels `majorStep` apart in
// memory, the minor one over `minorExtent` pixels `minorStep` apart.
struct WalkAxes {
  int64_t major0, minor0, major1, minor1;
  int32_t majorExtent, minorExtent;
  intptr_t majorStep, minorStep;
};

WalkAxes ChooseAxes(const GraphicsCanvas* canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const int64_t adx = x1 >= x0 ? x1 - x0 : x0 - x1;
  const int64_t ady = y1 >= y0 ? y1 - y0 : y0 - y1;
  WalkAxes a;
  if (ady == 0 || adx >= ady) {
    a = {x0, y0, x1, y1, canvas->stride, canvas->height, 1, canvas->stride};
  } else {
    a = {y0, x0, y1, x1, canvas->height, canvas->stride, canvas->stride, 1};
  }
  if (a.major0 > a.major1) {
    std::swap(a.major0, a.major1);
    std::swap(a.minor0, a.minor1);
  }
  return a;
}

void LinePlainWalk(GraphicsCanvas* canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                   uint16_t pixel) {
  const WalkAxes a = ChooseAxes(canvas, x0, y0, x1, y1);
  if (a.major0 >= a.majorExtent || a.major1 < 0) return;
  const int64_t d = a.major1 - a.major0;
  const int64_t sm = a.minor1 >= a.minor0 ? 1 : -1;
  const int64_t twoDm = 2 * (a.minor1 - a.minor0) * sm;
  const int64_t twoD = 2 * d;
  const int64_t end = std::min<int64_t>(a.major1, a.majorExtent - 1);
  const int64_t k0 = std::max<int64_t>(0, -a.major0);
  int64_t minor = a.minor0;
  int64_t e = 0;
  if (k0 > 0) {
    const Int128 moves = (Int128{twoDm} * k0 + d) / twoD;
    minor += sm * static_cast<int64_t>(moves);
    e = static_cast<int64_t>(Int128{twoDm} * k0 - Int128{twoD} * moves);
  }
  uint16_t* base = canvas->pixels;
  for (int64_t major = a.major0 + k0; major <= end; ++major) {
    if (minor >= 0 && minor < a.minorExtent) {
      base[major * a.majorStep + minor * a.minorStep] = pixel;
    }
    if (e + twoDm >= d) {
      e += twoDm - twoD;
      minor += sm;
    } else {
      e += twoDm;
    }
  }
}

void LineFixedAAWalk(GraphicsCanvas* canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                     uint16_t pixel) {
  if (x0 == x1 && y0 == y1) return;
  const WalkAxes a = ChooseAxes(canvas, x0, y0, x1, y1);
  const int64_t start = a.major0;
  const int64_t length = a.major1 - a.major0;  // before the far end is cut to the canvas
  const int64_t majorLimit = 16 * int64_t{a.majorExtent} - 16;
  if (start >= majorLimit || a.major1 < 0) return;
  const int64_t end = std::min<int64_t>(a.major1, majorLimit - 1);
  const int64_t sm = a.minor1 >= a.minor0 ? 1 : -1;
  const int64_t twoDm = 2 * (a.minor1 - a.minor0) * sm;
  const int64_t twoL = 2 * length;
  const int64_t minorLo = 16;
  const int64_t minorHi = 16 * int64_t{a.minorExtent} - 16;  // exclusive
  // The +4 (+12 when the minor coordinate falls) puts the line's sample between the two
  // pixels it shades.
  const int64_t v0 = a.minor0 + 4 + (sm < 0 && a.minor1 != a.minor0 ? 8 : 0);
  const int64_t firstCell = start >> 4;
  const int64_t lastCell = end >> 4;
  const int64_t cell0 = std::max<int64_t>(firstCell, 0);
  // m(k) at the right edge of cell0, then 16 steps a cell: n = 2 dm k + L split as q 2L + r.
  const QuotRem m = DivMod(Int128{twoDm} * (16 * (cell0 + 1) - start) + length, twoL);
  int64_t q = m.q;
  int64_t r = m.r;
  const QuotRem step = DivMod(Int128{twoDm} * 16, twoL);
  const int64_t stepQ = step.q;
  const int64_t stepR = step.r;
  const int firstWeight = 16 - static_cast<int>(start & 15);
  const int lastWeight = static_cast<int>(end & 15);
  uint16_t* base = canvas->pixels;
  // ShadePixel's result without its checks (the canvas is valid, the pixels on it), with the
  // canvas's pixel format settled once for the line.
  const bool blend565 = IsCanvas565(*canvas);
  const unsigned shade = canvas->shade;
  auto shadeAt = [&](uint16_t* p, int level) {
    if (blend565) {
      *p = Blend565(pixel, *p, std::min(16u, (static_cast<unsigned>(level) + shade) & 0xFFu));
    } else {
      ShadeCanvasPixel(*canvas, p, level, pixel, 16);
    }
  };
  for (int64_t cell = cell0; cell <= lastCell; ++cell) {
    const int64_t v = v0 + sm * q;
    if (v >= minorLo && v < minorHi) {
      const int64_t w = v >> 4;
      int lower = static_cast<int>(v & 15);
      int upper = 16 - lower;
      if (cell == firstCell) {
        lower = lower * firstWeight / 16;
        upper = upper * firstWeight / 16;
      }
      if (cell == lastCell) {
        lower = lower * lastWeight / 16;
        upper = upper * lastWeight / 16;
      }
      uint16_t* p = base + cell * a.majorStep + w * a.minorStep;
      shadeAt(p, lower);
      if (v >= 17) shadeAt(p - a.minorStep, upper);
    }
    q += stepQ;
    r += stepR;
    if (r >= twoL) {
      r -= twoL;
      ++q;
    }
  }
}

UInt128 ISqrt128(UInt128 n) {
  // Below 2^104 the double square root is within a few units of the root (52-bit mantissa);
  // stepping to the exact floor keeps the result the bit loop's.
  constexpr UInt128 kFastLimit = UInt128{1} << 104;
  if (n < kFastLimit) {
    auto root = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    while (root > 0 && UInt128{root} * root > n) --root;
    while (UInt128{root + 1} * (root + 1) <= n) ++root;
    return root;
  }
  // Roots of sums of two squared 41-bit differences stay below 2^42.
  uint64_t root = 0;
  for (uint64_t bit = uint64_t{1} << 42; bit != 0; bit >>= 1) {
    const uint64_t t = root | bit;
    if (UInt128{t} * t <= n) root = t;
  }
  return root;
}

// Outline offsets are held to 2^61 so that adding one to a clamped coordinate stays inside 64
// bits; the path clamps the result far below that anyway.
constexpr int64_t kOffsetLimit = int64_t{1} << 61;

int64_t SaturateOffset(Int128 v) {
  if (v > kOffsetLimit) return kOffsetLimit;
  if (v < -kOffsetLimit) return -kOffsetLimit;
  return static_cast<int64_t>(v);
}

struct OutlineFrame {
  int64_t a, b;  // half-width offsets along and across the segment
  int64_t p, q;  // 45-degree points of the half octagon
};

// Widths up to this many quarter pixels keep the 64-bit products of ComputeOutline in range.
constexpr int32_t kMaxOutlineWidth = 1 << 20;

// Half-width offsets from 64-bit products: the caller keeps dx and dy inside +-2^31 and the width
// within [0, kMaxOutlineWidth], n > 0. The 64-bit divisions truncate as 128-bit ones would.
void OutlineOffsets64(int64_t dx, int64_t dy, int64_t n64, int32_t width, bool round,
                      OutlineFrame* f) {
  f->a = ((dx * width) >> 1) / n64;
  f->b = ((dy * width) >> 1) / n64;
  f->p = f->q = 0;
  if (round) {
    f->p = ((dy + dx) * width * 100) / (n64 * 283);
    f->q = ((dx - dy) * width * 100) / (n64 * 283);
  }
}

// Differences below this keep dx^2 + dy^2 under 2^51: exact in a double, whose square root then
// lands within one of the integer root.
constexpr int64_t kSmallDelta = int64_t{1} << 25;
// Differences are scaled up to at least this before the root of a segment's outline is taken.
constexpr int kFineDeltaBits = 10;
constexpr int64_t kFineDelta = int64_t{1} << kFineDeltaBits;

bool ComputeOutline(int64_t dx, int64_t dy, int32_t width, bool round, OutlineFrame* f) {
  // Every on-screen segment: the root and the products in 64 bits.
  if (dx > -kSmallDelta && dx < kSmallDelta && dy > -kSmallDelta && dy < kSmallDelta &&
      width >= 0 && width <= kMaxOutlineWidth) {
    // A short segment's whole root is too coarse for its direction (a one-by-one step has root 1
    // instead of 1.41, pushing its sides 41 % too far out, so a small ring of such steps is
    // stroked as a square): the difference is scaled up first, which leaves the direction as it
    // is and the root exact to a thousandth.
    const int64_t longer = std::max(std::abs(dx), std::abs(dy));
    if (longer != 0 && longer < kFineDelta) {
      // The fewest doublings that bring the longer difference to kFineDelta or beyond: a
      // difference of b bits (2^(b-1) <= longer < 2^b) takes 11 - b, kFineDelta being 2^10.
      const int bits = 64 - std::countl_zero(static_cast<uint64_t>(longer));
      const int doublings = kFineDeltaBits + 1 - bits;
      dx *= int64_t{1} << doublings;
      dy *= int64_t{1} << doublings;
    }
    const int64_t sq = dx * dx + dy * dy;
    auto root = static_cast<int64_t>(std::sqrt(static_cast<double>(sq)));
    while (root * root > sq) --root;
    while ((root + 1) * (root + 1) <= sq) ++root;
    if (root <= 0) return false;
    OutlineOffsets64(dx, dy, root, width, round, f);
    return true;
  }
  const UInt128 sq = UInt128(Int128{dx} * dx) + UInt128(Int128{dy} * dy);
  const Int128 n = static_cast<Int128>(ISqrt128(sq));
  if (n <= 0) return false;
  // Longer segments: the products still fit 64 bits, which spares the 128-bit divisions (library
  // calls).
  constexpr int64_t kSmall = int64_t{1} << 31;
  if (dx > -kSmall && dx < kSmall && dy > -kSmall && dy < kSmall && width >= 0 &&
      width <= kMaxOutlineWidth) {
    OutlineOffsets64(dx, dy, static_cast<int64_t>(n), width, round, f);
    return true;
  }
  f->a = SaturateOffset(((Int128{dx} * width) >> 1) / n);
  f->b = SaturateOffset(((Int128{dy} * width) >> 1) / n);
  f->p = f->q = 0;
  if (round) {
    // 100 / 283 stands for 1 / (2 sqrt 2): the diagonal points at half the width.
    f->p = SaturateOffset((Int128{dy + dx} * width * 100) / (n * 283));
    f->q = SaturateOffset((Int128{dx - dy} * width * 100) / (n * 283));
  }
  return true;
}

// Appends the segment's outline to the path as a figure of its own; the path has room for it.
// 0 when the endpoints coincide.
int AppendOutline(GraphicsCanvas* canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                  int32_t width, bool round) {
  x0 = ClampCoord(x0);
  y0 = ClampCoord(y0);
  x1 = ClampCoord(x1);
  y1 = ClampCoord(y1);
  OutlineFrame f;
  if (!ComputeOutline(x1 - x0, y1 - y0, width, round, &f)) return 0;
  const int64_t a = f.a, b = f.b, p = f.p, q = f.q;
  AddPathPoint64(canvas, x0 + b, y0 - a, kPathKindMove);
  if (round) {
    AddPathPoint64(canvas, x0 - q, y0 - p, kPathKindLine);
    AddPathPoint64(canvas, x0 - a, y0 - b, kPathKindLine);
    AddPathPoint64(canvas, x0 - p, y0 + q, kPathKindLine);
  }
  AddPathPoint64(canvas, x0 - b, y0 + a, kPathKindLine);
  AddPathPoint64(canvas, x1 - b, y1 + a, kPathKindLine);
  if (round) {
    AddPathPoint64(canvas, x1 + q, y1 + p, kPathKindLine);
    AddPathPoint64(canvas, x1 + a, y1 + b, kPathKindLine);
    AddPathPoint64(canvas, x1 + p, y1 - q, kPathKindLine);
  }
  AddPathPoint64(canvas, x1 + b, y1 - a, kPathKindLine);
  AddPathPoint64(canvas, x0 + b, y0 - a, kPathKindLine);
  return 1;
}

int BuildOutline(GraphicsCanvas* canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                 int32_t width, bool round) {
  if (!IsCanvas(canvas) || width < 0) return 0;
  if (x0 == x1 && y0 == y1) return 0;
  // Room first, so the path is either replaced whole or left alone.
  if (!PathReserve(canvas, round ? kRoundOutlinePoints : kButtOutlinePoints)) return 0;
  const int32_t count = canvas->pathCount;
  canvas->pathCount = 0;
  if (AppendOutline(canvas, x0, y0, x1, y1, width, round) == 0) {
    canvas->pathCount = count;
    return 0;
  }
  return 1;
}

// One line in whole pixels (wide lines: quarter-pixel outline filled opaque); the coordinates
// are given pre-scaled for each of the three ways, so the double forms round each their own way.
struct LineEnds {
  int64_t x0, y0, x1, y1;
};

void DrawLineScaled(GraphicsCanvas* canvas, const LineEnds& plain, const LineEnds& sixteenth,
                    const LineEnds& quarter, int32_t width, ColorRef color, bool round) {
  if (width <= 0) return;
  if (width == kOnePixelPen) {
    const uint16_t pixel = ColorToPixel(canvas, CanvasResolveColor(canvas, color));
    if (canvas->antiAlias) {
      LineFixedAA(canvas, sixteenth.x0, sixteenth.y0, sixteenth.x1, sixteenth.y1, pixel);
    } else {
      LinePlain(canvas, plain.x0, plain.y0, plain.x1, plain.y1, pixel);
    }
    return;
  }
  if (BuildOutline(canvas, quarter.x0, quarter.y0, quarter.x1, quarter.y1, width, round)) {
    FillPath(canvas, color, 0);
  }
}

void DrawLineInt(GraphicsCanvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                 int32_t width, ColorRef color, bool round) {
  if (!IsCanvas(canvas)) return;
  const LineEnds plain{x0, y0, x1, y1};
  const LineEnds sixteenth{int64_t{x0} * 16, int64_t{y0} * 16, int64_t{x1} * 16, int64_t{y1} * 16};
  const LineEnds quarter{int64_t{x0} * 4, int64_t{y0} * 4, int64_t{x1} * 4, int64_t{y1} * 4};
  DrawLineScaled(canvas, plain, sixteenth, quarter, ResolveWidth(canvas, width), color, round);
}

bool ScaleEnds(double x0, double y0, double x1, double y1, double scale, LineEnds* out) {
  return ScaleDoubleCoord(x0, scale, &out->x0) && ScaleDoubleCoord(y0, scale, &out->y0) &&
         ScaleDoubleCoord(x1, scale, &out->x1) && ScaleDoubleCoord(y1, scale, &out->y1);
}

void DrawLineDouble(GraphicsCanvas* canvas, double x0, double y0, double x1, double y1,
                    double width, ColorRef color, bool round) {
  if (!IsCanvas(canvas)) return;
  LineEnds plain, sixteenth, quarter;
  if (!ScaleEnds(x0, y0, x1, y1, 1.0, &plain) || !ScaleEnds(x0, y0, x1, y1, 16.0, &sixteenth) ||
      !ScaleEnds(x0, y0, x1, y1, 4.0, &quarter)) {
    return;
  }
  DrawLineScaled(canvas, plain, sixteenth, quarter, ResolveWidthF(canvas, width), color, round);
}

// A polyline stroked as one outline per figure: one side forward, a round end, the other side
// back, a round start, so a row of the fill crosses the stroke twice instead of twice per
// segment. At a turn the outer side follows the half-octagon of the incoming segment's end and
// the inner side passes through the joint, inside the stroke: the outline is then the sum of the
// segments' bodies, the outer wedges of the joints and the two ends, each wound the same way,
// and the non-zero fill covers what the segments' own round-ended outlines cover, however short
// the segments are (a point near a joint but beyond a short segment lies nearer to the next
// joint). Where both segments are long enough, the inner side cuts straight across from one
// segment's corner to the next one's instead (ChordInside). Only the polygons of the round parts
// differ, by a pixel's shade at some joints. A turn
// of 90 degrees or more ends the figure and starts the next one there, overlapping as separate
// outlines do. Quarter pixels throughout.
constexpr int32_t kJoinedPointsPerSegment = kRoundOutlinePoints;
constexpr int32_t kJoinedPointsPerFigure = kRoundOutlinePoints;

class JoinedStroke {
 public:
  // The path must have room for kJoinedPointsPerSegment points per segment and
  // kJoinedPointsPerFigure more until End.
  void Begin(GraphicsCanvas* canvas, int32_t width) {
    m_writer.Open(canvas);
    m_width = width;
    m_points.clear();
    m_frames.clear();
  }

  // Ends the last figure and hands the points to the canvas's path.
  void End() {
    Flush();
    m_writer.Close();
  }

  // The next point of the line; consecutive equal points count once.
  void Add(int64_t x, int64_t y) {
    if (m_points.empty()) {
      m_points.push_back({x, y});
      return;
    }
    const Vertex last = m_points.back();
    if (last.x == x && last.y == y) return;
    OutlineFrame f;
    if (!ComputeOutline(x - last.x, y - last.y, m_width, true, &f)) return;
    if (!m_frames.empty() && SharpTurn(m_frames.back(), f)) {
      Flush();
      m_points.push_back(last);
    }
    m_frames.push_back(f);
    m_points.push_back({x, y});
  }

  // Ends the figure; the next point starts a new one.
  void Break() { Flush(); }

 private:
  struct Vertex {
    int64_t x, y;
  };

  // The frames give the direction (a, b) of each segment.
  static bool SharpTurn(const OutlineFrame& in, const OutlineFrame& out) {
    return in.a * out.a + in.b * out.b <= 0;
  }

  // Appends the gathered figure to the path and forgets it.
  void Flush() {
    const size_t segments = m_frames.size();
    if (segments > 0 && m_points.size() == segments + 1) EmitFigure();
    m_points.clear();
    m_frames.clear();
  }

  // A figure of m segments takes 6 m + 5 points at most, within kJoinedPointsPerSegment each.
  void EmitFigure() {
    // Kept in a local so that the stores into the path arrays cannot be taken to change it.
    PathWriter w = m_writer;
    const auto Point = [&w](int64_t x, int64_t y, uint8_t kind) { w.Put(x, y, kind); };
    const size_t m = m_frames.size();
    const Vertex& s = m_points[0];
    const OutlineFrame& f0 = m_frames[0];
    // Start: the +n side point, round start, the -n side point (as a single segment's outline).
    Point(s.x + f0.b, s.y - f0.a, kPathKindMove);
    Point(s.x - f0.q, s.y - f0.p, kPathKindLine);
    Point(s.x - f0.a, s.y - f0.b, kPathKindLine);
    Point(s.x - f0.p, s.y + f0.q, kPathKindLine);
    Point(s.x - f0.b, s.y + f0.a, kPathKindLine);
    // The -n side forward.
    for (size_t j = 0; j < m; ++j) {
      const Vertex& v = m_points[j + 1];
      const OutlineFrame& f = m_frames[j];
      Point(v.x - f.b, v.y + f.a, kPathKindLine);
      if (j + 1 == m) break;
      const OutlineFrame& g = m_frames[j + 1];
      // Turning towards the +n side leaves the -n side outside.
      const int64_t turn = g.b * f.a - g.a * f.b;
      if (turn <= 0) {
        // The half-octagon's diagonal point when the new side lies beyond it.
        if (Cross(f.q, f.p, -g.b, g.a) * Cross(-f.b, f.a, f.q, f.p) > 0) {
          Point(v.x + f.q, v.y + f.p, kPathKindLine);
        }
      } else if (!ChordInside(j, {v.x - f.b, v.y + f.a}, {v.x - g.b, v.y + g.a})) {
        Point(v.x, v.y, kPathKindLine);
      }
      Point(v.x - g.b, v.y + g.a, kPathKindLine);
    }
    // Round end.
    const Vertex& e = m_points[m];
    const OutlineFrame& fe = m_frames[m - 1];
    Point(e.x + fe.q, e.y + fe.p, kPathKindLine);
    Point(e.x + fe.a, e.y + fe.b, kPathKindLine);
    Point(e.x + fe.p, e.y - fe.q, kPathKindLine);
    Point(e.x + fe.b, e.y - fe.a, kPathKindLine);
    // The +n side back.
    for (size_t j = m; j-- > 0;) {
      const Vertex& v = m_points[j];
      const OutlineFrame& g = m_frames[j];
      Point(v.x + g.b, v.y - g.a, kPathKindLine);
      if (j == 0) break;
      const OutlineFrame& f = m_frames[j - 1];
      const int64_t turn = g.b * f.a - g.a * f.b;
      if (turn >= 0) {
        if (Cross(f.p, -f.q, g.b, -g.a) * Cross(f.b, -f.a, f.p, -f.q) > 0) {
          Point(v.x + f.p, v.y - f.q, kPathKindLine);
        }
      } else if (!ChordInside(j - 1, {v.x + f.b, v.y - f.a}, {v.x + g.b, v.y - g.a})) {
        Point(v.x, v.y, kPathKindLine);
      }
      Point(v.x + f.b, v.y - f.a, kPathKindLine);
    }
    m_writer = w;
  }

  // On the inner side of joint j + 1 (between segments j and j + 1), the corner where segment j
  // ends and the corner where segment j + 1 starts each lie within the other segment's body when
  // neither segment is shorter than the corner is behind the joint. The straight chord between
  // them then stays inside the stroke and encloses what the way through the joint does, but a
  // fill row no longer crosses the stroke's inner half twice more at every joint.
  bool ChordInside(size_t j, const Vertex& endOfJ, const Vertex& startOfNext) const {
    const Vertex& u = m_points[j];
    const Vertex& v = m_points[j + 1];
    const Vertex& w = m_points[j + 2];
    return Dot(startOfNext.x - u.x, startOfNext.y - u.y, v.x - u.x, v.y - u.y) >= 0 &&
           Dot(w.x - endOfJ.x, w.y - endOfJ.y, w.x - v.x, w.y - v.y) >= 0;
  }

  static Int128 Dot(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    return Int128{ax} * bx + Int128{ay} * by;
  }

  static int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    const int64_t c = ax * by - ay * bx;
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
  }

  PathWriter m_writer;
  int32_t m_width = 0;
  std::vector<Vertex> m_points;
  std::vector<OutlineFrame> m_frames;
};

}  // namespace

// --- pens --------------------------------------------------------------------------------------

void CanvasSetPenWidth(GraphicsCanvas* canvas, int32_t pixels) {
  if (!IsCanvas(canvas) || pixels > kMaxPenPixels) return;
  canvas->penWidth = static_cast<int16_t>(std::max(pixels, 1) * 4);
}

void CanvasSetPenWidthF(GraphicsCanvas* canvas, double pixels) {
  if (!IsCanvas(canvas) || std::isnan(pixels) || pixels > kMaxPenPixelsF) return;
  canvas->penWidth = static_cast<int16_t>(std::max(pixels, 1.0) * 4.0 + 0.5);
}

int32_t CanvasGetPenWidth(const GraphicsCanvas* canvas) {
  return IsCanvas(canvas) ? canvas->penWidth : -1;
}

// --- lines -------------------------------------------------------------------------------------

void LinePlain(GraphicsCanvas* canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               uint16_t pixel) {
  if (!IsCanvas(canvas)) return;
  LinePlainWalk(canvas, ClampCoord(x0), ClampCoord(y0), ClampCoord(x1), ClampCoord(y1), pixel);
}

void LineFixedAA(GraphicsCanvas* canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                 uint16_t pixel) {
  if (!IsCanvas(canvas)) return;
  LineFixedAAWalk(canvas, ClampCoord(x0), ClampCoord(y0), ClampCoord(x1), ClampCoord(y1), pixel);
}

void CanvasDrawLine(GraphicsCanvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    int32_t width, ColorRef color) {
  DrawLineInt(canvas, x0, y0, x1, y1, width, color, false);
}

void CanvasDrawLineF(GraphicsCanvas* canvas, double x0, double y0, double x1, double y1,
                     double width, ColorRef color) {
  DrawLineDouble(canvas, x0, y0, x1, y1, width, color, false);
}

void CanvasDrawLineRound(GraphicsCanvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         int32_t width, ColorRef color) {
  DrawLineInt(canvas, x0, y0, x1, y1, width, color, true);
}

void CanvasDrawLineRoundF(GraphicsCanvas* canvas, double x0, double y0, double x1, double y1,
                          double width, ColorRef color) {
  DrawLineDouble(canvas, x0, y0, x1, y1, width, color, true);
}

void CanvasDrawPolylineRoundF(GraphicsCanvas* canvas, const jPointD* points, int32_t n,
                              double width, ColorRef color) {
  if (!IsCanvas(canvas) || points == nullptr || n < 2) return;
  const int32_t w = ResolveWidthF(canvas, width);
  if (w <= 0) return;
  if (w == kOnePixelPen) {
    for (int32_t i = 1; i < n; ++i) {
      DrawLineDouble(canvas, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, width,
                     color, true);
    }
    return;
  }
  // Long lines go in pieces, so the path stays small; a piece starts where the last one ended.
  // Kept between calls, so its lists grow once instead of for every road of a frame.
  static thread_local JoinedStroke stroke;
  for (int32_t start = 0; start + 1 < n; start += kStrokePieceSegments) {
    const int32_t end = std::min(n - 1, start + kStrokePieceSegments);
    if (!PathReserve(canvas, int64_t{end - start} * kJoinedPointsPerSegment +
                                 kJoinedPointsPerFigure)) {
      return;
    }
    canvas->pathCount = 0;
    stroke.Begin(canvas, w);
    for (int32_t i = start; i <= end; ++i) {
      int64_t x = 0;
      int64_t y = 0;
      if (!ScaleDoubleCoord(points[i].x, 4.0, &x) || !ScaleDoubleCoord(points[i].y, 4.0, &y)) {
        stroke.Break();
        continue;
      }
      stroke.Add(ClampCoord(x), ClampCoord(y));
    }
    stroke.End();
    FillStrokeNonZero(canvas, color, 0);
  }
}

void CanvasDrawSegmentsF(GraphicsCanvas* canvas, const jPointD* ends, int32_t count, double width,
                         ColorRef color) {
  if (!IsCanvas(canvas) || ends == nullptr || count <= 0) return;
  const int32_t w = ResolveWidthF(canvas, width);
  if (w <= 0) return;
  if (w == kOnePixelPen) {
    for (int32_t k = 0; k < count; ++k) {
      const jPointD& a = ends[2 * k];
      const jPointD& b = ends[2 * k + 1];
      DrawLineDouble(canvas, a.x, a.y, b.x, b.y, width, color, false);
    }
    return;
  }
  // The segments' outlines go into one path a group at a time, each its own figure, and are
  // filled together by the non-zero rule: one fill's set-up for the group, and where two
  // outlines overlap (a dash running on round a bend) the pixels are written once, not blended
  // twice.
  for (int32_t start = 0; start < count; start += kSegmentsPerFill) {
    const int32_t end = std::min(count, start + kSegmentsPerFill);
    if (!PathReserve(canvas, int64_t{end - start} * kButtOutlinePoints)) return;
    canvas->pathCount = 0;
    for (int32_t k = start; k < end; ++k) {
      const jPointD& a = ends[2 * k];
      const jPointD& b = ends[2 * k + 1];
      LineEnds quarter;
      if (!ScaleEnds(a.x, a.y, b.x, b.y, 4.0, &quarter)) continue;
      if (quarter.x0 == quarter.x1 && quarter.y0 == quarter.y1) continue;
      AppendOutline(canvas, quarter.x0, quarter.y0, quarter.x1, quarter.y1, w, false);
    }
    if (canvas->pathCount > 0) FillStrokeNonZero(canvas, color, 0);
  }
}

void CanvasDrawLineAA(GraphicsCanvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                      ColorRef color) {
  if (!IsCanvas(canvas)) return;
  const uint16_t pixel = ColorToPixel(canvas, CanvasResolveColor(canvas, color));
  LineFixedAA(canvas, int64_t{x0} * 16, int64_t{y0} * 16, int64_t{x1} * 16, int64_t{y1} * 16,
              pixel);
}

int SegmentOutline(GraphicsCanvas* canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                   int32_t width) {
  return BuildOutline(canvas, x0, y0, x1, y1, width, false);
}

int SegmentOutlineRound(GraphicsCanvas* canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                        int32_t width) {
  return BuildOutline(canvas, x0, y0, x1, y1, width, true);
}

uint32_t ISqrt(uint32_t n) {
  uint32_t root = 0;
  for (uint32_t bit = 0x8000; bit != 0; bit >>= 1) {
    const uint32_t t = root | bit;
    if (t * t <= n) root = t;
  }
  return root;
}

// --- stroking ----------------------------------------------------------------------------------

int StrokePath(GraphicsCanvas* canvas, int32_t width, ColorRef color) {
  if (!IsCanvas(canvas)) return 0;
  const int32_t w = ResolveWidth(canvas, width);
  if (w <= 0) return 0;
  const int32_t count = canvas->pathCount;
  if (count < 2) return 1;
  if (w == kOnePixelPen) {
    const uint16_t pixel = ColorToPixel(canvas, CanvasResolveColor(canvas, color));
    const int32_t* x = canvas->pathX;
    const int32_t* y = canvas->pathY;
    for (int32_t i = 1; i < count; ++i) {
      if (canvas->pathKinds[i] != kPathKindLine) continue;
      if (canvas->antiAlias) {
        LineFixedAA(canvas, int64_t{x[i - 1]} * 4, int64_t{y[i - 1]} * 4, int64_t{x[i]} * 4,
                    int64_t{y[i]} * 4, pixel);
      } else {
        LinePlain(canvas, x[i - 1] >> 2, y[i - 1] >> 2, x[i] >> 2, y[i] >> 2, pixel);
      }
    }
    return 1;
  }
  // Each segment's outline replaces the path while it is filled: keep the path aside, with
  // room reserved up front so that neither the outlines nor the restore can fail half-way.
  const uint32_t bytes = static_cast<uint32_t>(count) * 9;
  auto* saved = static_cast<uint8_t*>(jAlloc(bytes, kPrimitivesAllocTag, __LINE__));
  if (!saved) return 0;
  if (!PathReserve(canvas, std::max(count, kButtOutlinePoints))) {
    jFree(saved, kPrimitivesAllocTag, __LINE__);
    return 0;
  }
  auto* sx = reinterpret_cast<int32_t*>(saved);
  int32_t* sy = sx + count;
  uint8_t* sk = reinterpret_cast<uint8_t*>(sy + count);
  std::memcpy(sx, canvas->pathX, static_cast<size_t>(count) * 4);
  std::memcpy(sy, canvas->pathY, static_cast<size_t>(count) * 4);
  std::memcpy(sk, canvas->pathKinds, static_cast<size_t>(count));
  const int32_t figureX = canvas->figureStartX;
  const int32_t figureY = canvas->figureStartY;
  const int32_t figureIndex = canvas->figureStartIndex;
  for (int32_t i = 1; i < count; ++i) {
    if (sk[i] != kPathKindLine) continue;
    if (SegmentOutline(canvas, sx[i - 1], sy[i - 1], sx[i], sy[i], w)) FillPath(canvas, color, 0);
  }
  std::memcpy(canvas->pathX, sx, static_cast<size_t>(count) * 4);
  std::memcpy(canvas->pathY, sy, static_cast<size_t>(count) * 4);
  std::memcpy(canvas->pathKinds, sk, static_cast<size_t>(count));
  canvas->pathCount = count;
  canvas->figureStartX = figureX;
  canvas->figureStartY = figureY;
  canvas->figureStartIndex = figureIndex;
  jFree(saved, kPrimitivesAllocTag, __LINE__);
  return 1;
}
