// A chart: one vector map database. It holds its Mercator projection, a 16-byte header block
// that only the memory image carries along, and one body block with nine sections of packed
// records (jChartRecords.h): the byte, record (8-byte entries) and text (UTF-16) sections and
// the point, object, block-1, block-2, attribute-list and feature tables.
//
// Invariants of a loaded chart (storage state 3):
// - the body is one block: an engine heap block (jAlloc, file name "jChart") or the view of the
//   chart's jMappedFile (a stored archive entry mapped in place behind room for its tables
//   included); every section pointer points into it, and is null exactly when its count is 0;
// - entry 0 of the point, object, block-1, block-2 and feature tables names nothing; the
//   attribute-list table is used from entry 0 and features refer to it 1-based;
// - every reference between records has been checked by ValidateReferences, so the accessors
//   below never leave the body;
// - the records never change after loading; the body may lie in a read-only mapping.
// A chart is empty (state 0, every pointer null) until loaded, and Close returns it there.
//
// Where the members live:
//   jChart.cpp       construction, destruction, accessors, bounds, SegmentEnds, Signature,
//                    layout helpers and ValidateReferences;
//   jChartStream.cpp Load, LoadFromArchive, ReadStream, ReadStreamBody (the stream format);
//   jChartImage.cpp  SaveImage, OpenImage, Close, ResetMapping (memory images and mappings).
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/geometry/jProjection.h"
#include "engine/core/jTypes.h"
#include "engine/core/text/jRefusal.h"
#include "engine/map/chart/jChartRecords.h"

// The text section is handed out as char16_t text in place.
static_assert(std::endian::native == std::endian::little, "chart bodies are read in place");

class jArchiveInStream;
class jInStream;
class jMappedFile;
class jMemoryInStream;

// The nine sections in the order of the counts (and of the memory image's offsets).
enum jChartSection : int {
  kSectionBytes = 0,
  kSectionRecords,
  kSectionTexts,
  kSectionPoints,
  kSectionObjects,
  kSectionBlocks,
  kSectionBlocks2,
  kSectionAttrLists,
  kSectionFeatures,
  kChartSectionCount
};

// Bytes of one entry of each section, in section order.
inline constexpr uint32_t kChartEntrySize[kChartSectionCount] = {1, 8, 2, 8, 7, 7, 7, 8, 8};

// Where the sections lie in a body: the nine counts and each section's distance from the start
// of the body (0 for an absent section).
struct jChartLayout {
  uint32_t counts[kChartSectionCount] = {};
  uint32_t offsets[kChartSectionCount] = {};
};

inline constexpr int kChartHeaderBlockSize = 16;

// The source name chart blocks are allocated under (jAlloc, jFree).
inline constexpr char kChartAllocName[] = "jChart";

// Storage states.
inline constexpr uint8_t kChartEmpty = 0;
inline constexpr uint8_t kChartLoaded = 3;  // body in one block

// Load results (stream, image): 0 ok, 1 cannot open, 2 bad format, 3 read error, 4 no memory or
// mapping, 5 wrong identifier or projection kind, 6 body checksum.
inline constexpr int kChartOk = 0;
inline constexpr int kChartCannotOpen = 1;
inline constexpr int kChartBadFormat = 2;
inline constexpr int kChartReadError = 3;
inline constexpr int kChartNoMemory = 4;
inline constexpr int kChartWrongKind = 5;
inline constexpr int kChartBadSum = 6;

// What a chart reader refused (see jRefusal.h); the values are those its log line names, in
// its order.
enum class jChartRefusal : uint8_t {
  kNone,
  kCannotOpen,           // (none)
  kShortHeader,          // bytes in the file or read
  kBadMagic,             // image: the first four bytes, reserved; stream: magic, version
  kWrongProjection,      // kind found, kind expected
  kHeaderSum,            // stated, computed
  kSectionWithoutPlace,  // section, offset, least offset
  kShortBody,            // file bytes, bytes needed
  kBodySum,              // stated, computed
  kSectionOutsideBody,   // body bytes, section, offset, end
  kBadReference,         // index; part names what refers
  kPassesBody,           // bytes asked, bytes left, body bytes; part names the run
  kCannotInflate,        // entry bytes
  kCannotRead,           // entry bytes, or the result and where the entry stopped
  kChecksum,             // entry bytes, expected, found
};

class jChart {
 public:
  jChart();
  // Closes the chart (releases the body, the mapping and the projection).
  virtual ~jChart();
  jChart(const jChart&) = delete;
  jChart& operator=(const jChart&) = delete;

