#include "engine/map/chart/jChartNames.h"

#include <algorithm>
#include <cstring>

#include "engine/core/text/jErrorLog.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartFormat.h"
#include "engine/map/jInStream.h"

namespace {

// Passed-over runs and the feature table go through a buffer of this size.
constexpr uint32_t kPieceBytes = 64 * 1024;

// The stream's fields, each read whole or the read abandoned through the armed stream; runs
// are measured against the body the stream declares, as the chart reader measures them.
class NamesReader {
 public:
  explicit NamesReader(jInStream& stream)
      : m_stream(stream), m_piece(std::make_unique_for_overwrite<uint8_t[]>(kPieceBytes)) {}

  void Bytes(uint32_t count, void* out) {
    m_stream.ReadBuffered(count, out);
    m_read += count;
  }
  // Bytes of the stream read so far.
  uint64_t Position() const { return m_read; }
  uint32_t U16() {
    uint8_t b[2] = {};
    Bytes(2, b);
    return ReadU16LE(b);
  }
  uint32_t U24() {
    uint8_t b[3] = {};
    Bytes(3, b);
    return ReadU24LE(b);
  }
  uint32_t U32() {
    uint8_t b[4] = {};
    Bytes(4, b);
    return ReadU32LE(b);
  }
  void Skip(uint64_t count) {
    while (count > 0) {
      const auto piece = static_cast<uint32_t>(std::min<uint64_t>(count, kPieceBytes));
      Bytes(piece, m_piece.get());
      count -= piece;
    }
  }
  uint8_t* Piece() { return m_piece.get(); }
  // Counts bytes of the declared body; a run past it refuses the stream.
  void Declare(uint64_t bytes, const char* what) {
    if (bytes > m_bodyLeft) {
      jErrorLogDated("chart names: %s of %llu bytes passes the body (%llu bytes left)", what,
                     static_cast<unsigned long long>(bytes),
                     static_cast<unsigned long long>(m_bodyLeft));
      m_stream.Fail(kChartBadFormat);
    }
    m_bodyLeft -= bytes;
  }
  void SetBody(uint64_t bytes) { m_bodyLeft = bytes; }
  uint64_t BodyLeft() const { return m_bodyLeft; }
  void Fail(int code = kChartBadFormat) { m_stream.Fail(code); }

 private:
  jInStream& m_stream;
  std::unique_ptr<uint8_t[]> m_piece;
  uint64_t m_bodyLeft = 0;
  uint64_t m_read = 0;
};

}  // namespace

size_t jChartNames::MemoryBytes() const {
  return size_t{m_features} * 4 + (size_t{m_lists} + 1) * 4 +
         size_t{m_attributeCount} * sizeof(jAttribute) + size_t{m_textCount} * 2;
}

void jChartNames::Clear() {
  m_listRefs.reset();
  m_listStarts.reset();
  m_attributes.reset();
  m_texts.reset();
  m_features = 0;
  m_lists = 0;
  m_attributeCount = 0;
  m_textCount = 0;
}

int jChartNames::Read(jArchiveInStream& stream) {
  if (!stream.IsOpen()) {
    Clear();
    jErrorLogDated("chart names: %s cannot be opened", stream.EntryName().c_str());
    return kChartCannotOpen;
  }
  const int result = Read(stream, stream.EntryInfo().uncompressedSize);
  if (result != kChartOk) {
    jErrorLogDated(
        "chart names: %s cannot be read: result %d, the entry stops at byte %llu of %llu",
        stream.EntryName().c_str(), result, static_cast<unsigned long long>(stream.Position()),
        static_cast<unsigned long long>(stream.EntryInfo().uncompressedSize));
  }
  return result;
}

