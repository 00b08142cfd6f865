#include "tools/oafgen/OutlineCleaner.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

namespace oafgen {
namespace {

// Pixels per font unit when tracing a plain shape, tracing a halo, and checking.
constexpr double kTraceScale = 4.0;
constexpr double kHaloTraceScale = 2.0;
constexpr double kCheckScale = 1.0;
// Largest distance, in font units, a simplified contour may stray from the traced one: finer
// for plain glyphs, coarser for halos (drawn behind the text, and filled as often).
constexpr double kSimplifyTolerance = 0.2;
constexpr double kHaloSimplifyTolerance = 0.4;
// Coverage levels: a pixel counts as wholly covered or empty beyond these, and a check pixel
// fails when the two renderings differ by more than kMismatch.
constexpr int kFull = 250;
constexpr int kEmpty = 5;
constexpr int kMismatch = 128;
// Samples above this are inside (the 0.5 coverage iso-line of a 0..255 rendering).
constexpr double kIsoLevel = 127.5;
// FreeType outlines count their points in a short.
constexpr size_t kMaxOutlinePoints = 32000;

struct Box {
  double minX = std::numeric_limits<double>::max();
  double minY = std::numeric_limits<double>::max();
  double maxX = std::numeric_limits<double>::lowest();
  double maxY = std::numeric_limits<double>::lowest();
  void Add(double x, double y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  bool Empty() const { return minX > maxX; }
  Box Grown(double d) const { return {minX - d, minY - d, maxX + d, maxY + d}; }
};

// Coverage of a region of the plane: pixel (i, j) covers font units from
// (originX + i / scale, originY + j / scale), rows bottom-up.
struct Raster {
  int width = 0;
  int height = 0;
  double originX = 0;
  double originY = 0;
  double scale = 1;
  std::vector<uint8_t> cover;
  int At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return cover[static_cast<size_t>(y) * width + x];
  }
};

Raster MakeRaster(const Box& box, double scale) {
  Raster r;
  r.scale = scale;
  r.originX = std::floor(box.minX) - 2;
  r.originY = std::floor(box.minY) - 2;
  r.width = static_cast<int>(std::ceil((box.maxX + 2 - r.originX) * scale)) + 1;
  r.height = static_cast<int>(std::ceil((box.maxY + 2 - r.originY) * scale)) + 1;
  r.cover.assign(static_cast<size_t>(r.width) * r.height, 0);
  return r;
}

// Storage for an FT_Outline in a raster's pixel space (26.6 fixed point).
class FtOutline {
 public:
  void Add(const Raster& r, double x, double y, char tag) {
    points_.push_back(
        {std::lround((x - r.originX) * r.scale * 64), std::lround((y - r.originY) * r.scale * 64)});
    tags_.push_back(tag);
  }
  void EndContour() {
    if (points_.empty() ||
        (!ends_.empty() && ends_.back() + 1 == static_cast<int>(points_.size()))) {
      return;
    }
    ends_.push_back(static_cast<short>(points_.size() - 1));
  }
  bool TooLarge() const { return points_.size() > kMaxOutlinePoints; }
  FT_Outline* Get(bool evenOdd) {
    outline_.n_points = static_cast<short>(points_.size());
    outline_.n_contours = static_cast<short>(ends_.size());
    outline_.points = points_.data();
    outline_.tags = tags_.data();
    outline_.contours = ends_.data();
    outline_.flags = evenOdd ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
    return &outline_;
  }
  bool Empty() const { return points_.empty(); }