  // ---- Loading (jChartStream.cpp) ----

  // Reads a chart stream from a file: 1 when the file cannot be opened, else ReadStream's result.
  virtual int Load(const char16_t* path);
  // Reads a chart stream from an archive entry; archive is the map set's minizip handle
  // (unzFile). 1 when the entry cannot be located or opened, else ReadStream's result.
  int LoadFromArchive(void* archive, const char* entryName, const char16_t* mapPath);
  // Whether LoadFromArchive may inflate a deflated entry whole and read it in place (on by
  // default): its body is then the entry's bytes behind room for the tables, larger than a
  // body read into place, which a chart written out as a memory image should not be.
  void SetInflateInPlace(bool on) { m_inflateInPlace = on; }
  // 0 on success, else 2 bad magic or version (or a bad reference), 3 read error, 4 no memory
  // for the body, 5 projection kind other than Mercator. On failure the chart may be partly
  // built; the caller closes it before using it again.
  int ReadStream(jInStream& stream);

  // ---- Memory images and release (jChartImage.cpp) ----

  // 0 ok, 3 write failure, 5 projection kind not Mercator; no partial file is left behind.
  int SaveImage(const char16_t* path, uint32_t identifier);
  // 0 ok, 1 cannot open, 2 bad header (or a bad reference), 3 short read, 4 mapping failed,
  // 5 identifier or projection kind wrong, 6 body sum wrong.
  int OpenImage(const char16_t* path, uint32_t identifier);
  // Releases whatever the chart holds, loaded or partly built (body, mapping, projection), and
  // returns it to the empty state.
  void Close();
  // Gives the chart a fresh, empty jMappedFile (closing and deleting an earlier one), so the next
  // stream read puts the body into a mapping without a file. False when it cannot be made.
  bool ResetMapping();

  // ---- Layout (loaders and test builders) ----

  // Takes a body built elsewhere: an engine heap block (jAlloc) of size bytes laid out as given.
  // The chart takes the block in every case. Returns 0 and marks the chart loaded when the chart
  // was empty, the layout fits the body and ValidateReferences passes; else 2 (a chart that held
  // a body already frees the new block at once; otherwise it keeps it until it is closed).
  int AdoptBody(uint8_t* heapBody, uint32_t size, const jChartLayout& layout);
  // Sets the counts and points the sections into the current body. False, changing nothing, when
  // a present section does not lie wholly inside the body; problem then names that section,
  // its offset, its entries and where it ends.
  bool SetLayout(const jChartLayout& layout, std::string* problem = nullptr);
  // The counts and the sections' distances from the start of the body.
  jChartLayout Layout() const;
  // Checks, once after loading, every reference a reader follows: sections inside the body, the
  // text section ending in a zero, object and block data inside the body with their extreme
  // indices in range, block words, attribute-list entries and feature references naming entries
  // that exist. 0 when all hold, else 2 with a line in the error log.
  int ValidateReferences() const;

  // ---- Accessors ----

  // Table entries by index, or null outside the table (or when it is absent).
  const jPackedPoint* PointAt(uint32_t index) const;
  const jObjectRecord* Object(uint32_t index) const;
  const jAttrBlock* AttrBlock(uint32_t index) const;
  const jAttrBlock* AttrBlock2(uint32_t index) const;
  const jAttrList* AttrList(uint32_t index) const;  // 0-based
  const jFeature* Feature(uint32_t index) const;
  // The attribute list a feature refers to (reference n names list n - 1), or null for 0.
  const jAttrList* AttrListOf(const jFeature& feature) const;

  // Turn geometry between two directed roads that meet: a road index -k is object k walked
  // backwards. ends[0] is the point before the shared end along the incoming road, ends[1] the
  // shared end, ends[2] the point after it along the outgoing road. 1 when both roads name
  // objects of at least two points, else 0 (ends untouched).
  int SegmentEnds(int32_t fromRoad, int32_t toRoad, jPoint ends[3]) const;

  // Weighted sum of the nine counts (count i times i + 1, 32-bit wrapping): a cheap identity
  // that routing compares to notice that a chart was replaced.
  uint32_t Signature() const;

