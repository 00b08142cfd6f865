// The characters the program's glyph font "system.oaf" holds a glyph of. The font generator
// (tools/oafgen) writes exactly these, and text conversions ask here which letters they may keep,
// so a name is never drawn with a replacement box where a plainer letter would do.
#pragma once

#include <cstdint>

struct FontCharacterRange {
  char32_t first;
  char32_t last;  // inclusive
};

// ASCII, Latin-1, Latin Extended-A and the Cyrillic of the Slavic alphabets.
inline constexpr FontCharacterRange kFontCharacterRanges[] = {
    {0x20, 0x7E}, {0xA0, 0xFF}, {0x100, 0x17F}, {0x400, 0x45F}};

// The extras of code pages 1252 and 1251 beyond those ranges, Ґ ґ, the numero sign and the four
// arrows.
inline constexpr char32_t kFontCharacterExtras[] = {
    0x192,  0x2C6,  0x2DC,  0x490,  0x491,  0x2013, 0x2014, 0x2018, 0x2019,
    0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030,
    0x2039, 0x203A, 0x20AC, 0x2116, 0x2122, 0x2190, 0x2191, 0x2192, 0x2193};

constexpr bool FontHasCharacter(char32_t c) {
  for (const FontCharacterRange& range : kFontCharacterRanges) {
    if (c >= range.first && c <= range.last) return true;
  }
  for (const char32_t extra : kFontCharacterExtras) {
    if (c == extra) return true;
  }
  return false;
}
