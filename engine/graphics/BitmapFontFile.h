// The font file "system.oaf": glyph outlines of the program's own bitmap fonts.
//
// Little-endian throughout. The file is a u16 face-header size (always kOafFaceHeaderBytes),
// a byte face count F, then F face blocks one after the other. A face block is its 92-byte
// header followed by four tables whose lengths the header gives:
//   character map   M x u16          glyph index of UTF-16 code c < M; 0 = no glyph of its own
//   advance widths  V x G x i16      entry v x G + g: advance of glyph g in variant v
//   outline offsets (V x G + 1) x u32  entry v x G + g: first point of that glyph; the points of
//                                    a glyph run up to the next entry; the last entry is the
//                                    total point count N
//   outline data    D x u16          N x words (i16), then N y words of the same points
// A y word holds y in bits 0..13 (unsigned, downwards from the top of the line cell) and, in
// bit 14, the flag that starts a new contour at that point. A glyph's contours are filled
// together with the even-odd rule, so overlapping contours leave holes.
//
// Lengths are in 1/256 of the text size. A line cell is 256 high; its em box (the text's own
// height: the text size is the line height) runs from 128 to 384, with the baseline at
// 128 + ascent. Variants are the style forms of a face: the header maps each style
// s = bold + 2 x italic + 4 x halo to one of the V stored variants; halo variants are the
// fattened outlines drawn behind text.
//
// The loader (drawText.cpp) reads this; the font generator (tools/oafgen) writes it with
// AppendOafFace below.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "the font file's records are copied as they are stored");

inline constexpr uint16_t kOafFaceHeaderBytes = 92;
inline constexpr int kOafFaceNameChars = 32;      // UTF-16 units, NUL included
inline constexpr int kOafStyleCount = 8;          // bold + 2 x italic + 4 x halo
inline constexpr uint16_t kOafYMask = 0x3FFF;     // y of an outline point
inline constexpr uint16_t kOafMoveFlag = 0x4000;  // the point starts a contour
inline constexpr int kOafEmTop = 128;             // top of the em box in a line cell
inline constexpr int kOafLineHeight = 256;        // the text size

#pragma pack(push, 1)
// The face header as stored.
struct OafFaceHeader {
  char16_t name[kOafFaceNameChars];  // NUL-terminated, zero-padded
  int16_t internalLeading;           // 1/256 of the text size
  int16_t ascent;
  int16_t descent;
  uint8_t variantOfStyle[kOafStyleCount];
  uint8_t variantCount;  // V
  uint8_t reserved1;
  uint16_t glyphCount;  // G: glyphs per variant
  uint16_t reserved2;
  uint32_t dataWords;  // D
  uint16_t mapLength;  // M
  uint16_t reserved3;
};
#pragma pack(pop)
static_assert(sizeof(OafFaceHeader) == kOafFaceHeaderBytes);
static_assert(offsetof(OafFaceHeader, internalLeading) == 64);
static_assert(offsetof(OafFaceHeader, variantOfStyle) == 70);
static_assert(offsetof(OafFaceHeader, variantCount) == 78);
static_assert(offsetof(OafFaceHeader, glyphCount) == 80);
static_assert(offsetof(OafFaceHeader, dataWords) == 84);
static_assert(offsetof(OafFaceHeader, mapLength) == 88);

inline OafFaceHeader ReadOafFaceHeader(const uint8_t* bytes) {
  OafFaceHeader header;
  std::memcpy(&header, bytes, sizeof(header));
  return header;
}

inline void WriteOafFaceHeader(const OafFaceHeader& header, uint8_t* bytes) {
  std::memcpy(bytes, &header, sizeof(header));
}

// One face as the writer takes it: the header (whose counts AppendOafFace fills from the
// tables) and the four tables.
struct OafFaceTables {
  OafFaceHeader header{};
  std::vector<uint16_t> charMap;  // M entries
  std::vector<int16_t> widths;    // V x G entries
  std::vector<uint32_t> offsets;  // V x G + 1 entries
  std::vector<uint16_t> outline;  // x words then y words
};

// Appends the face block; false when a table is too long for its count field or the tables do
// not agree with each other (nothing is appended then).
inline bool AppendOafFace(std::string& out, const OafFaceTables& face) {
  OafFaceHeader header = face.header;
  const size_t variants = header.variantCount;
  const size_t glyphs = face.widths.size() / (variants ? variants : 1);
  if (variants == 0 || glyphs == 0 || glyphs > 0xFFFF || face.widths.size() != variants * glyphs ||
      face.offsets.size() != variants * glyphs + 1 || face.charMap.size() > 0xFFFF ||
      face.outline.size() > 0xFFFFFFFFu || face.outline.size() < 2 * size_t{face.offsets.back()}) {
    return false;
  }
  header.glyphCount = static_cast<uint16_t>(glyphs);
  header.mapLength = static_cast<uint16_t>(face.charMap.size());
  header.dataWords = static_cast<uint32_t>(face.outline.size());
  uint8_t bytes[kOafFaceHeaderBytes];
  WriteOafFaceHeader(header, bytes);
  out.append(reinterpret_cast<const char*>(bytes), sizeof(bytes));
  auto append = [&out](const auto& table) {
    out.append(reinterpret_cast<const char*>(table.data()),
               table.size() * sizeof(typename std::decay_t<decltype(table)>::value_type));
  };
  append(face.charMap);
  append(face.widths);
  append(face.offsets);
  append(face.outline);
  return true;
}

// The whole file: header size, face count, faces. Empty when a face cannot be written or there
// are more than 255 faces.
inline std::string WriteOafFile(const std::vector<OafFaceTables>& faces) {
  if (faces.empty() || faces.size() > 0xFF) return {};
  std::string out;
  const uint16_t headerBytes = kOafFaceHeaderBytes;
  out.append(reinterpret_cast<const char*>(&headerBytes), sizeof(headerBytes));
  out.push_back(static_cast<char>(faces.size()));
  for (const OafFaceTables& face : faces) {
    if (!AppendOafFace(out, face)) return {};
  }
  return out;
}
