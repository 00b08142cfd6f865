/*
 * Manages a map set kept in a zip archive: its archive handle, the chart entries and map-info
 * records the catalog fills, the coverage ring it writes into an atlas entry, the loaded charts
 * and the router that may read one of them. Open and ReadHead open the archive through
 * OpenMapArchive before closing the current set, then ReadCatalog reads the catalog entry whole
 * and hands its text to ReadCatalogText. The outline then comes from a coverage chart
 * (ReadCoverage) or from a rectangle (SetRectangleCoverage). The archive state is None (nothing
 * open), Open or Lost (handle dropped), and OpenChartCached reopens a Lost archive before reading
 * a chart. Router changes run under the owner's route lock.
 */
#include "engine/map/chart/jChartSet.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/jAlloc.h"
#include "engine/core/jContext.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/text/jErrorLogSubject.h"
#include "engine/core/geometry/jGeometry.h"
#include "engine/core/jMapTable.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/jInStream.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/File.h"
#include "platform/Text.h"

namespace {

constexpr char kAllocName[] = "jChartSet";

// Cuts a text at its first carriage return or line feed.
std::string_view FirstLine(std::string_view text) {
  // find_first_of stops at whichever of the two comes first, so "ab\r\ncd" gives "ab", and a text
  // with neither is returned whole.
  const size_t end = text.find_first_of("\r\n");
  return end == std::string_view::npos ? text : text.substr(0, end);
}

std::string PathForLog(std::u16string_view path) { return platform::Utf16ToUtf8(path); }

// Grows an engine block of records to hold at least wanted of them, doubling; false (block
// unchanged) when memory runs out or the size leaves 32 bits.
template <class Record>
bool GrowBlock(Record*& block, int32_t& capacity, int32_t wanted) {
  if (wanted <= capacity) return true;
  // Starts at 8 and then doubles: capacity 8 with wanted 9 gives 16, and capacity 0 with wanted 20
  // gives 20.
  int64_t next = capacity < 8 ? 8 : int64_t{capacity} * 2;
  if (next < wanted) next = wanted;
  // Caps the count at the largest one whose byte size fits in 32 bits, and fails only when even
  // that is below wanted.
  if (next * int64_t{sizeof(Record)} > int64_t{std::numeric_limits<uint32_t>::max()}) {
    next = std::numeric_limits<uint32_t>::max() / sizeof(Record);
    if (next < wanted) return false;
  }
  auto* grown = static_cast<Record*>(
      jRealloc(block, static_cast<uint32_t>(next * int64_t{sizeof(Record)}), kAllocName, __LINE__));
  // block and capacity are assigned only after a non-null result, so on failure the caller keeps
  // its old block and capacity.
  if (grown == nullptr) return false;
  block = grown;
  capacity = static_cast<int32_t>(next);
  return true;
}

}  // namespace

// ---- Chart entries ----

int jChartEntry::FlagCharCount() const {
  // Counts the flag characters at the start of the name, at most kMaxEntryFlagChars; a name that
  // starts with a star, a base flag and then a letter gives 2.
  int count = 0;
  while (count < kMaxEntryFlagChars) {
    const char c = name[count];
    if (c != kEntryFlagKeep && c != kEntryFlagStar && c != kEntryFlagBase) break;
    ++count;
  }
  return count;
}

bool jChartEntry::HasFlagChar(char flag) const {
  // Only the leading flag characters are searched, so the same character later in the name does
  // not count.
  const int count = FlagCharCount();
  for (int i = 0; i < count; ++i) {
    if (name[i] == flag) return true;
  }
  return false;
}

void jChartEntry::Release() {
  delete chart;
  chart = nullptr;
}

jChartEntryView jChartEntry::View() const {
  jChartEntryView view;
  view.north = north;
  view.west = west;
  view.south = south;
  view.east = east;
  view.scaleLower = scaleLower;
  view.scaleUpper = scaleUpper;
  // A hidden layer (negative) gives -1, and a negative draw order on a shown layer is clamped to
  // 0: layer -2 gives -1, while layer 3 with draw order -5 gives 0.
  view.drawOrder = layer < 0 ? -1 : (drawOrder < 0 ? 0 : drawOrder);
  return view;
}

