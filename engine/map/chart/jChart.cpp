/*
 * Holds a chart as one body block whose sections (points, objects, attribute blocks, lists,
 * features, texts, records, bytes) are placed by a layout of offsets and counts. Records keep
 * offsets into the body, and their accessors read little-endian values from there with no checks
 * of their own. AdoptBody is the entry point: it takes the heap block, SetLayout places the
 * sections, and ValidateReferences walks every record's run and every cross-reference. Only when
 * all of that passes is the chart marked loaded. Boxes come from stored extreme-point indices
 * instead of a scan over all points.
 */
#include "engine/map/chart/jChart.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/jAlloc.h"
#include "engine/core/text/jErrorLog.h"

// ---- Records ----

const uint8_t* jObjectRecord::Points(const jChart& chart) const {
  // An empty object or a chart without a body gives null. Otherwise this is the start of the
  // object's run in the body.
  if (PointCount() == 0 || chart.Body() == nullptr) return nullptr;
  return chart.Body() + Offset();
}

jPoint jObjectRecord::PointAt(uint32_t i, const jChart& chart) const {
  // No index test is made here, so i must be below PointCount. x sits at +0 and y at +4 of each
  // stride-sized point.
  const uint8_t* p = chart.Body() + Offset() + size_t{i} * PointStride();
  return {ReadI32LE(p), ReadI32LE(p + 4)};
}

void jObjectRecord::ExtremeIndices(const jChart& chart, uint32_t out[4]) const {
  const uint32_t width = IndexBlockWidth();
  // The index block follows the points directly: PointCount x PointStride bytes past the run's
  // start, formed in 64 bits. Width 0 passes null.
  const uint8_t* block =
      width == 0 ? nullptr : chart.Body() + Offset() + uint64_t{PointCount()} * PointStride();
  DecodeExtremeIndices(block, width, out);
}

// Three-value points keep their third value beside x and y, so the box steps through the points
// at their own stride; the index block follows the last of them either way.
jChartBounds jObjectRecord::Bounds(const jChart& chart) const {
  // An empty object gives the default box. One or two points are boxed directly without reading
  // the index block.
  const uint32_t count = PointCount();
  if (count == 0) return {};
  if (count == 1) {
    const jPoint p = PointAt(0, chart);
    return {p, p};
  }
  if (count == 2) {
    const jPoint a = PointAt(0, chart);
    const jPoint b = PointAt(1, chart);
    // Each axis takes its own min and max: a = (5, 2), b = (3, 9) gives (3, 2)..(5, 9).
    return {{b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y},
            {b.x > a.x ? b.x : a.x, b.y > a.y ? b.y : a.y}};
  }
  // Read where they lie: a first frame takes the box of every object of its charts.
  const uint8_t* points = chart.Body() + Offset();
  const uint32_t stride = PointStride();
  const uint32_t width = IndexBlockWidth();
  uint32_t idx[4];
  // idx[0] names the point with least x and idx[1] the one with least y; idx[2] and idx[3] are the
  // greatest x and y. Each box edge is read at +0 (x) or +4 (y) of its own point.
  DecodeExtremeIndices(width == 0 ? nullptr : points + uint64_t{count} * stride, width, idx);
  return {{ReadI32LE(points + size_t{idx[0]} * stride),
           ReadI32LE(points + size_t{idx[1]} * stride + 4)},
          {ReadI32LE(points + size_t{idx[2]} * stride),
           ReadI32LE(points + size_t{idx[3]} * stride + 4)}};
}

const uint8_t* jAttrBlock::Data(const jChart& chart) const {
  if (Count() == 0 || chart.Body() == nullptr) return nullptr;
  return chart.Body() + Offset();
}

jRefWord jAttrBlock::Word(uint32_t i, const jChart& chart) const {
  // Word i is the 4-byte little-endian entry at i x 4, unchecked, so i must be below Count.
  return {ReadU32LE(chart.Body() + Offset() + size_t{i} * 4)};
}

void jAttrBlock::ExtremeIndices(const jChart& chart, uint32_t out[4]) const {
  const uint32_t width = IndexBlockWidth();
  // Here the index block follows Count words of 4 bytes each.
  const uint8_t* block = width == 0 ? nullptr : chart.Body() + Offset() + uint64_t{Count()} * 4;
  DecodeExtremeIndices(block, width, out);
}

