// The chart stream reader. A chart stream (little-endian; u24 = unsigned 24-bit in 3 bytes):
//
// | size   | field                                                                          |
// |--------|--------------------------------------------------------------------------------|
// | 2      | magic 25204 ("tb")                                                             |
// | 2      | version, 256                                                                   |
// | 4 + 32 | not interpreted                                                                |
// | 2 + 2  | two reserved 16-bit values (kept in the stream object)                         |
// | 16     | header block, copied into the chart unchanged                                  |
// | 3      | body size in bytes                                                             |
// | 3      | record count R, then R x 8 bytes                                               |
// | 4      | text count T (UTF-16 units), then T x 2 bytes                                  |
// | 3      | byte count B, then B bytes                                                     |
// | 6      | datum name, zero-padded                                                        |
// | 8 x 3  | anchor latitude, anchor longitude (radians), scale                             |
// | 1      | projection kind, signed; 1 (Mercator)                                          |
// | 8 x 2  | true-scale latitude (radians), pixels per mm                                   |
// | 8 x 4  | pixel box x0, y0, x1, y1                                                       |
// | 3      | point count P, then points 1..P-1                                              |
// | 3      | object count O, then per object 1..O-1: 3 count bytes, points, index block     |
// | 3      | table-1 block count, then per block from 1: 3 count bytes, words, index block  |
// | 3      | table-2 block count, then per block from 1: 3 count bytes, words               |
// | 3      | attribute-list count L, then per list 0..L-1: class, count word, attributes    |
// | 3      | feature count F, then features 1..F-1                                          |
//
// A count of 0 means the section is absent. The body is one block of the declared size, and
// every table and data run is read straight into its final place in stream order, so a chart
// loads with one allocation and the body can be written out as a memory image unchanged.
//
// A stored (uncompressed) archive entry is read whole, in one read straight from the file,
// into memory of the process's own behind room of zero-filled memory, made read-only, and that
// room and the entry together are the body. The runs the stream holds as they lie in a body
// (records, texts, bytes, object, block and attribute data) stay where they were read; only the
// tables built from count bytes, and the point and feature tables with their empty entry 0, are
// laid out in the room. The entry is not mapped from the map file: a file cut short or copied
// over while the program runs would fault the mapping's pages or change the bytes the chart
// checked once. A deflated entry (unless the chart is to be written out as a memory image) is
// inflated whole into memory laid out the same way and read in place likewise. When the chart is
// closed, the memory is kept for the next reader of the same entry of the same file (another
// context, the chart loaded again): that reader skips the reading, the inflating and the checksum
// and only lays the tables out again (jMappedFile::KeepRangeForReuse).
//
// The stream is untrusted: each run is checked against what is left of the body before it is
// written there (a run that does not fit gives 2), and the finished chart's references are
// checked once more before it counts as loaded.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/core/jAlloc.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/text/jErrorLogSubject.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartFormat.h"
#include "engine/map/jInStream.h"
#include "engine/map/jMappedFile.h"
#include "platform/files/File.h"
#include "platform/Text.h"

namespace {

// Reads the little-endian fields of the stream. Every read either completes or leaves through
// the stream's armed Fail.
class FieldReader {
 public:
  explicit FieldReader(jInStream& stream) : m_stream(stream) {}

  void Bytes(uint32_t count, void* out) { m_stream.ReadBuffered(count, out); }
  uint8_t U8() {
    uint8_t b = 0;
    m_stream.ReadBuffered(1, &b);
    return b;
  }
  uint16_t U16() {
    uint8_t b[2] = {};
    m_stream.ReadBuffered(2, b);
    return ReadU16LE(b);
  }
  uint32_t U24() {
    uint8_t b[3] = {};
    m_stream.ReadBuffered(3, b);
    return ReadU24LE(b);
  }
  uint32_t U32() {
    uint8_t b[4] = {};
    m_stream.ReadBuffered(4, b);
    return ReadU32LE(b);
  }
  double F64() {
    uint8_t b[8] = {};
    m_stream.ReadBuffered(8, b);
    return ReadF64LE(b);
  }

