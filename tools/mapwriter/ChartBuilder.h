// Writes chart streams from a description, independently of the engine's reader; only the
// format's numbers are shared with it (jChartFormat.h, jChartKeys.h). The stream is
// little-endian, u24 meaning an unsigned 24-bit value in 3 bytes:
//   u16 magic 25204 ("tb"), u16 version 256, 4 + 32 bytes nobody interprets, two reserved u16,
//   the 16-byte header block, u24 body size,
//   u24 R + R x 8 record bytes, u32 T + T x 2 text units, u24 B + B bytes,
//   6-byte datum name, f64 anchor latitude, f64 anchor longitude, f64 scale, i8 projection kind,
//   f64 true-scale latitude, f64 pixels per mm, four f64 pixel box (x0, y0, x1, y1),
//   u24 P + points 1..P-1 (x, y as i32),
//   u24 O + per object 1..O-1: u24 (bits 0-22 point count, bit 23 three-value points), the
//     points, the extreme-point index block,
//   u24 N1 + per block 1..N1-1: u24 word count, the words, the extreme-entry index block,
//   u24 N2 + per block 1..N2-1: u24 word count, the words,
//   u24 L + per list 0..L-1: u16 class code, u16 count word (bits 0-13), 7-byte attributes
//     (u16 key, u8 type, u32 value),
//   u24 F + features 1..F-1: u32 attribute-list reference (1-based, 0 none), u32 geometry word
//     (kind in the low byte, index above it).
// A table's count includes its all-zero entry 0 (except the attribute lists, used from entry 0);
// a count of 0 means the section is absent. The body holds every section and table in stream
// order, object and block data right after their tables, attributes after the list table.
//
// Index blocks hold four 0-based indices (smallest x, smallest y, largest x, largest y; ties go
// to the first) of points (objects) or words (blocks of table 1), sized by the count: 0-2 (or
// 0-1 words): none; up to 15: 4-bit values in 2 bytes, high nibble first; up to 255: bytes; up to
// 65535: u16; beyond: u32.
//
// Everything can be made wrong on purpose (magic, version, kind, declared body size, any byte of
// the result), and Build reports where each field landed, so tests can craft broken streams.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/map/chart/jChartFormat.h"
#include "engine/map/chart/jChartKeys.h"

namespace mapwriter {

struct ChartPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct ChartPoint3 {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
};

// Type bytes the builder writes by default are jAttrType's. Readers decide how to read a value by
// its key; only 3 (a double in the record section) and 21 (a 32-bit float) are read by type
// anywhere. Word and feature kinds (the low byte of a geometry word) are jChartFormat.h's kKind
// bits: in table 2 kKindObject names an object, kKindParts a block of table 1, and kKindRing
// says the part closes a ring.

// One attribute. Text, byte-list and double values go into their sections when the list is
// added; the attribute's value is then their index or offset.
struct ChartAttr {
  enum class Source { Raw, Text, Bytes, Double };

  uint16_t key = 0;
  uint8_t type = 0;
  uint32_t raw = 0;
  Source source = Source::Raw;
  std::u16string text;
  std::string bytes;
  double number = 0.0;

  static ChartAttr Int(uint16_t key, int32_t value, uint8_t type = jAttrType::kInt32);
  static ChartAttr Float(uint16_t key, float value, uint8_t type = jAttrType::kFloat32);
  static ChartAttr Double(uint16_t key, double value, uint8_t type = jAttrType::kRecordDouble);
  // Index of the text's first unit in the text section; the text gets a terminating zero.
  static ChartAttr Text(uint16_t key, std::u16string_view text, uint8_t type = jAttrType::kText);
  // Offset of the bytes in the byte section.
  static ChartAttr Bytes(uint16_t key, std::string_view bytes, uint8_t type = jAttrType::kBytes);
  static ChartAttr Raw(uint16_t key, uint8_t type, uint32_t value);
};

struct ChartWord {
  uint8_t kind = 0;
  uint32_t index = 0;  // 24 bits

  // A part of a table-1 block.
  static ChartWord Part(uint32_t object, bool reversed = false);
  // Sub-features of a table-2 block.
  static ChartWord SubObject(uint32_t object, bool reversed = false, bool ring = false);
  static ChartWord SubBlock(uint32_t block1, bool reversed = false, bool ring = false);
};

struct ChartProjection {
  char datum[kChartDatumBytes] = {'W', '8', '4', 0, 0, 0};
  double anchorLatitude = 55.0 * kRadiansPerDegree;
  double anchorLongitude = 37.0 * kRadiansPerDegree;
  double scale = 10000.0;
  int8_t kind = kChartMercator;
  double trueScaleLatitude = 55.0 * kRadiansPerDegree;
  double pixelsPerMm = 100.0;
  std::array<double, 4> pixelBox = {0.0, 0.0, 100000.0, 100000.0};
};

// Where the fields of a built stream start (byte offsets into it).
struct ChartStreamLayout {
  size_t magic = 0;
  size_t version = 0;
  size_t reserved = 0;
  size_t headerBlock = 0;
  size_t bodySize = 0;
  size_t recordCount = 0;
  size_t textCount = 0;
  size_t byteCount = 0;
  size_t datum = 0;
  size_t projectionKind = 0;
  size_t pixelBox = 0;
  size_t pointCount = 0;
  size_t objectCount = 0;
  size_t block1Count = 0;
  size_t block2Count = 0;
  size_t attrListCount = 0;
  size_t featureCount = 0;
  size_t end = 0;
};

class ChartBuilder {
 public:
  ChartBuilder();

