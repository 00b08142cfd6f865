/*
 * Reads update files, either from disk (BoundedFile) or from bytes in memory (BoundedBytes), with
 * every read bounded by the bytes the source holds. Both sources get their typed reads from
 * TypedReads, so ReadHeader and SkipLists walk either one the same way. ReadUpdateLists reads the
 * header, checks the map version, then the speed, turn (with its optional allow count) and
 * direction lists in file order, and finally the optional trailer; any failure clears the lists
 * and returns one result. ReadUpdateStamp and CheckUpdateBytes step over the lists without
 * allocating. The free functions decode single words and counts.
 */
#include "engine/map/update/jUpdateFile.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/jAlloc.h"
#include "engine/core/text/jErrorLog.h"
#include "platform/files/File.h"
#include "platform/Text.h"

// Words are copied byte for byte into integers, which matches the file's little-endian order only
// on a little-endian host.
static_assert(std::endian::native == std::endian::little, "file words are read in place");

namespace update_file {

constexpr char kAllocName[] = "jUpdateFile";

// The typed reads of a bounded source (Derived::Read(out, bytes) → false past its end).
template <class Derived>
class TypedReads {
 public:
  // Calls the source's Read through the derived type, with no virtual call.
  bool ReadU32(uint32_t& value) { return static_cast<Derived*>(this)->Read(&value, sizeof(value)); }
  bool ReadI16(int16_t& value) { return static_cast<Derived*>(this)->Read(&value, sizeof(value)); }
};

// Reads an open file field by field, never past the bytes the file held when it was opened.
class BoundedFile : public TypedReads<BoundedFile> {
 public:
  // Any failure leaves m_file null, so IsOpen is false.
  explicit BoundedFile(std::u16string_view path) {
    // A folder opens on this platform but has no size to bound the reads by.
    if (platform::IsDirectory(path)) return;
    m_file = platform::OpenFile(path, "rb");
    if (m_file == nullptr) return;
    // The size is measured once by seeking to the end and back; if a seek or ftell fails, the file
    // is closed.
    if (std::fseek(m_file, 0, SEEK_END) == 0) {
      const long size = std::ftell(m_file);
      if (size >= 0 && std::fseek(m_file, 0, SEEK_SET) == 0) {
        m_size = static_cast<uint64_t>(size);
        m_remaining = m_size;
        return;
      }
    }
    std::fclose(m_file);
    m_file = nullptr;
  }
  ~BoundedFile() {
    if (m_file != nullptr) std::fclose(m_file);
  }
  BoundedFile(const BoundedFile&) = delete;
  BoundedFile& operator=(const BoundedFile&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  uint64_t Remaining() const { return m_remaining; }
  uint64_t Size() const { return m_size; }
  // Example: size 100 with 94 bytes left gives offset 6. A failed Read leaves m_remaining
  // unchanged, so the offset names where the failed field starts.
  uint64_t Offset() const { return m_size - m_remaining; }

  bool Read(void* out, size_t bytes) {
    // Bounded by the size at open, even if the file has grown since.
    if (bytes > m_remaining) return false;
    if (bytes != 0 && std::fread(out, 1, bytes, m_file) != bytes) return false;
    m_remaining -= bytes;
    return true;
  }
  bool Skip(uint64_t bytes) {
    if (bytes > m_remaining) return false;
    // bytes is at most m_remaining, which came from a non-negative long, so the cast keeps its
    // value.
    if (std::fseek(m_file, static_cast<long>(bytes), SEEK_CUR) != 0) return false;
    m_remaining -= bytes;
    return true;
  }
  // Whether a list of count 32-bit words can lie in what is left of the file.
  bool Holds(uint32_t count) const {
    // Example: count 3 with 10 bytes left needs 12 bytes and gives false.
    return count <= kMaxUpdateListWords && uint64_t{count} * sizeof(uint32_t) <= m_remaining;
  }

 private:
  std::FILE* m_file = nullptr;
  uint64_t m_size = 0;
  uint64_t m_remaining = 0;
};

// The same reads over bytes held in memory.
class BoundedBytes : public TypedReads<BoundedBytes> {
 public:
  // Null data gives 0 bytes, so every nonzero read fails.
  BoundedBytes(const void* data, size_t size)
      : m_next(static_cast<const uint8_t*>(data)), m_remaining(data != nullptr ? size : 0) {}

  uint64_t Remaining() const { return m_remaining; }
  bool Read(void* out, size_t bytes) {
    if (bytes > m_remaining) return false;
    if (bytes != 0) std::memcpy(out, m_next, bytes);
    m_next += bytes;
    m_remaining -= bytes;
    return true;
  }
  bool Skip(uint64_t bytes) {
    if (bytes > m_remaining) return false;
    m_next += bytes;
    m_remaining -= bytes;
    return true;
  }

