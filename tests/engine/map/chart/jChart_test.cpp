/*
 * Tests the chart reader and the updatable chart against bodies produced by a local builder that
 * writes each section straight from the record layouts. BodyBuilder gathers records, texts, bytes,
 * points, objects, two kinds of word blocks, attribute lists and features, and Build lays them out
 * in one fixed section order, returning the bytes, the per-section counts and offsets, and the
 * byte position of every record. Adopt copies those bytes into an engine allocation and hands them
 * to jChart::AdoptBody. The tests then read the content back through the accessors and check
 * bounds, index-block widths and segment ends. Other tests corrupt single fields or random bytes
 * and check which refusal the validation reports, or that an accepted body can still be read in
 * full. The last tests cover how jUpdatableChart attaches to a context and what it owns.
 */
#include "engine/map/chart/jChart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/jChartSetBase.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/contexts/HeadlessContext.h"
#include "tests/support/program/TempFolder.h"

namespace {

// ---- A chart body written straight from the record layouts, independently of the chart ----

void PutU16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  // Little-endian: the low byte goes first, and bits above 16 are dropped. For example, 0x1234 is
  // written as 0x34, 0x12. The caller must already have sized out past at + 1.
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void PutU24(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  // Writes three little-endian bytes and drops bits above 24. Object records use this width for
  // the point count, with the top bit flagging three-value objects.
  for (int i = 0; i < 3; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Grows the buffer with zero bytes. The Put helpers then fill the new bytes at out.size() - n.
void Append(std::vector<uint8_t>& out, size_t n) { out.resize(out.size() + n, 0); }

struct TestPoint {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;  // written only for three-value objects
};

struct TestAttr {
  // Serialised as 7 bytes: a 2-byte key, a 1-byte type and a 4-byte value.
  uint16_t key = 0;
  uint8_t type = 0;
  uint32_t value = 0;
};

struct Box {
  int32_t minX, minY, maxX, maxY;
};

Box BoxOf(const std::vector<TestPoint>& points) {
  // Seeding from the first point avoids sentinel values, so extreme signed coordinates work. The
  // vector must not be empty.
  Box box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const TestPoint& p : points) {
    box.minX = std::min(box.minX, p.x);
    box.minY = std::min(box.minY, p.y);
    box.maxX = std::max(box.maxX, p.x);
    box.maxY = std::max(box.maxY, p.y);
  }
  return box;
}

// Index block of count entries whose extremes are at the given indices.
std::vector<uint8_t> EncodeIndexBlock(uint32_t count, bool isBlock, std::array<uint32_t, 4> idx) {
  // Objects with fewer than 3 points and blocks with fewer than 2 words get no index block. This
  // gives the width 0 that the bounds tests expect for one and two points, or for one word.
  const uint32_t noneBelow = isBlock ? 2 : 3;
  std::vector<uint8_t> out;
  if (count < noneBelow) return out;
  // Up to 15 entries, the four indices are packed as nibbles into two bytes, with the first index
  // of each pair in the high nibble. For example, {1, 2, 2, 1} becomes 0x12, 0x21. The width is
  // chosen by count, because the largest index is count - 1.
  if (count <= 15) {
    out = {static_cast<uint8_t>(idx[0] << 4 | idx[1]), static_cast<uint8_t>(idx[2] << 4 | idx[3])};
  } else if (count <= 255) {
    for (uint32_t i : idx) out.push_back(static_cast<uint8_t>(i));
  } else if (count <= 65535) {
    out.resize(8);
    for (int i = 0; i < 4; ++i) PutU16(out, 2 * i, idx[i]);
  } else {
    out.resize(16);
    for (int i = 0; i < 4; ++i) PutU32(out, 4 * i, idx[i]);
  }
  return out;
}

// First index of the smallest x, smallest y, largest x, largest y.
std::array<uint32_t, 4> ExtremesOf(const std::vector<Box>& boxes) {
  // Every index starts at 0, and strict comparisons keep the first index on ties. For the boxes
  // (0,0), (-1,5), (7,-2) the result is {1, 2, 2, 1}. With fewer than two boxes the result stays
  // all zeros.
  std::array<uint32_t, 4> idx{};
  for (uint32_t i = 1; i < boxes.size(); ++i) {
    if (boxes[i].minX < boxes[idx[0]].minX) idx[0] = i;
    if (boxes[i].minY < boxes[idx[1]].minY) idx[1] = i;
    if (boxes[i].maxX > boxes[idx[2]].maxX) idx[2] = i;
    if (boxes[i].maxY > boxes[idx[3]].maxY) idx[3] = i;
  }
  return idx;
}

// Byte positions are kept so that the validation tests can overwrite one exact field of a copied
// body.
struct BuiltBody {
  std::vector<uint8_t> body;
  jChartLayout layout;
  std::vector<size_t> objectRecordAt, objectDataAt;  // by object index (0 = the zero entry)
  std::vector<size_t> blockRecordAt, blockDataAt;
  std::vector<size_t> block2RecordAt, block2DataAt;
  std::vector<size_t> listRecordAt;  // by list index (from 0)
  std::vector<size_t> featureAt;     // by feature index
};

// Collects content in memory and serialises it only in Build. Since Build is const, it can be
// called again on the same builder.
class BodyBuilder {
 public:
  // Stores the double's raw 8 bytes in host order and returns its 0-based record index.
  uint32_t AddRecord(double value) {
    std::array<uint8_t, 8> bytes;
    std::memcpy(bytes.data(), &value, 8);
    m_records.push_back(bytes);
    return static_cast<uint32_t>(m_records.size() - 1);
  }
  // Returns the offset in UTF-16 units at which the text starts, and appends a zero unit after it.
  // "Main street" takes 11 + 1 units and "Улица" 5 + 1, giving the 18 units that TextCount expects
  // and putting the second text at unit 12.
  uint32_t AddText(std::u16string_view text) {
    const auto at = static_cast<uint32_t>(m_texts.size());
    m_texts.append(text);
    m_texts.push_back(u'\0');
    return at;
  }
  // Returns the byte offset of the run. No terminator is added, so callers must know the length.
  uint32_t AddBytes(std::string_view bytes) {
    const auto at = static_cast<uint32_t>(m_bytes.size());
    m_bytes.append(bytes);
    return at;
  }
  // The returned size is a 1-based index, because Build writes a zero point in front of the table.
  uint32_t AddPoint(int32_t x, int32_t y) {
    m_points.push_back({x, y, 0});
    return static_cast<uint32_t>(m_points.size());
  }
  // 1-based as well: the object table also starts with a zero entry.
  uint32_t AddObject(std::vector<TestPoint> points, bool threeValues = false) {
    m_objects.push_back({std::move(points), threeValues});
    return static_cast<uint32_t>(m_objects.size());
  }
  uint32_t AddBlock(std::vector<uint32_t> words) {
    m_blocks.push_back(std::move(words));
    return static_cast<uint32_t>(m_blocks.size());
  }
  uint32_t AddBlock2(std::vector<uint32_t> words) {
    m_blocks2.push_back(std::move(words));
    return static_cast<uint32_t>(m_blocks2.size());
  }
  // Returns the 1-based reference.
  uint32_t AddList(uint16_t classCode, std::vector<TestAttr> attrs, uint16_t extraBits = 0) {
    m_lists.push_back({classCode, extraBits, std::move(attrs)});
    return static_cast<uint32_t>(m_lists.size());
  }
  // The geometry word holds the kind in the low 8 bits and the index above them, so the index must
  // fit in 24 bits. The returned index is 1-based, behind the zero feature.
  uint32_t AddFeature(uint32_t listRef, uint8_t kind, uint32_t index) {
    m_features.push_back({listRef, (index << 8) | kind});
    return static_cast<uint32_t>(m_features.size());
  }

  const std::vector<TestPoint>& ObjectPoints(uint32_t object) const {
    // object is the 1-based reference returned by AddObject.
    return m_objects[object - 1].points;
  }

  BuiltBody Build() const {
    BuiltBody b;
    std::vector<uint8_t>& out = b.body;
    // An empty section records offset 0 rather than the current end. Sections are laid out in the
    // order of the calls below, so each offset is larger than the one before.
    auto section = [&](jChartSection s, uint32_t count) {
      b.layout.counts[s] = count;
      b.layout.offsets[s] = count != 0 ? static_cast<uint32_t>(out.size()) : 0;
    };
    section(kSectionRecords, static_cast<uint32_t>(m_records.size()));
    // Each record is 8 bytes.
    for (const auto& r : m_records) out.insert(out.end(), r.begin(), r.end());
    section(kSectionTexts, static_cast<uint32_t>(m_texts.size()));
    // Texts are written as little-endian UTF-16 units.
    for (char16_t c : m_texts) {
      out.push_back(static_cast<uint8_t>(c));
      out.push_back(static_cast<uint8_t>(c >> 8));
    }
    section(kSectionBytes, static_cast<uint32_t>(m_bytes.size()));
    out.insert(out.end(), m_bytes.begin(), m_bytes.end());

    // The count includes the leading zero point, which is written as 8 zero bytes. Each point then
    // adds x and y, 4 bytes each; z is never written here.
    section(kSectionPoints, m_points.empty() ? 0 : static_cast<uint32_t>(m_points.size() + 1));
    if (!m_points.empty()) Append(out, 8);
    for (const TestPoint& p : m_points) {
      Append(out, 8);
      PutU32(out, out.size() - 8, static_cast<uint32_t>(p.x));
      PutU32(out, out.size() - 4, static_cast<uint32_t>(p.y));
    }

    // Objects: the table, then each object's points and index block.
    const auto objectCount = static_cast<uint32_t>(m_objects.size() + 1);
    // The table of 7-byte records is reserved first and the point data is appended after it, so
    // every record offset points beyond the table. objectCount includes the zero entry.
    section(kSectionObjects, m_objects.empty() ? 0 : objectCount);
    if (!m_objects.empty()) {
      const size_t table = out.size();
      Append(out, 7 * size_t{objectCount});
      // The zero entry is recorded with data position 0, so the position vectors can be indexed
      // directly by object reference.
      b.objectRecordAt.push_back(table);
      b.objectDataAt.push_back(0);
      for (uint32_t i = 1; i < objectCount; ++i) {
        const TestObject& o = m_objects[i - 1];
        const size_t record = table + 7 * size_t{i};
        const auto n = static_cast<uint32_t>(o.points.size());
        // The point count occupies the low 23 bits and the top bit marks three values, so a count
        // larger than 0x7FFFFF cannot be stored. The offset that follows is absolute within the
        // body.
        PutU24(out, record, n | (o.threeValues ? 0x800000u : 0u));
        PutU32(out, record + 3, static_cast<uint32_t>(out.size()));
        b.objectRecordAt.push_back(record);
        b.objectDataAt.push_back(out.size());
        for (const TestPoint& p : o.points) {
          // The stride is 12 bytes with a third value and 8 without. The index block directly
          // follows the last point.
          Append(out, o.threeValues ? 12 : 8);
          const size_t at = out.size() - (o.threeValues ? 12 : 8);
          PutU32(out, at, static_cast<uint32_t>(p.x));
          PutU32(out, at + 4, static_cast<uint32_t>(p.y));
          if (o.threeValues) PutU32(out, at + 8, static_cast<uint32_t>(p.z));
        }
        if (n > 0) {
          std::vector<Box> boxes;
          // Each point is its own degenerate box, so ExtremesOf finds the extreme points.
          for (const TestPoint& p : o.points) boxes.push_back({p.x, p.y, p.x, p.y});
          const auto idx = EncodeIndexBlock(n, false, ExtremesOf(boxes));
          out.insert(out.end(), idx.begin(), idx.end());
        }
      }
    }

    // Serves both block sections. Only the first section gets index blocks, built from the boxes
    // of the objects its words name.
    auto blocks = [&](jChartSection s, const std::vector<std::vector<uint32_t>>& list,
                      bool withIndex, std::vector<size_t>& recordAt, std::vector<size_t>& dataAt) {
      const auto count = static_cast<uint32_t>(list.size() + 1);
      section(s, list.empty() ? 0 : count);
      if (list.empty()) return;
      const size_t table = out.size();
      // Block records are also 7 bytes, but here the 4-byte offset comes first and the 24-bit word
      // count second, the reverse of object records.
      Append(out, 7 * size_t{count});
      recordAt.push_back(table);
      dataAt.push_back(0);
      for (uint32_t i = 1; i < count; ++i) {
        const auto& words = list[i - 1];
        const size_t record = table + 7 * size_t{i};
        // An empty block gets offset 0; the bounds test expects Data to return null for it.
        PutU32(out, record, words.empty() ? 0 : static_cast<uint32_t>(out.size()));
        PutU24(out, record + 4, static_cast<uint32_t>(words.size()));
        recordAt.push_back(record);
        dataAt.push_back(out.size());
        for (uint32_t w : words) {
          Append(out, 4);
          PutU32(out, out.size() - 4, w);
        }
        if (withIndex && !words.empty()) {
          std::vector<Box> boxes;
          // The kind bits are ignored and the index is taken as a 1-based object reference, so
          // every word in an indexed block must name an object that exists in the builder.
          for (uint32_t w : words) boxes.push_back(BoxOf(m_objects[(w >> 8) - 1].points));
          const auto idx =
              EncodeIndexBlock(static_cast<uint32_t>(words.size()), true, ExtremesOf(boxes));
          out.insert(out.end(), idx.begin(), idx.end());
        }
      }
    };
    blocks(kSectionBlocks, m_blocks, true, b.blockRecordAt, b.blockDataAt);
    blocks(kSectionBlocks2, m_blocks2, false, b.block2RecordAt, b.block2DataAt);

    // There is no zero entry here, so the count equals the number of lists. The 8-byte records are
    // reserved before any attributes are appended.
    section(kSectionAttrLists, static_cast<uint32_t>(m_lists.size()));
    const size_t listTable = out.size();
    Append(out, 8 * m_lists.size());
    for (size_t i = 0; i < m_lists.size(); ++i) {
      const TestList& l = m_lists[i];
      const size_t record = listTable + 8 * i;
      b.listRecordAt.push_back(record);
      PutU16(out, record, l.classCode);
      // The extra bits share the count word. RichChart sets 0xC000 there, and the reader is
      // expected to leave those bits out of Count.
      PutU16(out, record + 2, static_cast<uint32_t>(l.attrs.size()) | l.extraBits);
      // An empty list stores offset 0 instead of the current end.
      PutU32(out, record + 4, l.attrs.empty() ? 0 : static_cast<uint32_t>(out.size()));
      for (const TestAttr& a : l.attrs) {
        Append(out, 7);
        const size_t at = out.size() - 7;
        PutU16(out, at, a.key);
        out[at + 2] = a.type;
        PutU32(out, at + 3, a.value);
      }
    }

    // The count includes the zero feature, whose 8 bytes stay zero. Each feature is a 4-byte list
    // reference followed by a 4-byte geometry word.
    section(kSectionFeatures,
            m_features.empty() ? 0 : static_cast<uint32_t>(m_features.size() + 1));
    if (!m_features.empty()) {
      b.featureAt.push_back(out.size());
      Append(out, 8);
    }
    for (const auto& f : m_features) {
      b.featureAt.push_back(out.size());
      Append(out, 8);
      PutU32(out, out.size() - 8, f.listRef);
      PutU32(out, out.size() - 4, f.geometry);
    }
    return b;
  }

 private:
  struct TestObject {
    std::vector<TestPoint> points;
    bool threeValues = false;
  };
  struct TestList {
    uint16_t classCode;
    uint16_t extraBits;
    std::vector<TestAttr> attrs;
  };
  struct TestFeature {
    uint32_t listRef;
    uint32_t geometry;
  };

  std::vector<std::array<uint8_t, 8>> m_records;
  std::u16string m_texts;
  std::string m_bytes;
  std::vector<TestPoint> m_points;
  std::vector<TestObject> m_objects;
  std::vector<std::vector<uint32_t>> m_blocks;
  std::vector<std::vector<uint32_t>> m_blocks2;
  std::vector<TestList> m_lists;
  std::vector<TestFeature> m_features;
};

// For example, Word(0, 3) is 0x300. Reversal and the other kinds only set low bits.
uint32_t Word(uint8_t kind, uint32_t index) { return (index << 8) | kind; }

// Copies the body into an engine block and hands it to the chart; the adoption's result.
int Adopt(jChart& chart, const BuiltBody& built) {
  // At least one byte is allocated, so an empty body still gets a block. The block is not freed
  // here; it is passed to AdoptBody together with the size and layout.
  const auto size = static_cast<uint32_t>(built.body.size());
  auto* block = static_cast<uint8_t*>(jAlloc(size == 0 ? 1 : size, kChartAllocName, __LINE__));
  if (size != 0) std::memcpy(block, built.body.data(), size);
  return chart.AdoptBody(block, size, built.layout);
}

std::unique_ptr<jChart> Load(const BuiltBody& built) {
  auto chart = std::make_unique<jChart>();
  // EXPECT rather than ASSERT: a failed adoption is reported, and the caller still receives the
  // unloaded chart.
  EXPECT_EQ(Adopt(*chart, built), kChartOk);
  return chart;
}

// Deterministic points with signed coordinates.
std::vector<TestPoint> ScatteredPoints(uint32_t count, uint32_t seed) {
  // A fixed seed makes every run produce the same points. The ±2,000,000 range stays inside the
  // ±3,000,000 extremes that some tests plant, so the planted points are unique extremes. z is
  // filled but is only written for three-value objects.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> coord(-2000000, 2000000);
  std::vector<TestPoint> points(count);
  for (TestPoint& p : points) p = {coord(random), coord(random), coord(random)};
  return points;
}

void ExpectBounds(const jChartBounds& got, const Box& want) {
  EXPECT_EQ(got.min.x, want.minX);
  EXPECT_EQ(got.min.y, want.minY);
  EXPECT_EQ(got.max.x, want.maxX);
  EXPECT_EQ(got.max.y, want.maxY);
}

// ---- jChart ----

TEST(Chart, EmptyChartHoldsNothing) {
  // A default chart has no body. Every accessor returns null or zero, even for index 0, and
  // ValidateReferences still reports success.
  jChart chart;
  EXPECT_EQ(chart.StorageState(), kChartEmpty);
  EXPECT_FALSE(chart.IsLoaded());
  EXPECT_EQ(chart.Body(), nullptr);
  EXPECT_EQ(chart.Projection(), nullptr);
  EXPECT_EQ(chart.MappedFile(), nullptr);
  for (int i = 0; i < kChartSectionCount; ++i) {
    EXPECT_EQ(chart.Count(static_cast<jChartSection>(i)), 0u);
    EXPECT_EQ(chart.Section(static_cast<jChartSection>(i)), nullptr);
  }
  for (int i = 0; i < kChartHeaderBlockSize; ++i) EXPECT_EQ(chart.HeaderBlock()[i], 0);
  EXPECT_EQ(chart.Signature(), 0u);
  EXPECT_EQ(chart.PointAt(0), nullptr);
  EXPECT_EQ(chart.Object(0), nullptr);
  EXPECT_EQ(chart.AttrBlock(0), nullptr);
  EXPECT_EQ(chart.AttrBlock2(0), nullptr);
  EXPECT_EQ(chart.AttrList(0), nullptr);
  EXPECT_EQ(chart.Feature(0), nullptr);
  jPoint ends[3];
  EXPECT_EQ(chart.SegmentEnds(1, 2, ends), 0);
  EXPECT_EQ(chart.ValidateReferences(), kChartOk);
}

// One chart with every kind of content; the tests below read it through the accessors.
struct RichChart {
  BodyBuilder builder;
  uint32_t text = 0, secondText = 0, bytes = 0, record = 0;
  uint32_t p1 = 0, p2 = 0;
  uint32_t o1 = 0, o2 = 0, o3 = 0;
  uint32_t blk = 0, blk2 = 0;
  uint32_t list1 = 0, list2 = 0;
  uint32_t fPoint = 0, fObject = 0, fParts = 0, fComposite = 0;

  // Every index is the value returned by the builder. Points, objects, blocks and features are
  // 1-based, lists are 1-based references to 0-based entries, and texts and bytes are offsets.
  RichChart() {
    BodyBuilder& b = builder;
    record = b.AddRecord(12.5);
    // A second record, so the record section holds more than one entry.
    b.AddRecord(-3.0);
    text = b.AddText(u"Main street");
    secondText = b.AddText(u"Улица");
    // Four raw bytes at byte offset 0; the attribute test reads the first and last of them.
    bytes = b.AddBytes(std::string("\x03\x01\x02\x05", 4));
    p1 = b.AddPoint(10, 20);
    p2 = b.AddPoint(-5, 7);
    o1 = b.AddObject({{0, 0}, {10, 5}});
    // A three-value object whose third values sit beside x and y.
    o2 = b.AddObject({{1, 2, 99}, {3, 4, 98}, {5, -6, 97}}, true);
    o3 = b.AddObject({{10, 5}, {20, 5}, {20, 15}, {-4, 30}});
    // The first word names o1 forward and the second o3 reversed. This is the only block in the
    // first section, so its reference is 1.
    blk = b.AddBlock({Word(0, o1), Word(kKindReversed, o3)});
    // A ring object word and a word naming block blk, so this second-section block mixes both
    // targets.
    blk2 = b.AddBlock2({Word(kKindObject | kKindRing, o2), Word(kKindParts, blk)});
    // Keys 102 and 117 appear twice so the test can check that Find returns the first match. The
    // type values are those the reader's accessors are used with.
    list1 = b.AddList(1652,
                      {{102, 2, text},
                       {117, 1, static_cast<uint32_t>(-1234)},
                       {7, 1, 0x123456F0},
                       {117, 1, 55},
                       {1674, 21, 0x3FC00000},  // 1.5f
                       {3, 3, record},
                       {1671, 5, bytes},
                       {102, 2, 9999}},  // a text index past the section
                      0xC000);
    // An empty list, used to check null entries and a failed Find.
    list2 = b.AddList(1651, {});
    // fParts has no list, and fComposite points at the second-section block.
    fPoint = b.AddFeature(list1, kKindPoint, p2);
    fObject = b.AddFeature(list2, kKindObject | kKindReversed, o1);
    fParts = b.AddFeature(0, kKindParts, blk);
    fComposite = b.AddFeature(list1, kKindSubFeatures, blk2);
  }
};

TEST(Chart, AdoptedBodyIsLoadedAndReadsBackItsCounts) {
  RichChart rich;
  const BuiltBody built = rich.builder.Build();
  auto chart = Load(built);
  EXPECT_TRUE(chart->IsLoaded());
  EXPECT_EQ(chart->BodySize(), built.body.size());
  EXPECT_EQ(chart->RecordCount(), 2u);
  EXPECT_EQ(chart->TextCount(), 18u);  // two texts with their zeros
  EXPECT_EQ(chart->ByteCount(), 4u);
  EXPECT_EQ(chart->PointCount(), 3u);
  EXPECT_EQ(chart->ObjectCount(), 4u);
  EXPECT_EQ(chart->BlockCount(), 2u);
  EXPECT_EQ(chart->Block2Count(), 2u);
  EXPECT_EQ(chart->AttrListCount(), 2u);
  // Each count includes the zero entries: points 2 + 1, objects 3 + 1, blocks 1 + 1 each, features
  // 4 + 1, and lists 2 without one. The weighted signature below sums to 4 + 4 + 54 + 12 + 20 + 12
  // + 14 + 16 + 45 = 181.
  EXPECT_EQ(chart->FeatureCount(), 5u);
  // bytes 4, records 2, texts 18, points 3, objects 4, blocks 2, 2, lists 2, features 5
  EXPECT_EQ(chart->Signature(),
            4u * 1 + 2u * 2 + 18u * 3 + 3u * 4 + 4u * 5 + 2u * 6 + 2u * 7 + 2u * 8 + 5u * 9);
  const jChartLayout layout = chart->Layout();
  for (int i = 0; i < kChartSectionCount; ++i) {
    EXPECT_EQ(layout.counts[i], built.layout.counts[i]) << i;
    EXPECT_EQ(layout.offsets[i], built.layout.offsets[i]) << i;
  }
  // A chart takes one body only.
  EXPECT_EQ(Adopt(*chart, built), kChartBadFormat);
}

TEST(Chart, TablesAreReadThroughTheirIndices) {
  RichChart rich;
  auto chart = Load(rich.builder.Build());
  const jChart& c = *chart;

  // The valid indices run from 0 up to count - 1. With a point count of 3, PointAt(3) is null, and
  // the same bound applies to the other tables.
  ASSERT_NE(c.PointAt(rich.p2), nullptr);
  EXPECT_EQ(c.PointAt(rich.p2)->X(), -5);
  EXPECT_EQ(c.PointAt(rich.p2)->Y(), 7);
  EXPECT_EQ(c.PointAt(0)->X(), 0);  // the zero entry
  EXPECT_EQ(c.PointAt(3), nullptr);
  EXPECT_EQ(c.Object(4), nullptr);
  EXPECT_EQ(c.AttrBlock(2), nullptr);
  EXPECT_EQ(c.AttrBlock2(2), nullptr);
  EXPECT_EQ(c.AttrList(2), nullptr);
  EXPECT_EQ(c.Feature(5), nullptr);
  // The largest 32-bit index must also read as null rather than wrap around.
  EXPECT_EQ(c.Feature(0xFFFFFFFFu), nullptr);

  const jObjectRecord& o1 = *c.Object(rich.o1);
  EXPECT_EQ(o1.PointCount(), 2u);
  EXPECT_EQ(o1.CoordWidth(), 2);
  EXPECT_EQ(o1.IndexBlockWidth(), 0u);
  EXPECT_EQ(o1.PointAt(1, c).x, 10);
  EXPECT_EQ(o1.Points(c), c.Body() + o1.Offset());
  // Point 1 of a two-value object starts 8 bytes into the data.
  EXPECT_EQ(ReadI32LE(o1.Points(c) + 8), 10);
  const jObjectRecord& o2 = *c.Object(rich.o2);
  EXPECT_EQ(o2.PointCount(), 3u);
  EXPECT_TRUE(o2.HasThreeValues());
  EXPECT_EQ(o2.CoordWidth(), 3);
  EXPECT_EQ(o2.PointStride(), 12u);
  EXPECT_EQ(o2.PointAt(2, c).x, 5);
  EXPECT_EQ(o2.PointAt(2, c).y, -6);
  // With a stride of 12, byte 8 holds the first point's third value rather than the second point's
  // x.
  EXPECT_EQ(ReadI32LE(o2.Points(c) + 8), 99);  // the third value sits beside x and y
  EXPECT_EQ(c.Object(0)->PointCount(), 0u);
  EXPECT_EQ(c.Object(0)->Points(c), nullptr);

  const jAttrBlock& blk = *c.AttrBlock(rich.blk);
  EXPECT_EQ(blk.Count(), 2u);
  // Two words fall in the nibble range, so the block carries a 2-byte index.
  EXPECT_EQ(blk.IndexBlockWidth(), 2u);
  EXPECT_EQ(blk.Data(c), c.Body() + blk.Offset());
  EXPECT_EQ(blk.Word(1, c).Index(), rich.o3);
  EXPECT_TRUE(blk.Word(1, c).Reversed());
  EXPECT_FALSE(blk.Word(0, c).Reversed());
  const jAttrBlock& blk2 = *c.AttrBlock2(rich.blk2);
  EXPECT_EQ(blk2.Count(), 2u);
  EXPECT_EQ(blk2.Word(0, c).Kind(), kKindObject | kKindRing);
  EXPECT_EQ(blk2.Word(0, c).Index(), rich.o2);
  EXPECT_EQ(blk2.Word(1, c).Index(), rich.blk);

  struct FeatureCase {
    const char* label;
    uint32_t feature;
    jGeometryTarget target;
    uint32_t index;
    const jAttrList* list;
  };
  // The target follows the kind: point, object, parts block or sub-feature block. Reference 0
  // gives no list, and references 1 and 2 give lists 0 and 1.
  const FeatureCase features[] = {
      {"point", rich.fPoint, jGeometryTarget::Point, rich.p2, c.AttrList(0)},
      {"reversed object", rich.fObject, jGeometryTarget::Object, rich.o1, c.AttrList(1)},
      {"parts without list", rich.fParts, jGeometryTarget::Block, rich.blk, nullptr},
      {"sub-features", rich.fComposite, jGeometryTarget::Block2, rich.blk2, c.AttrList(0)},
  };
  for (const FeatureCase& fc : features) {
    SCOPED_TRACE(fc.label);
    const jFeature& f = *c.Feature(fc.feature);
    EXPECT_EQ(f.Geometry().Target(), fc.target);
    EXPECT_EQ(f.Index(), fc.index);
    EXPECT_EQ(c.AttrListOf(f), fc.list);
  }
  EXPECT_EQ(c.Feature(rich.fObject)->Kind(), kKindObject | kKindReversed);
  EXPECT_EQ(c.Feature(rich.fPoint)->ListRef(), 1u);  // reference 1 names list 0
}

TEST(Chart, AttributesAreReadInEveryWay) {
  RichChart rich;
  auto chart = Load(rich.builder.Build());
  const jChart& c = *chart;
  const jAttrList& list = *c.AttrList(0);
  EXPECT_EQ(list.ClassCode(), 1652);
  // The count word holds 8 | 0xC000, and only the 8 is counted.
  EXPECT_EQ(list.Count(), 8u);  // bits 14-15 of the count word are not part of the count
  const jAttribute* entries = list.Entries(c);
  ASSERT_NE(entries, nullptr);
  EXPECT_EQ(entries[0].Key(), 102);
  EXPECT_EQ(entries[7].Key(), 102);

  const jAttribute* name = list.Find(102, c);
  ASSERT_EQ(name, entries);  // the first of two
  EXPECT_EQ(std::u16string(name->TextValue(c)), u"Main street");
  EXPECT_EQ(entries[7].TextValue(c), nullptr);  // index past the text section

  const jAttribute* orientation = list.Find(117, c);
  ASSERT_EQ(orientation, entries + 1);
  // The value was stored as the unsigned pattern of -1234 and reads back signed.
  EXPECT_EQ(orientation->IntValue(), -1234);
  EXPECT_EQ(list.Find(7, c)->ByteValue(), -16);  // 0xF0 sign-extended, the other bytes unread
  EXPECT_EQ(list.Find(7, c)->Type(), 1);
  EXPECT_EQ(list.Find(1674, c)->FloatValue(), 1.5f);
  double number = 0.0;
  // Attribute key 3 holds record index 0, the 12.5 added first, so its record pointer is the start
  // of the section.
  EXPECT_TRUE(list.Find(3, c)->RecordDouble(c, number));
  EXPECT_EQ(number, 12.5);
  EXPECT_EQ(list.Find(3, c)->RecordValue(c), c.RecordSection());
  const uint8_t* styles = list.Find(1671, c)->BytesValue(c);
  ASSERT_NE(styles, nullptr);
  EXPECT_EQ(styles[0], 3);
  EXPECT_EQ(styles[3], 5);
  EXPECT_EQ(list.Find(999, c), nullptr);

  const jAttrList& empty = *c.AttrList(1);
  EXPECT_EQ(empty.Count(), 0u);
  EXPECT_EQ(empty.Entries(c), nullptr);
  EXPECT_EQ(empty.Find(102, c), nullptr);
}

TEST(Chart, ValuesOutsideTheirSectionsReadAsNothing) {
  BodyBuilder b;
  // The values 0 and 5 would be in range if the sections existed. The body has no record, text or
  // byte section, so even index 0 must read as nothing.
  const uint32_t list = b.AddList(1, {{1, 0, 0}, {2, 0, 5}});
  b.AddFeature(list, kKindPoint, 0);
  auto chart = Load(b.Build());
  const jChart& c = *chart;
  // No record, text or byte section at all.
  for (const jAttribute* a : {c.AttrList(0)->Find(1, c), c.AttrList(0)->Find(2, c)}) {
    EXPECT_EQ(a->TextValue(c), nullptr);
    EXPECT_EQ(a->BytesValue(c), nullptr);
    EXPECT_EQ(a->RecordValue(c), nullptr);
    double d = 7.0;
    EXPECT_FALSE(a->RecordDouble(c, d));
    // A failed RecordDouble is expected to set its output to 0.0.
    EXPECT_EQ(d, 0.0);
  }
}

TEST(Chart, ObjectBoundsAreExactForEveryIndexWidth) {
  struct Case {
    const char* label;
    std::vector<TestPoint> points;
    uint32_t width;
  };
  // The widths follow EncodeIndexBlock's thresholds: 2 up to 15 points, 4 up to 255, 8 up to 65535
  // and 16 beyond. The signed case puts INT32_MIN and INT32_MAX in one object, so an unsigned
  // comparison would swap its bounds.
  std::vector<Case> cases = {
      {"one point", {{-7, 3}}, 0},
      {"two points, second smaller", {{5, 9}, {-3, 12}}, 0},
      {"two points, equal x", {{4, 9}, {4, -1}}, 0},
      {"signed compare", {{-5, -2147483647 - 1}, {3, 2147483647}}, 0},
      {"three points", {{0, 0}, {-1, 5}, {7, -2}}, 2},
      {"15 points", ScatteredPoints(15, 1), 2},
      {"16 points", ScatteredPoints(16, 2), 4},
      {"255 points", ScatteredPoints(255, 3), 4},
      {"256 points", ScatteredPoints(256, 4), 8},
      {"65535 points", ScatteredPoints(65535, 5), 8},
      {"65536 points", ScatteredPoints(65536, 6), 16},
  };
  // Extremes at the far ends of the long objects, where a narrow index would cut them off.
  cases[9].points[65534] = {-3000000, 3000000};
  cases[10].points[65535] = {3000000, -3000000};
  // Index 255 is the last point of the 256-point case and needs more than one byte.
  cases[8].points[255] = {0, -3000000};

  BodyBuilder b;
  std::vector<uint32_t> objects;
  for (const Case& c : cases) objects.push_back(b.AddObject(c.points));
  const uint32_t empty = b.AddObject({});
  auto chart = Load(b.Build());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    const jObjectRecord& object = *chart->Object(objects[i]);
    EXPECT_EQ(object.PointCount(), cases[i].points.size());
    EXPECT_EQ(object.IndexBlockWidth(), cases[i].width);
    ExpectBounds(object.Bounds(*chart), BoxOf(cases[i].points));
  }
  // An object without points is expected to report an all-zero box.
  ExpectBounds(chart->Object(empty)->Bounds(*chart), {0, 0, 0, 0});
  uint32_t idx[4] = {9, 9, 9, 9};
  // ExtremeIndices overwrites the 9s even when the object has no index block.
  chart->Object(objects[1])->ExtremeIndices(*chart, idx);  // no block: all 0
  EXPECT_EQ(idx[0] | idx[1] | idx[2] | idx[3], 0u);
  // These match the ExtremesOf trace: smallest x at 1, smallest y at 2, largest x at 2 and largest
  // y at 1.
  chart->Object(objects[4])->ExtremeIndices(*chart, idx);  // (0,0) (-1,5) (7,-2)
  EXPECT_EQ(idx[0], 1u);
  EXPECT_EQ(idx[1], 2u);
  EXPECT_EQ(idx[2], 2u);
  EXPECT_EQ(idx[3], 1u);
}

TEST(Chart, ThreeValueObjectBoundsStepOverTheThirdValue) {
  BodyBuilder b;
  // Third values far outside the x and y range: stepping at 8 bytes would pick them up.
  std::vector<TestPoint> points = {{1, 2, -900}, {-4, 8, 900}, {6, -3, 77}, {0, 0, -901}};
  const uint32_t object = b.AddObject(points, true);
  const uint32_t pair = b.AddObject({{5, 5, -1000}, {-5, 6, 1000}}, true);
  auto chart = Load(b.Build());
  // Only x and y count. For {1,2}, {-4,8}, {6,-3}, {0,0} the box is x from -4 to 6 and y from -3
  // to 8.
  ExpectBounds(chart->Object(object)->Bounds(*chart), {-4, -3, 6, 8});
  ExpectBounds(chart->Object(pair)->Bounds(*chart), {-5, 5, 5, 6});
}

TEST(Chart, BlockBoundsJoinTheBoxesOfTheirObjects) {
  BodyBuilder b;
  std::vector<uint32_t> objects;
  for (uint32_t i = 0; i < 20; ++i) {
    // Objects get 2 to 6 points. Since 7 and 20 share no factor, (w * 7) % 20 names 20 different
    // objects for 20 words.
    objects.push_back(b.AddObject(ScatteredPoints(2 + i % 5, 100 + i)));
  }
  struct Case {
    const char* label;
    uint32_t words;
    uint32_t width;
  };
  // One word gives no index, 2 to 15 words give nibbles and 16 or more give bytes, as
  // EncodeIndexBlock chooses them.
  const Case cases[] = {{"one word", 1, 0},
                        {"two words", 2, 2},
                        {"15 words", 15, 2},
                        {"16 words", 16, 4},
                        {"20 words", 20, 4}};
  std::vector<uint32_t> blocks;
  for (const Case& c : cases) {
    std::vector<uint32_t> words;
    for (uint32_t w = 0; w < c.words; ++w) {
      // Odd words are marked reversed. Reversal must not change an object's box.
      words.push_back(Word(w % 2 ? kKindReversed : 0, objects[(w * 7) % 20]));
    }
    blocks.push_back(b.AddBlock(words));
  }
  const uint32_t emptyBlock = b.AddBlock({});
  // Word 0 supplies both x extremes, words 1 and 2 the y extremes: indices 0, 1, 0, 2.
  const uint32_t wide = b.AddObject({{-10, 0}, {10, 1}});
  const uint32_t low = b.AddObject({{0, -50}, {1, 0}});
  const uint32_t high = b.AddObject({{0, 0}, {1, 50}});
  const uint32_t mixed = b.AddBlock({Word(0, wide), Word(0, low), Word(0, high)});
  auto chart = Load(b.Build());
  // The union of (-10,0)-(10,1), (0,-50)-(1,0) and (0,0)-(1,50) is (-10,-50)-(10,50).
  ExpectBounds(chart->AttrBlock(mixed)->Bounds(*chart), {-10, -50, 10, 50});
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].label);
    const jAttrBlock& block = *chart->AttrBlock(blocks[i]);
    EXPECT_EQ(block.Count(), cases[i].words);
    EXPECT_EQ(block.IndexBlockWidth(), cases[i].width);
    std::vector<TestPoint> all;
    for (uint32_t w = 0; w < cases[i].words; ++w) {
      const auto& pts = b.ObjectPoints(objects[(w * 7) % 20]);
      all.insert(all.end(), pts.begin(), pts.end());
    }
    ExpectBounds(block.Bounds(*chart), BoxOf(all));
  }
  ExpectBounds(chart->AttrBlock(emptyBlock)->Bounds(*chart), {0, 0, 0, 0});
  EXPECT_EQ(chart->AttrBlock(emptyBlock)->Data(*chart), nullptr);
}

