// The packed records of a chart body. A chart body is one block that holds every section of a
// chart (texts, points, objects, attribute blocks, attribute lists, features); every record
// lies in it byte-packed, little-endian, at whatever address the packing gives, and every
// offset stored in a record counts from the start of the body, so the body can be read from a
// stream, written to a memory image and mapped back at another address unchanged.
//
// Each record type below is a byte array (size checked, alignment 1) with readers that assemble
// the little-endian fields byte by byte, so a record may sit at any address. The writers next
// to the readers are for the chart loaders, which fill records in place.
//
// | record        | bytes | layout                                                             |
// |---------------|-------|--------------------------------------------------------------------|
// | point         | 8     | i32 x, i32 y (chart units)                                         |
// | jObjectRecord | 7     | u24: bits 0-22 point count, bit 23 three-value points; u32 offset  |
// | jAttrBlock    | 7     | u32 offset of the words; u24: bits 0-22 word count (bit 23 unused) |
// | jAttrList     | 8     | u16 class code; u16: bits 0-13 entry count; u32 offset of entries  |
// | jAttribute    | 7     | u16 key; u8 type; u32 value                                        |
// | jFeature      | 8     | u32 attribute-list reference (1-based, 0 = none); u32 geometry word|
//
// Object data (at body + offset): the points (8 bytes each, or 12 with a third value), then the
// extreme-point index block: the indices of the points with the smallest x, smallest y,
// largest x and largest y, in a width chosen by the point count (ExtremeIndexWidth).
// Block data: 32-bit words, a kind byte in the low 8 bits and a 24-bit index above it; a block
// of table 1 (parts) is followed by an extreme-entry index block chosen by its word count, a
// block of table 2 (sub-features) has none.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/map/chart/jChartFormat.h"

#include "engine/core/jTypes.h"

class jChart;

// ---- Little-endian field readers and writers (any alignment) ----