bool IsLayerVisible(int layer, uint32_t hiddenMask) {
  // Layer n or -n is tested against bit n-1 of the mask: layer -3 with mask 0b100 is hidden. Layer
  // 0 and layers past kMaxLayers are always visible.
  if (layer == 0) return true;
  const int n = layer < 0 ? -layer : layer;
  if (n > kMaxLayers) return true;
  return (hiddenMask & (1u << (n - 1))) == 0;
}

// ---- Construction and release ----

jChartSet::jChartSet(jContext* owner) : jChartSetBase(owner) { Reset(); }

jChartSet::~jChartSet() { Free(); }

// Null when mapSet is another kind of jChartSetBase.
jChartSet* jChartSet::Of(jChartSetBase* mapSet) { return dynamic_cast<jChartSet*>(mapSet); }

// Only zeroes the fields and frees nothing, so callers free the tables first, as Close does with
// FreeTables.
void jChartSet::Reset() {
  chartCount = 0;
  starCount = 0;
  scale = 0;
  productStamp = 0;
  mapInfoCount = 0;
  maxScale = 0;
  extentValue = 0;
  entries = nullptr;
  mapInfos = nullptr;
  m_entryCapacity = 0;
  codePage = 0;
  version = 0;
  subversion = 0;
  layerCount = 0;
  activeEntry = -1;
  secondCount = 0;
  fontCount = 0;
  reservedValues[0] = reservedValues[1] = 0;
  std::memset(title, 0, sizeof title);
  std::memset(localTitle, 0, sizeof localTitle);
  std::memset(copyright, 0, sizeof copyright);
  std::memset(layerNames, 0, sizeof layerNames);
  std::memset(fontNames, 0, sizeof fontNames);
  m_archive = nullptr;
  m_archiveState = ArchiveState::None;
}

void jChartSet::ReleaseEntryChart(jChartEntry& entry) {
  if (entry.chart == nullptr) return;
  // The owner's marks on this chart are removed before the chart is deleted.
  if (jContext* owner = Owner()) owner->RemoveObjectMarks(entry.chart);
  entry.Release();
}

void jChartSet::FreeTables() {
  // Walks from the last entry and stops at once when there is no entry block.
  for (int32_t i = chartCount - 1; i >= 0 && entries != nullptr; --i) {
    ReleaseEntryChart(entries[i]);
  }
  jFree(entries, kAllocName, __LINE__);
  entries = nullptr;
  chartCount = 0;
  starCount = 0;
  m_entryCapacity = 0;
  jFree(mapInfos, kAllocName, __LINE__);
  mapInfos = nullptr;
  mapInfoCount = 0;
  // No index names an entry any more, so the active entry goes back to -1.
  activeEntry = -1;
}

void jChartSet::Close() {
  // With state None, Close does nothing at all, tables included; a Lost set still unloads its
  // charts and frees its tables.
  if (m_archiveState == ArchiveState::None) return;
  // Only the Open state holds a handle; a Lost one was closed already.
  if (m_archiveState == ArchiveState::Open) jCloseArchive(m_archive);
  m_archive = nullptr;
  m_archiveState = ArchiveState::None;
  UnloadCharts(kUnloadAllCharts);
  FreeTables();
  Reset();
}

void jChartSet::Free() {
  // Charts go first, without the route bookkeeping of UnloadCharts: the owner may be in its
  // destructor, where its virtual operations are no longer there to call.
  for (int32_t i = chartCount - 1; i >= 0 && entries != nullptr; --i) {
    ReleaseEntryChart(entries[i]);
  }
  // Close returns early when the state is None, so the FreeTables call after it frees tables that
  // were built with no archive open.
  Close();
  FreeTables();
  router.Destroy();
}

// ---- Archive ----

int jChartSet::OpenArchive(std::u16string_view path) {
  // A current handle is closed before reopening; on failure the state becomes Lost, which lets the
  // next chart open try again.
  if (m_archiveState == ArchiveState::Open) jCloseArchive(m_archive);
  m_archive = jOpenArchive(path);
  if (m_archive == nullptr) {
    m_archiveState = ArchiveState::Lost;
    return 0;
  }
  m_archiveState = ArchiveState::Open;
  return 1;
}

