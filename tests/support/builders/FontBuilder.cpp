/*
 * Serializes glyph fonts for tests: faces are gathered by Add, and Build lays each one out in the
 * order header, character map, advance widths, outline offsets and outline words. It records where
 * each part starts so tests can patch single entries with PutU16 and PutU32. Counts that the
 * caller leaves unset are derived from the tables. For example, BlockTestFace has 25 points per
 * variant and 3 variants, so it gets 75 points and 150 data words. All multi-byte values are
 * written low byte first.
 */
#include "tests/support/builders/FontBuilder.h"

#include <algorithm>

namespace testsupport {
namespace {

void AppendU8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }

void AppendU16(std::string& out, uint16_t v) {
  AppendU8(out, static_cast<uint8_t>(v & 0xFF));
  AppendU8(out, static_cast<uint8_t>(v >> 8));
}

void AppendU32(std::string& out, uint32_t v) {
  AppendU16(out, static_cast<uint16_t>(v & 0xFFFF));
  AppendU16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

// The fifth point repeats the first, so the contour is written closed. Only the first point
// carries the move flag.
void AddRect(FontGlyph& glyph, int x0, int y0, int x1, int y1) {
  auto point = [&](int x, int y, bool move) {
    glyph.points.push_back({static_cast<int16_t>(x), static_cast<uint16_t>(y), move});
  };
  point(x0, y0, true);
  point(x1, y0, false);
  point(x1, y1, false);
  point(x0, y1, false);
  point(x0, y0, false);
}

FontBuilder& FontBuilder::HeaderSize(uint16_t size) {
  m_headerSize = size;
  return *this;
}

FontBuilder& FontBuilder::FaceCount(uint8_t count) {
  m_faceCount = count;
  return *this;
}

FontBuilder& FontBuilder::Add(FontFace face) {
  m_faces.push_back(std::move(face));
  return *this;
}

// Each face header is written with the same 92-byte layout whatever HeaderSize says; only the size
// field changes. The default face count is the number of faces as a byte, so a count of 256 faces
// would be written as 0.
BuiltFont FontBuilder::Build() const {
  BuiltFont built;
  std::string& out = built.bytes;
  AppendU16(out, m_headerSize);
  AppendU8(out, m_faceCount.value_or(static_cast<uint8_t>(m_faces.size())));
  for (const FontFace& face : m_faces) {
    FontFaceOffsets offsets;
    const size_t variants = face.variants.size();
    // The glyph count comes from variant 0 only, while the point total sums every variant.
    const size_t glyphs = variants ? face.variants[0].size() : 0;
    uint32_t points = 0;
    for (const auto& variant : face.variants) {
      for (const FontGlyph& glyph : variant) points += static_cast<uint32_t>(glyph.points.size());
    }
    offsets.pointCount = points;

    offsets.header = out.size();
    // The name field is 32 UTF-16 units. Longer names are cut, and shorter ones are padded with
    // NUL. With unterminatedName, every NUL unit, padding included, becomes 'x', so no terminator
    // remains.
    for (int i = 0; i < 32; ++i) {
      char16_t c = i < static_cast<int>(face.name.size()) ? face.name[i] : u'\0';
      if (face.unterminatedName && c == u'\0') c = u'x';
      AppendU16(out, static_cast<uint16_t>(c));
    }
    AppendU16(out, static_cast<uint16_t>(face.internalLeading));
    AppendU16(out, static_cast<uint16_t>(face.ascent));
    AppendU16(out, static_cast<uint16_t>(face.descent));
    for (uint8_t v : face.variantOfStyle) AppendU8(out, v);
    AppendU8(out, face.variantCount.value_or(static_cast<uint8_t>(variants)));
    AppendU8(out, 0);
    AppendU16(out, face.glyphCount.value_or(static_cast<uint16_t>(glyphs)));
    AppendU16(out, 0);
    // Each point takes one x word and one y word, hence twice the point count.
    AppendU32(out, face.dataWords.value_or(2 * points));
    AppendU16(out, face.mapLength.value_or(static_cast<uint16_t>(face.charMap.size())));
    AppendU16(out, 0);

    offsets.charMap = out.size();
    for (uint16_t g : face.charMap) AppendU16(out, g);
    offsets.widths = out.size();
    for (const auto& variant : face.variants) {
      for (const FontGlyph& glyph : variant) AppendU16(out, static_cast<uint16_t>(glyph.advance));
    }
    // Offsets are running point indices across all variants in variant-major order, followed by
    // one closing total (V x G + 1 entries). For the block face, variant 0's glyph 1 starts at 10,
    // after the replacement box's 10 points.
    offsets.offsets = out.size();
    uint32_t first = 0;
    for (const auto& variant : face.variants) {
      for (const FontGlyph& glyph : variant) {
        AppendU32(out, first);
        first += static_cast<uint32_t>(glyph.points.size());
      }
    }
    AppendU32(out, first);
    // All x words come first, then all y words, in the same order.
    offsets.outline = out.size();
    for (const auto& variant : face.variants) {
      for (const FontGlyph& glyph : variant) {
        for (const FontPoint& p : glyph.points) AppendU16(out, static_cast<uint16_t>(p.x));
      }
    }
    for (const auto& variant : face.variants) {
      for (const FontGlyph& glyph : variant) {
        for (const FontPoint& p : glyph.points) {
          // y keeps only its low 14 bits, and bit 14 marks the start of a contour.
          AppendU16(out, static_cast<uint16_t>((p.y & 0x3FFF) | (p.move ? 0x4000 : 0)));
        }
      }
    }
    built.faces.push_back(offsets);
  }
  return built;
}

FontFace BlockTestFace(std::u16string name) {
  FontFace face;
  face.name = std::move(name);
  face.internalLeading = 16;
  face.ascent = 192;
  face.descent = 64;
  face.variantOfStyle = {0, 1, 0, 1, 2, 2, 2, 2};
  // Codes that are not mapped stay 0, so they show the replacement box.
  face.charMap.assign(128, 0);
  face.charMap['A'] = 1;
  face.charMap['B'] = 2;
  face.charMap['C'] = 3;
  face.charMap[' '] = 4;
  struct Box {
    int x0, y0, x1, y1;
  };
  auto variant = [](int grow, Box a, Box b, Box c) {
    std::vector<FontGlyph> glyphs(5);
    glyphs[0].advance = 128;
    // Only the outer rectangle grows. The hole keeps its size, so in the halo variant the ring
    // gets thicker.
    AddRect(glyphs[0], 0 - grow, 128 - grow, 128 + grow, 384 + grow);
    AddRect(glyphs[0], 32, 160, 96, 352);
    const Box boxes[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
      glyphs[i + 1].advance = 256;
      AddRect(glyphs[i + 1], boxes[i].x0 - grow, boxes[i].y0 - grow, boxes[i].x1 + grow,
              boxes[i].y1 + grow);
    }
    // Glyph 4 gets no AddRect, so the space has an advance but no points.
    glyphs[4].advance = 64;
    return glyphs;
  };
  face.variants.push_back(variant(0, {0, 128, 256, 384}, {0, 128, 128, 384}, {0, 192, 128, 320}));
  face.variants.push_back(variant(0, {0, 64, 256, 384}, {0, 128, 192, 384}, {0, 192, 192, 320}));
  face.variants.push_back(variant(32, {0, 128, 256, 384}, {0, 128, 128, 384}, {0, 192, 128, 320}));
  return face;
}

// These overwrite bytes in place. The caller must keep at+1 (or at+3) inside bytes, because
// operator[] does not check bounds.
void PutU16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void PutU32(std::string& bytes, size_t at, uint32_t value) {
  PutU16(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
  PutU16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace testsupport