 private:
  std::vector<FT_Vector> points_;
  std::vector<char> tags_;
  std::vector<short> ends_;
  FT_Outline outline_{};
};

FtOutline FromCurves(const CurveOutline& curves, const Raster& r) {
  FtOutline out;
  size_t first = 0;
  for (int16_t end : curves.contourEnds) {
    for (size_t i = first; i <= static_cast<size_t>(end) && i < curves.points.size(); ++i) {
      out.Add(r, curves.points[i].x, curves.points[i].y, curves.tags[i]);
    }
    out.EndContour();
    first = static_cast<size_t>(end) + 1;
  }
  return out;
}

template <class C>
FtOutline FromPolygons(const std::vector<C>& contours, const Raster& r) {
  FtOutline out;
  for (const auto& contour : contours) {
    if (contour.size() < 3) continue;
    for (const auto& p : contour) out.Add(r, p.x, p.y, FT_CURVE_TAG_ON);
    out.EndContour();
  }
  return out;
}

struct SpanTarget {
  Raster* raster;
};

// Composes spans into the raster by taking the larger coverage (a union of shapes).
void ComposeSpans(int y, int count, const FT_Span* spans, void* user) {
  Raster& r = *static_cast<SpanTarget*>(user)->raster;
  if (y < 0 || y >= r.height) return;
  uint8_t* row = r.cover.data() + static_cast<size_t>(y) * r.width;
  for (int i = 0; i < count; ++i) {
    const int x0 = std::max<int>(spans[i].x, 0);
    const int x1 = std::min<int>(spans[i].x + spans[i].len, r.width);
    for (int x = x0; x < x1; ++x) row[x] = std::max<uint8_t>(row[x], spans[i].coverage);
  }
}

struct BoxOf {
  static Box Of(const CurveOutline& c) {
    Box b;
    for (const Vec2& p : c.points) b.Add(p.x, p.y);
    return b;
  }
  template <class C>
  static Box Of(const std::vector<C>& contours) {
    Box b;
    for (const auto& contour : contours) {
      for (const auto& p : contour) b.Add(p.x, p.y);
    }
    return b;
  }
};

// --- tracing --------------------------------------------------------------------------------

// Marching squares over the coverage at kIsoLevel. Samples sit at pixel centres; outside the
// raster everything is empty, so every loop closes. Saddles are resolved by the mean of their
// four samples. Loops come out in pixel coordinates.
std::vector<Contour> TraceIsoLines(const Raster& r) {
  const int W = r.width + 2;  // padded sample grid: sample (i, j) is pixel (i - 1, j - 1)
  const int H = r.height + 2;
  auto sample = [&](int i, int j) { return r.At(i - 1, j - 1); };
  auto inside = [&](int i, int j) { return sample(i, j) > kIsoLevel; };
  // Edge ids: horizontal edge from sample (i, j) to (i + 1, j) is 2 (j W + i); vertical edge
  // from (i, j) to (i, j + 1) is 2 (j W + i) + 1.
  auto hEdge = [&](int i, int j) { return 2 * (j * W + i); };
  auto vEdge = [&](int i, int j) { return 2 * (j * W + i) + 1; };
  auto edgePoint = [&](int32_t id) {
    const int32_t cell = id / 2;
    const int i = static_cast<int>(cell % W), j = static_cast<int>(cell / W);
    const bool vertical = (id & 1) != 0;
    const int i1 = vertical ? i : i + 1, j1 = vertical ? j + 1 : j;
    const double v0 = sample(i, j), v1 = sample(i1, j1);
    const double t = (kIsoLevel - v0) / (v1 - v0);
    // Pixel coordinates of sample (i, j): the centre of pixel (i - 1, j - 1).
    const double x = i - 0.5 + (vertical ? 0.0 : t);
    const double y = j - 0.5 + (vertical ? t : 0.0);
    return Vec2{x, y};
  };
  std::vector<int32_t> next(static_cast<size_t>(2) * W * H, -1);
  for (int j = 0; j + 1 < H; ++j) {
    for (int i = 0; i + 1 < W; ++i) {
      // Corners clockwise seen with y up: a top-left, b top-right, c bottom-right, d bottom-left.
      const bool a = inside(i, j + 1), b = inside(i + 1, j + 1), c = inside(i + 1, j),
                 d = inside(i, j);
      if (a == b && b == c && c == d) continue;
      const int32_t T = hEdge(i, j + 1), R = vEdge(i + 1, j), B = hEdge(i, j), L = vEdge(i, j);
      // Walking a -> b -> c -> d -> a, an edge is entered (outside to inside) or left.
      struct Crossing {
        int32_t edge;
        bool enter;
        bool present;
      };
      const Crossing cross[4] = {
          {T, !a && b, a != b}, {R, !b && c, b != c}, {B, !c && d, c != d}, {L, !d && a, d != a}};
      const int crossings = (a != b) + (b != c) + (c != d) + (d != a);
      if (crossings == 2) {
        int32_t from = -1, to = -1;
        for (const Crossing& k : cross) {
          if (!k.present) continue;
          (k.enter ? from : to) = k.edge;
        }
        next[from] = to;
        continue;
      }
      // Saddle: join around the corners on the side the centre is not on.
      const double centre =
          (sample(i, j) + sample(i + 1, j) + sample(i, j + 1) + sample(i + 1, j + 1)) / 4.0;
      const bool centreInside = centre > kIsoLevel;
      // Corner a lies between edges L and T, b between T and R, c between R and B, d between
      // B and L.
      const bool cornerInside[4] = {a, b, c, d};
      const int32_t before[4] = {L, T, R, B};
      const int32_t after[4] = {T, R, B, L};
      for (int k = 0; k < 4; ++k) {
        if (cornerInside[k] == centreInside) continue;
        // Around an inside corner the walk enters before it and leaves after it; around an
        // outside corner it enters after it and leaves before it.
        if (cornerInside[k]) {
          next[before[k]] = after[k];
        } else {
          next[after[k]] = before[k];
        }
      }
    }
  }
  std::vector<Contour> loops;
  for (size_t start = 0; start < next.size(); ++start) {
    if (next[start] < 0) continue;
    Contour loop;
    int32_t edge = static_cast<int32_t>(start);
    while (edge >= 0 && next[edge] >= 0) {
      loop.push_back(edgePoint(edge));
      const int32_t following = next[edge];
      next[edge] = -1;
      edge = following;
    }
    if (loop.size() >= 3) loops.push_back(std::move(loop));
  }
  return loops;
}

double SegmentDistance(const Vec2& p, const Vec2& a, const Vec2& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

// Douglas-Peucker over the open chain points[first..last] (indices into a loop), marking kept
// points.
void Simplify(const Contour& loop, size_t first, size_t last, double tolerance,
              std::vector<bool>& keep) {
  std::vector<std::pair<size_t, size_t>> stack{{first, last}};
  const size_t n = loop.size();
  while (!stack.empty()) {
    auto [s, e] = stack.back();
    stack.pop_back();
    if (e <= s + 1) continue;
    double worst = -1;
    size_t at = s;
    for (size_t k = s + 1; k < e; ++k) {
      const double d = SegmentDistance(loop[k % n], loop[s % n], loop[e % n]);
      if (d > worst) {
        worst = d;
        at = k;
      }
    }
    if (worst > tolerance) {
      keep[at % n] = true;
      stack.push_back({s, at});
      stack.push_back({at, e});
    }
  }
}

Contour SimplifyLoop(const Contour& loop, double tolerance) {
  const size_t n = loop.size();
  if (n < 4) return loop;
  // Split at the point farthest from the first one.
  size_t far = 0;
  double best = -1;
  for (size_t k = 1; k < n; ++k) {
    const double dx = loop[k].x - loop[0].x, dy = loop[k].y - loop[0].y;
    if (dx * dx + dy * dy > best) {
      best = dx * dx + dy * dy;
      far = k;
    }
  }
  std::vector<bool> keep(n, false);
  keep[0] = keep[far] = true;
  Simplify(loop, 0, far, tolerance, keep);
  Simplify(loop, far, n, tolerance, keep);
  Contour out;
  for (size_t k = 0; k < n; ++k) {
    if (keep[k]) out.push_back(loop[k]);
  }
  return out;
}

std::vector<IntContour> TraceRaster(const Raster& r, double tolerance) {
  std::vector<Contour> loops = TraceIsoLines(r);
  std::vector<Contour> units;
  for (Contour& loop : loops) {
    for (Vec2& p : loop) p = {r.originX + p.x / r.scale, r.originY + p.y / r.scale};
    units.push_back(SimplifyLoop(loop, tolerance));
  }
  return RoundContours(units);
}

// Whether a point lies inside a polygon (crossings of a ray to the right).
bool Inside(const IntContour& polygon, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const IntPoint& a = polygon[i];
    const IntPoint& b = polygon[j];
    if ((a.y > y) != (b.y > y) &&
        x < a.x + (y - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y)) {
      inside = !inside;
    }
  }
  return inside;
}

// The contours that bound filled area from outside: those inside an even number of others.
std::vector<IntContour> OuterContours(const std::vector<IntContour>& contours) {
  std::vector<IntContour> outer;
  for (size_t i = 0; i < contours.size(); ++i) {
    // A point just off the first vertex, so that touching contours do not confuse the test.
    const double x = contours[i][0].x + 0.25, y = contours[i][0].y + 0.125;
    int depth = 0;
    for (size_t j = 0; j < contours.size(); ++j) {
      if (j != i && Inside(contours[j], x, y)) ++depth;
    }
    if (depth % 2 == 0) outer.push_back(contours[i]);
  }
  return outer;
}

}  // namespace

std::vector<IntContour> RoundContours(const std::vector<Contour>& contours) {
  std::vector<IntContour> out;
  for (const Contour& contour : contours) {
    IntContour c;
    for (const Vec2& p : contour) {
      const IntPoint q{static_cast<int32_t>(std::lround(p.x)),
                       static_cast<int32_t>(std::lround(p.y))};
      if (c.empty() || !(c.back() == q)) c.push_back(q);
    }
    while (c.size() > 1 && c.front() == c.back()) c.pop_back();
    // Spikes (a point whose neighbours coincide) add no area.
    bool changed = true;
    while (changed && c.size() >= 3) {
      changed = false;
      for (size_t k = 0; k < c.size() && c.size() >= 3; ++k) {
        const IntPoint& prev = c[(k + c.size() - 1) % c.size()];
        const IntPoint& next = c[(k + 1) % c.size()];
        if (prev == next) {
          c.erase(c.begin() + static_cast<std::ptrdiff_t>(k));
          c.erase(c.begin() + static_cast<std::ptrdiff_t>(k % c.size()));
          changed = true;
          break;
        }
      }
    }
    int64_t area2 = 0;
    for (size_t k = 0; k < c.size(); ++k) {
      const IntPoint& a = c[k];
      const IntPoint& b = c[(k + 1) % c.size()];
      area2 += int64_t{a.x} * b.y - int64_t{b.x} * a.y;
    }
    if (c.size() >= 3 && area2 != 0) out.push_back(std::move(c));
  }
  return out;
}

struct OutlineCleaner::Impl {
  FT_Library library = nullptr;
  FT_Stroker stroker = nullptr;