inline uint16_t ReadU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU24LE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16);
}
inline uint32_t ReadU32LE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t ReadI32LE(const uint8_t* p) { return static_cast<int32_t>(ReadU32LE(p)); }
inline double ReadF64LE(const uint8_t* p) {
  const uint64_t bits = uint64_t{ReadU32LE(p)} | (uint64_t{ReadU32LE(p + 4)} << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void WriteU16LE(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteU24LE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
}
inline void WriteU32LE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void WriteF64LE(uint8_t* p, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  WriteU32LE(p, static_cast<uint32_t>(bits));
  WriteU32LE(p + 4, static_cast<uint32_t>(bits >> 32));
}

// ---- Geometry words ----

// Kind bits of a feature's geometry word and of block words: jChartFormat.h.

// What the 24-bit index of a feature's geometry word names, by the first of its kind bits
// 0x02, 0x04, 0x08 that is set.
enum class jGeometryTarget : uint8_t { Point, Object, Block, Block2 };

// A 32-bit word of a feature's geometry or of a block: kind byte low, 24-bit index above.
struct jRefWord {
  uint32_t value = 0;

  uint8_t Kind() const { return static_cast<uint8_t>(value); }
  uint32_t Index() const { return value >> 8; }
  bool Reversed() const { return (value & kKindReversed) != 0; }
  jGeometryTarget Target() const {
    if (value & kKindObject) return jGeometryTarget::Object;
    if (value & kKindParts) return jGeometryTarget::Block;
    if (value & kKindSubFeatures) return jGeometryTarget::Block2;
    return jGeometryTarget::Point;
  }
  static jRefWord Make(uint8_t kind, uint32_t index) { return {(index << 8) | kind}; }
};

// ---- Extreme index blocks ----

// Width in bytes of the index block after count points (objects: none below 3) or count words
// (blocks of table 1: none below 2): 4-bit, 8-bit, 16-bit or 32-bit indices.
inline uint32_t ExtremeIndexWidth(uint32_t count, uint32_t noneBelow) {
  if (count < noneBelow) return 0;
  if (count < 16) return 2;
  if (count < 256) return 4;
  if (count < 65536) return 8;
  return 16;
}
inline constexpr uint32_t kObjectIndexFrom = 3;  // objects of 3 points and more carry a block
inline constexpr uint32_t kBlockIndexFrom = 2;   // blocks of 2 words and more carry a block

// The four indices (smallest x, smallest y, largest x, largest y) of an index block of the
// given width; all 0 for width 0.
inline void DecodeExtremeIndices(const uint8_t* block, uint32_t width, uint32_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = 0;
  switch (width) {
    case 2:
      out[0] = block[0] >> 4;
      out[1] = block[0] & 0x0F;
      out[2] = block[1] >> 4;
      out[3] = block[1] & 0x0F;
      break;
    case 4:
      for (int i = 0; i < 4; ++i) out[i] = block[i];
      break;
    case 8:
      for (int i = 0; i < 4; ++i) out[i] = ReadU16LE(block + 2 * i);
      break;
    case 16:
      for (int i = 0; i < 4; ++i) out[i] = ReadU32LE(block + 4 * i);
      break;
    default:
      break;
  }
}

// A box in chart units: the smallest and the largest x and y, bounds included.
struct jChartBounds {
  jPoint min;
  jPoint max;
};

// ---- Records ----

// One 8-byte point of the point table or of an object's data.
struct jPackedPoint {
  uint8_t raw[8];

  int32_t X() const { return ReadI32LE(raw); }
  int32_t Y() const { return ReadI32LE(raw + 4); }
  jPoint Get() const { return {X(), Y()}; }
  void Set(jPoint p) {
    WriteU32LE(raw, static_cast<uint32_t>(p.x));
    WriteU32LE(raw + 4, static_cast<uint32_t>(p.y));
  }
};
static_assert(sizeof(jPackedPoint) == 8 && alignof(jPackedPoint) == 1);

// An object: a polyline of points in the body with its extreme-point index block.
struct jObjectRecord {
  static constexpr uint32_t kCountMask = kRecordCountMask;
  static constexpr uint32_t kThreeValueBit = kThreeValuePointsBit;
  static constexpr uint32_t kCountBytes = 3;

  uint8_t raw[7];

  uint32_t CountWord() const { return ReadU24LE(raw); }
  uint32_t PointCount() const { return CountWord() & kCountMask; }
  bool HasThreeValues() const { return (CountWord() & kThreeValueBit) != 0; }
  // 3 for points of three values, else 2.
  int CoordWidth() const { return HasThreeValues() ? 3 : 2; }
  uint32_t PointStride() const { return HasThreeValues() ? 12u : 8u; }
  uint32_t Offset() const { return ReadU32LE(raw + 3); }
  uint32_t IndexBlockWidth() const { return ExtremeIndexWidth(PointCount(), kObjectIndexFrom); }
  // Bytes of the object's data: its points and its index block (64-bit: no overflow).
  uint64_t DataSize() const {
    return static_cast<uint64_t>(PointCount()) * PointStride() + IndexBlockWidth();
  }

  // Address of the first point (body + offset); points follow at PointStride() bytes.
  const uint8_t* Points(const jChart& chart) const;
  // Point i (x and y; a third value is skipped). i must be below PointCount().
  jPoint PointAt(uint32_t i, const jChart& chart) const;
  // The four decoded indices, all 0 when the object has no index block.
  void ExtremeIndices(const jChart& chart, uint32_t out[4]) const;
  // The box of the object's points: (0, 0) twice for no points, exact for one or two points,
  // from the index block for more.
  jChartBounds Bounds(const jChart& chart) const;

  void SetCountWord(uint32_t word) { WriteU24LE(raw, word); }
  void SetOffset(uint32_t offset) { WriteU32LE(raw + 3, offset); }
};
static_assert(sizeof(jObjectRecord) == 7 && alignof(jObjectRecord) == 1);

// A block of 32-bit words: table 1 lists the parts of a feature (object words, kind bit 0x10 =
// walked backwards), table 2 its sub-features (kind bit 0x02: an object, else a block of
// table 1).
struct jAttrBlock {
  static constexpr uint32_t kCountMask = kRecordCountMask;
  static constexpr uint32_t kCountBytes = 3;

  uint8_t raw[7];

  uint32_t Offset() const { return ReadU32LE(raw); }
  uint32_t CountWord() const { return ReadU24LE(raw + 4); }
  uint32_t Count() const { return CountWord() & kCountMask; }
  // The index block of a block of table 1 (table-2 blocks have none).
  uint32_t IndexBlockWidth() const { return ExtremeIndexWidth(Count(), kBlockIndexFrom); }
  uint64_t DataSize(bool withIndexBlock) const {
    return static_cast<uint64_t>(Count()) * 4 + (withIndexBlock ? IndexBlockWidth() : 0);
  }

  // Address of the first word (body + offset).
  const uint8_t* Data(const jChart& chart) const;
  // Word i; i must be below Count().
  jRefWord Word(uint32_t i, const jChart& chart) const;
  // Table 1 only: the four decoded indices, all 0 when there is no index block.
  void ExtremeIndices(const jChart& chart, uint32_t out[4]) const;
  // Table 1 only: the box of the objects the words name.
  jChartBounds Bounds(const jChart& chart) const;

  void SetOffset(uint32_t offset) { WriteU32LE(raw, offset); }
  void SetCountWord(uint32_t word) { WriteU24LE(raw + 4, word); }
};
static_assert(sizeof(jAttrBlock) == 7 && alignof(jAttrBlock) == 1);

// One attribute: a 16-bit key, an 8-bit type and a 32-bit value whose reading the key chooses.
struct jAttribute {
  uint8_t raw[7];

  uint16_t Key() const { return ReadU16LE(raw); }
  uint8_t Type() const { return raw[2]; }
  uint32_t RawValue() const { return ReadU32LE(raw + 3); }

  // The first value byte, sign-extended.
  int32_t ByteValue() const { return static_cast<int8_t>(raw[3]); }
  int32_t IntValue() const { return ReadI32LE(raw + 3); }
  // The value's bits as a 32-bit float.
  float FloatValue() const {
    const uint32_t bits = RawValue();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  // The 8-byte entry of the record section the value indexes, or null outside the section.
  const uint8_t* RecordValue(const jChart& chart) const;
  // That entry read as a little-endian double; false (value 0.0) outside the section.
  bool RecordDouble(const jChart& chart, double& value) const;
  // The zero-terminated UTF-16 text at the value's code-unit index of the text section, or
  // null outside the section. A loaded chart's text section ends with a zero, so the text
  // never runs past it.
  const char16_t* TextValue(const jChart& chart) const;
  // The byte of the byte section at the value's offset, or null outside the section.
  const uint8_t* BytesValue(const jChart& chart) const;

  void Set(uint16_t key, uint8_t type, uint32_t value) {
    WriteU16LE(raw, key);
    raw[2] = type;
    WriteU32LE(raw + 3, value);
  }
};
static_assert(sizeof(jAttribute) == 7 && alignof(jAttribute) == 1);

// An attribute list: the feature's class code and its attributes, consecutive 7-byte records.
struct jAttrList {
  static constexpr uint16_t kCountMask = kAttrListCountMask;

  uint8_t raw[8];

  uint16_t ClassCode() const { return ReadU16LE(raw); }
  uint16_t CountWord() const { return ReadU16LE(raw + 2); }
  uint32_t Count() const { return CountWord() & kCountMask; }
  uint32_t Offset() const { return ReadU32LE(raw + 4); }

  // The first attribute, or null when the list is empty; the others follow it.
  const jAttribute* Entries(const jChart& chart) const;
  // The first attribute with the key, by a walk over the entries, or null.
  const jAttribute* Find(uint16_t key, const jChart& chart) const;

  void SetClassCode(uint16_t code) { WriteU16LE(raw, code); }
  void SetCountWord(uint16_t word) { WriteU16LE(raw + 2, word); }
  void SetOffset(uint32_t offset) { WriteU32LE(raw + 4, offset); }
};
static_assert(sizeof(jAttrList) == 8 && alignof(jAttrList) == 1);

// A feature: its attribute list (1-based reference into the list table, 0 = none) and its
// geometry word.
struct jFeature {
  uint8_t raw[8];

  uint32_t ListRef() const { return ReadU32LE(raw); }
  jRefWord Geometry() const { return {ReadU32LE(raw + 4)}; }
  uint8_t Kind() const { return Geometry().Kind(); }
  uint32_t Index() const { return Geometry().Index(); }

  void Set(uint32_t listRef, jRefWord geometry) {
    WriteU32LE(raw, listRef);
    WriteU32LE(raw + 4, geometry.value);
  }
};
static_assert(sizeof(jFeature) == 8 && alignof(jFeature) == 1);
