// Glyph outlines of a TrueType font read with FreeType, in font units of the glyph file (the
// caller's scale turns the TrueType font's own units into them).
#pragma once

#include <memory>
#include <string>

#include "tools/oafgen/GlyphShape.h"

namespace oafgen {

class TrueTypeSource {
 public:
  TrueTypeSource();
  ~TrueTypeSource();
  TrueTypeSource(const TrueTypeSource&) = delete;
  TrueTypeSource& operator=(const TrueTypeSource&) = delete;

  // False (with a message in error) when the file cannot be opened as a scalable font.
  bool Open(const std::string& path, std::string* error);
  // The font's own line metrics, in its design units.
  int UnitsPerEm() const;
  int Ascender() const;   // above the baseline, positive
  int Descender() const;  // below the baseline, positive

  // The glyph of a character scaled by `scale` (glyph-file units per design unit): its curves,
  // the same flattened to whole units, and its advance. False when the font has no glyph for it.
  bool Glyph(char32_t code, double scale, GlyphSource* source, int* advance) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace oafgen