void jChartSet::LoseArchive() {
  // None stays None here, so a later Close stays a no-op.
  if (m_archiveState != ArchiveState::Open) return;
  jCloseArchive(m_archive);
  m_archive = nullptr;
  m_archiveState = ArchiveState::Lost;
}

// ---- Opening ----

namespace {

// The map file's archive, or null with the reason logged.
jArchiveHandle OpenMapArchive(std::u16string_view path) {
  jArchiveHandle archive = jOpenArchive(path);
  if (archive != nullptr) return archive;
  const int64_t size = platform::FileSize(path);
  // A file that has a size and is not a directory exists but is no zip archive; anything else
  // could not be opened at all.
  if (size >= 0 && !platform::IsDirectory(path)) {
    jErrorLogDated("cannot open map %s: not a zip archive (%lld bytes)", PathForLog(path).c_str(),
                   static_cast<long long>(size));
    jRefuse(jArchiveRefusal::kNotZip, size);
  } else {
    jErrorLogDated("cannot open map %s", PathForLog(path).c_str());
    jRefuse(jArchiveRefusal::kCannotOpen);
  }
  return nullptr;
}

// A catalog the reader refused without saying why gets one line.
void RefuseCatalog(const jErrorLogSubject& subject, int result) {
  // When lines about the map were already logged through the subject, nothing more is added.
  if (subject.Logged()) return;
  jErrorLogDated("bad catalog: result %d", result);
  jRefuse(jCatalogRefusal::kUnexplained, result);
}

}  // namespace

int jChartSet::Open(std::u16string_view path, jMapTableEntry* entry, bool catalogOnly) {
  // The new archive is opened before Close, so a map that fails to open leaves the current set
  // untouched.
  jArchiveHandle archive = OpenMapArchive(path);
  if (archive == nullptr) return kMapSetCannotOpen;
  Close();
  m_archive = archive;
  m_archiveState = ArchiveState::Open;

  // The catalog's and the coverage's own lines name the map through the subject; a failure they
  // did not describe gets one line here.
  jErrorLogSubject subject("map %s", PathForLog(path).c_str());
  jCatalogExtras extras;
  const int result = ReadCatalog(path, catalogOnly, extras);
  if (result != kMapSetOk) {
    RefuseCatalog(subject, result);
    // A refused catalog leaves the set closed and empty.
    Close();
    return result;
  }
  ReadMapInfoEntries();

  // With no atlas entry, only the catalog and the map-info records are read.
  if (entry == nullptr) return kMapSetOk;
  entry->preference = scale;
  if (!extras.coverageName.empty()) {
    // When the coverage read fails, the set stays open with its catalog and entries.
    const int coverage = ReadCoverage(path, extras.coverageName, *entry);
    if (coverage != kMapSetOk) {
      if (!subject.Logged()) {
        jErrorLogDated("bad coverage chart %s: result %d", extras.coverageName.c_str(), coverage);
      }
      return coverage;
    }
  } else {
    SetRectangleCoverage(*entry);
    // SetRectangleCoverage returns nothing, so a failed allocation shows only as a null ring.
    if (entry->points == nullptr) return kMapSetNoMemory;
  }
  const char16_t* held = entry->Path();
  // The path is copied only when the entry holds none or a different one.
  if (held == nullptr || std::u16string_view(held) != path) {
    if (!entry->SetPath(std::u16string(path).c_str())) return kMapSetNoMemory;
  }
  return kMapSetOk;
}

