#include "relief3d/device/Pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "relief3d/device/SoftSurface.h"

namespace relief3d::device {
namespace {

// Vertices whose clip coordinates pass this are dropped rather than clipped with lost precision.
constexpr double kMaxClipMagnitude = 1e15;
constexpr int kSubpixelBits = 4;
constexpr double kSubpixelScale = 16.0;
constexpr int kMaxClippedVertices = 12;
constexpr double kMaxTexelCoordinate = 9e15;
// A pixel's depth is interpolated in doubles and rounded to a float: it lies within this share
// of the depths it comes from (a float's step is 1.2e-7 of its value), with room to spare.
constexpr double kDepthSlack = 1e-6;

// Two values handled as one: each lane is rounded as the same operation on a single value would
// be, so a pair of values made together is the pair made one by one.
using Double2 = double __attribute__((vector_size(16)));
using Float2 = float __attribute__((vector_size(8)));
using Int2 = int32_t __attribute__((vector_size(8)));
using Long2 = int64_t __attribute__((vector_size(16)));

void Multiply(DeviceMatrix& out, const DeviceMatrix& a, const DeviceMatrix& b) {
  DeviceMatrix r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  }
  out = r;
}

float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}

void Unpack(uint32_t argb, float out[4]) {
  out[0] = ((argb >> 16) & 0xFF) / 255.0f;
  out[1] = ((argb >> 8) & 0xFF) / 255.0f;
  out[2] = (argb & 0xFF) / 255.0f;
  out[3] = ((argb >> 24) & 0xFF) / 255.0f;
}

// NaN, which a nearly degenerate projection can give, reads as 0.
float Clamp01(float v) { return !(v > 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v); }

uint32_t To8(float v) { return static_cast<uint32_t>(Clamp01(v) * 255.0f + 0.5f); }

uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Widen6(uint32_t v) { return (v << 2) | (v >> 4); }

// The texel column (or row) of a coordinate, wrapped: `mask` is size - 1 for a power-of-two
// size (most textures), else 0. Coordinates too large to convert, or NaN, read texel 0.
// The floor of the scaled coordinate, or 0 beyond the limit (whole numbers of doubles are a
// unit apart there, and NaN fails the test).
int64_t ScaledFloor(float coordinate, double sizeValue) {
  const double scaled = static_cast<double>(coordinate) * sizeValue;
  if (!(std::fabs(scaled) < kMaxTexelCoordinate)) return 0;
  // The floor from the conversion towards zero, one lower where that rounded up.
  int64_t t = static_cast<int64_t>(scaled);
  if (static_cast<double>(t) > scaled) --t;
  return t;
}

int64_t MaskedTexelIndex(float coordinate, double sizeValue, int64_t mask) {
  return ScaledFloor(coordinate, sizeValue) & mask;  // non-negative
}

int64_t TexelIndex(float coordinate, int64_t size, double sizeValue, int64_t mask) {
  if (mask != 0) return MaskedTexelIndex(coordinate, sizeValue, mask);
  const int64_t t = ScaledFloor(coordinate, sizeValue) % size;
  return t < 0 ? t + size : t;
}

// Channel values of 5 and 6 bits widened to 8 and scaled to 0..1, as Widen5 / 255.0f and
// Widen6 / 255.0f give them, looked up instead of divided at every texel.
struct UnitChannels {
  float five[32];
  float six[64];
  UnitChannels() {
    for (uint32_t v = 0; v < 32; ++v) five[v] = Widen5(v) / 255.0f;
    for (uint32_t v = 0; v < 64; ++v) six[v] = Widen6(v) / 255.0f;
  }
};
const UnitChannels kUnit;

// The texel under (u, v) of a texture's level 0, point sampled with wrapping; the sizes read
// once a triangle.
struct TexelSampler {
  const uint16_t* pixels;
  int64_t width, height;
  double widthValue, heightValue;
  int64_t widthMask, heightMask;

  static int64_t MaskOf(int64_t size) { return (size & (size - 1)) == 0 ? size - 1 : 0; }

  explicit TexelSampler(const SoftSurface* texture)
      : pixels(texture != nullptr ? texture->Pixels() : nullptr),
        width(texture != nullptr ? texture->Width() : 1),
        height(texture != nullptr ? texture->Height() : 1),
        widthValue(static_cast<double>(width)),
        heightValue(static_cast<double>(height)),
        widthMask(MaskOf(width)),
        heightMask(MaskOf(height)) {}

  uint16_t operator()(float u, float v) const {
    return pixels[TexelIndex(v, height, heightValue, heightMask) * width +
                  TexelIndex(u, width, widthValue, widthMask)];
  }
  // The same texel when both sizes are powers of two and both coordinates (u, v), scaled, are
  // known to stay within 2^30 (InSmallRange): both floors at once from 32-bit conversions, the
  // same whole numbers.
  uint16_t MaskedPair(Float2 uv) const {
    const Double2 scaled = __builtin_convertvector(uv, Double2) * Double2{widthValue, heightValue};
    const Int2 whole = __builtin_convertvector(scaled, Int2);
    // -1 where the conversion towards zero rounded up.
    const Long2 above = __builtin_convertvector(whole, Double2) > scaled;
    const Int2 floor = whole + __builtin_convertvector(above, Int2);
    return pixels[(floor[1] & heightMask) * width + (floor[0] & widthMask)];
  }
  // Whether coordinates of at most `largest` in size, scaled by either size, stay within 2^30
  // with room for the roundings of their interpolation (a 32-bit number holds 2^31).
  bool InSmallRange(double largest) const {
    return largest * std::max(widthValue, heightValue) < double{1 << 30};
  }
};

void UnpackTexel(const SoftSurface* texture, uint16_t p, float out[4]) {
  if (texture->Format() == kFormatA1R5G5B5) {
    out[0] = kUnit.five[(p >> 10) & 31];
    out[1] = kUnit.five[(p >> 5) & 31];
    out[2] = kUnit.five[p & 31];
    out[3] = (p & 0x8000) ? 1.0f : 0.0f;
  } else {
    out[0] = kUnit.five[p >> 11];
    out[1] = kUnit.six[(p >> 5) & 63];
    out[2] = kUnit.five[p & 31];
    out[3] = 1.0f;
  }
}

