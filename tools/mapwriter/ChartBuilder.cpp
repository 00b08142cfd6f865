/*
 * Builds a chart stream in memory. Chained setters fill the header fields. The Add methods grow
 * pools (records, texts, bytes) and numbered tables (points, objects, blocks, attribute lists,
 * features), and each returns the position or number later calls refer to. ChartAttr and ChartWord
 * describe attributes and references before they are added. Build writes the header, the pools,
 * the projection and then each table behind a 24-bit count, noting every field's offset in a
 * ChartStreamLayout. BodySize predicts the body's bytes and keeps running totals so repeated calls
 * only size what was added since the last one.
 */
#include "tools/mapwriter/ChartBuilder.h"

#include <cstring>

#include "platform/files/File.h"
#include "engine/core/jLittleEndian.h"

namespace mapwriter {

namespace {

// Writes four indices in the width the count calls for.
void PutIndexBlock(std::string& out, uint32_t width, const std::array<uint32_t, 4>& idx) {
  // The width is the block's size in bytes. For 0 nothing is written; for 2 each index takes a
  // nibble; for 4 a byte; for 8 two bytes; otherwise four bytes. For example, 10 points give width
  // 2, and indices 0..9 fit in nibbles.
  switch (width) {
    case 0:
      break;
    case 2:
      PutU8(out, static_cast<uint8_t>(((idx[0] & 0xF) << 4) | (idx[1] & 0xF)));
      PutU8(out, static_cast<uint8_t>(((idx[2] & 0xF) << 4) | (idx[3] & 0xF)));
      break;
    case 4:
      for (uint32_t i : idx) PutU8(out, static_cast<uint8_t>(i));
      break;
    case 8:
      for (uint32_t i : idx) PutU16(out, static_cast<uint16_t>(i));
      break;
    default:
      for (uint32_t i : idx) PutU32(out, i);
      break;
  }
}

// Indices of the first box with the smallest x, smallest y, largest x, largest y.
template <typename MinX, typename MinY, typename MaxX, typename MaxY>
std::array<uint32_t, 4> Extremes(size_t count, MinX minX, MinY minY, MaxX maxX, MaxY maxY) {
  // Every index starts at box 0, and the strict comparisons keep the first box on ties; a count of
  // 0 or 1 returns all zeros.
  std::array<uint32_t, 4> idx{};
  for (size_t i = 1; i < count; ++i) {
    const auto n = static_cast<uint32_t>(i);
    if (minX(i) < minX(idx[0])) idx[0] = n;
    if (minY(i) < minY(idx[1])) idx[1] = n;
    if (maxX(i) > maxX(idx[2])) idx[2] = n;
    if (maxY(i) > maxY(idx[3])) idx[3] = n;
  }
  return idx;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Descriptions

ChartAttr ChartAttr::Int(uint16_t key, int32_t value, uint8_t type) {
  // The signed value's two's-complement bits are stored, so -1 becomes 0xFFFFFFFF.
  return Raw(key, type, static_cast<uint32_t>(value));
}

ChartAttr ChartAttr::Float(uint16_t key, float value, uint8_t type) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return Raw(key, type, bits);
}

ChartAttr ChartAttr::Double(uint16_t key, double value, uint8_t type) {
  // Double, Text and Bytes leave raw at 0 and mark their source; AddAttrList replaces the value
  // with a pool position when the list is added.
  ChartAttr a = Raw(key, type, 0);
  a.source = Source::Double;
  a.number = value;
  return a;
}

ChartAttr ChartAttr::Text(uint16_t key, std::u16string_view text, uint8_t type) {
  ChartAttr a = Raw(key, type, 0);
  a.source = Source::Text;
  a.text = text;
  return a;
}

ChartAttr ChartAttr::Bytes(uint16_t key, std::string_view bytes, uint8_t type) {
  ChartAttr a = Raw(key, type, 0);
  a.source = Source::Bytes;
  a.bytes = bytes;
  return a;
}

ChartAttr ChartAttr::Raw(uint16_t key, uint8_t type, uint32_t value) {
  ChartAttr a;
  a.key = key;
  a.type = type;
  a.raw = value;
  return a;
}

ChartWord ChartWord::Part(uint32_t object, bool reversed) {
  return {static_cast<uint8_t>(kKindObject | (reversed ? kKindReversed : 0)), object};
}

ChartWord ChartWord::SubObject(uint32_t object, bool reversed, bool ring) {
  return {
      static_cast<uint8_t>(kKindObject | (reversed ? kKindReversed : 0) | (ring ? kKindRing : 0)),
      object};
}

ChartWord ChartWord::SubBlock(uint32_t block1, bool reversed, bool ring) {
  return {
      static_cast<uint8_t>(kKindParts | (reversed ? kKindReversed : 0) | (ring ? kKindRing : 0)),
      block1};
}

// ---------------------------------------------------------------------------------------------
// ChartBuilder

ChartBuilder::ChartBuilder() = default;

// Every setter returns the builder so calls can be chained before Build.
ChartBuilder& ChartBuilder::Magic(uint16_t magic) {
  m_magic = magic;
  return *this;
}

ChartBuilder& ChartBuilder::Version(uint16_t version) {
  m_version = version;
  return *this;
}

ChartBuilder& ChartBuilder::ReservedValues(uint16_t first, uint16_t second) {
  m_reserved1 = first;
  m_reserved2 = second;
  return *this;
}

ChartBuilder& ChartBuilder::HeaderBlock(const std::array<uint8_t, 16>& block) {
  m_headerBlock = block;
  return *this;
}

ChartBuilder& ChartBuilder::Projection(const ChartProjection& projection) {
  m_projection = projection;
  return *this;
}

ChartBuilder& ChartBuilder::DeclaredBodySize(uint32_t size) {
  m_declaredBodySize = size;
  return *this;
}

ChartBuilder& ChartBuilder::ZeroEntryTables(bool on) {
  m_zeroEntryTables = on;
  return *this;
}

uint32_t ChartBuilder::AddRecord(const std::array<uint8_t, 8>& record) {
  // The index counts 8-byte records, so record n starts at byte 8n of m_records, and the first
  // record is 0.
  const auto index = static_cast<uint32_t>(m_records.size() / 8);
  m_records.append(reinterpret_cast<const char*>(record.data()), record.size());
  return index;
}

uint32_t ChartBuilder::AddDoubleRecord(double value) {
  std::string bytes;
  PutF64(bytes, value);
  std::array<uint8_t, 8> record{};
  std::memcpy(record.data(), bytes.data(), record.size());
  return AddRecord(record);
}

uint32_t ChartBuilder::AddText(std::u16string_view text) {
  // The index is the offset in 16-bit units where the text begins; each text ends in a zero unit,
  // so after "ab" at 0 the next text starts at 3.
  const auto index = static_cast<uint32_t>(m_texts.size());
  m_texts.append(text);
  m_texts.push_back(u'\0');
  return index;
}

uint32_t ChartBuilder::AddBytes(std::string_view bytes) {
  // The offset is in bytes and no terminator is added, so the length must be kept elsewhere.
  const auto offset = static_cast<uint32_t>(m_bytes.size());
  m_bytes.append(bytes);
  return offset;
}

uint32_t ChartBuilder::AddPoint(int32_t x, int32_t y) {
  m_points.push_back({x, y});
  // Numbers start at 1 (the size after the push), as they do for objects, blocks, attribute lists
  // and features; ObjectBox treats 0 as no object.
  return static_cast<uint32_t>(m_points.size());
}

uint32_t ChartBuilder::AddObject(const std::vector<ChartPoint>& points) {
  Object object;
  object.points.reserve(points.size());
  // Two-value points are stored with z 0 and the object is not flagged three-value, so only x and
  // y are written.
  for (const ChartPoint& p : points) object.points.push_back({p.x, p.y, 0});
  m_objects.push_back(std::move(object));
  return static_cast<uint32_t>(m_objects.size());
}

uint32_t ChartBuilder::AddObject3(std::vector<ChartPoint3> points) {
  m_objects.push_back({true, std::move(points)});
  return static_cast<uint32_t>(m_objects.size());
}

uint32_t ChartBuilder::AddPartsBlock(std::vector<ChartWord> words) {
  m_blocks1.push_back(std::move(words));
  return static_cast<uint32_t>(m_blocks1.size());
}

uint32_t ChartBuilder::AddSubFeatureBlock(std::vector<ChartWord> words) {
  m_blocks2.push_back(std::move(words));
  return static_cast<uint32_t>(m_blocks2.size());
}

uint32_t ChartBuilder::AddAttrList(uint16_t classCode, const std::vector<ChartAttr>& attrs,
                                   uint16_t extraCountBits) {
  AttrList list;
  list.classCode = classCode;
  // The low bits hold the attribute count under kAttrListCountMask, and extraCountBits go in from
  // bit 14; 3 attributes with extra bits 1 give 0x4003.
  list.countWord =
      static_cast<uint16_t>((attrs.size() & kAttrListCountMask) | (extraCountBits << 14));
  for (const ChartAttr& a : attrs) {
    // Raw values pass through, while text, bytes and doubles are added to their pools now, so the
    // pools grow in the order the lists are added.
    uint32_t value = a.raw;
    switch (a.source) {
      case ChartAttr::Source::Raw:
        break;
      case ChartAttr::Source::Text:
        value = AddText(a.text);
        break;
      case ChartAttr::Source::Bytes:
        value = AddBytes(a.bytes);
        break;
      case ChartAttr::Source::Double:
        value = AddDoubleRecord(a.number);
        break;
    }
    // Each slot is 7 bytes: a 16-bit key, an 8-bit type and a 32-bit value, packed with the same
    // Put helpers as the rest of the stream.
    std::string packed;
    PutU16(packed, a.key);
    PutU8(packed, a.type);
    PutU32(packed, value);
    std::array<uint8_t, 7> slot{};
    std::memcpy(slot.data(), packed.data(), slot.size());
    list.attrs.push_back(slot);
  }
  m_attrLists.push_back(std::move(list));
  return static_cast<uint32_t>(m_attrLists.size());
}

uint32_t ChartBuilder::AddFeature(uint32_t attrListRef, uint8_t kind, uint32_t index) {
  // The geometry word keeps the masked index above bit 8 and the kind in the low byte; index 5
  // gives 0x500 plus the kind.
  m_features.push_back({attrListRef, ((index & kRefIndexMask) << 8) | kind});
  return static_cast<uint32_t>(m_features.size());
}

uint32_t ChartBuilder::AddPointFeature(uint32_t point, uint32_t attrListRef) {
  return AddFeature(attrListRef, kKindPoint, point);
}

uint32_t ChartBuilder::AddObjectFeature(uint32_t object, uint32_t attrListRef) {
  return AddFeature(attrListRef, kKindObject, object);
}

uint32_t ChartBuilder::AddPartsFeature(uint32_t block1, uint32_t attrListRef) {
  return AddFeature(attrListRef, kKindParts, block1);
}

uint32_t ChartBuilder::AddCompositeFeature(uint32_t block2, uint32_t attrListRef) {
  return AddFeature(attrListRef, kKindSubFeatures, block2);
}

uint32_t ChartBuilder::IndexBlockWidth(uint32_t count) {
  // Counts up to 2 need no block. Up to 15 indices fit in nibbles, up to 255 in bytes, and up to
  // 65535 in 16 bits; larger counts use 32 bits each.
  if (count <= 2) return 0;
  if (count <= 15) return 2;
  if (count <= 255) return 4;
  if (count <= 65535) return 8;
  return 16;
}

std::array<uint32_t, 4> ChartBuilder::ExtremeIndices(const std::vector<ChartPoint>& points) {
  auto x = [&](size_t i) { return points[i].x; };
  auto y = [&](size_t i) { return points[i].y; };
  return Extremes(points.size(), x, y, x, y);
}

uint32_t ChartBuilder::TableCount(size_t entries) const {
  // An empty table is written with count 0, or 1 when ZeroEntryTables is on; otherwise the count
  // is one more than the entries.
  if (entries > 0) return static_cast<uint32_t>(entries + 1);
  return m_zeroEntryTables ? 1 : 0;
}

bool ChartBuilder::ObjectBox(uint32_t object, ChartPoint& min, ChartPoint& max) const {
  // The box is zeroed first, so a failed look-up (number 0, past the end, or no points) leaves
  // callers a zero box.
  min = max = {};
  if (object == 0 || object > m_objects.size() || m_objects[object - 1].points.empty())
    return false;
  const auto& points = m_objects[object - 1].points;
  // Seeding from the first point lets the loop compare against real coordinates rather than zeros.
  min = max = {points[0].x, points[0].y};
  for (const ChartPoint3& p : points) {
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
  }
  return true;
}

namespace {

// The bytes AppendObjectData writes: the points, then the index block of the extremes (as many
// bytes as its width).
size_t ObjectDataSize(const std::vector<ChartPoint3>& points, bool threeValue) {
  // A point takes 12 bytes with z and 8 without; the block adds IndexBlockWidth bytes.
  return points.size() * (threeValue ? 12 : 8) +
         ChartBuilder::IndexBlockWidth(static_cast<uint32_t>(points.size()));
}

void AppendObjectData(std::string& out, const std::vector<ChartPoint3>& points, bool threeValue) {
  out.reserve(out.size() + ObjectDataSize(points, threeValue));
  // The points written in place, little-endian as PutI32 appends them: a map has millions.
  const size_t start = out.size();
  // Resizing once and storing bytes through a pointer avoids an append call per value.
  out.resize(start + points.size() * (threeValue ? 12 : 8));
  char* at = out.data() + start;
  const auto store = [&at](int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) *at++ = static_cast<char>(bits >> shift);
  };
  for (const ChartPoint3& p : points) {
    store(p.x);
    store(p.y);
    if (threeValue) store(p.z);
  }
  const auto count = static_cast<uint32_t>(points.size());
  auto x = [&](size_t i) { return points[i].x; };
  auto y = [&](size_t i) { return points[i].y; };
  PutIndexBlock(out, ChartBuilder::IndexBlockWidth(count), Extremes(points.size(), x, y, x, y));
}

}  // namespace

std::string ChartBuilder::ObjectData(const Object& object) const {
  std::string out;
  AppendObjectData(out, object.points, object.threeValue);
  return out;
}

std::string ChartBuilder::Block1Data(const std::vector<ChartWord>& words) const {
  std::string out;
  std::vector<ChartPoint> mins;
  std::vector<ChartPoint> maxs;
  for (const ChartWord& w : words) {
    // Each word packs its index and kind like a feature's geometry word.
    PutU32(out, ((w.index & kRefIndexMask) << 8) | w.kind);
    ChartPoint min;
    ChartPoint max;
    // The index is looked up among the objects; where ObjectBox fails, the box stays all zero,
    // which still takes part in the extremes.
    ObjectBox(w.index, min, max);
    mins.push_back(min);
    maxs.push_back(max);
  }
  const auto count = static_cast<uint32_t>(words.size());
  // A block of one word takes its box from its object directly.
  const uint32_t width = count <= 1 ? 0 : IndexBlockWidth(count < 3 ? 3 : count);
  const auto idx = Extremes(
      words.size(), [&](size_t i) { return mins[i].x; }, [&](size_t i) { return mins[i].y; },
      [&](size_t i) { return maxs[i].x; }, [&](size_t i) { return maxs[i].y; });
  PutIndexBlock(out, width, idx);
  return out;
}

uint32_t ChartBuilder::BodySize() const {
  // Texts count 2 bytes a unit. The pools are sized directly, and the tables by their written
  // counts times the entry sizes.
  uint64_t size = m_records.size() + m_texts.size() * 2 + m_bytes.size();
  size += uint64_t{TableCount(m_points.size())} * 8;
  size += uint64_t{TableCount(m_objects.size())} * 7;
  // m_sizedObjects and m_objectBytes persist across calls, so only objects added since the
  // previous call are measured; objects cannot change once added.
  for (; m_sizedObjects < m_objects.size(); ++m_sizedObjects) {
    const Object& object = m_objects[m_sizedObjects];
    m_objectBytes += ObjectDataSize(object.points, object.threeValue);
  }
  size += m_objectBytes;
  size += uint64_t{TableCount(m_blocks1.size())} * 7;
  for (; m_sizedBlocks1 < m_blocks1.size(); ++m_sizedBlocks1) {
    m_block1Bytes += Block1Data(m_blocks1[m_sizedBlocks1]).size();
  }
  size += m_block1Bytes;
  size += uint64_t{TableCount(m_blocks2.size())} * 7;
  for (const auto& words : m_blocks2) size += words.size() * 4;
  size += m_attrLists.size() * 8;
  for (; m_sizedAttrLists < m_attrLists.size(); ++m_sizedAttrLists) {
    m_attrBytes += m_attrLists[m_sizedAttrLists].attrs.size() * 7;
  }
  size += m_attrBytes;
  size += uint64_t{TableCount(m_features.size())} * 8;
  // The total is cut to 32 bits, and Build writes it in 24.
  return static_cast<uint32_t>(size);
}

std::string ChartBuilder::Build(ChartStreamLayout* layoutOut) const {
  ChartStreamLayout layout;
  std::string out;

  // Each layout field is the byte offset where that field starts, taken just before it is written.
  layout.magic = out.size();
  PutU16(out, m_magic);
  layout.version = out.size();
  PutU16(out, m_version);
  out.append("\x11\x22\x33\x44", 4);  // not interpreted
  for (int i = 0; i < 32; ++i) PutU8(out, static_cast<uint8_t>(0xA0 + i));
  layout.reserved = out.size();
  PutU16(out, m_reserved1);
  PutU16(out, m_reserved2);
  layout.headerBlock = out.size();
  out.append(reinterpret_cast<const char*>(m_headerBlock.data()), m_headerBlock.size());
  layout.bodySize = out.size();
  // A declared size is written as it stands; otherwise BodySize supplies the value.
  PutU24(out, m_declaredBodySize.value_or(BodySize()));

  layout.recordCount = out.size();
  PutU24(out, static_cast<uint32_t>(m_records.size() / 8));
  out.append(m_records);
  layout.textCount = out.size();
  // The text count is in 16-bit units, terminators included, and is the only 32-bit count.
  PutU32(out, static_cast<uint32_t>(m_texts.size()));
  for (char16_t c : m_texts) PutU16(out, c);
  layout.byteCount = out.size();
  PutU24(out, static_cast<uint32_t>(m_bytes.size()));
  out.append(m_bytes);

  layout.datum = out.size();
  out.append(m_projection.datum, sizeof m_projection.datum);
  PutF64(out, m_projection.anchorLatitude);
  PutF64(out, m_projection.anchorLongitude);
  PutF64(out, m_projection.scale);
  layout.projectionKind = out.size();
  PutU8(out, static_cast<uint8_t>(m_projection.kind));
  PutF64(out, m_projection.trueScaleLatitude);
  PutF64(out, m_projection.pixelsPerMm);
  layout.pixelBox = out.size();
  for (double v : m_projection.pixelBox) PutF64(out, v);

  layout.pointCount = out.size();
  PutU24(out, TableCount(m_points.size()));
  for (const ChartPoint& p : m_points) {
    PutI32(out, p.x);
    PutI32(out, p.y);
  }

  layout.objectCount = out.size();
  PutU24(out, TableCount(m_objects.size()));
  for (const Object& o : m_objects) {
    // The low bits carry the point count under kRecordCountMask, with kThreeValuePointsBit set for
    // objects built by AddObject3.
    PutU24(out, (static_cast<uint32_t>(o.points.size()) & kRecordCountMask) |
                    (o.threeValue ? kThreeValuePointsBit : 0));
    AppendObjectData(out, o.points, o.threeValue);
  }

  layout.block1Count = out.size();
  PutU24(out, TableCount(m_blocks1.size()));
  for (const auto& words : m_blocks1) {
    PutU24(out, static_cast<uint32_t>(words.size()));
    out.append(Block1Data(words));
  }

  layout.block2Count = out.size();
  PutU24(out, TableCount(m_blocks2.size()));
  for (const auto& words : m_blocks2) {
    PutU24(out, static_cast<uint32_t>(words.size()));
    for (const ChartWord& w : words) PutU32(out, ((w.index & kRefIndexMask) << 8) | w.kind);
  }

  layout.attrListCount = out.size();
  // Unlike the other tables, the attribute list count is the exact number of lists.
  PutU24(out, static_cast<uint32_t>(m_attrLists.size()));
  for (const AttrList& list : m_attrLists) {
    PutU16(out, list.classCode);
    PutU16(out, list.countWord);
    for (const auto& slot : list.attrs)
      out.append(reinterpret_cast<const char*>(slot.data()), slot.size());
  }

  layout.featureCount = out.size();
  PutU24(out, TableCount(m_features.size()));
  for (const Feature& f : m_features) {
    PutU32(out, f.attrListRef);
    PutU32(out, f.geometry);
  }
  layout.end = out.size();

  if (layoutOut != nullptr) *layoutOut = layout;
  return out;
}

bool ChartBuilder::WriteTo(std::u16string_view path) const {
  // The whole stream is built in memory before the file is opened, so a Build failure touches no
  // file.
  const std::string bytes = Build();
  std::FILE* file = platform::OpenFile(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a short write, and success needs both a full write and a clean
  // close.
  return std::fclose(file) == 0 && written;
}

}  // namespace mapwriter