  void Render(FtOutline& outline, bool evenOdd, Raster& r) const {
    if (outline.Empty()) return;
    SpanTarget target{&r};
    FT_Raster_Params params{};
    params.source = outline.Get(evenOdd);
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = ComposeSpans;
    params.user = &target;
    params.clip_box = {0, 0, r.width, r.height};
    FT_Outline_Render(library, outline.Get(evenOdd), &params);
  }

  // The ring FreeType's stroker draws along each contour, radius units either side.
  void RenderStroke(const std::vector<IntContour>& contours, double radius, Raster& r) const {
    FT_Stroker_Set(stroker, std::lround(radius * r.scale * 64), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    for (const IntContour& contour : contours) {
      FtOutline one = FromPolygons(std::vector<IntContour>{contour}, r);
      if (one.Empty()) continue;
      if (FT_Stroker_ParseOutline(stroker, one.Get(false), 0) != 0) continue;
      FT_UInt points = 0, ends = 0;
      if (FT_Stroker_GetCounts(stroker, &points, &ends) != 0 || points == 0) continue;
      if (points > kMaxOutlinePoints) continue;
      FT_Outline stroke;
      if (FT_Outline_New(library, points, static_cast<FT_Int>(ends), &stroke) != 0) continue;
      stroke.n_points = 0;
      stroke.n_contours = 0;
      FT_Stroker_Export(stroker, &stroke);
      SpanTarget target{&r};
      FT_Raster_Params params{};
      params.source = &stroke;
      params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
      params.gray_spans = ComposeSpans;
      params.user = &target;
      params.clip_box = {0, 0, r.width, r.height};
      FT_Outline_Render(library, &stroke, &params);
      FT_Outline_Done(library, &stroke);
    }
  }

  // Renders a symbol's layers in order: added layers raise the coverage, cut layers lower it.
  void RenderLayers(const std::vector<ShapeLayer>& layers, Raster& r) const {
    for (const ShapeLayer& layer : layers) {
      Raster part = r;
      std::fill(part.cover.begin(), part.cover.end(), 0);
      FtOutline outline = FromPolygons(layer.contours, r);
      Render(outline, false, part);
      for (size_t k = 0; k < r.cover.size(); ++k) {
        r.cover[k] = layer.subtract ? std::min<uint8_t>(r.cover[k], 255 - part.cover[k])
                                    : std::max(r.cover[k], part.cover[k]);
      }
    }
  }

  // Whether the contours, filled even-odd, cover what the painter covers (see the header).
  bool Matches(const std::vector<IntContour>& contours, const Box& box,
               const std::function<void(Raster&)>& paintSource, std::string* problem) const {
    Raster source = MakeRaster(box, kCheckScale);
    paintSource(source);
    Raster result = source;
    std::fill(result.cover.begin(), result.cover.end(), 0);
    FtOutline outline = FromPolygons(contours, result);
    if (outline.TooLarge()) {
      *problem = "too many points";
      return false;
    }
    Render(outline, true, result);
    int wrong = 0;
    for (int y = 0; y < source.height; ++y) {
      for (int x = 0; x < source.width; ++x) {
        int low = 255, high = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int v = source.At(x + dx, y + dy);
            low = std::min(low, v);
            high = std::max(high, v);
          }
        }
        if (low < kFull && high > kEmpty) continue;  // near an edge
        if (std::abs(source.At(x, y) - result.At(x, y)) > kMismatch) ++wrong;
      }
    }
    if (wrong > 0) {
      char text[64];
      std::snprintf(text, sizeof(text), "%d pixels differ from the source", wrong);
      *problem = text;
      return false;
    }
    return true;
  }