// One texture stage's operation with its two arguments, chosen once for a triangle: each
// argument points at the pixel's texel or its diffuse colour.
struct StageOperation {
  uint32_t op;
  const float* arg1;
  const float* arg2;
  const float* diffuse;

  StageOperation(uint32_t operation, uint32_t a1, uint32_t a2, const float* diffuseColour,
                 const float* texel)
      : op(operation),
        arg1(a1 == kArgTexture ? texel : diffuseColour),
        arg2(a2 == kArgTexture ? texel : diffuseColour),
        diffuse(diffuseColour) {}

  float operator()(int channel) const {
    switch (op) {
      case kOpSelectArg1: return arg1[channel];
      case kOpSelectArg2: return arg2[channel];
      case kOpModulate: return arg1[channel] * arg2[channel];
      default: return diffuse[channel];
    }
  }
};

float BlendFactor(uint32_t factor, float srcAlpha) {
  switch (factor) {
    case kBlendZero: return 0.0f;
    case kBlendSrcAlpha: return srcAlpha;
    case kBlendInvSrcAlpha: return 1.0f - srcAlpha;
    default: return 1.0f;
  }
}

// std::llround without the call into the maths library: the value split into its whole part and
// the rest, both exact, the half rounded away from zero. Values beyond 2^52 are whole already;
// those (and NaN) go to llround itself.
int64_t RoundHalfAway(double value) {
  if (!(std::fabs(value) < 4503599627370496.0)) return std::llround(value);
  int64_t whole = static_cast<int64_t>(value);
  const double rest = value - static_cast<double>(whole);
  if (rest >= 0.5) {
    ++whole;
  } else if (rest <= -0.5) {
    --whole;
  }
  return whole;
}

// Integer division rounding towards minus infinity (divisor above 0).
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Signed distance of a clip-space vertex from clip plane `plane`; inside when >= 0.
double PlaneDistance(const Pipeline::Vertex& v, int plane) {
  const double* c = v.clip;
  switch (plane) {
    case 0: return c[2];  // near
    case 1: return c[3] - c[2];  // far
    case 2: return c[3] + c[0];
    case 3: return c[3] - c[0];
    case 4: return c[3] + c[1];
    default: return c[3] - c[1];
  }
}

Pipeline::Vertex Lerp(const Pipeline::Vertex& a, const Pipeline::Vertex& b, double t) {
  Pipeline::Vertex r;
  for (int i = 0; i < 4; ++i) r.clip[i] = a.clip[i] + (b.clip[i] - a.clip[i]) * t;
  const float tf = static_cast<float>(t);
  for (int i = 0; i < 4; ++i) r.colour[i] = a.colour[i] + (b.colour[i] - a.colour[i]) * tf;
  for (int i = 0; i < 2; ++i) r.uv[i] = a.uv[i] + (b.uv[i] - a.uv[i]) * tf;
  r.valid = true;
  return r;
}

// A vertex on the screen for rasterising, its values divided by w.
struct ScreenVertex {
  int64_t x, y;  // 1/16 pixel
  double z, invW;
  double colour[4];
  double uv[2];
};

constexpr int64_t kHalfSubpixel = 1 << (kSubpixelBits - 1);

// The pixels a wall's texels gave, by the texel: a wall's texture holds a few colours, met again
// and again along and across its rows, and under one colour without blending a pixel depends
// only on its texel.
struct TexelPixels {
  static constexpr int kSlots = 32;
  int32_t texel[kSlots];  // -1: none yet (no 16-bit texel)
  uint16_t pixel[kSlots];

  void Clear() { std::fill(texel, texel + kSlots, -1); }
  static int SlotOf(uint16_t bits) { return (bits ^ (bits >> 6)) & (kSlots - 1); }
};

// Whether the edge functions of a triangle with these vertices, and their steps over any span
// of it, are whole numbers below 2^52: then the same in doubles as in integers, each sum and
// product exact. Vertices within 2^24 sixteenths of a pixel give values below 2^51.
bool EdgesExactInDoubles(const ScreenVertex p[3]) {
  constexpr int64_t kLimit = int64_t{1} << 24;
  for (int i = 0; i < 3; ++i) {
    if (p[i].x <= -kLimit || p[i].x >= kLimit || p[i].y <= -kLimit || p[i].y >= kLimit) {
      return false;
    }
  }
  return true;
}

bool SameColour(const Pipeline::Vertex& a, const Pipeline::Vertex& b) {
  return a.colour[0] == b.colour[0] && a.colour[1] == b.colour[1] &&
         a.colour[2] == b.colour[2] && a.colour[3] == b.colour[3];
}

// The spans of a triangle's rows from its top row down, found exactly in integers instead of
// testing every pixel. Edge k runs from vertex (k + 1) % 3 to (k + 2) % 3; its function falls
// by dy[k] << 4 a pixel to the right and rises by dx[k] << 4 a row down. The pixel t columns
// from x0 passes the edge while reach - step * t >= 0 (reach: the function at x0 plus the fill
// rule's bias), so the edge ends or starts the span at floor(reach / |step|), which is kept row
// to row as a quotient and a remainder instead of dividing at every row.
class RowSpans {
 public:
  RowSpans(const ScreenVertex p[3], const int64_t dx[3], const int64_t dy[3],
           const int64_t bias[3], int64_t y0, int64_t x0, int64_t columns)
      : m_columns(columns) {
    const int64_t py = (y0 << kSubpixelBits) + kHalfSubpixel;
    const int64_t px0 = (x0 << kSubpixelBits) + kHalfSubpixel;
    for (int k = 0; k < 3; ++k) {
      const ScreenVertex& a = p[(k + 1) % 3];
      Edge& edge = m_edges[k];
      edge.value = dx[k] * (py - a.y) - dy[k] * (px0 - a.x);
      edge.bias = bias[k];
      edge.rowStep = dx[k] << kSubpixelBits;
      edge.step = dy[k] << kSubpixelBits;
      edge.size = edge.step < 0 ? -edge.step : edge.step;
      if (edge.size != 0) {
        const int64_t reach = edge.value + edge.bias;
        edge.quotient = FloorDiv(reach, edge.size);
        edge.remainder = reach - edge.quotient * edge.size;
        edge.quotientStep = FloorDiv(edge.rowStep, edge.size);
        edge.remainderStep = edge.rowStep - edge.quotientStep * edge.size;
      }
    }
  }

