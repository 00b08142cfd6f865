// Shapes of glyphs on their way into the font file. All lengths are font units: 1/256 of the
// text size, x to the right of the pen, y UP from the baseline (the file stores y downwards
// from the top of the line cell; oafgen.cpp turns one into the other at the end).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace oafgen {

struct Vec2 {
  double x = 0;
  double y = 0;
};

// A closed polygon; the closing edge back to the first point is implied.
using Contour = std::vector<Vec2>;

struct IntPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const IntPoint&) const = default;
};
// A closed polygon of whole font units, no point repeated, the closing edge implied.
using IntContour = std::vector<IntPoint>;

// An outline as a TrueType font gives it: points with FreeType's curve tags (on-curve,
// conic or cubic control point) and the index of each contour's last point.
struct CurveOutline {
  std::vector<Vec2> points;
  std::vector<char> tags;
  std::vector<int16_t> contourEnds;
};

// One step of a symbol's construction: its contours (filled with the non-zero rule) are added
// to the shape, or cut out of it.
struct ShapeLayer {
  bool subtract = false;
  std::vector<Contour> contours;
};

// Where a glyph comes from.
struct GlyphSource {
  enum class Kind { kCurves, kLayers, kPolygons };
  Kind kind = Kind::kPolygons;
  CurveOutline curves;                // kCurves: the font's outline, filled non-zero
  std::vector<IntContour> flattened;  // kCurves: the same flattened to whole units
  std::vector<ShapeLayer> layers;     // kLayers: a symbol, built layer by layer
  std::vector<IntContour> polygons;   // kPolygons: contours filled even-odd, used as they are
};

// A glyph ready for the file, with what the checks found.
struct GlyphOutline {
  std::vector<IntContour> contours;
  bool traced = false;  // rebuilt from a rendering because the contours overlapped
  bool bad = false;     // does not fill the same as its source
  std::string problem;
};

}  // namespace oafgen
