// Writes font files of the program's own glyph format for tests, byte by byte from the
// format's description (never through the loader's own records):
//   u16 face header size (92), byte face count, then per face the 92-byte header (64 bytes
//   UTF-16 name, i16 internal leading, i16 ascent, i16 descent, 8 bytes variant per style,
//   byte variant count V, 1 reserved, u16 glyph count G, 2 reserved, u32 outline words D,
//   u16 map length M, 2 reserved), the character map (M x u16), advance widths (V x G x i16),
//   outline offsets (V x G + 1 x u32) and outline data (N x words i16, then N y words u16:
//   y in bits 0..13, bit 14 = the point starts a contour).
// Lengths are 1/256 of the text size; y runs down from the top of the line cell, whose em box
// spans 128..384. Every count the header carries is derived from the tables unless a test
// overrides it to build a broken file; the table offsets of the result let tests corrupt
// single entries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct FontPoint {
  int16_t x = 0;
  uint16_t y = 0;
  bool move = false;
};

struct FontGlyph {
  int16_t advance = 0;
  std::vector<FontPoint> points;
};

// Appends a closed rectangle contour: move to (x0, y0), lines round to (x0, y0) again.
void AddRect(FontGlyph& glyph, int x0, int y0, int x1, int y1);

struct FontFace {
  std::u16string name;
  int16_t internalLeading = 0;
  int16_t ascent = 192;
  int16_t descent = 64;
  std::array<uint8_t, 8> variantOfStyle{};       // style bold + 2 x italic + 4 x halo -> variant
  std::vector<std::vector<FontGlyph>> variants;  // [variant][glyph], equal glyph counts
  std::vector<uint16_t> charMap;
  // Overrides of derived header fields, for broken files.
  std::optional<uint8_t> variantCount;
  std::optional<uint16_t> glyphCount;
  std::optional<uint32_t> dataWords;
  std::optional<uint16_t> mapLength;
  bool unterminatedName = false;  // fill all 32 name characters, no NUL
};

// Byte offsets of one face's parts in the built file.
struct FontFaceOffsets {
  size_t header = 0;
  size_t charMap = 0;
  size_t widths = 0;
  size_t offsets = 0;
  size_t outline = 0;
  uint32_t pointCount = 0;
};

struct BuiltFont {
  std::string bytes;
  std::vector<FontFaceOffsets> faces;
};

class FontBuilder {
 public:
  FontBuilder& HeaderSize(uint16_t size);
  // Overrides the face-count byte (else the number of faces added).
  FontBuilder& FaceCount(uint8_t count);
  FontBuilder& Add(FontFace face);
  BuiltFont Build() const;

 private:
  uint16_t m_headerSize = 92;
  std::optional<uint8_t> m_faceCount;
  std::vector<FontFace> m_faces;
};

// A small face of rectangles whose pixels are easy to work out. Ascent 192, descent 64,
// internal leading 16; the map holds 128 codes. Glyphs (x, y ranges in 1/256 of the size):
//   0 replacement box: 0..128 x 128..384 with a hole 32..96 x 160..352, advance 128
//   1 'A' the whole em box 0..256 x 128..384, advance 256
//   2 'B' its left half 0..128 x 128..384, advance 256
//   3 'C' a block above the baseline 0..128 x 192..320, advance 256
//   4 ' ' no outline, advance 64
// Variant 0 is plain; variant 1 (bold) makes 'A' start at y 64 and 'B', 'C' 192 wide; variant
// 2 (halo) grows every outline by 32 on each side. Styles: bold and bold italic -> 1, any halo
// style -> 2, the rest -> 0. Advances are the same in every variant.
FontFace BlockTestFace(std::u16string name);

// Little-endian patches of a built file.
void PutU16(std::string& bytes, size_t at, uint16_t value);
void PutU32(std::string& bytes, size_t at, uint32_t value);

}  // namespace testsupport
