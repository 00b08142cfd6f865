// Turns glyph sources into contours the engine can fill with the even-odd rule, and makes the
// halo (fattened) outlines, checking each result against FreeType's own rendering.
//
// TrueType outlines and symbol constructions are meant to be filled with the non-zero rule:
// their contours may overlap (accents on letters, strokes of a symbol), which the even-odd
// rule would turn into holes. A glyph whose flattened contours fill the same under both rules
// is kept as it is; any other shape is rendered finely with the non-zero rule and its boundary
// traced back into contours (marching squares on the coverage, simplified, rounded to whole
// font units), which by construction never cross. Halos are the plain outline united with
// FreeType's round-joined stroke of it, traced the same way.
//
// The check renders the result with the even-odd rule and the source with the non-zero rule
// at one pixel per font unit and looks at every pixel well inside or well outside the source
// (its 3 x 3 neighbourhood wholly covered or wholly empty): there the two must agree within
// half a pixel's coverage. Rounding and simplification move edges by less than a unit, so only
// real faults (holes, lost parts, stray fill) fail it.
//
// Each instance owns a FreeType library and is used by one thread.
#pragma once

#include <memory>
#include <vector>

#include "tools/oafgen/GlyphShape.h"

namespace oafgen {

class OutlineCleaner {
 public:
  OutlineCleaner();
  ~OutlineCleaner();
  OutlineCleaner(const OutlineCleaner&) = delete;
  OutlineCleaner& operator=(const OutlineCleaner&) = delete;

  bool Ok() const;
  // The plain glyph of a source.
  GlyphOutline Plain(const GlyphSource& source);
  // The plain outline grown by radius font units all round. A solid halo fills the shape's
  // holes too (a backdrop for symbols with cut-out parts); otherwise holes only shrink.
  GlyphOutline Halo(const std::vector<IntContour>& plain, double radius, bool solid);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Polygons of whole units from a flattened outline: rounded, repeated points and spikes removed,
// contours of fewer than three points dropped.
std::vector<IntContour> RoundContours(const std::vector<Contour>& contours);

}  // namespace oafgen