TEST(Chart, SegmentEndsFollowTheRoadDirections) {
  BodyBuilder b;
  const uint32_t a = b.AddObject({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  const uint32_t c = b.AddObject({{10, 10}, {11, 11}, {12, 12}});
  const uint32_t single = b.AddObject({{5, 5}});
  const uint32_t pair = b.AddObject({{7, 0}, {8, 0}});
  auto chart = Load(b.Build());
  // A negative reference means the road is followed backwards. The junction point is then the
  // road's first point, and the point before it is its second point.
  const int32_t A = static_cast<int32_t>(a), C = static_cast<int32_t>(c);
  // before is the point ahead of the junction on the incoming road, end is the junction itself,
  // and after is the next point on the outgoing road. For C, with 3 points, that is the middle
  // point (11,11) in either direction.
  struct Case {
    const char* label;
    int32_t from, to;
    jPoint before, end, after;
  };
  const Case cases[] = {
      {"forward into forward", A, C, {2, 2}, {3, 3}, {11, 11}},
      {"backward into forward", -A, C, {1, 1}, {0, 0}, {11, 11}},
      {"forward into backward", A, -C, {2, 2}, {3, 3}, {11, 11}},
      {"backward into backward", -A, -C, {1, 1}, {0, 0}, {11, 11}},
      {"two-point roads",
       static_cast<int32_t>(pair),
       -static_cast<int32_t>(pair),
       {7, 0},
       {8, 0},
       {7, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    jPoint ends[3];
    // The return value is 1 when all three points were found.
    ASSERT_EQ(chart->SegmentEnds(k.from, k.to, ends), 1);
    EXPECT_EQ(ends[0].x, k.before.x);
    EXPECT_EQ(ends[0].y, k.before.y);
    EXPECT_EQ(ends[1].x, k.end.x);
    EXPECT_EQ(ends[2].x, k.after.x);
    EXPECT_EQ(ends[2].y, k.after.y);
  }
  // A longer outgoing road backwards takes its second-to-last point.
  jPoint ends[3];
  // Followed backwards, A's 4 points give the second-to-last point (2,2) rather than the second.
  ASSERT_EQ(chart->SegmentEnds(C, -A, ends), 1);
  EXPECT_EQ(ends[2].x, 2);

  // Refused are object 0, index 5 with only entries 0 to 4, INT32_MIN whose negation overflows,
  // and a road with one point on either side. None of these may write to the output.
  const struct {
    const char* label;
    int32_t from, to;
  } refused[] = {{"object 0", 0, C},
                 {"past the table", A, 5},
                 {"far past the table", -2147483647 - 1, C},
                 {"one-point road", static_cast<int32_t>(single), C},
                 {"one-point outgoing road", A, -static_cast<int32_t>(single)}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.label);
    jPoint untouched[3] = {{9, 9}, {9, 9}, {9, 9}};
    EXPECT_EQ(chart->SegmentEnds(r.from, r.to, untouched), 0);
    EXPECT_EQ(untouched[0].x, 9);
  }
}

// ---- Reference checks ----

class ChartValidation : public ::testing::Test {
 protected:
  testsupport::ScopedProgramFolder m_folder;  // the error log lands here
};

TEST_F(ChartValidation, BadReferencesAreRejected) {
  RichChart rich;
  const BuiltBody good = rich.builder.Build();
  const auto bodySize = static_cast<uint32_t>(good.body.size());
  // In the cases, o3's 4 points need 32 bytes, so data starting 8 bytes before the end overruns.
  // Point count 0x7FFFFF with the flag clear cannot fit. Byte 0x40 puts index 4 in o3's first
  // nibble, but only 0 to 3 exist. Byte 0x02 makes the fourth index of blk 2, yet blk has 2 words.
  // blk needs 8 bytes from 4 before the end. List 0's 8 attributes take 56 bytes, so starting 55
  // before the end runs 1 over.
  struct Case {
    const char* label;
    // leading holds the values the refusal is expected to start with: the failing index, and for
    // words and features also the position or the value found.
    const char* part;              // what refers, as the line names it
    std::vector<int64_t> leading;  // the refusal's first values: the index, what was found
    std::function<void(BuiltBody&)> spoil;
  };
  const Case cases[] = {
      {"object data past the body",
       "object",
       {3},
       [&](BuiltBody& b) { PutU32(b.body, b.objectRecordAt[rich.o3] + 3, bodySize - 8); }},
      {"object point count past the body",
       "object",
       {1},
       [&](BuiltBody& b) { PutU24(b.body, b.objectRecordAt[rich.o1], 0x7FFFFF); }},
      {"object extreme index past its points",
       "extreme point index of object",
       {3},
       [&](BuiltBody& b) {
         // o3 has 4 points: its 2-byte block follows 32 bytes of points.
         b.body[b.objectDataAt[rich.o3] + 32] = 0x40;
       }},
      {"part word naming a missing object",
       "word of block",
       {1, 0, 4},
       [&](BuiltBody& b) { PutU32(b.body, b.blockDataAt[rich.blk], Word(0, 4)); }},
      {"block extreme index past its words",
       "extreme entry index of block",
       {1},
       [&](BuiltBody& b) { b.body[b.blockDataAt[rich.blk] + 8 + 1] = 0x02; }},
      {"block data past the body",
       "block",
       {1},
       [&](BuiltBody& b) { PutU32(b.body, b.blockRecordAt[rich.blk], bodySize - 4); }},
      {"sub-feature naming a missing block",
       "word of sub-feature block",
       {1, 1, 2},
       [&](BuiltBody& b) { PutU32(b.body, b.block2DataAt[rich.blk2] + 4, Word(kKindParts, 2)); }},
      {"sub-feature naming a missing object",
       "word of sub-feature block",
       {1, 0, 16777215},
       [&](BuiltBody& b) {
         // 0xFFFFFF is the largest index a 24-bit field can hold. The expected values are block 1,
         // word 0 and the index found.
         PutU32(b.body, b.block2DataAt[rich.blk2], Word(kKindObject, 0xFFFFFF));
       }},
      {"attribute list past the body",
       "attribute list",
       {0},
       [&](BuiltBody& b) { PutU32(b.body, b.listRecordAt[0] + 4, bodySize - 7 * 8 + 1); }},
      {"feature naming a missing attribute list",
       "attribute list of feature",
       {3, 3},
       [&](BuiltBody& b) { PutU32(b.body, b.featureAt[rich.fParts], 3); }},
      {"feature naming a missing point",
       "geometry of feature",
       {1, 3},
       [&](BuiltBody& b) { PutU32(b.body, b.featureAt[rich.fPoint] + 4, Word(kKindPoint, 3)); }},
      {"feature naming a missing object",
       "geometry of feature",
       {2, 4},
       [&](BuiltBody& b) { PutU32(b.body, b.featureAt[rich.fObject] + 4, Word(kKindObject, 4)); }},
      {"feature naming a missing block",
       "geometry of feature",
       {3, 2},
       [&](BuiltBody& b) { PutU32(b.body, b.featureAt[rich.fParts] + 4, Word(kKindParts, 2)); }},
      {"feature naming a missing block 2",
       "geometry of feature",
       {4, 9},
       [&](BuiltBody& b) {
         // Only second-section blocks 0 and 1 exist, so 9 is past the table.
         PutU32(b.body, b.featureAt[rich.fComposite] + 4, Word(kKindSubFeatures, 9));
       }},
      {"text section without its final zero",
       "unterminated text section, units",
       {18},
       [&](BuiltBody& b) {
         // This is the byte offset of the last text unit. Only its low byte is changed, so the
         // unit stops being zero without touching any other unit.
         const size_t last =
             b.layout.offsets[kSectionTexts] + 2 * (b.layout.counts[kSectionTexts] - 1);
         b.body[last] = 'x';
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case spoils its own copy, so one corruption never carries into the next case.
    BuiltBody spoilt = good;
    c.spoil(spoilt);
    // Clearing first stops a refusal left over from an earlier case from satisfying the checks.
    jClearRefusal<jChartRefusal>();
    jChart chart;
    EXPECT_EQ(Adopt(chart, spoilt), kChartBadFormat);
    EXPECT_FALSE(chart.IsLoaded());
    const jRefusal<jChartRefusal>& refusal = jLastRefusal<jChartRefusal>();
    EXPECT_EQ(refusal.kind, jChartRefusal::kBadReference);
    ASSERT_NE(refusal.part, nullptr);
    EXPECT_STREQ(refusal.part, c.part);
    const std::vector<int64_t> values = refusal.Values();
    ASSERT_GE(values.size(), c.leading.size());
    EXPECT_EQ(std::vector<int64_t>(values.begin(), values.begin() + c.leading.size()), c.leading);
  }
}

TEST_F(ChartValidation, ALayoutOutsideTheBodyNamesTheSectionAndWhereItEnds) {
  RichChart rich;
  const BuiltBody good = rich.builder.Build();
  const auto bodySize = static_cast<int64_t>(good.body.size());
  // The features section is the last one and ends exactly at the end of the body, so moving it by
  // 9 overruns. A record count of 0x01000000 multiplied by the entry size is far larger than the
  // body.
  struct Case {
    const char* label;
    jChartSection section;
    std::function<void(jChartLayout&)> spoil;
  };
  const Case cases[] = {
      {"section past the body", kSectionFeatures,
       [](jChartLayout& layout) { layout.offsets[kSectionFeatures] += 9; }},
      {"count past the body", kSectionRecords,
       [](jChartLayout& layout) { layout.counts[kSectionRecords] = 0x01000000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BuiltBody spoilt = good;
    c.spoil(spoilt.layout);
    const uint32_t offset = spoilt.layout.offsets[c.section];
    const uint32_t count = spoilt.layout.counts[c.section];
    // The end is computed in 64 bits, so the expected value does not wrap the way a 32-bit product
    // could.
    const uint64_t end = uint64_t{offset} + uint64_t{count} * kChartEntrySize[c.section];
    jClearRefusal<jChartRefusal>();
    jChart chart;
    EXPECT_EQ(Adopt(chart, spoilt), kChartBadFormat);
    EXPECT_FALSE(chart.IsLoaded());
    EXPECT_EQ(jLastRefusal<jChartRefusal>().kind, jChartRefusal::kSectionOutsideBody);
    EXPECT_EQ(jLastRefusal<jChartRefusal>().Values(),
              (std::vector<int64_t>{bodySize, c.section, offset, static_cast<int64_t>(end)}));
  }
}

TEST_F(ChartValidation, EmptyAndZeroReferencesAreAccepted) {
  BodyBuilder b;
  // A feature naming this pointless object must be accepted, as must the zero geometry and object
  // 0.
  const uint32_t o = b.AddObject({});  // an object without points
  b.AddFeature(0, 0, 0);               // no geometry, no attributes
  b.AddFeature(0, kKindObject, 0);     // object 0, the zero entry
  b.AddFeature(0, kKindObject, o);
  EXPECT_EQ(jChart().ValidateReferences(), kChartOk);
  jChart chart;
  EXPECT_EQ(Adopt(chart, b.Build()), kChartOk);
  // No point was added, so the point section is absent entirely rather than holding just a zero
  // entry.
  EXPECT_EQ(chart.PointCount(), 0u);
}

// Whatever a damaged body holds, a chart that passes the check can be read in full without
// leaving its body (the sanitizers watch this loop).
TEST_F(ChartValidation, MutatedBodiesThatPassCanBeReadSafely) {
  RichChart rich;
  // The added objects have 3 to 276 points, so most of the body is coordinates.
  for (int i = 0; i < 40; ++i) rich.builder.AddObject(ScatteredPoints(3 + i * 7, 500 + i));
  const BuiltBody good = rich.builder.Build();
  std::mt19937 random(1234);
  std::uniform_int_distribution<size_t> position(0, good.body.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  int accepted = 0;
  size_t textUnits = 0;
  for (int round = 0; round < 600; ++round) {
    BuiltBody spoilt = good;
    // Each round changes 1 to 4 random bytes, cycling with round % 4. Every round starts again
    // from the good body.
    for (int k = 0; k < 1 + round % 4; ++k)
      spoilt.body[position(random)] = static_cast<uint8_t>(byte(random));
    jChart chart;
    if (Adopt(chart, spoilt) != kChartOk) continue;
    ++accepted;
    const jChart& c = chart;
    for (uint32_t i = 0; i < c.ObjectCount(); ++i) {
      const jObjectRecord& o = *c.Object(i);
      o.Bounds(c);
      for (uint32_t p = 0; p < o.PointCount(); ++p) o.PointAt(p, c);
    }
    for (uint32_t i = 0; i < c.BlockCount(); ++i) c.AttrBlock(i)->Bounds(c);
    for (uint32_t i = 0; i < c.Block2Count(); ++i) {
      const jAttrBlock& blk = *c.AttrBlock2(i);
      for (uint32_t w = 0; w < blk.Count(); ++w) {
        const jRefWord word = blk.Word(w, c);
        // A word with the object bit is read as an object reference, and any other word as a block
        // reference. The loop relies on validation having checked both kinds.
        if (word.Kind() & kKindObject) {
          c.Object(word.Index())->Bounds(c);
        } else {
          c.AttrBlock(word.Index())->Bounds(c);
        }
      }
    }
    // Starts at 1 to skip the zero feature.
    for (uint32_t i = 1; i < c.FeatureCount(); ++i) {
      const jFeature& f = *c.Feature(i);
      if (const jAttrList* list = c.AttrListOf(f)) {
        list->Find(0xFFFF, c);
        const jAttribute* a = list->Entries(c);
        for (uint32_t k = 0; k < list->Count(); ++k) {
          // Counting units makes sure texts were actually read in accepted rounds; the check after
          // the loop fails if none were.
          if (const char16_t* t = a[k].TextValue(c)) textUnits += std::u16string(t).size();
          a[k].BytesValue(c);
          double d;
          a[k].RecordDouble(c, d);
        }
      }
    }
    jPoint ends[3];
    // The pairs include 0 and negated references, so both refused and accepted calls are made.
    for (int32_t r = -3; r <= 3; ++r) c.SegmentEnds(r, -r, ends);
  }
  EXPECT_GT(textUnits, 0u);
  EXPECT_GT(accepted, 0);  // most single-byte changes hit point coordinates and pass
}

// ---- jUpdatableChart ----

class FakeDrawList : public jDrawListBase {
 public:
  // Sets the flag from the destructor, so the test can see whether the chart deleted its draw
  // list.
  explicit FakeDrawList(bool& deleted) : m_deleted(deleted) {}
  ~FakeDrawList() override { m_deleted = true; }

 private:
  bool& m_deleted;
};

// A map set with nothing behind it: the chart only records it and reaches its road graph.
class BareMapSet : public jChartSetBase {
 public:
  // The overrides return constants and load nothing.
  explicit BareMapSet(jContext* owner) : jChartSetBase(owner) {}
  bool HasArchive() const override { return false; }
  int UnloadCharts(int) override { return 0; }
  int AddMapInfoText(std::u16string_view) override { return 0; }
};

std::unique_ptr<jMercatorProjection> ChartProjection() {
  // Gives the chart a projection and a pixel box so that Attach and GetGeoBox have something to
  // work with.
  auto projection = std::make_unique<jMercatorProjection>(0.96, 10000.0, 100.0, "W84");
  projection->SetParameters(0.0, 0.0, 0.96, 0.65);
  projection->SetPixelBox(0.0, 0.0, 100000.0, 80000.0);
  return projection;
}

TEST(UpdatableChart, AttachesToTheContextChainAndDetaches) {
  testsupport::HeadlessContext context;
  BareMapSet mapSet(&context);
  auto chart = std::make_unique<jUpdatableChart>();
  // Attach returns 0 while the chart has no projection.
  EXPECT_EQ(chart->Attach(&context, &mapSet), 0);  // no projection yet
  chart->SetProjection(ChartProjection());

  context.SetViewChanged(false);
  ASSERT_EQ(chart->Attach(&context, &mapSet), 1);
  // A successful Attach marks the view as changed. The chart then reaches the map set's router and
  // a transform that points back at it, and it heads the context's open-chart chain.
  EXPECT_TRUE(context.ViewChanged());
  EXPECT_EQ(chart->Context(), &context);
  EXPECT_EQ(chart->MapSet(), &mapSet);
  EXPECT_EQ(chart->Router(), &mapSet.router);
  ASSERT_NE(chart->Transform(), nullptr);
  EXPECT_EQ(chart->Transform()->Chart(), chart.get());
  EXPECT_EQ(context.FirstOpenChart(), chart.get());
  EXPECT_EQ(chart->Attach(&context, &mapSet), 0);  // once only

  context.SetViewChanged(false);
  // Detach reverses each of these and marks the view changed again. A second Detach returns 0.
  EXPECT_EQ(chart->Detach(), 1);
  EXPECT_TRUE(context.ViewChanged());
  EXPECT_EQ(chart->Transform(), nullptr);
  EXPECT_EQ(chart->Context(), nullptr);
  EXPECT_EQ(chart->Router(), nullptr);
  EXPECT_EQ(context.FirstOpenChart(), nullptr);
  EXPECT_EQ(chart->Detach(), 0);

  // A chart destroyed while attached leaves the chain.
  ASSERT_EQ(chart->Attach(&context, &mapSet), 1);
  // Destroying the chart while attached must also unlink it from the context.
  chart.reset();
  EXPECT_EQ(context.FirstOpenChart(), nullptr);
}

TEST(UpdatableChart, OwnsItsDrawListMarkersAndBody) {
  bool drawListDeleted = false;
  {
    jUpdatableChart chart;
    EXPECT_EQ(chart.Flags(), 0);
    chart.SetFlags(kChartFlagStar | kChartFlagBase);
    EXPECT_TRUE(chart.HasFlag(kChartFlagBase));
    EXPECT_FALSE(chart.HasFlag(kChartFlagLeftTraffic));

    jGeoBox box;
    // Without a projection the chart has no geo box to report.
    EXPECT_FALSE(chart.GetGeoBox(box));
    chart.SetProjection(ChartProjection());
    ASSERT_TRUE(chart.GetGeoBox(box));
    EXPECT_GT(box.north, box.south);
    EXPECT_GT(box.east, box.west);

    chart.SetDrawList(std::make_unique<FakeDrawList>(drawListDeleted));
    EXPECT_NE(chart.DrawList(), nullptr);
    // The markers come from the engine allocator with the same name as chart bodies: 16 bytes for
    // 4 32-bit markers, and later 8 bytes for 2.
    auto* markers = static_cast<uint32_t*>(jAlloc(16, kChartAllocName, __LINE__));
    chart.SetOverlayMarkers(markers, 4);
    EXPECT_EQ(chart.OverlayMarkerCount(), 4u);
    // Replacing frees the old block (the leak checker would see it otherwise).
    chart.SetOverlayMarkers(static_cast<uint32_t*>(jAlloc(8, kChartAllocName, __LINE__)), 2);
    EXPECT_EQ(chart.OverlayMarkerCount(), 2u);

    RichChart rich;
    // The adopted body, the markers and the draw list are all released when the chart goes out of
    // scope, and the flag checked below confirms it for the draw list.
    EXPECT_EQ(Adopt(chart, rich.builder.Build()), kChartOk);
  }
  EXPECT_TRUE(drawListDeleted);
}

}  // namespace