namespace {

// There is one name per section, in section order. They only label log lines and refusals.
const char* const kSectionNames[kChartSectionCount] = {
    "byte section", "record section",     "text section",    "point table",  "object table",
    "block table",  "sub-feature blocks", "attribute lists", "feature table"};

jChartBounds WordObjectBounds(const jAttrBlock& block, uint32_t word, const jChart& chart) {
  // A word whose object Object cannot return yields the default, empty box.
  const jObjectRecord* object = chart.Object(block.Word(word, chart).Index());
  return object != nullptr ? object->Bounds(chart) : jChartBounds{};
}

}  // namespace

jChartBounds jAttrBlock::Bounds(const jChart& chart) const {
  const uint32_t count = Count();
  if (count == 0) return {};
  // A single word needs no index block; the box of its one object is the block's box.
  if (count == 1) return WordObjectBounds(*this, 0, chart);
  uint32_t idx[4];
  ExtremeIndices(chart, idx);
  // Neighbouring indices are often the same word: its box is taken once.
  jChartBounds box = WordObjectBounds(*this, idx[0], chart);
  jChartBounds result;
  result.min.x = box.min.x;
  // Indices {3, 3, 7, 7} compute only two boxes, reusing each box for the following edge.
  if (idx[1] != idx[0]) box = WordObjectBounds(*this, idx[1], chart);
  result.min.y = box.min.y;
  if (idx[2] != idx[1]) box = WordObjectBounds(*this, idx[2], chart);
  result.max.x = box.max.x;
  if (idx[3] != idx[2]) box = WordObjectBounds(*this, idx[3], chart);
  result.max.y = box.max.y;
  return result;
}

const uint8_t* jAttribute::RecordValue(const jChart& chart) const {
  // The raw value is a record number, and records are 8 bytes each. Index 5 reads bytes 40..47 of
  // the record section.
  const uint32_t index = RawValue();
  if (index >= chart.RecordCount() || chart.RecordSection() == nullptr) return nullptr;
  return chart.RecordSection() + size_t{index} * 8;
}

bool jAttribute::RecordDouble(const jChart& chart, double& value) const {
  // value is zeroed first, so a missing record leaves 0.0 as well as returning false.
  value = 0.0;
  const uint8_t* entry = RecordValue(chart);
  if (entry == nullptr) return false;
  value = ReadF64LE(entry);
  return true;
}

const char16_t* jAttribute::TextValue(const jChart& chart) const {
  // The index counts char16_t units, so the result may point into the middle of the section. The
  // terminator ValidateReferences demands at the section's end keeps every string inside it.
  const uint32_t index = RawValue();
  if (index >= chart.TextCount() || chart.TextSection() == nullptr) return nullptr;
  return chart.TextSection() + index;
}

const uint8_t* jAttribute::BytesValue(const jChart& chart) const {
  // The raw value is a byte offset. Only its start is checked against ByteCount.
  const uint32_t offset = RawValue();
  if (offset >= chart.ByteCount() || chart.ByteSection() == nullptr) return nullptr;
  return chart.ByteSection() + offset;
}

const jAttribute* jAttrList::Entries(const jChart& chart) const {
  if (Count() == 0 || chart.Body() == nullptr) return nullptr;
  // The list's bytes in the body are read in place as an array of jAttribute.
  return reinterpret_cast<const jAttribute*>(chart.Body() + Offset());
}

const jAttribute* jAttrList::Find(uint16_t key, const jChart& chart) const {
  // This is a linear search that returns the first entry with the key, so a duplicate key later in
  // the list is never found. An empty list gives null and the loop does not run.
  const jAttribute* entries = Entries(chart);
  const uint32_t count = Count();
  for (uint32_t i = 0; i < count; ++i) {
    if (entries[i].Key() == key) return entries + i;
  }
  return nullptr;
}

// ---- jChart ----

jChart::jChart() = default;

jChart::~jChart() { Close(); }

// Every pointer and count is put back to the empty state. Nothing is released here.
void jChart::ResetFields() {
  m_projection.reset();
  m_bodySize = 0;
  m_body = nullptr;
  for (int i = 0; i < kChartSectionCount; ++i) {
    m_sections[i] = nullptr;
    m_counts[i] = 0;
  }
  m_storage = kChartEmpty;
  m_mappedFile = nullptr;
  std::memset(m_headerBlock, 0, sizeof m_headerBlock);
}