  // The current row's span as columns first..last from x0 (first > last: none) and the three
  // edge functions at its first pixel; then moves to the next row.
  void Next(int64_t e[3], int64_t& first, int64_t& last) {
    first = 0;
    last = m_columns;
    for (Edge& edge : m_edges) {
      if (edge.size == 0) {
        if (edge.value + edge.bias < 0) last = -1;
      } else if (edge.step > 0) {
        last = std::min(last, edge.quotient);
      } else {
        first = std::max(first, -edge.quotient);
      }
    }
    for (int k = 0; k < 3; ++k) {
      Edge& edge = m_edges[k];
      e[k] = edge.value - edge.step * first;
      edge.value += edge.rowStep;
      edge.quotient += edge.quotientStep;
      edge.remainder += edge.remainderStep;
      if (edge.remainder >= edge.size && edge.size != 0) {
        edge.remainder -= edge.size;
        ++edge.quotient;
      }
    }
  }

 private:
  struct Edge {
    int64_t value = 0;  // the edge function at x0 of the current row
    int64_t bias = 0;
    int64_t rowStep = 0;
    int64_t step = 0;
    int64_t size = 0;  // |step|
    int64_t quotient = 0;  // floor((value + bias) / size), with
    int64_t remainder = 0;  // the rest, 0 <= remainder < size
    int64_t quotientStep = 0;
    int64_t remainderStep = 0;
  };
  Edge m_edges[3];
  int64_t m_columns;
};

// The spans of a triangle of one colour: the depth runs on by its step along a span (in doubles,
// as the general spans do), each pixel that passes the depth test takes the one packed pixel.
struct FlatSpans {
  uint16_t* pixels;
  float* depth;  // or null
  uint64_t* ranks;  // with depth
  int64_t width;
  double zStep;
  uint16_t pixel;
  uint64_t order;

  // count pixels from index start; the number written.
  uint64_t Fill(int64_t start, int64_t count, double z) const {
    uint16_t* out = pixels + start;
    if (depth == nullptr) {
      std::fill(out, out + count, pixel);
      return static_cast<uint64_t>(count);
    }
    float* d = depth + start;
    uint64_t written = 0;
    if (ranks == nullptr) {
      for (int64_t i = 0; i < count; ++i, z += zStep) {
        const float zf = static_cast<float>(z);
        if (zf <= d[i]) {
          d[i] = zf;
          out[i] = pixel;
          ++written;
        }
      }
      return written;
    }
    uint64_t* r = ranks + start;
    for (int64_t i = 0; i < count; ++i, z += zStep) {
      const float zf = static_cast<float>(z);
      if (zf <= d[i] && (zf != d[i] || order >= r[i])) {
        d[i] = zf;
        r[i] = order;
        out[i] = pixel;
        ++written;
      }
    }
    return written;
  }
};

// A bound on the depths a triangle gives the pixels it covers within a rectangle: the farthest
// its plane reaches over the rectangle's corner pixels (the depth is linear on the screen), and
// never past its farthest vertex. The plane runs from vertex 0 by the depth's steps a pixel
// across and down; outside the triangle those steps may be large sums of larger terms, so the
// roundings are bounded by the sizes of the terms.
class DepthPlane {
 public:
  DepthPlane(const ScreenVertex p[3], const int64_t dx[3], const int64_t dy[3], double invArea,
             double farthestVertex)
      : m_x(p[0].x), m_y(p[0].y), m_z(p[0].z), m_farthest(farthestVertex) {
    for (int k = 0; k < 3; ++k) {
      const double across = -(static_cast<double>(dy[k] << kSubpixelBits) * invArea) * p[k].z;
      const double down = (static_cast<double>(dx[k] << kSubpixelBits) * invArea) * p[k].z;
      m_across += across;
      m_down += down;
      m_acrossSize += std::fabs(across);
      m_downSize += std::fabs(down);
    }
  }

  // Pixels x0..x1, y0..y1.
  float FarthestOver(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
    const double left = Pixels((x0 << kSubpixelBits) + kHalfSubpixel - m_x);
    const double right = Pixels((x1 << kSubpixelBits) + kHalfSubpixel - m_x);
    const double top = Pixels((y0 << kSubpixelBits) + kHalfSubpixel - m_y);
    const double bottom = Pixels((y1 << kSubpixelBits) + kHalfSubpixel - m_y);
    const double z =
        m_z + std::max(m_across * left, m_across * right) + std::max(m_down * top, m_down * bottom);
    const double reach = m_acrossSize * std::max(std::fabs(left), std::fabs(right)) +
                         m_downSize * std::max(std::fabs(top), std::fabs(bottom));
    const double bound = z + kDepthSlack * (1.0 + std::fabs(z)) + 1e-12 * (reach + 1.0);
    return static_cast<float>(std::min(m_farthest, bound));
  }

 private:
  static double Pixels(int64_t subpixels) {
    return static_cast<double>(subpixels) / kSubpixelScale;
  }
  int64_t m_x, m_y;  // vertex 0, 1/16 pixel
  double m_z;
  double m_farthest;
  double m_across = 0.0, m_down = 0.0;          // the depth's steps a pixel
  double m_acrossSize = 0.0, m_downSize = 0.0;  // the sizes of their terms
};