int jChartNames::Read(jInStream& stream, uint64_t streamBytes) {
  Clear();
  if (!stream.IsOpen()) return kChartCannotOpen;
  NamesReader in(stream);
  const int failure = stream.RunGuarded([&] {
    if (in.U16() != kChartStreamMagic || in.U16() != kChartStreamVersion) {
      jErrorLogDated("chart names: not a chart stream (magic or version)");
      in.Fail();
    }
    in.Skip(kChartUninterpretedHeadBytes + 4 + kChartHeaderBlockSize);
    in.SetBody(in.U24());

    if (const uint32_t records = in.U24(); records != 0) {
      in.Declare(uint64_t{records} * kChartEntrySize[kSectionRecords], "record section");
      in.Skip(uint64_t{records} * kChartEntrySize[kSectionRecords]);
    }
    const uint32_t texts = in.U32();
    in.Declare(uint64_t{texts} * 2, "text section");
    if (texts != 0) {
      m_texts = std::make_unique_for_overwrite<char16_t[]>(texts);
      in.Bytes(texts * 2, m_texts.get());  // fits: the body is below 2^24 bytes
      // Texts run to their zero: the section must end with one, as a chart's must.
      if (m_texts[texts - 1] != u'\0') {
        jErrorLogDated("chart names: unterminated text section, units %u", texts);
        in.Fail();
      }
      m_textCount = texts;
    }
    if (const uint32_t bytes = in.U24(); bytes != 0) {
      in.Declare(bytes, "byte section");
      in.Skip(bytes);
    }
    // The projection: datum, anchor and scale, its kind, true-scale latitude and pixels per mm,
    // the pixel box.
    in.Skip(kChartDatumBytes + 3 * 8);
    uint8_t kind = 0;
    in.Bytes(1, &kind);
    if (static_cast<int8_t>(kind) != kChartMercator) {
      jErrorLogDated("chart names: projection kind %d, expected %d", static_cast<int8_t>(kind),
                     kChartMercator);
      in.Fail(kChartWrongKind);
    }
    in.Skip(2 * 8 + 4 * 8);

    if (const uint32_t points = in.U24(); points != 0) {
      in.Declare(uint64_t{points} * kChartEntrySize[kSectionPoints], "point table");
      in.Skip(uint64_t{points - 1} * sizeof(jPackedPoint));
    }
    if (const uint32_t objects = in.U24(); objects != 0) {
      in.Declare(uint64_t{objects} * kChartEntrySize[kSectionObjects], "object table");
      for (uint32_t i = 1; i < objects; ++i) {
        jObjectRecord object{};
        in.Bytes(jObjectRecord::kCountBytes, object.raw);
        in.Declare(object.DataSize(), "object data");
        in.Skip(object.DataSize());
      }
    }
    for (const bool withIndexBlock : {true, false}) {
      const uint32_t blocks = in.U24();
      if (blocks == 0) continue;
      in.Declare(uint64_t{blocks} * kChartEntrySize[kSectionBlocks], "block table");
      for (uint32_t i = 1; i < blocks; ++i) {
        jAttrBlock block{};
        in.Bytes(jAttrBlock::kCountBytes, block.raw + 4);
        in.Declare(block.DataSize(withIndexBlock), "block data");
        in.Skip(block.DataSize(withIndexBlock));
      }
    }

    if (const uint32_t lists = in.U24(); lists != 0) {
      in.Declare(uint64_t{lists} * kChartEntrySize[kSectionAttrLists], "attribute-list table");
      m_listStarts = std::make_unique_for_overwrite<uint32_t[]>(size_t{lists} + 1);
      // Room for as many attributes as the rest of the body can hold; only what is read is
      // touched.
      m_attributes =
          std::make_unique_for_overwrite<jAttribute[]>(in.BodyLeft() / sizeof(jAttribute) + 1);
      uint32_t at = 0;
      for (uint32_t i = 0; i < lists; ++i) {
        jAttrList list{};
        in.Bytes(4, list.raw);
        const uint32_t entries = list.Count();
        m_listStarts[i] = at;
        if (entries == 0) continue;
        in.Declare(uint64_t{entries} * sizeof(jAttribute), "attributes");
        in.Bytes(entries * static_cast<uint32_t>(sizeof(jAttribute)), m_attributes.get() + at);
        at += entries;
      }
      m_listStarts[lists] = at;
      m_lists = lists;
      m_attributeCount = at;
    }

    if (const uint32_t features = in.U24(); features != 0) {
      in.Declare(uint64_t{features} * kChartEntrySize[kSectionFeatures], "feature table");
      m_listRefs = std::make_unique_for_overwrite<uint32_t[]>(features);
      m_listRefs[0] = 0;
      constexpr uint32_t kPerPiece = kPieceBytes / sizeof(jFeature);
      for (uint32_t first = 1; first < features;) {
        const uint32_t count = std::min(kPerPiece, features - first);
        in.Bytes(count * static_cast<uint32_t>(sizeof(jFeature)), in.Piece());
        const auto* read = reinterpret_cast<const jFeature*>(in.Piece());
        for (uint32_t i = 0; i < count; ++i) {
          // A reference past the list table names no list, as the chart's walk takes it.
          const uint32_t ref = read[i].ListRef();
          m_listRefs[first + i] = ref <= m_lists ? ref : 0;
        }
        first += count;
      }
      m_features = features;
    }
    // To the stream's end: an entry's checksum is compared as its last bytes come.
    if (in.Position() < streamBytes) in.Skip(streamBytes - in.Position());
  });
  if (failure != kChartOk) Clear();
  return failure;
}