  std::vector<IntContour> Trace(const Box& box, double scale, double tolerance,
                                const std::function<void(Raster&)>& paint) const {
    Raster r = MakeRaster(box, scale);
    paint(r);
    return TraceRaster(r, tolerance);
  }
};

OutlineCleaner::OutlineCleaner() : m_impl(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&m_impl->library) != 0) {
    m_impl->library = nullptr;
    return;
  }
  if (FT_Stroker_New(m_impl->library, &m_impl->stroker) != 0) m_impl->stroker = nullptr;
}

OutlineCleaner::~OutlineCleaner() {
  if (m_impl->stroker) FT_Stroker_Done(m_impl->stroker);
  if (m_impl->library) FT_Done_FreeType(m_impl->library);
}

bool OutlineCleaner::Ok() const { return m_impl->library && m_impl->stroker; }

GlyphOutline OutlineCleaner::Plain(const GlyphSource& source) {
  GlyphOutline result;
  const Impl& impl = *m_impl;
  std::function<void(Raster&)> paint;
  Box box;
  switch (source.kind) {
    case GlyphSource::Kind::kCurves:
      box = BoxOf::Of(source.curves);
      paint = [&](Raster& r) {
        FtOutline outline = FromCurves(source.curves, r);
        impl.Render(outline, false, r);
      };
      result.contours = source.flattened;
      break;
    case GlyphSource::Kind::kLayers:
      for (const ShapeLayer& layer : source.layers) {
        if (!layer.subtract) {
          const Box b = BoxOf::Of(layer.contours);
          box.Add(b.minX, b.minY);
          box.Add(b.maxX, b.maxY);
        }
      }
      paint = [&](Raster& r) { impl.RenderLayers(source.layers, r); };
      break;
    case GlyphSource::Kind::kPolygons:
      box = BoxOf::Of(source.polygons);
      paint = [&](Raster& r) {
        FtOutline outline = FromPolygons(source.polygons, r);
        impl.Render(outline, true, r);
      };
      result.contours = source.polygons;
      break;
  }
  if (box.Empty()) return result;  // a glyph without outline (a space)
  std::string problem;
  if (source.kind == GlyphSource::Kind::kLayers ||
      !impl.Matches(result.contours, box, paint, &problem)) {
    result.contours = impl.Trace(box, kTraceScale, kSimplifyTolerance, paint);
    result.traced = true;
    problem.clear();
    if (!impl.Matches(result.contours, box, paint, &problem)) {
      result.bad = true;
      result.problem = problem;
    }
  }
  return result;
}

GlyphOutline OutlineCleaner::Halo(const std::vector<IntContour>& plain, double radius, bool solid) {
  GlyphOutline result;
  result.traced = true;
  const Box box = BoxOf::Of(plain);
  if (box.Empty()) return result;
  const Box grown = box.Grown(radius + 1);
  const Impl& impl = *m_impl;
  const std::vector<IntContour> shape = solid ? OuterContours(plain) : plain;
  auto paint = [&](Raster& r) {
    FtOutline outline = FromPolygons(shape, r);
    impl.Render(outline, !solid, r);
    impl.RenderStroke(shape, radius, r);
  };
  result.contours = impl.Trace(grown, kHaloTraceScale, kHaloSimplifyTolerance, paint);
  std::string problem;
  if (!impl.Matches(result.contours, grown, paint, &problem)) {
    result.bad = true;
    result.problem = problem;
  }
  return result;
}

}  // namespace oafgen