int jChartSet::ReadHead(std::u16string_view path, jMapTableEntry& entry) {
  jArchiveHandle archive = OpenMapArchive(path);
  if (archive == nullptr) return kMapSetCannotOpen;
  // The catalog and the coverage are among the archive's first entries: no index of its
  // thousands of charts is made for them.
  jFindArchiveEntriesByWalk(archive);
  Close();
  m_archive = archive;
  m_archiveState = ArchiveState::Open;

  int result = kMapSetOk;
  {
    jErrorLogSubject subject("map %s", PathForLog(path).c_str());
    jCatalogExtras extras;
    uint32_t hiddenLayers = 0;
    // The catalog is read with catalogOnly set, and the hidden-layer mask comes back through the
    // pointer.
    result = ReadCatalog(path, true, extras, &hiddenLayers);
    if (result != kMapSetOk) {
      RefuseCatalog(subject, result);
      Close();
      return result;
    }
    if (extras.coverageName.empty()) {
      // With no coverage chart, the full Open runs, and its set stays open, unlike the coverage
      // path, which closes it below.
      Close();
      return Open(path, &entry, false);
    }
    entry.preference = scale;
    entry.SetHiddenLayerMask(hiddenLayers);
    result = ReadCoverage(path, extras.coverageName, entry);
    if (result != kMapSetOk && !subject.Logged()) {
      jErrorLogDated("bad coverage chart %s: result %d", extras.coverageName.c_str(), result);
    }
  }
  // The path is set only after the coverage was read.
  const char16_t* held = entry.Path();
  if (result == kMapSetOk && (held == nullptr || std::u16string_view(held) != path) &&
      !entry.SetPath(std::u16string(path).c_str())) {
    result = kMapSetNoMemory;
  }
  // What an unopened map set keeps, as the atlas gives it; the rest goes with the archive.
  char keptTitle[kMapTitleBytes];
  char keptLocalTitle[kMapTitleBytes];
  char keptCopyright[kMapCopyrightBytes];
  // These fields are copied out because Close resets every field; they are written back once the
  // archive and the tables are gone.
  std::memcpy(keptTitle, title, sizeof title);
  std::memcpy(keptLocalTitle, localTitle, sizeof localTitle);
  std::memcpy(keptCopyright, copyright, sizeof copyright);
  const uint16_t keptVersion = version;
  const uint16_t keptSubversion = subversion;
  const uint16_t keptCodePage = codePage;
  const int32_t keptMaxScale = maxScale;
  const int16_t keptLayerCount = layerCount;
  char keptLayerNames[kMaxLayers][kLayerNameBytes];
  std::memcpy(keptLayerNames, layerNames, sizeof layerNames);
  Close();
  // On failure the set is left closed and reset, without the copied fields.
  if (result != kMapSetOk) return result;
  std::memcpy(title, keptTitle, sizeof title);
  std::memcpy(localTitle, keptLocalTitle, sizeof localTitle);
  std::memcpy(copyright, keptCopyright, sizeof copyright);
  version = keptVersion;
  subversion = keptSubversion;
  codePage = keptCodePage;
  maxScale = keptMaxScale;
  // The rows the catalog gives again when the map is opened, so that the layers file's
  // switches can be taken before then.
  layerCount = keptLayerCount;
  std::memcpy(layerNames, keptLayerNames, sizeof layerNames);
  return kMapSetOk;
}

int jChartSet::ReadCatalog(std::u16string_view path, bool catalogOnly, jCatalogExtras& extras,
                           uint32_t* hiddenLayers) {
  // The entry is located first so that a missing catalog gets its own refusal before a stream is
  // opened.
  if (!jLocateArchiveEntry(m_archive, kCatalogEntryName)) {
    jErrorLogDated("no \"%s\" entry", kCatalogEntryName);
    jRefuse(jCatalogRefusal::kNoEntry);
    return kMapSetBadCatalog;
  }
  char* text = nullptr;
  uint64_t size = 0;
  {
    jArchiveInStream stream(m_archive, kCatalogEntryName, path);
    if (!stream.IsOpen()) {
      jErrorLogDated("cannot open the \"%s\" entry", kCatalogEntryName);
      jRefuse(jCatalogRefusal::kCannotOpenEntry);
      return kMapSetReadError;
    }
    size = stream.EntryInfo().uncompressedSize;
    if (size > kMaxCatalogBytes) {
      jErrorLogDated("catalog of %llu bytes, at most %llu", static_cast<unsigned long long>(size),
                     static_cast<unsigned long long>(kMaxCatalogBytes));
      jRefuse(jCatalogRefusal::kTooLarge, size, kMaxCatalogBytes);
      return kMapSetNoMemory;
    }
    // One byte more than the entry for the terminating zero written after the read.
    text = static_cast<char*>(jAlloc(static_cast<uint32_t>(size + 1), kAllocName, __LINE__));
    if (text == nullptr) return kMapSetNoMemory;
    if (!stream.Read(static_cast<uint32_t>(size), text)) {
      jErrorLogDated("catalog entry of %llu bytes cannot be read whole (stops at byte %llu)",
                     static_cast<unsigned long long>(size),
                     static_cast<unsigned long long>(stream.Position()));
      jRefuse(jCatalogRefusal::kCannotRead, size, stream.Position());
      jFree(text, kAllocName, __LINE__);
      return kMapSetReadError;
    }
  }
  // The zero sits past the view, which holds exactly size bytes.
  text[size] = '\0';
  const std::string_view whole(text, static_cast<size_t>(size));
  const int result = ReadCatalogText(*this, whole, catalogOnly, extras);
  // The layer mask is read only for a catalog-only read that succeeded and whose caller asked for
  // it.
  if (result == kMapSetOk && catalogOnly && hiddenLayers != nullptr) {
    *hiddenLayers = ReadCatalogLayers(*this, whole);
  }
  jFree(text, kAllocName, __LINE__);
  return result;
}