 private:
  jInStream& m_stream;
};

// The write cursor in the body. Take hands out the next run of bytes, or fails the read with 2
// when the run would pass the end of the body.
class BodyCursor {
 public:
  BodyCursor(jInStream& stream, uint8_t* body, uint32_t size)
      : m_stream(stream), m_body(body), m_size(size) {}

  uint8_t* Take(uint64_t bytes, const char* what) {
    if (bytes > uint64_t{m_size} - m_used) {
      jErrorLogDated("chart stream: %s of %llu bytes passes the body (%u of %u bytes left)", what,
                     static_cast<unsigned long long>(bytes), m_size - m_used, m_size);
      jRefusePart(jChartRefusal::kPassesBody, what, bytes, m_size - m_used, m_size);
      m_stream.Fail(kChartBadFormat);
    }
    uint8_t* run = m_body + m_used;
    m_used += static_cast<uint32_t>(bytes);
    return run;
  }
  // The cursor's distance from the start of the body.
  uint32_t Offset() const { return m_used; }
  uint32_t Left() const { return m_size - m_used; }
  uint8_t* Here() const { return m_body + m_used; }

 private:
  jInStream& m_stream;
  uint8_t* m_body;
  uint32_t m_size;
  uint32_t m_used = 0;
};

// Stored entries up to this size are mapped in place: the body, room included, stays within 32
// bits.
constexpr uint64_t kInPlaceMaxBytes = uint64_t{1} << 28;
// Each table entry of a body stands for at least 3 bytes of the stream and takes at most 8.
size_t InPlaceRoomFor(uint64_t streamBytes) { return static_cast<size_t>(streamBytes / 3 * 8 + 64); }

// Reads count bytes of the archive's file at offset into out a piece at a time, taking each
// piece's checksum while it is still in the cache: one pass over the memory, not two.
constexpr size_t kCheckedReadBytes = size_t{1} << 20;
bool ReadChecked(void* archive, uint64_t offset, uint8_t* out, size_t count, uint32_t& checksum) {
  checksum = 0;
  // A map on a slow card is read ahead while the pieces already read are checked.
  platform::WillReadFileAt(jArchiveFile(archive), offset, count);
  for (size_t done = 0; done < count;) {
    const size_t piece = std::min(kCheckedReadBytes, count - done);
    if (!jReadArchiveFile(archive, offset + done, out + done, piece)) return false;
    checksum = jArchiveInStream::ChecksumOn(checksum, out + done, piece);
    done += piece;
  }
  return true;
}

std::string Narrow(const char16_t* text) {
  return text != nullptr ? platform::Utf16ToUtf8(text) : std::string();
}

}  // namespace

int jChart::Load(const char16_t* path) {
  if (path == nullptr || *path == u'\0') return kChartCannotOpen;
  jFileInStream stream(path);
  if (!stream.IsOpen()) {
    jErrorLogDated("cannot open chart %s", Narrow(path).c_str());
    jRefuse(jChartRefusal::kCannotOpen);
    return kChartCannotOpen;
  }
  // The reader's own lines name the chart through the subject; a failure it did not describe
  // (a short or unreadable file) gets one line here.
  jErrorLogSubject subject("chart %s", Narrow(path).c_str());
  const int result = ReadStream(stream);
  if (result != kChartOk && !subject.Logged()) {
    jErrorLogDated("cannot read: result %d", result);
    jRefuse(jChartRefusal::kCannotRead, result);
  }
  return result;
}

