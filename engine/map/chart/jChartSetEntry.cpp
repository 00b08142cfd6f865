// jChartSet::ReadEntry: one record of a keyed archive entry. The entry is read forwards only (a
// deflated entry cannot seek), so the directory is scanned up to the key and the bytes before
// the record's data are read and dropped. Every offset and size comes from the map file, so the
// record must lie inside the entry as its header gives it before anything is copied.
#include <algorithm>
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

void LogBroken(std::string_view entry, const char* what) {
  jErrorLogDated("entry %.*s: %s", static_cast<int>(entry.size()), entry.data(), what);
}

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
    LogBroken(entryName, "too short for a keyed entry");
    return 0;
  }
  if (ReadU16LE(head) != kKeyedEntryMagic) {
    LogBroken(entryName, "not a keyed entry");
    return 0;
  }
  const uint64_t count = ReadU32LE(head + 2);
  const uint64_t directoryEnd = kKeyedHeadBytes + count * kDirectoryRecordBytes;
  if (directoryEnd > entryBytes) {
    LogBroken(entryName, "directory runs past the entry's end");
    return 0;
  }

  DirectoryRecord found;
  uint64_t index = 0;
  for (; index < count; ++index) {
    uint8_t raw[kDirectoryRecordBytes];
    if (!in.Read(sizeof raw, raw)) {
      LogBroken(entryName, "short read in the directory");
      return 0;
    }
    found = Decode(raw);
    if (found.key == key) break;
  }
  if (index == count) return 0;

  const uint64_t dataBytes = entryBytes - directoryEnd;
  if (found.offset > dataBytes || found.size > dataBytes - found.offset ||
      found.size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
    LogBroken(entryName, "record lies outside the entry");
    return 0;
  }
  const auto size = static_cast<int32_t>(found.size);
  if (size > capacity) return -size;

  // Skip reads in small pieces, so a far record costs no large buffer.
  const uint64_t before = (count - index - 1) * kDirectoryRecordBytes + found.offset;
  for (uint64_t left = before; left > 0;) {
    const auto piece = static_cast<uint32_t>(std::min<uint64_t>(left, 1u << 30));
    if (!in.Skip(piece)) {
      LogBroken(entryName, "short read before a record");
      return 0;
    }
    left -= piece;
  }
  if (!in.Read(found.size, buffer)) {
    LogBroken(entryName, "short read in a record");
    return 0;
  }
  return size;
}