  // Head.
  ChartBuilder& Magic(uint16_t magic);
  ChartBuilder& Version(uint16_t version);
  ChartBuilder& ReservedValues(uint16_t first, uint16_t second);
  ChartBuilder& HeaderBlock(const std::array<uint8_t, 16>& block);
  ChartBuilder& Projection(const ChartProjection& projection);
  ChartProjection& ProjectionFields() { return m_projection; }
  // Declares a body size other than the one the content needs.
  ChartBuilder& DeclaredBodySize(uint32_t size);
  // Tables with no entries are written with count 1 (the zero entry alone) instead of 0.
  ChartBuilder& ZeroEntryTables(bool on);

  // Raw sections; each returns the index (records, text units) or offset (bytes) of its data.
  uint32_t AddRecord(const std::array<uint8_t, 8>& record);
  uint32_t AddDoubleRecord(double value);
  uint32_t AddText(std::u16string_view text);  // a terminating zero is added
  uint32_t AddBytes(std::string_view bytes);

  // Tables; each returns the new entry's index (from 1).
  uint32_t AddPoint(int32_t x, int32_t y);
  uint32_t AddObject(const std::vector<ChartPoint>& points);
  uint32_t AddObject3(std::vector<ChartPoint3> points);
  uint32_t AddPartsBlock(std::vector<ChartWord> words);       // table 1
  uint32_t AddSubFeatureBlock(std::vector<ChartWord> words);  // table 2
  // Returns the 1-based reference a feature uses; extraCountBits lands in bits 14-15.
  uint32_t AddAttrList(uint16_t classCode, const std::vector<ChartAttr>& attrs,
                       uint16_t extraCountBits = 0);
  uint32_t AddFeature(uint32_t attrListRef, uint8_t kind, uint32_t index);
  uint32_t AddPointFeature(uint32_t point, uint32_t attrListRef = 0);
  uint32_t AddObjectFeature(uint32_t object, uint32_t attrListRef = 0);
  uint32_t AddPartsFeature(uint32_t block1, uint32_t attrListRef = 0);
  uint32_t AddCompositeFeature(uint32_t block2, uint32_t attrListRef = 0);

  // The body size the content needs.
  uint32_t BodySize() const;
  std::string Build(ChartStreamLayout* layout = nullptr) const;
  bool WriteTo(std::u16string_view path) const;

  // The extreme indices the builder writes for a list of points (exposed for tests of bounds).
  static std::array<uint32_t, 4> ExtremeIndices(const std::vector<ChartPoint>& points);
  // Width in bytes of an index block for count points (or words).
  static uint32_t IndexBlockWidth(uint32_t count);

 private:
  struct Object {
    bool threeValue = false;
    std::vector<ChartPoint3> points;
  };
  struct AttrList {
    uint16_t classCode = 0;
    uint16_t countWord = 0;
    std::vector<std::array<uint8_t, 7>> attrs;
  };
  struct Feature {
    uint32_t attrListRef = 0;
    uint32_t geometry = 0;
  };

  uint32_t TableCount(size_t entries) const;
  std::string ObjectData(const Object& object) const;
  std::string Block1Data(const std::vector<ChartWord>& words) const;
  bool ObjectBox(uint32_t object, ChartPoint& min, ChartPoint& max) const;

  uint16_t m_magic = kChartStreamMagic;
  uint16_t m_version = kChartStreamVersion;
  uint16_t m_reserved1 = 0;
  uint16_t m_reserved2 = 0;
  std::array<uint8_t, 16> m_headerBlock{};
  ChartProjection m_projection;
  std::optional<uint32_t> m_declaredBodySize;
  bool m_zeroEntryTables = false;

  std::string m_records;
  std::u16string m_texts;
  std::string m_bytes;
  std::vector<ChartPoint> m_points;
  std::vector<Object> m_objects;
  std::vector<std::vector<ChartWord>> m_blocks1;
  std::vector<std::vector<ChartWord>> m_blocks2;
  std::vector<AttrList> m_attrLists;
  std::vector<Feature> m_features;
  // What BodySize measured of the objects, part blocks and attribute lists so far (all only ever
  // appended), so that a writer asking again and again as it fills a chart pays for the new
  // ones only.
  mutable size_t m_sizedObjects = 0;
  mutable uint64_t m_objectBytes = 0;
  mutable size_t m_sizedBlocks1 = 0;
  mutable uint64_t m_block1Bytes = 0;
  mutable size_t m_sizedAttrLists = 0;
  mutable uint64_t m_attrBytes = 0;
};

}  // namespace mapwriter
