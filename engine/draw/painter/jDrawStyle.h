// One style of a chart object: how one layer of the object is drawn. A chart object carries its
// own look as a style text (up to kMaxStyles style strings, see jStyleString.h); each style
// string parses into one jDrawStyle, and the drawing routines draw an object's styles in order,
// so a later style lies over an earlier one (a wide dark casing, then a narrower light core).
//
// Units: lengths (x, y, width, offset, the dash lists) are hundredths of a map millimetre, which
// the painter multiplies by its pixels per 0.01 mm; sizes are typographic points; the colour is
// 0x00BBGGRR. A cleared record (all zero, empty face, empty lists) is the default every parse
// starts from.
//
// The record is fixed-size and holds no pointers, so a painter keeps its style slots in one
// scratch block and parses every object's styles into it without allocating. Each list keeps
// its count in its first element; the accessors below bound that count, so a record whose
// counts were damaged still reads inside its arrays.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Style strings read from one style text; further ones are ignored.
inline constexpr int kMaxStyles = 16;
// Face names of the font file hold at most 31 characters.
inline constexpr int kStyleFaceChars = 31;
// The longest glyph run a line style draws.
inline constexpr int kStyleGlyphCodes = 32;
// A dash list is 64 doubles: its count, then up to 63 values.
inline constexpr int kStyleListValues = 63;

struct jDrawStyle {
  // Font face ("S52-C", "S52-1" ... for map symbols), zero-terminated; empty = no face.
  char16_t face[kStyleFaceChars + 1] = {};
  // Font or symbol size, points (already multiplied by the style's z factor).
  double size = 0.0;
  // glyphs[0] = count, then the glyph codes (characters of the face).
  uint16_t glyphs[1 + kStyleGlyphCodes] = {};
  // dashes[0] = count (a whole number), then lengths in 0.01 mm: the dash pattern and glyph
  // spacing of lines, the x step of area patterns.
  double dashes[1 + kStyleListValues] = {};
  // Same form: the y step of area patterns.
  double dashes2[1 + kStyleListValues] = {};
  // 0x00BBGGRR.
  uint32_t colour = 0;
  // Offsets, 0.01 mm (y grows downwards).
  double x = 0.0;
  double y = 0.0;
  // Line width, 0.01 mm.
  double width = 0.0;
  // Parallel offset of a line, 0.01 mm; for point symbols a rotation in degrees.
  double offset = 0.0;
  // 1: the object's own colour (and, for lines, width) attributes replace the style's.
  uint8_t useObjectValues = 0;

  void Clear() { *this = jDrawStyle{}; }

  std::u16string_view Face() const {
    size_t n = 0;
    while (n < kStyleFaceChars && face[n] != 0) ++n;
    return {face, n};
  }
  int GlyphCount() const { return glyphs[0] < kStyleGlyphCodes ? glyphs[0] : kStyleGlyphCodes; }
  std::span<const uint16_t> Glyphs() const {
    return {glyphs + 1, static_cast<size_t>(GlyphCount())};
  }
  int DashCount() const { return ListCount(dashes); }
  std::span<const double> Dashes() const { return {dashes + 1, static_cast<size_t>(DashCount())}; }
  int Dash2Count() const { return ListCount(dashes2); }
  std::span<const double> Dashes2() const {
    return {dashes2 + 1, static_cast<size_t>(Dash2Count())};
  }

  // The count in a list's first element, bounded to 0..kStyleListValues.
  static int ListCount(const double* list) {
    const double n = list[0];
    if (!(n >= 1.0)) return 0;  // also NaN
    return n >= kStyleListValues ? kStyleListValues : static_cast<int>(n);
  }
};