// After a triangle is drawn over the depth buffer: each tile gathers the pixels of the spans
// (first and last column of each row from y0 to y1, two a row) with the triangle's depth
// there, except the tiles already wholly behind its nearest depth. `rows` is room for the bits
// of a row of tiles. (Kept out of line: the span loops it follows compile better without it.)
__attribute__((noinline)) void CoverTiles(DepthTiles& tiles, const ScreenVertex p[3],
                                          const int64_t dx[3], const int64_t dy[3], double invArea,
                                          double farthestVertex, float nearest, int64_t x0,
                                          int64_t y0, int64_t x1, int64_t y1, const int64_t* spans,
                                          std::vector<uint16_t>& rows) {
  const DepthPlane plane(p, dx, dy, invArea, farthestVertex);
  constexpr int kShift = DepthTiles::kShift;
  constexpr int64_t kSide = DepthTiles::kSide;
  constexpr uint32_t kRow = (uint32_t{1} << kSide) - 1;
  const int64_t c0 = x0 >> kShift;
  rows.assign(static_cast<size_t>(((x1 >> kShift) - c0 + 1) * kSide), 0);
  for (int64_t row = y0 >> kShift; row <= y1 >> kShift; ++row) {
    const int64_t top = std::max(y0, row << kShift);
    const int64_t bottom = std::min(y1, tiles.LastY(row));
    int64_t firstColumn = tiles.Columns();
    int64_t lastColumn = -1;
    for (int64_t y = top; y <= bottom; ++y) {
      const int64_t from = spans[2 * (y - y0)];
      const int64_t to = spans[2 * (y - y0) + 1];
      if (from > to) continue;
      const int64_t first = from >> kShift;
      const int64_t last = to >> kShift;
      firstColumn = std::min(firstColumn, first);
      lastColumn = std::max(lastColumn, last);
      // A row's span is one run: its first and last tiles in part, those between whole.
      uint16_t* at = rows.data() + (first - c0) * kSide + (y & (kSide - 1));
      const uint32_t head = kRow & (kRow << (from & (kSide - 1)));
      const uint32_t tail = (uint32_t{2} << (to & (kSide - 1))) - 1;
      if (first == last) {
        *at = static_cast<uint16_t>(head & tail);
        continue;
      }
      *at = static_cast<uint16_t>(head);
      for (int64_t column = first + 1; column < last; ++column) {
        at[(column - first) * kSide] = static_cast<uint16_t>(kRow);
      }
      at[(last - first) * kSide] = static_cast<uint16_t>(tail);
    }
    const float* bounds = tiles.Row(row);
    for (int64_t column = firstColumn; column <= lastColumn; ++column) {
      uint16_t* tileRows = rows.data() + (column - c0) * kSide;
      if (!(bounds[column] < nearest)) {
        const float depth = plane.FarthestOver(std::max(x0, column << kShift), top,
                                               std::min(x1, tiles.LastX(column)), bottom);
        tiles.Covered(column, row, tileRows, depth);
      }
      std::fill(tileRows, tileRows + kSide, uint16_t{0});
    }
  }
}

// The part from..to of a row's span (row y) that does not lie in tiles wholly behind `nearest`,
// cut at tile edges; false when all of it does.
bool SpanPartInFront(const DepthTiles& tiles, int64_t y, float nearest, int64_t& from,
                     int64_t& to) {
  const float* bounds = tiles.Row(y >> DepthTiles::kShift);
  int64_t first = from >> DepthTiles::kShift;
  int64_t last = to >> DepthTiles::kShift;
  while (first <= last && bounds[first] < nearest) ++first;
  if (first > last) return false;
  while (bounds[last] < nearest) --last;
  from = std::max(from, first << DepthTiles::kShift);
  to = std::min(to, (last << DepthTiles::kShift) + DepthTiles::kSide - 1);
  return true;
}

}  // namespace

void Pipeline::PreparePlaces(const PipelineState& s, const VertexSource& src) {
  DeviceMatrix wv, wvp;
  Multiply(wv, s.world, s.view);
  Multiply(wvp, wv, s.projection);
  m_vertices.resize(src.count);
  for (uint32_t i = 0; i < src.count; ++i) {
    const uint8_t* p = src.data + static_cast<size_t>(i) * src.stride;
    Vertex& out = m_vertices[i];
    const float x = ReadFloat(p), y = ReadFloat(p + 4), z = ReadFloat(p + 8);
    for (int c = 0; c < 4; ++c) {
      out.clip[c] =
          static_cast<double>(x * wvp.m[0][c] + y * wvp.m[1][c] + z * wvp.m[2][c] + wvp.m[3][c]);
    }
    out.valid = true;
    for (double c : out.clip) {
      if (!std::isfinite(c) || std::fabs(c) > kMaxClipMagnitude) out.valid = false;
    }
  }
}

void Pipeline::PrepareShades(const PipelineState& s, const VertexSource& src) {
  const bool hasNormal = (src.formatCode & kVertexNormal) != 0;
  const bool hasDiffuse = (src.formatCode & kVertexDiffuse) != 0;
  const bool hasTex = (src.formatCode & kVertexTex1) != 0;
  const uint32_t normalAt = 12;
  const uint32_t diffuseAt = hasNormal ? 24 : 12;
  const uint32_t texAt = diffuseAt + (hasDiffuse ? 4 : 0);

  DeviceVector toLight{-s.light.direction.x, -s.light.direction.y, -s.light.direction.z};
  const float lightLength =
      std::sqrt(toLight.x * toLight.x + toLight.y * toLight.y + toLight.z * toLight.z);
  if (lightLength > 0.0f) {
    toLight.x /= lightLength;
    toLight.y /= lightLength;
    toLight.z /= lightLength;
  }
  float ambient[4];
  Unpack(s.ambient, ambient);

  for (uint32_t i = 0; i < src.count; ++i) {
    const uint8_t* p = src.data + static_cast<size_t>(i) * src.stride;
    Vertex& out = m_vertices[i];
    float vertexColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (hasDiffuse) {
      uint32_t argb;
      std::memcpy(&argb, p + diffuseAt, sizeof argb);
      Unpack(argb, vertexColour);
    }
    if (s.lighting != 0) {
      float lit = 0.0f;
      if (hasNormal && s.lightEnabled) {
        const float nx = ReadFloat(p + normalAt), ny = ReadFloat(p + normalAt + 4),
                    nz = ReadFloat(p + normalAt + 8);
        float wx = nx * s.world.m[0][0] + ny * s.world.m[1][0] + nz * s.world.m[2][0];
        float wy = nx * s.world.m[0][1] + ny * s.world.m[1][1] + nz * s.world.m[2][1];
        float wz = nx * s.world.m[0][2] + ny * s.world.m[1][2] + nz * s.world.m[2][2];
        if (s.normalizeNormals != 0) {
          const float len = std::sqrt(wx * wx + wy * wy + wz * wz);
          if (len > 0.0f) {
            wx /= len;
            wy /= len;
            wz /= len;
          }
        }
        lit = std::max(0.0f, wx * toLight.x + wy * toLight.y + wz * toLight.z);
      }
      const float* ma = &s.material.ambient.r;
      const float* md = &s.material.diffuse.r;
      const float* ld = &s.light.diffuse.r;
      for (int c = 0; c < 3; ++c) {
        const float value = ambient[c] * ma[c] + (s.lightEnabled ? ld[c] * md[c] * lit : 0.0f);
        out.colour[c] = Clamp01(value) * vertexColour[c];
      }
      out.colour[3] = hasDiffuse ? vertexColour[3] : Clamp01(s.material.diffuse.a);
    } else {
      for (int c = 0; c < 4; ++c) out.colour[c] = vertexColour[c];
    }
    out.uv[0] = hasTex ? ReadFloat(p + texAt) : 0.0f;
    out.uv[1] = hasTex ? ReadFloat(p + texAt + 4) : 0.0f;
    if (!std::isfinite(out.uv[0]) || !std::isfinite(out.uv[1])) out.valid = false;
  }
}