int jChart::LoadFromArchive(void* archive, const char* entryName, const char16_t* mapPath) {
  if (archive == nullptr || entryName == nullptr) return kChartCannotOpen;
  jArchiveInStream stream(archive, entryName, mapPath != nullptr ? mapPath : u"");
  if (!stream.IsOpen()) {
    jErrorLogDated("cannot open chart %s in %s", entryName, Narrow(mapPath).c_str());
    jRefuse(jChartRefusal::kCannotOpen);
    return kChartCannotOpen;
  }
  jErrorLogSubject subject("chart %s in %s", entryName, Narrow(mapPath).c_str());
  // A chart that asked for a fresh mapping (the base chart) wants its body off the heap: a stored
  // entry read in place lies in memory mapped for it all the same, read in one piece into large
  // pages instead of copied through the stream object by object. Deflated, it is read as before.
  jMappedFile* fresh = m_mappedFile != nullptr && !m_mappedFile->IsOpen() ? m_mappedFile : nullptr;
  int result = kInPlaceUnavailable;
  if ((m_mappedFile == nullptr && m_inflateInPlace) ||
      (stream.IsStored() && (m_mappedFile == nullptr || fresh != nullptr))) {
    m_mappedFile = nullptr;
    result = ReadInPlace(stream, archive, fresh == nullptr);
    if (result == kInPlaceUnavailable) {
      m_mappedFile = fresh;
    } else {
      delete fresh;
    }
  }
  if (result == kInPlaceUnavailable) result = ReadStream(stream);
  if (result != kChartOk && !subject.Logged()) {
    jErrorLogDated("cannot read: result %d, the entry stops at byte %llu of %llu", result,
                   static_cast<unsigned long long>(stream.Position()),
                   static_cast<unsigned long long>(stream.EntryInfo().uncompressedSize));
    jRefuse(jChartRefusal::kCannotRead, result, stream.Position(),
            stream.EntryInfo().uncompressedSize);
  }
  return result;
}

int jChart::ReadStream(jInStream& stream) {
  // Reading into a chart that still holds a body would lose it: release it first, keeping a
  // fresh mapped file that asks for the body to go into a mapping.
  if (m_body != nullptr || m_storage != kChartEmpty || m_projection != nullptr) {
    jMappedFile* fresh =
        m_mappedFile != nullptr && !m_mappedFile->IsOpen() ? m_mappedFile : nullptr;
    if (fresh != nullptr) m_mappedFile = nullptr;
    Close();
    m_mappedFile = fresh;
  }
  int bodyResult = kChartOk;
  const int failure = stream.RunGuarded([&] { bodyResult = ReadStreamBody(stream); });
  return failure != kChartOk ? failure : bodyResult;
}