void jChartSet::ReadMapInfoEntries() {
  // Walks backwards because RemoveMapInfo moves the later records down; records not yet visited
  // keep their indices.
  for (int32_t i = mapInfoCount - 1; i >= 0; --i) {
    jMapInfo& info = mapInfos[i];
    // Records of text files beside the map were read when they were added.
    if (info.source[0] != kEntryFlagStar) continue;
    bool read = false;
    {
      const std::string_view name(info.source + 1);
      jArchiveInStream stream(m_archive, name, u"");
      if (stream.IsOpen()) {
        const uint64_t declared = stream.EntryInfo().uncompressedSize;
        // Longer entries are read only up to kMaxMapInfoEntryBytes, and only the first line of
        // what was read is parsed.
        const auto size =
            static_cast<uint32_t>(std::min<uint64_t>(declared, kMaxMapInfoEntryBytes));
        char buffer[kMaxMapInfoEntryBytes];
        if (stream.Read(size, buffer)) {
          read = ParseMapInfoLine(FirstLine(std::string_view(buffer, size)), info);
        }
      }
    }
    // A record whose entry cannot be opened, read or parsed is removed.
    if (!read) RemoveMapInfo(i);
  }
  // An emptied table also gives up its block, so mapInfos is null exactly when no record remains.
  if (mapInfoCount == 0) {
    jFree(mapInfos, kAllocName, __LINE__);
    mapInfos = nullptr;
  }
}