bool Pipeline::AllBehind(const PipelineState& s, const PipelineTarget& target) const {
  const DepthTiles* tiles = target.depth != nullptr ? target.depthTiles : nullptr;
  if (tiles == nullptr || m_vertices.empty()) return false;
  const Viewport& vp = s.viewport;
  double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0, nearestZ = 0.0;
  bool first = true;
  for (const Vertex& v : m_vertices) {
    // Inside every plane of the view volume, so no triangle is clipped (Triangle).
    const double* c = v.clip;
    if (!v.valid ||
        !(c[2] >= 0.0 && c[3] - c[2] >= 0.0 && c[3] + c[0] >= 0.0 && c[3] - c[0] >= 0.0 &&
          c[3] + c[1] >= 0.0 && c[3] - c[1] >= 0.0 && c[3] > 0.0)) {
      return false;
    }
    // The screen position, and the depth as Rasterise finds it.
    const double invW = 1.0 / c[3];
    const double sx = vp.x + (c[0] * invW + 1.0) * 0.5 * vp.width;
    const double sy = vp.y + (1.0 - c[1] * invW) * 0.5 * vp.height;
    const double z = vp.minZ + c[2] * invW * (vp.maxZ - vp.minZ);
    minX = first ? sx : std::min(minX, sx);
    maxX = first ? sx : std::max(maxX, sx);
    minY = first ? sy : std::min(minY, sy);
    maxY = first ? sy : std::max(maxY, sy);
    nearestZ = first ? z : std::min(nearestZ, z);
    first = false;
  }
  // Every triangle's pixels lie within these (its corners rounded to 1/16 pixel, the pixel
  // centres at +0.5: a pixel to spare each side), and none is nearer than its nearest vertex.
  const auto pixel = [](double at) { return static_cast<int64_t>(std::floor(at)); };
  const int64_t x0 = std::max<int64_t>({0, vp.x, pixel(minX) - 1});
  const int64_t y0 = std::max<int64_t>({0, vp.y, pixel(minY) - 1});
  const int64_t x1 = std::min<int64_t>(
      {int64_t{vp.x} + vp.width - 1, int64_t{target.colour->Width()} - 1, pixel(maxX) + 1});
  const int64_t y1 = std::min<int64_t>(
      {int64_t{vp.y} + vp.height - 1, int64_t{target.colour->Height()} - 1, pixel(maxY) + 1});
  if (x0 > x1 || y0 > y1) return false;
  const float nearest = static_cast<float>(nearestZ - kDepthSlack * (1.0 + std::fabs(nearestZ)));
  const int64_t c0 = x0 >> DepthTiles::kShift;
  const int64_t r0 = y0 >> DepthTiles::kShift;
  const int64_t c1 = x1 >> DepthTiles::kShift;
  const int64_t r1 = y1 >> DepthTiles::kShift;
  return tiles->CountBehind(c0, r0, c1, r1, nearest) == (c1 - c0 + 1) * (r1 - r0 + 1);
}

bool Pipeline::Triangle(const PipelineState& s, const PipelineTarget& target, uint32_t a,
                        uint32_t b, uint32_t c, uint64_t order, Facing facing,
                        DeviceCounters& counters) {
  const Vertex* in[3] = {&m_vertices[a], &m_vertices[b], &m_vertices[c]};
  if (!in[0]->valid || !in[1]->valid || !in[2]->valid) {
    ++counters.droppedTriangles;
    return false;
  }
  // Most triangles lie wholly inside the view volume, or wholly outside one of its planes:
  // those need no clipping. The clipper would hand back the same three vertices, or none when
  // the first plane that any vertex is outside has all three outside (a later plane could
  // meet the clipped vertices of an earlier one, rounded).
  uint32_t outside[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    for (int plane = 0; plane < 6; ++plane) {
      if (!(PlaneDistance(*in[i], plane) >= 0.0)) outside[i] |= 1u << plane;
    }
  }
  const uint32_t any = outside[0] | outside[1] | outside[2];
  if (any == 0) return Rasterise(s, target, in, order, facing, counters);
  const uint32_t firstPlane = any & (~any + 1);
  if ((outside[0] & outside[1] & outside[2] & firstPlane) != 0) return false;
  // Sutherland-Hodgman against the six planes of the view volume.
  Vertex polygon[kMaxClippedVertices];
  Vertex next[kMaxClippedVertices];
  int count = 3;
  for (int i = 0; i < 3; ++i) polygon[i] = *in[i];
  for (int plane = 0; plane < 6 && count > 0; ++plane) {
    int outCount = 0;
    for (int i = 0; i < count; ++i) {
      const Vertex& cur = polygon[i];
      const Vertex& nxt = polygon[(i + 1) % count];
      const double dc = PlaneDistance(cur, plane);
      const double dn = PlaneDistance(nxt, plane);
      if (dc >= 0.0 && outCount < kMaxClippedVertices) next[outCount++] = cur;
      if ((dc >= 0.0) != (dn >= 0.0) && outCount < kMaxClippedVertices) {
        next[outCount++] = Lerp(cur, nxt, dc / (dc - dn));
      }
    }
    count = outCount;
    std::copy(next, next + count, polygon);
  }
  bool facesAway = false;
  for (int i = 1; i + 1 < count; ++i) {
    const Vertex* tri[3] = {&polygon[0], &polygon[i], &polygon[i + 1]};
    facesAway = Rasterise(s, target, tri, order, facing, counters) || facesAway;
  }
  return facesAway;
}