int jChart::AdoptBody(uint8_t* heapBody, uint32_t size, const jChartLayout& layout) {
  // Only an empty chart can take a body; a second load is refused.
  if (m_body != nullptr || m_storage != kChartEmpty) {
    // The block is the chart's to release in every case.
    if (heapBody != nullptr) jFree(heapBody, kChartAllocName, __LINE__);
    return kChartBadFormat;
  }
  m_body = heapBody;
  // A null body counts as size 0, so any section with a non-zero count fails the layout.
  m_bodySize = heapBody != nullptr ? size : 0;
  std::string problem;
  if (!SetLayout(layout, &problem)) {
    jErrorLogDated("bad chart layout: a section lies outside the body of %u bytes: %s", m_bodySize,
                   problem.c_str());
    // SetLayout recorded the refusal with the section's values.
    return kChartBadFormat;
  }
  // The storage becomes kChartLoaded only once every reference has passed. On a failure here or in
  // SetLayout the block stays in m_body while the storage stays kChartEmpty.
  const int result = ValidateReferences();
  if (result == kChartOk) m_storage = kChartLoaded;
  return result;
}

bool jChart::SetLayout(const jChartLayout& layout, std::string* problem) {
  // All sections are checked before any is set, so a refusal leaves the old sections as they were.
  for (int i = 0; i < kChartSectionCount; ++i) {
    if (layout.counts[i] == 0) continue;
    // The end is formed in 64 bits so that offset + count x entry size cannot wrap. Offset 100
    // with 10 entries of 8 bytes ends at 180, which a body of 170 bytes refuses.
    const uint64_t end =
        uint64_t{layout.offsets[i]} + uint64_t{layout.counts[i]} * kChartEntrySize[i];
    if (m_body == nullptr || end > m_bodySize) {
      if (problem != nullptr) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the %s at offset %u, %u entries of %u bytes, ends at %llu", kSectionNames[i],
                      layout.offsets[i], layout.counts[i], kChartEntrySize[i],
                      static_cast<unsigned long long>(end));
        *problem = text;
        // The refusal is recorded only when the caller asked for the problem text.
        jRefuse(jChartRefusal::kSectionOutsideBody, m_bodySize, i, layout.offsets[i], end);
      }
      return false;
    }
  }
  for (int i = 0; i < kChartSectionCount; ++i) {
    m_counts[i] = layout.counts[i];
    // Uncounted sections hold null. ValidateReferences and the accessors test counts first.
    m_sections[i] = layout.counts[i] != 0 ? m_body + layout.offsets[i] : nullptr;
  }
  return true;
}

jChartLayout jChart::Layout() const {
  jChartLayout layout;
  for (int i = 0; i < kChartSectionCount; ++i) {
    layout.counts[i] = m_counts[i];
    // This is SetLayout in reverse. A section without a pointer reports offset 0.
    layout.offsets[i] = m_sections[i] != nullptr && m_body != nullptr
                            ? static_cast<uint32_t>(m_sections[i] - m_body)
                            : 0;
  }
  return layout;
}