int jChartSet::ReadCoverage(std::u16string_view path, const std::string& coverageName,
                            jMapTableEntry& entry) {
  // The coverage chart is local to this call; the points are copied out before it goes.
  jChart chart;
  const std::u16string mapPath(path);
  const int loaded = chart.LoadFromArchive(m_archive, coverageName.c_str(), mapPath.c_str());
  if (loaded != kChartOk) return loaded;
  // Refusals of a chart that loaded but outlines nothing.
  auto refuse = [&](const char* what, uint32_t value) {
    jErrorLogDated("bad coverage chart %s: %s %u", coverageName.c_str(), what, value);
    jRefusePart(jCatalogRefusal::kBadCoverage, what, value);
    return kMapSetBadCatalog;
  };
  // Feature 1 outlines the map, and its points need the chart's projection to be turned into
  // coverage points.
  const jFeature* feature = chart.Feature(1);
  if (feature == nullptr || chart.Projection() == nullptr) {
    return refuse("no feature 1 to outline the map; features:", chart.FeatureCount());
  }

  // The parts of the outline: one object, or every object of a block of table 1 in turn.
  struct Part {
    const jObjectRecord* object;
    bool reversed;
  };
  const jRefWord geometry = feature->Geometry();
  const jAttrBlock* block = nullptr;
  uint32_t partCount = 0;
  // An object outline is one part; a block of table 1 gives one part per word. Points and table-2
  // blocks are refused.
  switch (geometry.Target()) {
    case jGeometryTarget::Object:
      if (chart.Object(geometry.Index()) == nullptr) {
        return refuse("feature 1 names no object; index", geometry.Index());
      }
      partCount = 1;
      break;
    case jGeometryTarget::Block:
      block = chart.AttrBlock(geometry.Index());
      if (block == nullptr) return refuse("feature 1 names no block; index", geometry.Index());
      partCount = block->Count();
      break;
    default:
      return refuse("feature 1 is no object or block outline; geometry kind",
                    static_cast<uint32_t>(geometry.Target()));
  }
  auto partAt = [&](uint32_t i) -> Part {
    // Without a block, the feature's single object is the only part, walked forwards.
    if (block == nullptr) return {chart.Object(geometry.Index()), false};
    const jRefWord word = block->Word(i, chart);
    return {chart.Object(word.Index()), word.Reversed()};
  };

  // This first pass checks every part and sums the points before anything is freed or allocated,
  // so the second pass can rely on each object being there.
  uint64_t total = 0;
  for (uint32_t i = 0; i < partCount; ++i) {
    const Part part = partAt(i);
    if (part.object == nullptr) return refuse("an outline part names no object; part", i);
    total += part.object->PointCount();
  }
  // Room for the closing point CleanRing may add.
  if (total + 1 > std::numeric_limits<uint32_t>::max() / sizeof(jPoint)) return kMapSetNoMemory;

  // The entry's old ring goes first; an outline of no points leaves the entry with no ring and
  // still succeeds.
  jCoverage::FreeRing(entry);
  if (total == 0) return kMapSetOk;
  auto* points = static_cast<jPoint*>(
      jAlloc(static_cast<uint32_t>((total + 1) * sizeof(jPoint)), kAllocName, __LINE__));
  if (points == nullptr) return kMapSetNoMemory;
  uint32_t filled = 0;
  for (uint32_t i = 0; i < partCount; ++i) {
    const Part part = partAt(i);
    const uint32_t count = part.object->PointCount();
    for (uint32_t k = 0; k < count; ++k) {
      // A reversed part is read from its end: with 4 points, k = 0 reads point 3 and k = 3 reads
      // point 0.
      points[filled++] = part.object->PointAt(part.reversed ? count - 1 - k : k, chart);
    }
  }
  const bool added =
      jCoverage::AddPoints(entry, *chart.Projection(), static_cast<int32_t>(total), points, 1);
  // The buffer of chart points is freed right after AddPoints.
  jFree(points, kAllocName, __LINE__);
  if (!added) return kMapSetNoMemory;

  // The ring is regrown to total + 1 points to give CleanRing room for its closing point.
  auto* ring = static_cast<jPoint*>(jRealloc(
      entry.points, static_cast<uint32_t>((total + 1) * sizeof(jPoint)), kAllocName, __LINE__));
  if (ring == nullptr) return kMapSetNoMemory;
  entry.points = ring;
  entry.pointCount = CleanRing(ring, ring, entry.pointCount);
  // The orientation is taken over the points before the closing one, and a negative ring is
  // reversed, so every ring is stored with one orientation.
  if (entry.pointCount > 1 && RingOrientation(ring, entry.pointCount - 1) < 0) {
    ReversePoints(ring, entry.pointCount);
  }
  return kMapSetOk;
}

void jChartSet::SetRectangleCoverage(jMapTableEntry& entry) const {
  double north = extentNorth;
  double west = extentWest;
  double south = extentSouth;
  double east = extentEast;
  // The bounds of the last base entry take the place of the set's extent when there is such an
  // entry.
  if (const jChartEntry* base = Entry(LastBaseEntry())) {
    north = base->north;
    west = base->west;
    south = base->south;
    east = base->east;
  }
  jCoverage::FreeRing(entry);
  constexpr int32_t kCorners = 5;
  auto* ring = static_cast<jPoint*>(jAlloc(kCorners * sizeof(jPoint), kAllocName, __LINE__));
  // When the allocation fails, the entry is left with no ring, which Open reports as no memory.
  if (ring == nullptr) return;
  const int32_t n = RadiansToTenths(north);
  const int32_t w = RadiansToTenths(west);
  const int32_t s = RadiansToTenths(south);
  const int32_t e = RadiansToTenths(east);
  // Corners are {latitude, longitude} pairs, in the order north-west, north-east, south-east and
  // south-west, closed by repeating the first one.
  ring[0] = {n, w};
  ring[1] = {n, e};
  ring[2] = {s, e};
  ring[3] = {s, w};
  ring[4] = {n, w};
  if (RingOrientation(ring, kCorners - 1) < 0) ReversePoints(ring, kCorners);
  entry.points = ring;
  entry.pointCount = kCorners;
  entry.minLat = std::min(n, s);
  entry.maxLat = std::max(n, s);
  entry.minLon = std::min(w, e);
  entry.maxLon = std::max(w, e);
}