int jChart::ReadInPlace(jArchiveInStream& entry, void* archive, bool keepForReuse) {
  const uint64_t length = entry.EntryInfo().uncompressedSize;
  if (length == 0 || length >= kInPlaceMaxBytes) return kInPlaceUnavailable;
  if (m_body != nullptr || m_storage != kChartEmpty || m_projection != nullptr) Close();
  const size_t room = InPlaceRoomFor(length);
  auto* mapped = new (std::nothrow) jMappedFile;
  if (mapped == nullptr) return kInPlaceUnavailable;
  const bool inflate = !entry.IsStored();
  // Even a stored entry is copied into memory of the process's own rather than mapped from
  // the map file: a file cut or rewritten under a mapping faults (or changes) the pages a
  // chart checked once, and the chart must keep the bytes it checked.
  uint8_t* front = mapped->OpenRange(jArchiveFile(archive), entry.EntryOffset(),
                                     static_cast<size_t>(length), room, entry.EntryInfo().crc);
  if (front == nullptr) {
    delete mapped;
    return kInPlaceUnavailable;
  }
  const uint8_t* bytes = mapped->RangeView();
  uint32_t checksum = 0;
  if (!mapped->RangeChecked()) {
    if (inflate) {
      // The library compares the checksum as the last bytes come; a range that cannot be made
      // read-only is read all the same, only not kept for another reader.
      uint8_t* fill = mapped->RangeToFill();
      if (fill == nullptr || !entry.InflateWhole(fill)) {
        delete mapped;
        jErrorLogDated("chart stream: %s cannot be inflated to its %llu bytes with its checksum",
                       entry.EntryName().c_str(), static_cast<unsigned long long>(length));
        jRefuse(jChartRefusal::kCannotInflate, length);
        return kChartReadError;
      }
      mapped->SealRange();
    } else if (uint8_t* fill = mapped->RangeToFill();
               fill == nullptr || !ReadChecked(archive, entry.EntryOffset(), fill,
                                               static_cast<size_t>(length), checksum)) {
      delete mapped;
      jErrorLogDated("chart stream: %s cannot be read to its %llu bytes", entry.EntryName().c_str(),
                     static_cast<unsigned long long>(length));
      jRefuse(jChartRefusal::kCannotRead, length);
      return kChartReadError;
    } else if (const uint32_t found = checksum; found != entry.EntryInfo().crc) {
      delete mapped;
      jErrorLogDated(
          "chart stream: the checksum of %s does not match its %llu bytes: expected %08X, found "
          "%08X",
          entry.EntryName().c_str(), static_cast<unsigned long long>(length), entry.EntryInfo().crc,
          found);
      jRefuse(jChartRefusal::kChecksum, length, entry.EntryInfo().crc, found);
      return kChartReadError;
    } else {
      mapped->SealRange();
    }
  }
  m_mappedFile = mapped;
  m_body = front;
  m_bodySize = static_cast<uint32_t>(bytes + length - front);
  jMemoryInStream stream(bytes, static_cast<size_t>(length));
  int bodyResult = kChartOk;
  const int failure = stream.RunGuarded(
      [&] { bodyResult = ReadStreamBody(stream, &stream, static_cast<uint32_t>(room)); });
  const int result = failure != kChartOk ? failure : bodyResult;
  if (result == kChartOk && keepForReuse) {
    // The tables lie at the start of the room: a later reader of this entry clears what they
    // took and lays them out again.
    size_t used = 0;
    for (int section = 0; section < kChartSectionCount; ++section) {
      const uint8_t* at = m_sections[section];
      if (at == nullptr || at < front || at >= front + room) continue;
      const size_t end = static_cast<size_t>(at - front) +
                         size_t{m_counts[section]} * kChartEntrySize[section];
      used = std::max(used, end);
    }
    mapped->KeepRangeForReuse(used);
  }
  return result;
}

