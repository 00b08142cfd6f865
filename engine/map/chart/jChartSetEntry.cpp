// jChartSet::ReadEntry: one record of a keyed archive entry. The entry is read forwards only (a
// deflated entry cannot seek), so the directory is scanned up to the key and the bytes before
// the record's data are read and dropped. Every offset and size comes from the map file, so the
// record must lie inside the entry as its header gives it before anything is copied.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "engine/core/text/jErrorLog.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jInStream.h"
#include "engine/map/jKeyedEntryFormat.h"

namespace {

struct DirectoryRecord {
  int32_t key = 0;
  uint32_t offset = 0;  // from the directory's end
  uint32_t size = 0;
};

DirectoryRecord Decode(const uint8_t (&raw)[kDirectoryRecordBytes]) {
  return {ReadI32LE(raw), ReadU32LE(raw + 4), ReadU32LE(raw + 8)};
}

// One line per refused entry: its name and archive, what was wrong, the value against the limit.
__attribute__((format(printf, 3, 4))) void LogBroken(jArchiveHandle archive, std::string_view entry,
                                                     const char* format, ...) {
  char what[192];
  va_list args;
  va_start(args, format);
  std::vsnprintf(what, sizeof what, format, args);
  va_end(args);
  jErrorLogDated("entry %.*s in %s: %s", static_cast<int>(entry.size()), entry.data(),
                 jArchivePathForLog(archive).c_str(), what);
}

unsigned long long Ull(uint64_t value) { return value; }

}  // namespace

int32_t jChartSet::ReadEntry(std::string_view entryName, int32_t key, void* buffer,
                             int32_t capacity) {
  jArchiveHandle archive = Archive();
  if (archive == nullptr) return 0;
  jArchiveInStream in(archive, entryName, {});
  if (!in.IsOpen()) return 0;
  const uint64_t entryBytes = in.EntryInfo().uncompressedSize;

  uint8_t head[kKeyedHeadBytes];
  if (!in.Read(sizeof head, head)) {
    LogBroken(archive, entryName, "too short for a keyed entry: %llu bytes, %zu needed",
              Ull(entryBytes), sizeof head);
    jRefuse(jArchiveRefusal::kShortKeyedEntry, entryBytes, sizeof head);
    return 0;
  }
  if (ReadU16LE(head) != kKeyedEntryMagic) {
    LogBroken(archive, entryName, "not a keyed entry: magic %u, expected %u", ReadU16LE(head),
              static_cast<unsigned>(kKeyedEntryMagic));
    jRefuse(jArchiveRefusal::kBadKeyedMagic, ReadU16LE(head), kKeyedEntryMagic);
    return 0;
  }
  const uint64_t count = ReadU32LE(head + 2);
  const uint64_t directoryEnd = kKeyedHeadBytes + count * kDirectoryRecordBytes;
  if (directoryEnd > entryBytes) {
    LogBroken(archive, entryName,
              "directory of %llu records runs past the entry's end: %llu bytes, %llu needed",
              Ull(count), Ull(entryBytes), Ull(directoryEnd));
    jRefuse(jArchiveRefusal::kDirectoryPastEnd, count, entryBytes, directoryEnd);
    return 0;
  }

  DirectoryRecord found;
  uint64_t index = 0;
  for (; index < count; ++index) {
    uint8_t raw[kDirectoryRecordBytes];
    if (!in.Read(sizeof raw, raw)) {
      LogBroken(archive, entryName, "short read in the directory: record %llu of %llu",
                Ull(index), Ull(count));
      jRefusePart(jArchiveRefusal::kShortRead, "directory", index, count);
      return 0;
    }
    found = Decode(raw);
    if (found.key == key) break;
  }
  if (index == count) return 0;

  const uint64_t dataBytes = entryBytes - directoryEnd;
  if (found.offset > dataBytes || found.size > dataBytes - found.offset ||
      found.size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
    LogBroken(archive, entryName,
              "record of key %d lies outside the entry: offset %u, %u bytes, %llu data bytes",
              static_cast<int>(key), found.offset, found.size, Ull(dataBytes));
    jRefuse(jArchiveRefusal::kRecordOutside, key, found.offset, found.size, dataBytes);
    return 0;
  }
  const auto size = static_cast<int32_t>(found.size);
  if (size > capacity) return -size;

  // Skip reads in small pieces, so a far record costs no large buffer.
  const uint64_t before = (count - index - 1) * kDirectoryRecordBytes + found.offset;
  for (uint64_t left = before; left > 0;) {
    const auto piece = static_cast<uint32_t>(std::min<uint64_t>(left, 1u << 30));
    if (!in.Skip(piece)) {
      LogBroken(archive, entryName, "short read before the record of key %d (offset %u)",
                static_cast<int>(key), found.offset);
      jRefusePart(jArchiveRefusal::kShortRead, "before record", key, found.offset);
      return 0;
    }
    left -= piece;
  }
  if (!in.Read(found.size, buffer)) {
    LogBroken(archive, entryName, "short read in the record of key %d (%u bytes at offset %u)",
              static_cast<int>(key), found.size, found.offset);
    jRefusePart(jArchiveRefusal::kShortRead, "record", key, found.size, found.offset);
    return 0;
  }
  return size;
}