namespace {

// It logs, records the refusal and returns kChartBadFormat, so every check can simply return its
// result.
int BadReference(const char* what, uint32_t index) {
  jErrorLogDated("bad chart reference: %s %u", what, index);
  jRefusePart(jChartRefusal::kBadReference, what, index);
  return kChartBadFormat;
}

__attribute__((format(printf, 3, 4))) void LogBadReference(const char* what, uint32_t index,
                                                           const char* format, ...) {
  char found[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(found, sizeof found, format, args);
  va_end(args);
  jErrorLogDated("bad chart reference: %s %u: %s", what, index, found);
}

// As BadReference, with what the record holds against what the chart has; the refusal keeps
// the numbers after the index (a table's name is in the line only).
template <typename... Found>
int BadReference(const char* what, uint32_t index, const char* format, Found... found) {
  LogBadReference(what, index, format, found...);
  jRefuseNumbers(jChartRefusal::kBadReference, what, index, found...);
  return kChartBadFormat;
}

// A run that passes the body: where it ends against the body's size.
int RunPastBody(const char* what, uint32_t index, uint64_t end, uint64_t bodySize) {
  return BadReference(what, index, "ends at byte %llu, the body has %llu",
                      static_cast<unsigned long long>(end),
                      static_cast<unsigned long long>(bodySize));
}

// False when an extreme index is count or more; the first such index is then left in *bad.
bool ExtremeIndicesBelow(const uint8_t* block, uint32_t width, uint32_t count, uint32_t* bad) {
  uint32_t idx[4];
  // All four indices are checked in order: the points for min x, min y, max x and max y.
  DecodeExtremeIndices(block, width, idx);
  for (uint32_t i : idx) {
    if (i >= count) {
      *bad = i;
      return false;
    }
  }
  return true;
}

}  // namespace

int jChart::ValidateReferences() const {
  // Without a body every run is measured against 0, so any counted section or non-empty record
  // fails.
  const uint64_t bodySize = m_body != nullptr ? m_bodySize : 0;
  // Sections inside the body, present exactly when counted.
  for (int i = 0; i < kChartSectionCount; ++i) {
    if (m_counts[i] == 0) continue;
    const uint8_t* start = m_sections[i];
    // Sections are rechecked from the stored pointers themselves, so this test holds whatever set
    // them.
    if (start == nullptr || m_body == nullptr || start < m_body ||
        uint64_t(start - m_body) + uint64_t{m_counts[i]} * kChartEntrySize[i] > bodySize) {
      return BadReference(kSectionNames[i], m_counts[i]);
    }
  }
  // Texts are handed out in place and run to their zero: the section must hold whole code
  // units and end with a terminator.
  if (const uint32_t texts = TextCount(); texts != 0) {
    const uint8_t* section = m_sections[kSectionTexts];
    // TextValue hands out char16_t pointers, so the section must be aligned for them.
    if (reinterpret_cast<uintptr_t>(section) % alignof(char16_t) != 0) {
      return BadReference("text section at odd address, units", texts);
    }
    // The last unit, at byte (texts - 1) x 2, must be zero.
    if (ReadU16LE(section + (size_t{texts} - 1) * 2) != 0) {
      return BadReference("unterminated text section, units", texts);
    }
  }

  const uint32_t points = PointCount();
  const uint32_t objects = ObjectCount();
  const uint32_t blocks = BlockCount();
  const uint32_t blocks2 = Block2Count();
  const uint32_t lists = AttrListCount();

  for (uint32_t i = 0; i < objects; ++i) {
    const jObjectRecord& object = *Object(i);
    const uint64_t size = object.DataSize();
    // Records with no data are skipped, since they read nothing from the body.
    if (size == 0) continue;
    if (uint64_t{object.Offset()} + size > bodySize) {
      return RunPastBody("object", i, uint64_t{object.Offset()} + size, bodySize);
    }
    const uint32_t width = object.IndexBlockWidth();
    if (width != 0) {
      const uint8_t* block =
          m_body + object.Offset() + uint64_t{object.PointCount()} * object.PointStride();
      uint32_t bad = 0;
      if (!ExtremeIndicesBelow(block, width, object.PointCount(), &bad)) {
        return BadReference("extreme point index of object", i, "point %u of %u", bad,
                            object.PointCount());
      }
    }
  }

  for (uint32_t i = 0; i < blocks; ++i) {
    const jAttrBlock& block = *AttrBlock(i);
    const uint64_t size = block.DataSize(true);
    if (size == 0) continue;
    if (uint64_t{block.Offset()} + size > bodySize) {
      return RunPastBody("block", i, uint64_t{block.Offset()} + size, bodySize);
    }
    const uint32_t count = block.Count();
    for (uint32_t w = 0; w < count; ++w) {
      // Every word of a block must name an existing object, which WordObjectBounds relies on.
      if (const uint32_t named = block.Word(w, *this).Index(); named >= objects) {
        return BadReference("word of block", i, "word %u names object %u of %u", w, named, objects);
      }
    }
    const uint32_t width = block.IndexBlockWidth();
    uint32_t bad = 0;
    if (width != 0 &&
        !ExtremeIndicesBelow(m_body + block.Offset() + uint64_t{count} * 4, width, count, &bad)) {
      return BadReference("extreme entry index of block", i, "entry %u of %u", bad, count);
    }
  }

  for (uint32_t i = 0; i < blocks2; ++i) {
    const jAttrBlock& block = *AttrBlock2(i);
    const uint64_t size = block.DataSize(false);
    if (size == 0) continue;
    if (uint64_t{block.Offset()} + size > bodySize) {
      return RunPastBody("sub-feature block", i, uint64_t{block.Offset()} + size, bodySize);
    }
    const uint32_t count = block.Count();
    for (uint32_t w = 0; w < count; ++w) {
      const jRefWord word = block.Word(w, *this);
      // The kind bit decides which table the word's index is checked against: objects or blocks.
      const bool isObject = (word.Kind() & kKindObject) != 0;
      if (word.Index() >= (isObject ? objects : blocks)) {
        return BadReference("word of sub-feature block", i, "word %u names %s %u of %u", w,
                            isObject ? "object" : "block", word.Index(),
                            isObject ? objects : blocks);
      }
    }
  }

  for (uint32_t i = 0; i < lists; ++i) {
    const jAttrList& list = *AttrList(i);
    if (list.Count() == 0) continue;
    // List entries are sizeof(jAttribute) bytes each, matching the array that Entries hands out.
    if (uint64_t{list.Offset()} + uint64_t{list.Count()} * sizeof(jAttribute) > bodySize) {
      return RunPastBody("attribute list", i,
                         uint64_t{list.Offset()} + uint64_t{list.Count()} * sizeof(jAttribute),
                         bodySize);
    }
  }

  // Feature 0 names nothing; a point feature with index 0 names the empty point 0.
  for (uint32_t i = 1; i < FeatureCount(); ++i) {
    const jFeature& feature = *Feature(i);
    if (feature.ListRef() > lists) {
      return BadReference("attribute list of feature", i, "list %u of %u",
                          static_cast<unsigned>(feature.ListRef()), lists);
    }
    const jRefWord geometry = feature.Geometry();
    bool ok = true;
    const char* table = "point";
    uint32_t limit = points;
    switch (geometry.Target()) {
      case jGeometryTarget::Point:
        // Index 0 passes even when the point table is empty.
        ok = geometry.Index() == 0 || geometry.Index() < points;
        break;
      case jGeometryTarget::Object:
        ok = geometry.Index() < objects;
        table = "object";
        limit = objects;
        break;
      case jGeometryTarget::Block:
        ok = geometry.Index() < blocks;
        table = "block";
        limit = blocks;
        break;
      case jGeometryTarget::Block2:
        ok = geometry.Index() < blocks2;
        table = "sub-feature block";
        limit = blocks2;
        break;
    }
    if (!ok) {
      return BadReference("geometry of feature", i, "names %s %u of %u", table, geometry.Index(),
                          limit);
    }
  }
  return kChartOk;
}

int jChart::SegmentEnds(int32_t fromRoad, int32_t toRoad, jPoint ends[3]) const {
  // 64-bit magnitudes: -2^31 has no 32-bit negation.
  const int64_t fromIndex = std::llabs(int64_t{fromRoad});
  const int64_t toIndex = std::llabs(int64_t{toRoad});
  if (fromIndex == 0 || toIndex == 0 || fromIndex >= ObjectCount() || toIndex >= ObjectCount()) {
    return 0;
  }
  const jObjectRecord& from = *Object(static_cast<uint32_t>(fromIndex));
  const jObjectRecord& to = *Object(static_cast<uint32_t>(toIndex));
  const uint32_t n = from.PointCount();
  const uint32_t m = to.PointCount();
  if (n < 2 || m < 2) return 0;
  // Forwards, the from road's last two points are taken; backwards, its first two in reverse. Road
  // -5 gives point 1 then point 0 of object 5.
  if (fromRoad >= 0) {
    ends[0] = from.PointAt(n - 2, *this);
    ends[1] = from.PointAt(n - 1, *this);
  } else {
    ends[0] = from.PointAt(1, *this);
    ends[1] = from.PointAt(0, *this);
  }
  // This is the to road's second point in its own direction: index 1 forwards, m - 2 backwards.
  ends[2] = to.PointAt(toRoad >= 0 ? 1 : m - 2, *this);
  return 1;
}

uint32_t jChart::Signature() const {
  uint32_t sum = 0;
  // Each count is weighted by its section number plus one, with the sum wrapping modulo 2^32.
  // Counts 10 in section 0 and 3 in section 2 give 10 + 9 = 19, and other layouts can give the
  // same sum.
  for (uint32_t i = 0; i < kChartSectionCount; ++i) sum += m_counts[i] * (i + 1);
  return sum;
}