int jChart::ReadStreamBody(jInStream& stream, jMemoryInStream* inPlace, uint32_t room) {
  // Every step below relies on a failed read not returning.
  if (!stream.IsGuarded()) return inPlace != nullptr ? kChartReadError : ReadStream(stream);
  FieldReader in(stream);

  // Head.
  const uint16_t magic = in.U16();
  const uint16_t version = in.U16();
  if (magic != kChartStreamMagic || version != kChartStreamVersion) {
    jErrorLogDated("bad chart stream: magic %u version %u, expected %u version %u", magic, version,
                   kChartStreamMagic, kChartStreamVersion);
    jRefuse(jChartRefusal::kBadMagic, magic, version);
    stream.Fail(kChartBadFormat);
  }
  stream.Skip(kChartUninterpretedHeadBytes);
  const uint16_t reserved1 = in.U16();
  const uint16_t reserved2 = in.U16();
  stream.SetHeaderValues(reserved1, reserved2);
  in.Bytes(kChartHeaderBlockSize, m_headerBlock);
  const uint32_t bodySize = in.U24();

  // The body: in place, the room and the mapped entry made by ReadInPlace; a mapping without a
  // file when the chart asks for one; else an engine block. A body of 0 bytes still gets a
  // block, so a loaded chart always has one.
  const uint32_t blockSize = bodySize != 0 ? bodySize : 1;
  if (inPlace != nullptr) {
    // the body is there already
  } else if (m_mappedFile != nullptr) {
    void* view = m_mappedFile->Open(blockSize, nullptr, true);
    if (view == nullptr) {
      delete m_mappedFile;
      m_mappedFile = nullptr;
      stream.Fail(kChartNoMemory);
    }
    m_body = static_cast<uint8_t*>(view);
  } else {
    m_body = static_cast<uint8_t*>(jAlloc(blockSize, "jChart", __LINE__));
    if (m_body == nullptr) stream.Fail(kChartNoMemory);
  }
  if (inPlace == nullptr) m_bodySize = bodySize;
  // Tables are taken from the start of the body (in place: from the room before the entry).
  BodyCursor body(stream, m_body, inPlace != nullptr ? room : bodySize);
  // In place the stream's runs and tables are measured against the declared body all the same,
  // so that a stream is refused for the same overflow however its entry is stored.
  BodyCursor declared(stream, m_body, bodySize);

  // The next bytes of the stream as a run of the body: copied to the body's next bytes, or, in
  // place, referred to where they lie.
  auto takeRun = [&](uint64_t bytes, const char* what) -> uint8_t* {
    if (inPlace == nullptr) {
      uint8_t* copy = body.Take(bytes, what);
      in.Bytes(static_cast<uint32_t>(bytes), copy);
      return copy;
    }
    declared.Take(bytes, what);
    if (bytes > UINT32_MAX) stream.Fail(kChartBadFormat);
    return const_cast<uint8_t*>(inPlace->Take(static_cast<uint32_t>(bytes)));
  };
  auto offsetOf = [&](const uint8_t* at) { return static_cast<uint32_t>(at - m_body); };

  // A table: its count, then its entries taken from the body.
  auto place = [&](jChartSection section, uint32_t count, const char* what) -> uint8_t* {
    if (count == 0) return nullptr;
    if (inPlace != nullptr) declared.Take(uint64_t{count} * kChartEntrySize[section], what);
    uint8_t* table = body.Take(uint64_t{count} * kChartEntrySize[section], what);
    m_counts[section] = count;
    m_sections[section] = table;
    return table;
  };
  // A section the stream holds as it lies in the body.
  auto placeRun = [&](jChartSection section, uint32_t count, const char* what) {
    if (count == 0) return;
    m_sections[section] = takeRun(uint64_t{count} * kChartEntrySize[section], what);
    m_counts[section] = count;
  };

  // Records, texts and bytes.
  placeRun(kSectionRecords, in.U24(), "record section");
  // Texts are read as char16_t in place: a run at an odd address in the entry is copied instead.
  if (const uint32_t count = in.U32();
      inPlace == nullptr || (reinterpret_cast<uintptr_t>(inPlace->Here()) & 1) == 0) {
    placeRun(kSectionTexts, count, "text section");
  } else if (uint8_t* table = place(kSectionTexts, count, "text section")) {
    in.Bytes(count * 2, table);  // fits: the room is below 2^32 bytes
  }
  placeRun(kSectionBytes, in.U24(), "byte section");

  // Projection.
  char datum[kChartDatumBytes + 1] = {};
  in.Bytes(kChartDatumBytes, datum);
  const double anchorLatitude = in.F64();
  const double anchorLongitude = in.F64();
  const double scale = in.F64();
  const auto kind = static_cast<int8_t>(in.U8());
  if (kind != kChartMercator) {
    jErrorLogDated("chart stream: projection kind %d, expected %d", kind, kChartMercator);
    jRefuse(jChartRefusal::kWrongProjection, kind, kChartMercator);
    stream.Fail(kChartWrongKind);
  }
  const double trueScaleLatitude = in.F64();
  const double pixelsPerMm = in.F64();
  std::unique_ptr<jMercatorProjection> projection(
      new (std::nothrow) jMercatorProjection(trueScaleLatitude, scale, pixelsPerMm, datum));
  if (projection == nullptr) stream.Fail(kChartNoMemory);
  projection->SetParameters(0.0, 0.0, anchorLatitude, anchorLongitude);
  SetProjection(std::move(projection));
  double box[4];
  for (double& v : box) v = in.F64();
  m_projection->SetPixelBox(box[0], box[1], box[2], box[3]);

  // Points: entry 0 is the empty point, the stream holds the others.
  if (const uint32_t count = in.U24(); uint8_t* run = place(kSectionPoints, count, "point table")) {
    std::memset(run, 0, sizeof(jPackedPoint));
    in.Bytes((count - 1) * 8, run + sizeof(jPackedPoint));
  }

  // Objects: the table, then each object's count bytes followed by its data.
  if (const uint32_t count = in.U24();
      uint8_t* run = place(kSectionObjects, count, "object table")) {
    auto* objects = reinterpret_cast<jObjectRecord*>(run);
    std::memset(&objects[0], 0, sizeof(jObjectRecord));
    uint32_t i = 1;
    if (inPlace != nullptr) {
      // In place the objects' data are referred to where they lie: one walk over the count
      // words with the same limits, the stream and the declared body passed over once. An object
      // that breaks a limit stops the walk, and the read below refuses it as it always did.
      const uint8_t* const from = inPlace->Here();
      const uint8_t* at = from;
      size_t left = inPlace->Left();
      uint64_t bodyLeft = declared.Left();
      for (; i < count && left >= jObjectRecord::kCountBytes; ++i) {
        jObjectRecord& object = objects[i];
        std::memcpy(object.raw, at, jObjectRecord::kCountBytes);
        const uint64_t size = object.DataSize();
        if (size > left - jObjectRecord::kCountBytes || size > bodyLeft) break;
        at += jObjectRecord::kCountBytes;
        object.SetOffset(offsetOf(at));
        at += size;
        left -= jObjectRecord::kCountBytes + size;
        bodyLeft -= size;
      }
      inPlace->Take(static_cast<uint32_t>(at - from));
      declared.Take(declared.Left() - bodyLeft, "object data");
    }
    for (; i < count; ++i) {
      jObjectRecord& object = objects[i];
      in.Bytes(jObjectRecord::kCountBytes, object.raw);
      object.SetOffset(offsetOf(takeRun(object.DataSize(), "object data")));
    }
  }

  // Blocks of table 1 (with index blocks) and of table 2 (without).
  auto readBlocks = [&](jChartSection section, bool withIndexBlock, const char* what) {
    const uint32_t count = in.U24();
    uint8_t* run = place(section, count, what);
    if (run == nullptr) return;
    auto* blocks = reinterpret_cast<jAttrBlock*>(run);
    std::memset(&blocks[0], 0, sizeof(jAttrBlock));
    for (uint32_t i = 1; i < count; ++i) {
      jAttrBlock& block = blocks[i];
      in.Bytes(jAttrBlock::kCountBytes, block.raw + 4);
      const uint64_t size = block.DataSize(withIndexBlock);
      if (size == 0) {
        block.SetOffset(0);
        continue;
      }
      block.SetOffset(offsetOf(takeRun(size, "block data")));
    }
  };
  readBlocks(kSectionBlocks, true, "block table");
  readBlocks(kSectionBlocks2, false, "block table 2");

  // Attribute lists, used from entry 0, each followed by its attributes.
  if (const uint32_t count = in.U24();
      uint8_t* run = place(kSectionAttrLists, count, "attribute-list table")) {
    auto* lists = reinterpret_cast<jAttrList*>(run);
    for (uint32_t i = 0; i < count; ++i) {
      jAttrList& list = lists[i];
      in.Bytes(4, list.raw);  // class code and count word
      const uint32_t entries = list.Count();
      if (entries == 0) {
        list.SetOffset(0);
        continue;
      }
      list.SetOffset(offsetOf(takeRun(uint64_t{entries} * sizeof(jAttribute), "attributes")));
    }
  }

  // Features: entry 0 names nothing.
  if (const uint32_t count = in.U24();
      uint8_t* run = place(kSectionFeatures, count, "feature table")) {
    std::memset(run, 0, sizeof(jFeature));
    in.Bytes((count - 1) * 8, run + sizeof(jFeature));
  }

  // What the sections leave of a generously declared body is zeroed, so the body (and a memory
  // image written from it) holds nothing undefined. In place the room is zero-filled already,
  // and what lies between it and the entry is the file's.
  if (inPlace == nullptr && body.Left() != 0) std::memset(body.Here(), 0, body.Left());

  const int result = ValidateReferences();
  if (result == kChartOk) m_storage = kChartLoaded;
  return result;
}