  uint32_t Count(jChartSection section) const { return m_counts[section]; }
  uint32_t ByteCount() const { return m_counts[kSectionBytes]; }
  uint32_t RecordCount() const { return m_counts[kSectionRecords]; }
  uint32_t TextCount() const { return m_counts[kSectionTexts]; }
  uint32_t PointCount() const { return m_counts[kSectionPoints]; }
  uint32_t ObjectCount() const { return m_counts[kSectionObjects]; }
  uint32_t BlockCount() const { return m_counts[kSectionBlocks]; }
  uint32_t Block2Count() const { return m_counts[kSectionBlocks2]; }
  uint32_t AttrListCount() const { return m_counts[kSectionAttrLists]; }
  uint32_t FeatureCount() const { return m_counts[kSectionFeatures]; }

  // Section start, or null when the section is absent.
  const uint8_t* Section(jChartSection section) const { return m_sections[section]; }
  const uint8_t* ByteSection() const { return m_sections[kSectionBytes]; }
  const uint8_t* RecordSection() const { return m_sections[kSectionRecords]; }
  const char16_t* TextSection() const {
    return reinterpret_cast<const char16_t*>(m_sections[kSectionTexts]);
  }

  const uint8_t* Body() const { return m_body; }
  uint32_t BodySize() const { return m_bodySize; }
  uint8_t StorageState() const { return m_storage; }
  bool IsLoaded() const { return m_storage == kChartLoaded; }
  const jMercatorProjection* Projection() const { return m_projection.get(); }
  jMercatorProjection* Projection() { return m_projection.get(); }
  // Takes the projection (loaders and test builders); the old one is deleted.
  void SetProjection(std::unique_ptr<jMercatorProjection> projection) {
    m_projection = std::move(projection);
  }
  jMappedFile* MappedFile() const { return m_mappedFile; }
  const uint8_t* HeaderBlock() const { return m_headerBlock; }

 protected:
  // Reads the stream after its jump state is armed (jChartStream.cpp). In place, stream is
  // inPlace, the body is set up already and its tables go into its first room bytes.
  int ReadStreamBody(jInStream& stream, jMemoryInStream* inPlace = nullptr, uint32_t room = 0);
  // Reads an archive entry in place (jChartStream.cpp), a stored one mapped from the file, a
  // deflated one inflated whole into memory: the result of the read, or kInPlaceUnavailable,
  // nothing changed but an emptied chart, when the entry cannot be mapped.
  // keepForReuse: whether the entry's memory, once the chart closes, is kept for the next reader
  // of the same bytes (a drawing chart opened again at the next frame); a base chart's is not.
  static constexpr int kInPlaceUnavailable = -1;
  int ReadInPlace(jArchiveInStream& entry, void* archive, bool keepForReuse);
  // Clears every field to the empty state without releasing anything.
  void ResetFields();

  std::unique_ptr<jMercatorProjection> m_projection;
  uint32_t m_bodySize = 0;
  uint8_t* m_body = nullptr;
  // Section starts in section order; null when the count is 0.
  uint8_t* m_sections[kChartSectionCount] = {};
  uint32_t m_counts[kChartSectionCount] = {};
  uint8_t m_storage = kChartEmpty;
  jMappedFile* m_mappedFile = nullptr;  // owned; closed and deleted by Close
  bool m_inflateInPlace = true;
  uint8_t m_headerBlock[kChartHeaderBlockSize] = {};

 private:
  template <typename Record>
  const Record* TableEntry(jChartSection section, uint32_t index) const {
    if (index >= m_counts[section] || m_sections[section] == nullptr) return nullptr;
    return reinterpret_cast<const Record*>(m_sections[section] + size_t{index} * sizeof(Record));
  }
};

// Inline: the extraction and the painter ask for records tens of thousands of times a frame.
inline const jPackedPoint* jChart::PointAt(uint32_t index) const {
  return TableEntry<jPackedPoint>(kSectionPoints, index);
}
inline const jObjectRecord* jChart::Object(uint32_t index) const {
  return TableEntry<jObjectRecord>(kSectionObjects, index);
}
inline const jAttrBlock* jChart::AttrBlock(uint32_t index) const {
  return TableEntry<jAttrBlock>(kSectionBlocks, index);
}
inline const jAttrBlock* jChart::AttrBlock2(uint32_t index) const {
  return TableEntry<jAttrBlock>(kSectionBlocks2, index);
}
inline const jAttrList* jChart::AttrList(uint32_t index) const {
  return TableEntry<jAttrList>(kSectionAttrLists, index);
}
inline const jFeature* jChart::Feature(uint32_t index) const {
  return TableEntry<jFeature>(kSectionFeatures, index);
}
inline const jAttrList* jChart::AttrListOf(const jFeature& feature) const {
  const uint32_t ref = feature.ListRef();
  return ref == 0 ? nullptr : AttrList(ref - 1);
}