bool Pipeline::Rasterise(const PipelineState& s, const PipelineTarget& target, const Vertex* v[3],
                         uint64_t order, Facing facing, DeviceCounters& counters) {
  ScreenVertex p[3];
  const Viewport& vp = s.viewport;
  for (int i = 0; i < 3; ++i) {
    const double w = v[i]->clip[3];
    if (!(w > 0.0)) return false;  // only a degenerate polygon reaches here with w <= 0
    const double invW = 1.0 / w;
    const double sx = vp.x + (v[i]->clip[0] * invW + 1.0) * 0.5 * vp.width;
    const double sy = vp.y + (1.0 - v[i]->clip[1] * invW) * 0.5 * vp.height;
    p[i].x = RoundHalfAway(sx * kSubpixelScale);
    p[i].y = RoundHalfAway(sy * kSubpixelScale);
    p[i].z = vp.minZ + v[i]->clip[2] * invW * (vp.maxZ - vp.minZ);
    p[i].invW = invW;
    for (int c = 0; c < 4; ++c) p[i].colour[c] = v[i]->colour[c] * invW;
    for (int c = 0; c < 2; ++c) p[i].uv[c] = v[i]->uv[c] * invW;
  }
  int64_t area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
  if (area == 0) return false;
  // Positive area is clockwise on the screen (y down).
  if ((s.cullMode == kCullCounterClockwise && area < 0) ||
      (s.cullMode == kCullClockwise && area > 0)) {
    return false;
  }
  if (facing == Facing::kBack && area < 0) return false;
  if (facing == Facing::kFront && area > 0) return true;
  if (area < 0) {
    std::swap(p[1], p[2]);
    area = -area;
  }
  ++counters.trianglesRasterised;

  // Edge k runs from vertex (k + 1) % 3 to (k + 2) % 3 and weighs vertex k.
  int64_t dx[3], dy[3], bias[3];
  for (int k = 0; k < 3; ++k) {
    const ScreenVertex& a = p[(k + 1) % 3];
    const ScreenVertex& b = p[(k + 2) % 3];
    dx[k] = b.x - a.x;
    dy[k] = b.y - a.y;
    const bool topLeft = (dy[k] == 0 && dx[k] > 0) || dy[k] < 0;
    bias[k] = topLeft ? 0 : -1;
  }
  const int64_t minX = std::min({p[0].x, p[1].x, p[2].x});
  const int64_t maxX = std::max({p[0].x, p[1].x, p[2].x});
  const int64_t minY = std::min({p[0].y, p[1].y, p[2].y});
  const int64_t maxY = std::max({p[0].y, p[1].y, p[2].y});
  const int64_t half = kHalfSubpixel;
  int64_t x0 = std::max<int64_t>(vp.x, (minX - half) >> kSubpixelBits);
  int64_t x1 = std::min<int64_t>(int64_t{vp.x} + vp.width - 1, (maxX - half) >> kSubpixelBits);
  int64_t y0 = std::max<int64_t>(vp.y, (minY - half) >> kSubpixelBits);
  int64_t y1 = std::min<int64_t>(int64_t{vp.y} + vp.height - 1, (maxY - half) >> kSubpixelBits);
  x0 = std::max<int64_t>(x0, 0);
  y0 = std::max<int64_t>(y0, 0);
  SoftSurface* colour = target.colour;
  x1 = std::min<int64_t>(x1, int64_t{colour->Width()} - 1);
  y1 = std::min<int64_t>(y1, int64_t{colour->Height()} - 1);
  if (x0 > x1 || y0 > y1) return false;

  // No pixel of the triangle is nearer than its nearest vertex, but for the roundings.
  DepthTiles* tiles = target.depth != nullptr ? target.depthTiles : nullptr;
  const double nearestZ = std::min({p[0].z, p[1].z, p[2].z});
  const float nearest = static_cast<float>(nearestZ - kDepthSlack * (1.0 + std::fabs(nearestZ)));
  // Rows are cut to their tiles in front only where some tile is behind.
  const DepthTiles* cutRows = nullptr;
  if (tiles != nullptr) {
    const int64_t c0 = x0 >> DepthTiles::kShift;
    const int64_t r0 = y0 >> DepthTiles::kShift;
    const int64_t c1 = x1 >> DepthTiles::kShift;
    const int64_t r1 = y1 >> DepthTiles::kShift;
    const int64_t behind = tiles->CountBehind(c0, r0, c1, r1, nearest);
    if (behind == (c1 - c0 + 1) * (r1 - r0 + 1)) {
      ++counters.trianglesBehind;
      return false;
    }
    if (behind != 0) cutRows = tiles;
    m_spans.resize(static_cast<size_t>(2 * (y1 - y0 + 1)));
  }
  // Nor farther than its farthest, but for the roundings.
  const double farthestVertexZ = std::max({p[0].z, p[1].z, p[2].z});
  const double farthestZ = farthestVertexZ + kDepthSlack * (1.0 + std::fabs(farthestVertexZ));

  const double invArea = 1.0 / static_cast<double>(area);
  uint16_t* pixels = colour->Pixels();
  const int64_t width = colour->Width();
  const int64_t columns = x1 - x0;
  // The depth's change from one pixel to the next along a row.
  const double zStep = -((dy[0] << kSubpixelBits) * invArea * p[0].z +
                         (dy[1] << kSubpixelBits) * invArea * p[1].z +
                         (dy[2] << kSubpixelBits) * invArea * p[2].z);
  float diffuse[4];
  float texel[4];
  const StageOperation colourStage(s.colourOp, s.colourArg1, s.colourArg2, diffuse, texel);
  const StageOperation alphaStage(s.alphaOp, s.alphaArg1, s.alphaArg2, diffuse, texel);
  // Equal colours interpolate to that colour exactly: each pixel's sum of the three weighted
  // values times w differs from it by a few double roundings, far below a float's step.
  const bool oneColour = SameColour(*v[0], *v[1]) && SameColour(*v[0], *v[2]);
  if (oneColour) {
    for (int c = 0; c < 4; ++c) diffuse[c] = v[0]->colour[c];
  }
  if (s.texture == nullptr) std::fill(texel, texel + 4, 1.0f);
  // The depth at a span's start, from its edge values.
  auto spanStartDepth = [&](const int64_t e[3]) {
    return (e[0] * invArea) * p[0].z + (e[1] * invArea) * p[1].z + (e[2] * invArea) * p[2].z;
  };
  if (s.texture == nullptr && s.alphaBlend == 0 && oneColour) {
    // One colour without texture or blending (most walls and roofs): the pixel is packed once
    // and the spans only test and write depth.
    const uint16_t pixel = PixelFromRgb((To8(colourStage(0)) << 16) |
                                        (To8(colourStage(1)) << 8) | To8(colourStage(2)));
    FlatSpans flat{pixels, target.depth, target.depthRanks, width, zStep, pixel, order};
    RowSpans spans(p, dx, dy, bias, y0, x0, columns);
    uint64_t flatWritten = 0;
    for (int64_t y = y0; y <= y1; ++y) {
      int64_t e[3];
      int64_t first = 0;
      int64_t last = 0;
      spans.Next(e, first, last);
      if (tiles != nullptr) {
        m_spans[static_cast<size_t>(2 * (y - y0))] = x0 + first;
        m_spans[static_cast<size_t>(2 * (y - y0) + 1)] = x0 + last;
      }
      if (first > last) continue;
      int64_t from = x0 + first;
      int64_t to = x0 + last;
      double z = spanStartDepth(e);
      if (cutRows != nullptr) {
        if (!SpanPartInFront(*cutRows, y, nearest, from, to)) continue;
        // The depth steps on pixel by pixel, as it would over the pixels left out.
        for (int64_t x = x0 + first; x < from; ++x) z += zStep;
      }
      flatWritten += flat.Fill(y * width + from, to - from + 1, z);
    }
    counters.pixelsWritten += flatWritten;
    // A triangle that wrote no pixel lies behind what its pixels hold: they tell the tiles
    // nothing new.
    if (tiles != nullptr && flatWritten != 0) {
      CoverTiles(*tiles, p, dx, dy, invArea, farthestZ, nearest, x0, y0, x1, y1, m_spans.data(),
                 m_tileRows);
    }
    return false;
  }
  // Under one colour without blending, a pixel depends only on its texel: the last one's
  // pixel is kept for the runs of equal texels that textures are made of.
  const bool reuseTexel = oneColour && s.alphaBlend == 0;
  // Without a texture, one colour shades every pixel alike: no perspective values are needed,
  // and a blended pixel depends only on what it covers.
  const bool constantShade = oneColour && s.texture == nullptr;
  float shade[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (constantShade) {
    for (int c = 0; c < 3; ++c) shade[c] = colourStage(c);
    shade[3] = alphaStage(3);
  }
  const TexelSampler sampler(s.texture);
  int64_t step[3];
  for (int k = 0; k < 3; ++k) step[k] = dy[k] << kSubpixelBits;
  const Double2 edgeSteps01 = {static_cast<double>(step[0]), static_cast<double>(step[1])};
  const double edgeStep2 = static_cast<double>(step[2]);
  const Double2 uv0 = {p[0].uv[0], p[0].uv[1]};
  const Double2 uv1 = {p[1].uv[0], p[1].uv[1]};
  const Double2 uv2 = {p[2].uv[0], p[2].uv[1]};
  // The spans, written once and compiled twice: the second for the common case of a textured
  // triangle of one colour without blending, over a depth buffer, with power-of-two texture
  // sizes, whose choices are then known inside the pixel loop instead of tested at every pixel.
  const uint64_t rank = order;
  auto drawSpans = [&](auto texturedWall, auto rankedWall) __attribute__((always_inline))
                       ->uint64_t {
    constexpr bool kWall = decltype(texturedWall)::value;
    constexpr bool kRankedWall = decltype(rankedWall)::value;
    bool haveLast = false;
    // No texel yet: a value no 16-bit texel has, so the first compares unequal.
    int32_t lastTexel = -1;
    uint16_t lastCovered = 0;
    uint16_t lastPixel = 0;
    TexelPixels known;
    if constexpr (kWall) known.Clear();
    int slot = 0;
    uint64_t written = 0;
    RowSpans spans(p, dx, dy, bias, y0, x0, columns);
    for (int64_t y = y0; y <= y1; ++y) {
      int64_t e[3];
      int64_t first = 0;
      int64_t last = 0;
      spans.Next(e, first, last);
      // The rows' spans for the tiles (CoverTiles); of the walls, only ranked ones keep them.
      if ((!kWall || kRankedWall) && tiles != nullptr) {
        m_spans[static_cast<size_t>(2 * (y - y0))] = x0 + first;
        m_spans[static_cast<size_t>(2 * (y - y0) + 1)] = x0 + last;
      }
      if (first > last) continue;
      const int64_t rowStart = y * width;
      const int64_t start = x0 + first;
      int64_t from = start;
      int64_t end = x0 + last;
      float* rowDepth = target.depth != nullptr ? target.depth + rowStart : nullptr;
      uint64_t* rowRanks = target.depthRanks != nullptr ? target.depthRanks + rowStart : nullptr;
      const bool ranked = kWall ? kRankedWall : rowRanks != nullptr;
      uint16_t* rowPixels = pixels + rowStart;
      // The depth runs on along the span by its step: a pixel hidden behind the depth buffer
      // costs only that and a compare. The other values are interpolated afresh at each pixel
      // drawn, from the edge values at the span's start.
      double z = spanStartDepth(e);
      if (cutRows != nullptr) {
        if (!SpanPartInFront(*cutRows, y, nearest, from, end)) continue;
        for (int64_t x = start; x < from; ++x) z += zStep;
      }
      // The edge values at the span's start, exact in doubles on a wall (EdgesExactInDoubles).
      const Double2 rowEdges01 = {static_cast<double>(e[0]), static_cast<double>(e[1])};
      const double rowEdge2 = static_cast<double>(e[2]);
      for (int64_t x = from; x <= end; ++x, z += zStep) {
        float zf = static_cast<float>(z);
        if ((kWall || rowDepth != nullptr) && !(zf <= rowDepth[x])) {
          do {
            if (++x > end) break;
            z += zStep;
            zf = static_cast<float>(z);
          } while (!(zf <= rowDepth[x]));
          if (x > end) break;
        }
        // An equal depth set by a draw of a higher rank keeps its pixel.
        if (ranked && zf == rowDepth[x] && rank < rowRanks[x]) continue;
        uint16_t& dst = rowPixels[x];
        float out[4];
        if (!kWall && constantShade) {
          // Only blended triangles come here (the others took the flat spans above).
          if (!haveLast || dst != lastCovered) {
            lastCovered = dst;
            const float d[3] = {kUnit.five[dst >> 11], kUnit.six[(dst >> 5) & 63],
                                kUnit.five[dst & 31]};
            const float a = Clamp01(shade[3]);
            const float fs = BlendFactor(s.srcBlend, a), fd = BlendFactor(s.destBlend, a);
            for (int c = 0; c < 3; ++c) out[c] = shade[c] * fs + d[c] * fd;
            lastPixel = PixelFromRgb((To8(out[0]) << 16) | (To8(out[1]) << 8) | To8(out[2]));
            haveLast = true;
          }
          dst = lastPixel;
          if (rowDepth != nullptr) {
            rowDepth[x] = zf;
            if (ranked) rowRanks[x] = rank;
          }
          ++written;
          continue;
        }
        const int64_t i = x - start;
        double l0, l1, l2;
        if constexpr (kWall) {
          // The integer sums below, converted, are these doubles: one conversion, not three.
          const double at = static_cast<double>(i);
          const Double2 l01 = (rowEdges01 - edgeSteps01 * at) * invArea;
          l0 = l01[0];
          l1 = l01[1];
          l2 = (rowEdge2 - edgeStep2 * at) * invArea;
        } else {
          l0 = static_cast<double>(e[0] - step[0] * i) * invArea;
          l1 = static_cast<double>(e[1] - step[1] * i) * invArea;
          l2 = static_cast<double>(e[2] - step[2] * i) * invArea;
        }
        const double iw = l0 * p[0].invW + l1 * p[1].invW + l2 * p[2].invW;
        const double w = 1.0 / iw;
        if (!kWall && !oneColour) {
          for (int c = 0; c < 4; ++c) {
            diffuse[c] = static_cast<float>(
                (l0 * p[0].colour[c] + l1 * p[1].colour[c] + l2 * p[2].colour[c]) * w);
          }
        }
        if (kWall || s.texture != nullptr) {
          uint16_t bits;
          if constexpr (kWall) {
            // Both coordinates at once, each lane the sum below.
            const Double2 uv =
                (Double2{l0, l0} * uv0 + Double2{l1, l1} * uv1 + Double2{l2, l2} * uv2) * w;
            bits = sampler.MaskedPair(__builtin_convertvector(uv, Float2));
          } else {
            const float u =
                static_cast<float>((l0 * p[0].uv[0] + l1 * p[1].uv[0] + l2 * p[2].uv[0]) * w);
            const float t =
                static_cast<float>((l0 * p[0].uv[1] + l1 * p[1].uv[1] + l2 * p[2].uv[1]) * w);
            bits = sampler(u, t);
          }
          if constexpr (kWall) {
            slot = TexelPixels::SlotOf(bits);
            if (known.texel[slot] == bits) {
              dst = known.pixel[slot];
              rowDepth[x] = zf;
              if (ranked) rowRanks[x] = rank;
              ++written;
              continue;
            }
            known.texel[slot] = bits;
          } else if (reuseTexel && bits == lastTexel) {
            // The same texel under one colour without blending gives the same pixel.
            dst = lastPixel;
            if (rowDepth != nullptr) {
              rowDepth[x] = zf;
              if (ranked) rowRanks[x] = rank;
            }
            ++written;
            continue;
          }
          lastTexel = bits;
          UnpackTexel(s.texture, bits, texel);
        }
        for (int c = 0; c < 3; ++c) out[c] = colourStage(c);
        if (!kWall && s.alphaBlend != 0) {
          out[3] = alphaStage(3);
          const float d[3] = {kUnit.five[dst >> 11], kUnit.six[(dst >> 5) & 63],
                              kUnit.five[dst & 31]};
          const float a = Clamp01(out[3]);
          const float fs = BlendFactor(s.srcBlend, a), fd = BlendFactor(s.destBlend, a);
          for (int c = 0; c < 3; ++c) out[c] = out[c] * fs + d[c] * fd;
        }
        dst = PixelFromRgb((To8(out[0]) << 16) | (To8(out[1]) << 8) | To8(out[2]));
        lastPixel = dst;
        haveLast = true;
        if constexpr (kWall) known.pixel[slot] = dst;
        if (kWall || rowDepth != nullptr) {
          rowDepth[x] = zf;
          if (ranked) rowRanks[x] = rank;
        }
        ++written;
      }
    }
    return written;
  };
  // A pixel's coordinates are the vertices' weighted by non-negative weights: no larger than
  // the largest of them, but for roundings.
  double largestUv = 0.0;
  for (int i = 0; i < 3; ++i) {
    largestUv = std::max({largestUv, std::fabs(static_cast<double>(v[i]->uv[0])),
                          std::fabs(static_cast<double>(v[i]->uv[1]))});
  }
  const bool texturedWall = reuseTexel && s.texture != nullptr && target.depth != nullptr &&
                            sampler.widthMask != 0 && sampler.heightMask != 0 &&
                            sampler.InSmallRange(largestUv) && EdgesExactInDoubles(p);
  uint64_t written = 0;
  if (!texturedWall) {
    written = drawSpans(std::false_type{}, std::false_type{});
  } else if (target.depthRanks != nullptr) {
    written = drawSpans(std::true_type{}, std::true_type{});
  } else {
    written = drawSpans(std::true_type{}, std::false_type{});
  }
  counters.pixelsWritten += written;
  // (The spans of a textured wall are kept only where ranks are, with the tiles.)
  if (tiles != nullptr && written != 0 && (!texturedWall || target.depthRanks != nullptr)) {
    CoverTiles(*tiles, p, dx, dy, invArea, farthestZ, nearest, x0, y0, x1, y1, m_spans.data(),
               m_tileRows);
  }
  return false;
}

}  // namespace relief3d::device
