/*
 * Loads a scalable font with FreeType and gives each character's glyph in two forms, both
 * multiplied by the caller's scale: the raw outline (points, on/off-curve tags and contour ends),
 * and contours made by walking that outline through the four callbacks here, which turn every
 * curve into straight pieces. The callbacks share one Flattener through FreeType's user pointer.
 * Open must succeed before any metric or glyph call, since those read the face without checking
 * it.
 */
#include "tools/oafgen/TrueTypeSource.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

#include "tools/oafgen/OutlineCleaner.h"

namespace oafgen {
namespace {

// Curves are flattened until no chord strays further than this from its curve (font units).
constexpr double kFlattenTolerance = 0.2;

// Each callback appends to contours.back(), so a move_to must open a contour first; last is the
// pen point where the next curve starts.
struct Flattener {
  double scale;
  std::vector<Contour> contours;
  Vec2 last;

  Vec2 At(const FT_Vector* v) const { return {v->x * scale, v->y * scale}; }
  void LineTo(const Vec2& p) {
    contours.back().push_back(p);
    last = p;
  }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  f->contours.emplace_back();
  f->LineTo(f->At(to));
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  f->LineTo(f->At(to));
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  const Vec2 p0 = f->last, p1 = f->At(control), p2 = f->At(to);
  // A quadratic strays |p0 - 2 p1 + p2| / 4 from its chord; n pieces divide that by n^2.
  const double dx = p0.x - 2 * p1.x + p2.x, dy = p0.y - 2 * p1.y + p2.y;
  const double deviation = std::sqrt(dx * dx + dy * dy) / 4;
  // Worked example: a deviation of 5 units gives sqrt(5 / 0.2) = 5 pieces, each straying 5 / 25 =
  // 0.2 units; a straight segment still gets one piece.
  const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(deviation / kFlattenTolerance))));
  // t starts at 1/n because the start point is already in the contour, and k = n lands exactly on
  // the end point.
  for (int k = 1; k <= n; ++k) {
    const double t = static_cast<double>(k) / n, u = 1 - t;
    f->LineTo({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
               u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
  }
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* f = static_cast<Flattener*>(user);
  const Vec2 p0 = f->last, p1 = f->At(c1), p2 = f->At(c2), p3 = f->At(to);
  const double ax = p0.x - 2 * p1.x + p2.x, ay = p0.y - 2 * p1.y + p2.y;
  const double bx = p1.x - 2 * p2.x + p3.x, by = p1.y - 2 * p2.y + p3.y;
  // The cubic's bound is 0.75 times the larger of its two second differences, then split the same
  // way as the quadratic.
  const double deviation = 0.75 * std::max(std::hypot(ax, ay), std::hypot(bx, by));
  const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(deviation / kFlattenTolerance))));
  for (int k = 1; k <= n; ++k) {
    const double t = static_cast<double>(k) / n, u = 1 - t;
    const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    f->LineTo({w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
               w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y});
  }
  return 0;
}

}  // namespace

struct TrueTypeSource::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

TrueTypeSource::TrueTypeSource() : m_impl(std::make_unique<Impl>()) {}

// The face belongs to the library, so it is released first; the null checks cover an Open that
// failed partway or was never called.
TrueTypeSource::~TrueTypeSource() {
  if (m_impl->face) FT_Done_Face(m_impl->face);
  if (m_impl->library) FT_Done_FreeType(m_impl->library);
}

bool TrueTypeSource::Open(const std::string& path, std::string* error) {
  if (FT_Init_FreeType(&m_impl->library) != 0) {
    *error = "FreeType cannot start";
    return false;
  }
  if (FT_New_Face(m_impl->library, path.c_str(), 0, &m_impl->face) != 0) {
    *error = "cannot open " + path;
    // Keeps the destructor from releasing a face that was never made.
    m_impl->face = nullptr;
    return false;
  }
  if (!FT_IS_SCALABLE(m_impl->face)) {
    *error = path + " is not a scalable font";
    return false;
  }
  return true;
}

int TrueTypeSource::UnitsPerEm() const { return m_impl->face->units_per_EM; }
int TrueTypeSource::Ascender() const { return m_impl->face->ascender; }
// FreeType stores the descender as a negative number, so it is negated here to be positive below
// the baseline.
int TrueTypeSource::Descender() const { return -m_impl->face->descender; }

bool TrueTypeSource::Glyph(char32_t code, double scale, GlyphSource* source, int* advance) const {
  FT_Face face = m_impl->face;
  const FT_UInt index = FT_Get_Char_Index(face, code);
  // Index 0 is the font's missing-glyph slot, so it counts as no glyph.
  if (index == 0) return false;
  // With no scaling the points stay in design units, so scale alone maps them; bitmap-only glyphs
  // are refused.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    return false;
  }
  const FT_Outline& outline = face->glyph->outline;
  source->kind = GlyphSource::Kind::kCurves;
  // Cleared first so a reused source holds only this glyph.
  source->curves = {};
  for (int i = 0; i < outline.n_points; ++i) {
    source->curves.points.push_back({outline.points[i].x * scale, outline.points[i].y * scale});
    source->curves.tags.push_back(outline.tags[i]);
  }
  for (int i = 0; i < outline.n_contours; ++i)
    source->curves.contourEnds.push_back(outline.contours[i]);

  Flattener flattener{scale, {}, {}};
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  FT_Outline copy = outline;
  if (FT_Outline_Decompose(&copy, &funcs, &flattener) != 0) return false;
  source->flattened = RoundContours(flattener.contours);
  *advance = static_cast<int>(std::lround(face->glyph->metrics.horiAdvance * scale));
  return true;
}

}  // namespace oafgen