// ---- Charts ----

int32_t jChartSet::LastBaseEntry() const {
  for (int32_t i = chartCount - 1; i >= 0; --i) {
    if (entries[i].IsBase()) return i;
  }
  return -1;
}

jUpdatableChart* jChartSet::BaseChart() {
  // A loaded base chart that is active comes first. Otherwise the last base entry becomes active
  // even when its chart is not loaded, and null is returned.
  if (const jChartEntry* active = Entry(activeEntry);
      active != nullptr && active->IsBase() && active->chart != nullptr) {
    return active->chart;
  }
  const int32_t base = LastBaseEntry();
  if (base < 0) return nullptr;
  activeEntry = base;
  return entries[base].chart;
}

int jChartSet::UnloadCharts(int unloadFlags) {
  int released = 0;
  for (int32_t i = chartCount - 1; i >= 0; --i) {
    jChartEntry& entry = entries[i];
    if (entry.chart == nullptr) continue;
    const bool flagged = entry.IsFlagged();
    // Flagged charts go only with kUnloadFlaggedCharts and the others only with
    // kUnloadOrdinaryCharts.
    if ((unloadFlags & (flagged ? kUnloadFlaggedCharts : kUnloadOrdinaryCharts)) == 0) continue;
    // The road graph reads its chart: it goes with it, or the chart stays.
    if (router.chart != nullptr && router.chart == entry.chart && FreeGraph() == 0) continue;
    // Unloading a flagged chart also clears the route and drops the edited flag.
    if (flagged) {
      ClearRoute();
      flags &= static_cast<uint16_t>(~kFlagEdited);
    }
    ReleaseEntryChart(entry);
    ++released;
  }
  if ((unloadFlags & kUnloadFlaggedCharts) != 0) activeEntry = -1;
  return released;
}

template <typename Change>
int jChartSet::ChangeRouterLocked(Change change) {
  jContext* owner = Owner();
  // Without an owner there is no lock to take, and the change runs at once.
  if (owner == nullptr) {
    change();
    return 1;
  }
  // When the lock is refused, the change is skipped and 0 tells the caller.
  if (owner->LockRoute(1) == 0) return 0;
  change();
  owner->LockRoute(0);
  return 1;
}

int jChartSet::ClearRoute() {
  return ChangeRouterLocked([this] { router.Clear(); });
}

int jChartSet::FreeGraph() {
  return ChangeRouterLocked([this] { router.FreeGraph(); });
}

// ---- Layers ----

uint32_t jChartSet::HiddenLayerMask() const {
  uint32_t mask = 0;
  for (int32_t i = 0; i < chartCount; ++i) {
    const int layer = entries[i].layer;
    // A hidden layer is stored as its negative number, so layer -2 sets bit 1.
    if (layer < 0 && -layer <= kMaxLayers) mask |= 1u << (-layer - 1);
  }
  return mask;
}

void jChartSet::SetLayerVisible(int layer, bool visible) {
  // Layers are numbered from 1 to layerCount; showing or hiding one flips the sign of every entry
  // on it.
  if (layer < 1 || layer > layerCount) return;
  const auto shown = static_cast<int16_t>(layer);
  const auto hidden = static_cast<int16_t>(-layer);
  for (int32_t i = 0; i < chartCount; ++i) {
    int16_t& entryLayer = entries[i].layer;
    if (visible && entryLayer == hidden) entryLayer = shown;
    if (!visible && entryLayer == shown) entryLayer = hidden;
  }
}

