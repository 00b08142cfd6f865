/*
 * Saves the map table to an atlas file in the program folder and loads it back, so that maps found
 * before are listed again from stored texts, with chart sets that have not opened their archives.
 * WriteAtlas turns each entry that has a chart set into a record: a head, outline points, a path
 * (relative to the program folder where possible) and three texts. The records follow a magic, a
 * count and the current index. LoadAtlas parses the same layout with jByteCursor, checking every
 * length against the bytes left, and makes a chart set for each entry whose map file still opens.
 * It then swaps the new table in under the map-data lock; table.atlasUpToDate links the two calls.
 */
#include "engine/map/jAtlas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "engine/core/jAlloc.h"
#include "engine/core/jContext.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jLittleEndian.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/jMapTable.h"
#include "engine/map/jByteCursor.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/files/SameFile.h"
#include "platform/Text.h"

namespace atlas {

// Tag given, with __LINE__, to every jAlloc, jCalloc and jFree call here.
constexpr char kAllocName[] = "jAtlas";

// The fixed part of one entry.
struct AtlasEntryHead {
  uint16_t pathLength = 0;  // UTF-16 units, zero included
  uint16_t version = 0;
  uint16_t subversion = 0;
  uint16_t codePage = 0;
  uint16_t titleLength = 0;  // bytes, zero included
  uint16_t localTitleLength = 0;
  uint16_t copyrightLength = 0;
  // Number of x,y pairs of int32 that follow the head.
  int32_t pointCount = 0;
  // Carries the table entry's preference, not a value of the chart set.
  int32_t scale = 0;
  int32_t minLat = 0;
  int32_t minLon = 0;
  int32_t maxLat = 0;
  int32_t maxLon = 0;
  uint32_t hiddenMask = 0;
  int32_t maxScale = 0;
};

// ---- Writer ----

void PutHead(std::string& out, const AtlasEntryHead& head) {
  // Fields go out in declaration order, which is the file layout; ReadHead must read the same
  // fields in the same order and widths.
  PutU16(out, head.pathLength);
  PutU16(out, head.version);
  PutU16(out, head.subversion);
  PutU16(out, head.codePage);
  PutU16(out, head.titleLength);
  PutU16(out, head.localTitleLength);
  PutU16(out, head.copyrightLength);
  PutI32(out, head.pointCount);
  PutI32(out, head.scale);
  PutI32(out, head.minLat);
  PutI32(out, head.minLon);
  PutI32(out, head.maxLat);
  PutI32(out, head.maxLon);
  PutU32(out, head.hiddenMask);
  PutI32(out, head.maxScale);
}

// A text field's length with its zero, the field's last byte counting as the zero.
uint16_t FieldLength(const char* field, size_t capacity) {
  // Example: with capacity 64, "Alps" gives 5; a field filled to its 64th byte with no zero gives
  // 63 + 1 = 64, and PutText then writes 63 bytes and a zero.
  return static_cast<uint16_t>(strnlen(field, capacity - 1) + 1);
}

void PutText(std::string& out, const char* field, uint16_t length) {
  // Length is at least 1 from FieldLength, so length - 1 never wraps; the zero is appended
  // whatever the field holds at that byte.
  out.append(field, length - 1u);
  out.push_back('\0');
}

// The entry's record; false when its path does not fit the 16-bit length.
bool PutEntry(std::string& out, const jMapTableEntry& entry, const jChartSet& mapSet,
              std::u16string_view programFolder) {
  // A map found under a program folder given relative to the working folder has a relative
  // path: whole, it is the folder's own or an absolute one, never one the next start would
  // take from another working folder.
  const std::u16string whole = platform::AbsolutePath(entry.Path() != nullptr ? entry.Path() : u"");
  // The view points into whole, which must outlive every use below. Example: under folder /p/, map
  // /p/maps/a.zip is stored as maps/a.zip.
  const std::u16string_view path = AtlasPathOf(whole, programFolder);
  // The stored length counts the zero, so the longest storable path is UINT16_MAX - 1 units.
  if (path.size() + 1 > UINT16_MAX) return false;
  AtlasEntryHead head;
  head.pathLength = static_cast<uint16_t>(path.size() + 1);
  head.version = mapSet.version;
  head.subversion = mapSet.subversion;
  head.codePage = mapSet.codePage;
  head.titleLength = FieldLength(mapSet.title, sizeof mapSet.title);
  head.localTitleLength = FieldLength(mapSet.localTitle, sizeof mapSet.localTitle);
  head.copyrightLength = FieldLength(mapSet.copyright, sizeof mapSet.copyright);
  // A count without a points array writes no points, keeping the count and the pairs after it
  // consistent.
  head.pointCount = entry.points != nullptr ? entry.pointCount : 0;
  head.scale = entry.preference;
  head.minLat = entry.minLat;
  head.minLon = entry.minLon;
  head.maxLat = entry.maxLat;
  head.maxLon = entry.maxLon;
  head.hiddenMask = entry.HiddenLayerMask();
  head.maxScale = mapSet.maxScale;
  PutHead(out, head);
  for (int32_t i = 0; i < head.pointCount; ++i) {
    PutI32(out, entry.points[i].x);
    PutI32(out, entry.points[i].y);
  }
  // Units then a zero, pathLength units in all, as the head says.
  for (char16_t unit : path) PutU16(out, unit);
  PutU16(out, 0);
  PutText(out, mapSet.title, head.titleLength);
  PutText(out, mapSet.localTitle, head.localTitleLength);
  PutText(out, mapSet.copyright, head.copyrightLength);
  return true;
}

// ---- Reader ----

bool ReadHead(jByteCursor& reader, AtlasEntryHead& head) {
  // Stops at the first field the cursor cannot supply; the caller then drops the record.
  return reader.ReadU16(&head.pathLength) && reader.ReadU16(&head.version) &&
         reader.ReadU16(&head.subversion) && reader.ReadU16(&head.codePage) &&
         reader.ReadU16(&head.titleLength) && reader.ReadU16(&head.localTitleLength) &&
         reader.ReadU16(&head.copyrightLength) && reader.ReadI32(&head.pointCount) &&
         reader.ReadI32(&head.scale) && reader.ReadI32(&head.minLat) &&
         reader.ReadI32(&head.minLon) && reader.ReadI32(&head.maxLat) &&
         reader.ReadI32(&head.maxLon) && reader.ReadU32(&head.hiddenMask) &&
         reader.ReadI32(&head.maxScale);
}

// A text of length bytes (zero included) into a field, cut and terminated within it.
bool ReadText(jByteCursor& reader, uint16_t length, char* field, size_t capacity) {
  const uint8_t* bytes = reader.Take(length);
  if (bytes == nullptr) return false;
  std::string_view text(reinterpret_cast<const char*>(bytes), length);
  // Cut at the first zero, or kept whole if there is none; CopyBoundedText then fits it into the
  // field.
  text = text.substr(0, text.find('\0'));
  CopyBoundedText(field, capacity, text);
  return true;
}

// The texts and values an unopened map set takes from the atlas.
struct AtlasTexts {
  // Kept per entry until its map set exists; LoadAtlas copies them in.
  uint16_t version = 0;
  uint16_t subversion = 0;
  uint16_t codePage = 0;
  int32_t maxScale = 0;
  char title[kMapTitleBytes] = {};
  char localTitle[kMapTitleBytes] = {};
  char copyright[kMapCopyrightBytes] = {};
};

void FreeEntries(jMapTableEntry* entries, int32_t count) {
  if (entries == nullptr) return;
  // Frees every slot up to count, including slots ReadEntry never reached; those are still zeroed
  // from jCalloc in LoadAtlas.
  for (int32_t i = count - 1; i >= 0; --i) jMapTableEntry::Free(entries[i]);
  jFree(entries, kAllocName, __LINE__);
}

// Reads one entry into a zeroed table entry; false for a short or inconsistent record (what was
// allocated stays in the entry for the caller to free).
bool ReadEntry(jByteCursor& reader, jMapTableEntry& entry, AtlasTexts& texts,
               std::u16string_view programFolder) {
  AtlasEntryHead head;
  if (!ReadHead(reader, head)) return false;
  // The count is checked against the bytes left before any allocation, so a corrupt count cannot
  // ask for more memory than the file holds, and the size cast for jAlloc stays within the file's
  // size.
  if (head.pathLength == 0 || head.pointCount < 0 ||
      static_cast<uint64_t>(head.pointCount) > reader.Remaining() / sizeof(jPoint)) {
    return false;
  }
  entry.preference = head.scale;
  entry.SetHiddenLayerMask(head.hiddenMask);
  entry.minLat = head.minLat;
  entry.minLon = head.minLon;
  entry.maxLat = head.maxLat;
  entry.maxLon = head.maxLon;
  if (head.pointCount > 0) {
    entry.points = static_cast<jPoint*>(
        jAlloc(static_cast<uint32_t>(head.pointCount * sizeof(jPoint)), kAllocName, __LINE__));
    if (entry.points == nullptr) return false;
    entry.pointCount = head.pointCount;
    for (int32_t i = 0; i < head.pointCount; ++i) {
      // A failure here leaves points allocated with pointCount set, so FreeEntries releases them.
      if (!reader.ReadI32(&entry.points[i].x) || !reader.ReadI32(&entry.points[i].y)) return false;
    }
  }
  // Enough bytes for all pathLength units are checked up front, so the ReadU16 results below need
  // no checks.
  if (reader.Remaining() / 2 < head.pathLength) return false;
  std::u16string path;
  path.reserve(head.pathLength);
  for (uint16_t i = 0; i < head.pathLength; ++i) {
    uint16_t unit = 0;
    reader.ReadU16(&unit);
    path.push_back(static_cast<char16_t>(unit));
  }
  // Cut at the first zero: stored units a, /, b, 0, 0 with pathLength 5 give "a/b"; a path of
  // zeros only is refused next.
  path.resize(path.find(u'\0') == std::u16string::npos ? path.size() : path.find(u'\0'));
  if (path.empty()) return false;
  // Relative paths are joined back onto the program folder, undoing AtlasPathOf.
  path = MapPathOfAtlas(path, programFolder);
  if (!entry.SetPath(path.c_str())) return false;
  texts.version = head.version;
  texts.subversion = head.subversion;
  texts.codePage = head.codePage;
  texts.maxScale = head.maxScale;
  return ReadText(reader, head.titleLength, texts.title, sizeof texts.title) &&
         ReadText(reader, head.localTitleLength, texts.localTitle, sizeof texts.localTitle) &&
         ReadText(reader, head.copyrightLength, texts.copyright, sizeof texts.copyright);
}

bool MapFileReadable(const char16_t* path) {
  // Folders are refused before opening; the file is closed at once, since only readability is
  // tested.
  if (platform::IsDirectory(path)) return false;
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// The program folder as an absolute path ending in '/', as the atlas's entries are relative to it.
std::u16string WholeFolder(std::u16string_view folder) {
  // An empty result stays empty, which AtlasPathOf and MapPathOfAtlas treat as no folder.
  std::u16string whole = platform::AbsolutePath(folder);
  if (!whole.empty() && whole.back() != u'/') whole += u'/';
  return whole;
}

}  // namespace atlas

std::u16string_view AtlasPathOf(std::u16string_view mapPath, std::u16string_view programFolder) {
  // Shortened only under an absolute folder ending in '/' and only when strictly longer than it,
  // so the result is never empty; /p/ itself or /q/a.zip come back whole.
  if (programFolder.empty() || programFolder.back() != u'/' || programFolder.front() != u'/' ||
      mapPath.size() <= programFolder.size() || mapPath.substr(0, programFolder.size()) != programFolder) {
    return mapPath;
  }
  const std::u16string_view rest = mapPath.substr(programFolder.size());
  // A path that climbs back out of the folder is not inside it.
  for (size_t start = 0; start <= rest.size();) {
    const size_t end = std::min(rest.find(u'/', start), rest.size());
    if (rest.substr(start, end - start) == u"..") return mapPath;
    start = end + 1;
  }
  // A view into mapPath, valid only while mapPath's storage lives.
  return rest;
}

std::u16string MapPathOfAtlas(std::u16string_view atlasPath, std::u16string_view programFolder) {
  // Empty paths, absolute ones (leading '/') and any path when no folder is known come back
  // unchanged.
  if (atlasPath.empty() || atlasPath.front() == u'/' || programFolder.empty()) {
    return std::u16string(atlasPath);
  }
  return platform::PathJoin(programFolder, atlasPath);
}

int WriteAtlas(jContext& context, bool force) {
  jMapTable& table = context.MapTable();
  // An atlas already matching the table is not rewritten unless forced; that counts as success.
  if (!force && table.atlasUpToDate != 0) return 1;
  const std::u16string path = context.GetModulePath(kAtlasFileName);
  const std::u16string folder = atlas::WholeFolder(context.GetModulePath(u""));
  try {
    std::string bytes;
    uint32_t written = 0;
    // Records are built apart from the header, because the count written is known only after
    // entries without a map set are skipped.
    std::string entriesBytes;
    for (int32_t i = 0; i < table.count; ++i) {
      jMapTableEntry& entry = *table.Entry(i);
      const jChartSet* mapSet = jChartSet::Of(entry.MapSet());
      if (mapSet == nullptr) continue;
      // A map set that was never opened knows no layers yet; the entry keeps the mask it has.
      if (mapSet->HasArchive()) entry.SetHiddenLayerMask(mapSet->HiddenLayerMask());
      // One path too long to store fails the whole write: no file is written and atlasUpToDate
      // keeps its value.
      if (!atlas::PutEntry(entriesBytes, entry, *mapSet, folder)) return 0;
      ++written;
    }
    PutU32(bytes, kAtlasMagic);
    PutU32(bytes, written);
    // The current index follows the count; LoadAtlas reads it back as currentIndex.
    PutI32(bytes, table.current);
    bytes += entriesBytes;
    // On a failed write atlasUpToDate is left as it was.
    if (!platform::WriteFileAtomically(path, bytes)) {
      jErrorLogDated("cannot write %s", platform::Utf16ToUtf8(path).c_str());
      return 0;
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Set only after a complete write.
  table.atlasUpToDate = 1;
  return 1;
}

int LoadAtlas(jContext& context) {
  const std::u16string path = context.GetModulePath(kAtlasFileName);
  const std::u16string folder = atlas::WholeFolder(context.GetModulePath(u""));
  const int64_t size = platform::FileSize(path);
  if (size < 0) return 0;  // no atlas yet
  // Size bounds are checked before reading, so the bytes held in memory never exceed
  // kMaxAtlasBytes.
  if (size < static_cast<int64_t>(kAtlasHeaderBytes) || size > kMaxAtlasBytes) {
    jErrorLogDated("bad atlas %s: %lld bytes, from %lld to %lld", platform::Utf16ToUtf8(path).c_str(),
                   static_cast<long long>(size), static_cast<long long>(kAtlasHeaderBytes),
                   static_cast<long long>(kMaxAtlasBytes));
    return 0;
  }
  std::string bytes;
  try {
    if (!platform::ReadWholeFile(path, bytes)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }

  jByteCursor reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  uint32_t magic = 0;
  uint32_t count = 0;
  int32_t currentIndex = 0;
  // Magic, count and current index, in WriteAtlas's order; a file too short for them logs the
  // magic as read so far (0 if none).
  if (!reader.ReadU32(&magic) || magic != kAtlasMagic || !reader.ReadU32(&count) ||
      !reader.ReadI32(&currentIndex)) {
    jErrorLogDated("bad atlas %s: magic 0x%08X, expected 0x%08X", platform::Utf16ToUtf8(path).c_str(),
                   magic, static_cast<unsigned>(kAtlasMagic));
    return 0;
  }
  // Every record takes at least a head's bytes, so a larger count cannot be right; refusing it
  // here bounds the allocations below.
  if (count > reader.Remaining() / kAtlasEntryHeadBytes) {
    jErrorLogDated("bad atlas %s: %u entries in %zu bytes", platform::Utf16ToUtf8(path).c_str(),
                   count, reader.Remaining());
    return 0;
  }

  jMapTableEntry* entries = nullptr;
  atlas::AtlasTexts* texts = nullptr;
  if (count > 0) {
    // Zeroed entries are what ReadEntry expects and what lets FreeEntries free slots never read.
    entries = static_cast<jMapTableEntry*>(
        jCalloc(count, sizeof(jMapTableEntry), atlas::kAllocName, __LINE__));
    texts = new (std::nothrow) atlas::AtlasTexts[count];
    // With count 0 neither array is made and both stay null; the loops below do nothing and an
    // empty table replaces the old one.
    if (entries == nullptr || texts == nullptr) {
      jFree(entries, atlas::kAllocName, __LINE__);
      delete[] texts;
      return 0;
    }
  }
  for (uint32_t i = 0; i < count; ++i) jCoverage::FreeRing(entries[i]);  // empty boxes
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entryAt = reader.Offset();
    bool read = false;
    try {
      // A bad_alloc inside ReadEntry counts as a malformed record, so everything read so far is
      // freed.
      read = atlas::ReadEntry(reader, entries[i], texts[i], folder);
    } catch (const std::bad_alloc&) {
      read = false;
    }
    if (!read) {
      jErrorLogDated("bad atlas %s: entry %u of %u at byte %zu is cut short or malformed (%zu bytes)",
                     platform::Utf16ToUtf8(path).c_str(), i, count, entryAt, bytes.size());
      // One bad record rejects the whole atlas; the current table is left as it was.
      atlas::FreeEntries(entries, static_cast<int32_t>(count));
      delete[] texts;
      return 0;
    }
  }

  // Cleared when any entry is left without a map set, so the next unforced WriteAtlas rewrites the
  // atlas without it.
  uint8_t upToDate = 1;
  for (uint32_t i = 0; i < count; ++i) {
    jMapTableEntry& entry = entries[i];
    // An older atlas may list one map twice, by two spellings: the first entry stands for it,
    // the other is left like a missing map (no map set, not written again).
    const bool repeated = std::any_of(entries, entries + i, [&](const jMapTableEntry& earlier) {
      return earlier.MapSet() != nullptr && platform::SameFile(earlier.Path(), entry.Path());
    });
    // A chart set is made only for a first listing whose file still opens; a failed allocation is
    // treated like a missing map.
    jChartSet* mapSet = !repeated && atlas::MapFileReadable(entry.Path()) ? new (std::nothrow)
                                                                                jChartSet(&context)
                                                                          : nullptr;
    if (mapSet == nullptr) {
      upToDate = 0;
      continue;
    }
    const atlas::AtlasTexts& from = texts[i];
    // Filled from the stored texts, without opening the map's archive.
    mapSet->maxScale = from.maxScale;
    std::memcpy(mapSet->title, from.title, sizeof mapSet->title);
    std::memcpy(mapSet->localTitle, from.localTitle, sizeof mapSet->localTitle);
    std::memcpy(mapSet->copyright, from.copyright, sizeof mapSet->copyright);
    mapSet->version = from.version;
    mapSet->subversion = from.subversion;
    mapSet->codePage = from.codePage;
    entry.SetMapSet(mapSet);
  }
  // Every map set now holds its own copies, so the texts can go.
  delete[] texts;

  // All parsing above ran without the lock; it is held only to replace the table. If it cannot be
  // held, everything built is freed and the old table stays.
  jContextLock lock(context, &jContext::LockMapData);
  if (!lock.Held()) {
    atlas::FreeEntries(entries, static_cast<int32_t>(count));
    return 0;
  }
  // The old table is cleared before the new array and count are put in place.
  context.ClearMapTable();
  jMapTable& table = context.MapTable();
  table.entries = entries;
  table.count = static_cast<int32_t>(count);
  table.atlasUpToDate = upToDate;
  // The view is flagged as changed only once the new table is in place.
  context.SetViewChanged(true);
  return 1;
}