 private:
  const uint8_t* m_next;
  uint64_t m_remaining;
};

enum class ListRead { kOk, kShort, kNoMemory };

// A list of count words into a new engine block (null for an empty list). The count is checked
// against the file before anything is allocated.
ListRead ReadList(BoundedFile& file, uint32_t count, uint32_t*& words) {
  words = nullptr;
  // Checked before jAlloc, so no allocation is larger than what the file holds.
  if (!file.Holds(count)) return ListRead::kShort;
  if (count == 0) return ListRead::kOk;
  // count is at most kMaxUpdateListWords, so the byte count fits 32 bits.
  const uint32_t bytes = count * static_cast<uint32_t>(sizeof(uint32_t));
  // words refers to a field of the caller's lists, so a block whose read then fails is freed by
  // the caller's Clear.
  words = static_cast<uint32_t*>(jAlloc(bytes, kAllocName, __LINE__));
  if (words == nullptr) return ListRead::kNoMemory;
  return file.Read(words, bytes) ? ListRead::kOk : ListRead::kShort;
}

struct Header {
  uint32_t version = 0;
  // -1 when the format has no map version, which fits every map.
  int16_t mapVersion = -1;
};

// The version and, where the format has one, the map version. False when the file ends first.
template <class Source>
bool ReadHeader(Source& file, Header& header) {
  if (!file.ReadU32(header.version)) return false;
  if (UpdateHasMapVersion(header.version) && !file.ReadI16(header.mapVersion)) return false;
  return true;
}

// Steps over the three lists after the header without reading them. False when a count or a
// list runs past the end.
template <class Source>
bool SkipLists(Source& file, const Header& header) {
  auto skipList = [&](uint32_t count) {
    // The same limit as Holds; Skip bounds the bytes by what is left.
    return count <= kMaxUpdateListWords && file.Skip(uint64_t{count} * sizeof(uint32_t));
  };
  uint32_t count = 0;
  if (!file.ReadU32(count) || !skipList(count)) return false;
  uint32_t turnCount = 0;
  if (!file.ReadU32(turnCount)) return false;
  uint32_t allowCount = 0;
  // Same condition and order as in ReadUpdateLists, so both walk the same bytes; the value is read
  // only to step over it.
  if (UpdateHasAllowCount(header.version) && turnCount != 0 && !file.ReadU32(allowCount)) {
    return false;
  }
  if (!skipList(turnCount)) return false;
  return file.ReadU32(count) && skipList(count);
}

// The trailer: the stamp, or 0 when fewer than its four bytes are left.
int32_t ReadTrailer(BoundedFile& file) {
  int32_t stamp = 0;
  // The size check lets a missing trailer give 0 without a failed read.
  if (file.Remaining() < sizeof(stamp) || !file.Read(&stamp, sizeof(stamp))) return 0;
  return stamp;
}

std::string Utf8(std::u16string_view path) { return platform::Utf16ToUtf8(path); }

}  // namespace update_file

// Example: 0x80001234 gives speed 52, road 18, forward only; 0x00001234 gives speed 52, road 18,
// both directions.
jSpeedWord DecodeSpeedWord(uint32_t word) {
  jSpeedWord decoded;
  decoded.speed = static_cast<uint8_t>(word & 0xFFu);
  const bool forwardOnly = (word & kSpeedForwardOnly) != 0;
  const bool reverseOnly = (word & kSpeedReverseOnly) != 0;
  if (forwardOnly || reverseOnly) {
    // After the shift, the mask keeps the 20 road bits and drops the direction bits.
    decoded.road = (word >> 8) & kSpeedOneWayRoadMask;
    decoded.forward = forwardOnly;
    decoded.reverse = reverseOnly;
  } else {
    decoded.road = word >> 8;
    decoded.forward = true;
    decoded.reverse = true;
  }
  return decoded;
}

bool UpdateFitsMap(int16_t fileMapVersion, uint16_t mapVersion) {
  // A negative file value fits any map; otherwise the two must be equal.
  return fileMapVersion < 0 || static_cast<uint16_t>(fileMapVersion) == mapVersion;
}

uint32_t AllowingTurnPairs(uint32_t turnCount, uint32_t allowCount) {
  // An odd last turn word is not a pair.
  const uint32_t pairs = turnCount / 2;
  // Example: T = 6 (3 pairs) and A = 3 give 2 allowing pairs; A = 9 gives 5, which is capped at 3.
  const uint32_t allowing = allowCount / 2 + allowCount % 2;
  return allowing < pairs ? allowing : pairs;
}

// Returns the object to the state a new one has; used before each read, on failure and by the
// destructor.
void jUpdateLists::Clear() {
  jFree(speeds, update_file::kAllocName, __LINE__);
  jFree(turns, update_file::kAllocName, __LINE__);
  jFree(directions, update_file::kAllocName, __LINE__);
  speeds = nullptr;
  turns = nullptr;
  directions = nullptr;
  speedCount = 0;
  turnCount = 0;
  directionCount = 0;
  allowCount = 0;
  version = 0;
  mapVersion = -1;
}

jUpdateRead ReadUpdateLists(std::u16string_view path, uint16_t mapVersion, jUpdateLists& lists,
                            int32_t* stamp) {
  // Cleared first, so a failed read leaves nothing from an earlier file.
  lists.Clear();
  // Stays -1 on every return but the last.
  if (stamp != nullptr) *stamp = -1;
  update_file::BoundedFile file(path);
  if (!file.IsOpen()) return jUpdateRead::kCannotOpen;

  // One line per refused file: the field, where it lies and what the file holds there.
  auto fail = [&](jUpdateRead result, const char* field, uint64_t value = 0) {
    // A partial read leaves no lists. Only kTruncated and kNoMemory write a log line.
    lists.Clear();
    const auto offset = static_cast<unsigned long long>(file.Offset());
    const auto size = static_cast<unsigned long long>(file.Size());
    if (result == jUpdateRead::kTruncated) {
      jErrorLogDated("update file %s: the %s at byte %llu passes the end of the file (%llu bytes)",
                     update_file::Utf8(path).c_str(), field, offset, size);
    } else if (result == jUpdateRead::kNoMemory) {
      jErrorLogDated("no memory for update file %s: %s of %llu words",
                     update_file::Utf8(path).c_str(), field,
                     static_cast<unsigned long long>(value));
    }
    return result;
  };
  // A list's count against the file: too many words for a list, or for what the file has left.
  auto failList = [&](update_file::ListRead read, const char* list, uint32_t count) {
    // A failed allocation takes fail's log form; any other failure is a count the file cannot
    // hold.
    if (read == update_file::ListRead::kNoMemory) return fail(jUpdateRead::kNoMemory, list, count);
    lists.Clear();
    jErrorLogDated(
        "update file %s: %s of %u words at byte %llu passes the end (%llu bytes, at "
        "most %u words)",
        update_file::Utf8(path).c_str(), list, count,
        static_cast<unsigned long long>(file.Offset()),
        static_cast<unsigned long long>(file.Size()), kMaxUpdateListWords);
    return jUpdateRead::kTruncated;
  };

  update_file::Header header;
  if (!update_file::ReadHeader(file, header)) return fail(jUpdateRead::kTruncated, "header");
  // Not logged, so the field name is empty.
  if (!UpdateFitsMap(header.mapVersion, mapVersion)) return fail(jUpdateRead::kWrongMap, "");
  lists.version = header.version;
  lists.mapVersion = header.mapVersion;

  uint32_t count = 0;
  if (!file.ReadU32(count)) return fail(jUpdateRead::kTruncated, "speed count");
  if (const update_file::ListRead read = update_file::ReadList(file, count, lists.speeds);
      read != update_file::ListRead::kOk) {
    return failList(read, "speed list", count);
  }
  // Each count is set only after its list is read.
  lists.speedCount = count;

  if (!file.ReadU32(count)) return fail(jUpdateRead::kTruncated, "turn count");
  if (UpdateHasAllowCount(header.version) && count != 0 && !file.ReadU32(lists.allowCount)) {
    return fail(jUpdateRead::kTruncated, "allow count");
  }
  if (const update_file::ListRead read = update_file::ReadList(file, count, lists.turns);
      read != update_file::ListRead::kOk) {
    return failList(read, "turn list", count);
  }
  lists.turnCount = count;

  if (!file.ReadU32(count)) return fail(jUpdateRead::kTruncated, "direction count");
  if (const update_file::ListRead read = update_file::ReadList(file, count, lists.directions);
      read != update_file::ListRead::kOk) {
    return failList(read, "direction list", count);
  }
  lists.directionCount = count;

  // 0 when fewer than four bytes are left.
  if (stamp != nullptr) *stamp = update_file::ReadTrailer(file);
  return jUpdateRead::kRead;
}

int32_t ReadUpdateStamp(uint16_t mapVersion, std::u16string_view path) {
  update_file::BoundedFile file(path);
  if (!file.IsOpen()) return 0;
  update_file::Header header;
  if (!update_file::ReadHeader(file, header) || !UpdateFitsMap(header.mapVersion, mapVersion))
    return 0;
  if (!update_file::SkipLists(file, header)) return 0;
  // Checked here so a missing trailer gives -1, not ReadTrailer's 0.
  if (file.Remaining() < sizeof(int32_t)) return -1;
  return update_file::ReadTrailer(file);
}

jUpdateRead CheckUpdateBytes(const void* data, size_t size) {
  update_file::BoundedBytes bytes(data, size);
  update_file::Header header;
  // The map version is read but not compared with any map.
  if (!update_file::ReadHeader(bytes, header) || !update_file::SkipLists(bytes, header))
    return jUpdateRead::kTruncated;
  return jUpdateRead::kRead;
}