void jChartSet::SetHiddenLayerMask(uint32_t mask) {
  for (int i = 1; i <= layerCount && i <= kMaxLayers; ++i) {
    SetLayerVisible(i, (mask & (1u << (i - 1))) == 0);
  }
}

int jChartSet::LayerNumber(std::string_view name, bool hidden) {
  // The name is cut to the stored width so that it compares equal to names that were cut when
  // stored.
  name = name.substr(0, kLayerNameBytes - 1);
  int row = -1;
  for (int i = layerCount - 1; i >= 0; --i) {
    if (std::string_view(layerNames[i]) == name) {
      row = i;
      break;
    }
  }
  // An unknown name is appended as a new row; with every row in use it gets 0, a layer
  // IsLayerVisible always shows.
  if (row < 0) {
    if (layerCount >= kMaxLayers) return 0;
    row = layerCount++;
    CopyBoundedText(layerNames[row], kLayerNameBytes, name);
  }
  // Row 2 gives layer 3, or -3 when hidden.
  return hidden ? -(row + 1) : row + 1;
}

void jChartSet::AddFont(std::string_view name) {
  // Names past kMaxFonts are dropped without notice.
  if (fontCount >= kMaxFonts) return;
  CopyBoundedText(fontNames[fontCount++], kFontNameBytes, name);
}

// ---- Building ----

jChartEntry* jChartSet::AddEntry() {
  if (chartCount == std::numeric_limits<int32_t>::max()) return nullptr;
  // The count is checked first so that chartCount + 1 cannot overflow.
  if (!GrowBlock(entries, m_entryCapacity, chartCount + 1)) return nullptr;
  jChartEntry& entry = entries[chartCount++];
  // Each new entry starts zeroed, with no chart and no name.
  std::memset(static_cast<void*>(&entry), 0, sizeof entry);
  return &entry;
}

jMapInfo* jChartSet::AddMapInfo(std::string_view source) {
  if (mapInfoCount == std::numeric_limits<int32_t>::max()) return nullptr;
  // This table grows one record at a time, while the entry table doubles through GrowBlock.
  auto* grown = static_cast<jMapInfo*>(
      jRealloc(mapInfos, static_cast<uint32_t>((int64_t{mapInfoCount} + 1) * sizeof(jMapInfo)),
               kAllocName, __LINE__));
  if (grown == nullptr) return nullptr;
  mapInfos = grown;
  jMapInfo& info = mapInfos[mapInfoCount++];
  std::memset(&info, 0, sizeof info);
  info.textSize = kDefaultMapInfoTextSize;
  CopyBoundedText(info.source, sizeof info.source, source);
  return &info;
}

void jChartSet::RemoveMapInfo(int32_t index) {
  if (index < 0 || index >= mapInfoCount) return;
  // The later records move down one place; the block itself is not shrunk.
  std::memmove(mapInfos + index, mapInfos + index + 1,
               static_cast<size_t>(mapInfoCount - index - 1) * sizeof(jMapInfo));
  --mapInfoCount;
}

bool jChartSet::PutMapInfo(const jMapInfo& info) {
  for (int32_t i = 0; i < mapInfoCount; ++i) {
    // The first record with the same title is replaced; otherwise a record with an empty source is
    // appended and then overwritten whole.
    if (std::strncmp(mapInfos[i].title, info.title, kMapInfoTitleBytes) == 0) {
      mapInfos[i] = info;
      return true;
    }
  }
  jMapInfo* added = AddMapInfo({});
  if (added == nullptr) return false;
  *added = info;
  return true;
}

int jChartSet::AddMapInfoText(std::u16string_view path) {
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return 0;
  char buffer[kMaxMapInfoLineChars + 1];
  // At most kMaxMapInfoLineChars bytes are read, and only their first line is parsed.
  const size_t got = std::fread(buffer, 1, kMaxMapInfoLineChars, file);
  std::fclose(file);
  jMapInfo info{};
  if (!ParseMapInfoLine(FirstLine(std::string_view(buffer, got)), info)) return 0;
  // A cut path would name another file.
  const std::string source = platform::Utf16ToUtf8(path);
  if (source.size() >= sizeof info.source) return 0;
  CopyBoundedText(info.source, sizeof info.source, source);
  return PutMapInfo(info) ? 1 : 0;
}
