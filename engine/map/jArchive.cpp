#include "engine/map/jArchive.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/files/File.h"
#include "platform/files/SameFile.h"
#include "platform/Text.h"

namespace {

constexpr int kUnzipNameLimit = 256;  // minizip refuses longer names

// Where each entry of an open archive lies, by its ASCII-lower-cased name, made on the archive's
// first look-up: minizip's own look-up walks the whole central directory every time, which
// costs a skin pack of a few hundred entries most of its start-up. The first entry of a name
// wins, as in that walk.
using EntryIndex = std::unordered_map<std::string, unz64_file_pos>;
std::mutex g_indexMutex;
std::unordered_map<jArchiveHandle, EntryIndex> g_indexes;

// The file of each open archive, for jReadArchiveFile. The unzip library reads it through the
// stdio functions below, so that the file is the engine's own and not hidden inside the library.
std::unordered_map<jArchiveHandle, std::FILE*> g_files;  // under g_indexMutex
// The UTF-8 path each open archive was opened from, for the lines that refuse its entries.
std::unordered_map<jArchiveHandle, std::string> g_paths;  // under g_indexMutex
// The path each open archive was opened from and what its file was then, for
// jArchiveFileChanged.
struct OpenedFile {
  std::u16string path;
  platform::FileIdentity identity;
};
std::unordered_map<jArchiveHandle, OpenedFile> g_opened;  // under g_indexMutex
// The open archives that find entries by a walk of their directory instead of an index.
std::unordered_set<jArchiveHandle> g_walking;  // under g_indexMutex

// What the library reads an archive through. It reads the central directory a few bytes at a
// time, seeking to each entry and asking where it is: through stdio that cost a system call or
// two an entry, seconds for a folder of maps of thousands of charts each at the first start.
// So it reads through a window of the file instead, filled by positioned reads.
constexpr size_t kWindowBytes = size_t{16} << 10;

struct ArchiveStream {
  std::FILE* file = nullptr;
  uint64_t size = 0;      // the file's, when it was opened
  uint64_t position = 0;  // where the library reads next
  uint64_t windowStart = 0;
  size_t windowBytes = 0;
  bool failed = false;
  std::unique_ptr<char[]> window;
};

// The "path" handed to the library is the stream of the file already opened.
voidpf ZCALLBACK OpenGiven(voidpf, const void* stream, int) { return const_cast<void*>(stream); }
uLong ZCALLBACK ReadBytes(voidpf, voidpf opaque, void* buffer, uLong size) {
  auto& stream = *static_cast<ArchiveStream*>(opaque);
  auto* out = static_cast<char*>(buffer);
  uLong done = 0;
  while (done < size && stream.position < stream.size) {
    const uint64_t left = stream.size - stream.position;
    if (stream.position < stream.windowStart ||
        stream.position >= stream.windowStart + stream.windowBytes) {
      if (size - done >= kWindowBytes) {
        // A large read goes straight to the caller.
        const auto count = static_cast<size_t>(std::min<uint64_t>(size - done, left));
        if (!platform::ReadFileAt(stream.file, stream.position, out + done, count)) {
          stream.failed = true;
          break;
        }
        stream.position += count;
        done += static_cast<uLong>(count);
        continue;
      }
      const auto count = static_cast<size_t>(std::min<uint64_t>(kWindowBytes, left));
      stream.windowBytes = 0;
      if (!platform::ReadFileAt(stream.file, stream.position, stream.window.get(), count)) {
        stream.failed = true;
        break;
      }
      stream.windowStart = stream.position;
      stream.windowBytes = count;
    }
    const auto offset = static_cast<size_t>(stream.position - stream.windowStart);
    const size_t count = std::min<size_t>(size - done, stream.windowBytes - offset);
    std::memcpy(out + done, stream.window.get() + offset, count);
    stream.position += count;
    done += static_cast<uLong>(count);
  }
  return done;
}
uLong ZCALLBACK WriteNothing(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZCALLBACK TellFile(voidpf, voidpf opaque) {
  return static_cast<ArchiveStream*>(opaque)->position;
}
long ZCALLBACK SeekFile(voidpf, voidpf opaque, ZPOS64_T offset, int origin) {
  auto& stream = *static_cast<ArchiveStream*>(opaque);
  uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = stream.position;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = stream.size;
  if (offset > std::numeric_limits<uint64_t>::max() - base) return -1;
  stream.position = base + offset;
  return 0;
}
int ZCALLBACK CloseFile(voidpf, voidpf opaque) {
  auto* stream = static_cast<ArchiveStream*>(opaque);
  const int result = std::fclose(stream->file);
  delete stream;
  return result;
}
int ZCALLBACK FileError(voidpf, voidpf opaque) {
  return static_cast<ArchiveStream*>(opaque)->failed ? 1 : 0;
}

std::string LowerAscii(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The library's own walk: a few dozen small reads and a seek for every entry, which for a
// large map's ten thousand entries cost more than opening the rest of it.
EntryIndex WalkIndex(jArchiveHandle archive) {
  EntryIndex index;
  unz64_file_pos saved{};
  const bool hadCurrent = unzGetFilePos64(archive, &saved) == UNZ_OK;
  for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
    char buffer[kUnzipNameLimit] = {};
    unz_file_info64 header{};
    unz64_file_pos position{};
    if (unzGetCurrentFileInfo64(archive, &header, buffer, sizeof buffer, nullptr, 0, nullptr, 0) != UNZ_OK ||
        header.size_filename >= kUnzipNameLimit || unzGetFilePos64(archive, &position) != UNZ_OK) {
      continue;
    }
    index.emplace(LowerAscii(std::string_view(buffer, header.size_filename)), position);
  }
  if (hadCurrent) unzGoToFilePos64(archive, &saved);
  return index;
}

// The zip records the index reads, with their signatures and fixed sizes (bytes).
constexpr uint32_t kEndSignature = 0x06054b50;  // end of central directory
constexpr uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;  // one central directory entry
constexpr size_t kEndBytes = 22;
constexpr size_t kEnd64LocatorBytes = 20;
constexpr size_t kEnd64Bytes = 56;
constexpr size_t kDirectoryEntryBytes = 46;
constexpr size_t kMaxCommentBytes = 0xFFFF;
// A directory larger than this is left to the library's walk rather than read in one piece.
constexpr uint64_t kMaxDirectoryBytes = 256u << 20;

uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32At(const uint8_t* p) { return U16At(p) | (static_cast<uint32_t>(U16At(p + 2)) << 16); }
uint64_t U64At(const uint8_t* p) { return U32At(p) | (static_cast<uint64_t>(U32At(p + 4)) << 32); }

// Where the central directory lies and how many entries it holds, from the end records.
struct DirectoryPlace {
  uint64_t offset = 0;
  uint64_t bytes = 0;
  uint64_t entries = 0;
};

bool FindDirectory(std::FILE* file, uint64_t fileBytes, DirectoryPlace& place) {
  if (fileBytes < kEndBytes) return false;
  const uint64_t tailBytes =
      std::min<uint64_t>(fileBytes, kEndBytes + kMaxCommentBytes + kEnd64LocatorBytes);
  std::vector<uint8_t> tail(tailBytes);
  const uint64_t tailStart = fileBytes - tailBytes;
  if (!platform::ReadFileAt(file, tailStart, tail.data(), tail.size())) return false;
  // The last end record whose comment reaches exactly to the end of the file.
  for (size_t at = tail.size() - kEndBytes + 1; at-- > 0;) {
    const uint8_t* end = tail.data() + at;
    if (U32At(end) != kEndSignature || at + kEndBytes + U16At(end + 20) != tail.size()) continue;
    place.entries = U16At(end + 10);
    place.bytes = U32At(end + 12);
    place.offset = U32At(end + 16);
    const uint64_t endAt = tailStart + at;
    if (place.entries != 0xFFFF && place.bytes != 0xFFFFFFFFu && place.offset != 0xFFFFFFFFu) {
      // Bytes before the archive (a self-extracting stub) shift every offset: the library's.
      return place.offset + place.bytes == endAt;
    }
    if (at < kEnd64LocatorBytes) return false;
    const uint8_t* locator = end - kEnd64LocatorBytes;
    if (U32At(locator) != kEnd64LocatorSignature) return false;
    const uint64_t end64At = U64At(locator + 8);
    uint8_t end64[kEnd64Bytes];
    if (fileBytes < kEnd64Bytes || end64At > fileBytes - kEnd64Bytes ||
        !platform::ReadFileAt(file, end64At, end64, sizeof end64) ||
        U32At(end64) != kEnd64Signature) {
      return false;
    }
    place.entries = U64At(end64 + 32);
    place.bytes = U64At(end64 + 40);
    place.offset = U64At(end64 + 48);
    return place.offset <= end64At && place.bytes == end64At - place.offset;
  }
  return false;
}

// Where the central directory lies, checked against the file: false when it is not as the end
// records say, or too large to be read in one piece.
bool FindCheckedDirectory(std::FILE* file, DirectoryPlace& place) {
  platform::FileIdentity identity;
  if (!platform::FileIdentityOf(file, identity)) return false;
  return FindDirectory(file, identity.size, place) && place.bytes <= kMaxDirectoryBytes &&
         place.entries <= place.bytes / kDirectoryEntryBytes;
}

// Hands each entry of the directory at place, in its order, to visit (its name as stored and
// the library's position of it) until visit returns false, reading the directory pieceBytes at
// a time (more when one record is longer); false when a record is not as the directory says.
template <class Visit>
bool WalkDirectory(std::FILE* file, const DirectoryPlace& place, uint64_t pieceBytes,
                   Visit&& visit) {
  std::vector<uint8_t> piece;
  uint64_t pieceAt = 0;  // the directory offset of piece[0]
  uint64_t at = 0;
  // Makes bytes from at part of the piece read.
  auto have = [&](uint64_t bytes) {
    if (at >= pieceAt && at + bytes <= pieceAt + piece.size()) return true;
    if (bytes > place.bytes - at) return false;
    const uint64_t count = std::min(place.bytes - at, std::max(bytes, pieceBytes));
    piece.resize(static_cast<size_t>(count));
    if (!platform::ReadFileAt(file, place.offset + at, piece.data(), piece.size())) return false;
    pieceAt = at;
    return true;
  };
  for (uint64_t i = 0; i < place.entries; ++i) {
    if (!have(kDirectoryEntryBytes)) return false;
    const uint8_t* entry = piece.data() + (at - pieceAt);
    if (U32At(entry) != kDirectorySignature) return false;
    const size_t nameBytes = U16At(entry + 28);
    const size_t recordBytes =
        kDirectoryEntryBytes + nameBytes + U16At(entry + 30) + U16At(entry + 32);
    if (!have(recordBytes)) return false;
    entry = piece.data() + (at - pieceAt);
    // What the library's position of this entry holds: where its record starts, and its number.
    if (nameBytes < kUnzipNameLimit) {
      const unz64_file_pos position{place.offset + at, i};
      if (!visit(std::string_view(reinterpret_cast<const char*>(entry + kDirectoryEntryBytes),
                                  nameBytes),
                 position)) {
        return true;
      }
    }
    at += recordBytes;
  }
  return true;
}

// The index read from the central directory in one piece; false (index empty) when the
// directory is not as the end records say, which the library's walk then meets as it will.
bool ReadIndex(std::FILE* file, EntryIndex& index) {
  DirectoryPlace place;
  if (!FindCheckedDirectory(file, place)) return false;
  index.reserve(static_cast<size_t>(place.entries));
  return WalkDirectory(file, place, place.bytes,
                       [&](std::string_view name, const unz64_file_pos& position) {
                         index.emplace(LowerAscii(name), position);
                         return true;
                       });
}

// An archive that finds entries by a walk of its directory (jFindArchiveEntriesByWalk) reads
// it this much at a time: a map's catalog and coverage are among its first entries.
constexpr uint64_t kWalkPieceBytes = 16u << 10;

bool SameNameAnyCase(std::string_view stored, std::string_view lower) {
  if (stored.size() != lower.size()) return false;
  for (size_t i = 0; i < stored.size(); ++i) {
    char c = stored[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// The first entry named lower (ASCII-lower-cased) by a walk of the directory that stops there:
// 1 found, 0 not there, -1 when the directory is not as the end records say.
int WalkToEntry(std::FILE* file, std::string_view lower, unz64_file_pos& found) {
  DirectoryPlace place;
  if (file == nullptr || !FindCheckedDirectory(file, place)) return -1;
  bool seen = false;
  const bool walked = WalkDirectory(file, place, kWalkPieceBytes,
                                    [&](std::string_view name, const unz64_file_pos& position) {
                                      if (!SameNameAnyCase(name, lower)) return true;
                                      found = position;
                                      seen = true;
                                      return false;
                                    });
  if (seen) return 1;
  return walked ? 0 : -1;
}

EntryIndex BuildIndex(jArchiveHandle archive, std::FILE* file) {
  EntryIndex index;
  try {
    if (file != nullptr && ReadIndex(file, index)) return index;
  } catch (const std::bad_alloc&) {
    // The walk needs no room for the whole directory.
  }
  index.clear();
  return WalkIndex(archive);
}

}  // namespace

jArchiveHandle jOpenArchive(std::u16string_view path) {
  if (path.empty()) return nullptr;
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return nullptr;
  auto* stream = new (std::nothrow) ArchiveStream;
  char* window = stream != nullptr ? new (std::nothrow) char[kWindowBytes] : nullptr;
  const off_t size = fseeko(file, 0, SEEK_END) == 0 ? ftello(file) : -1;
  if (window == nullptr || size < 0) {
    delete stream;
    std::fclose(file);
    return nullptr;
  }
  stream->file = file;
  stream->size = static_cast<uint64_t>(size);
  stream->window.reset(window);
  zlib_filefunc64_def functions{};
  functions.zopen64_file = OpenGiven;
  functions.zread_file = ReadBytes;
  functions.zwrite_file = WriteNothing;
  functions.ztell64_file = TellFile;
  functions.zseek64_file = SeekFile;
  functions.zclose_file = CloseFile;
  functions.zerror_file = FileError;
  // From here the library owns the file: it closes it when the archive does not open.
  jArchiveHandle archive = unzOpen2_64(stream, &functions);
  if (archive != nullptr) {
    std::lock_guard<std::mutex> lock(g_indexMutex);
    g_files[archive] = file;
    try {
      g_paths[archive] = platform::Utf16ToUtf8(path);
    } catch (const std::bad_alloc&) {
      // The archive works without; its log lines then name no file.
    }
    OpenedFile opened;
    if (platform::FileIdentityOf(file, opened.identity)) {
      try {
        opened.path = path;
        g_opened[archive] = std::move(opened);
      } catch (const std::bad_alloc&) {
        // The archive works without; a change of its file then goes unnoticed.
      }
    }
  }
  return archive;
}

void jCloseArchive(jArchiveHandle archive) {
  if (archive == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(g_indexMutex);
    g_indexes.erase(archive);
    g_files.erase(archive);
    g_paths.erase(archive);
    g_opened.erase(archive);
    g_walking.erase(archive);
  }
  unzClose(archive);
}

void jFindArchiveEntriesByWalk(jArchiveHandle archive) {
  if (archive == nullptr) return;
  std::lock_guard<std::mutex> lock(g_indexMutex);
  try {
    g_walking.insert(archive);
  } catch (const std::bad_alloc&) {
    // The archive then indexes its directory, as any other.
  }
}

bool jArchiveFileChanged(jArchiveHandle archive) {
  if (archive == nullptr) return false;
  std::FILE* file = nullptr;
  OpenedFile opened;
  {
    std::lock_guard<std::mutex> lock(g_indexMutex);
    const auto found = g_opened.find(archive);
    const auto open = g_files.find(archive);
    if (found == g_opened.end() || open == g_files.end()) return false;
    file = open->second;
    opened.identity = found->second.identity;
    try {
      opened.path = found->second.path;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  // The open file cut or written over, or its name given to another file (or to none: the card
  // went away).
  platform::FileIdentity now;
  if (!platform::FileIdentityOf(file, now) || !(now == opened.identity)) return true;
  return !platform::FileIdentityOf(opened.path, now) || !(now == opened.identity);
}

std::FILE* jArchiveFile(jArchiveHandle archive) {
  if (archive == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_indexMutex);
  const auto found = g_files.find(archive);
  return found != g_files.end() ? found->second : nullptr;
}

std::string jArchivePathForLog(jArchiveHandle archive) {
  if (archive == nullptr) return {};
  try {
    std::lock_guard<std::mutex> lock(g_indexMutex);
    const auto found = g_paths.find(archive);
    return found != g_paths.end() ? found->second : std::string();
  } catch (...) {
    return {};
  }
}

bool jReadArchiveFile(jArchiveHandle archive, uint64_t offset, void* buffer, size_t count) {
  std::FILE* file = jArchiveFile(archive);
  if (file == nullptr) return false;
  return count == 0 || platform::ReadFileAt(file, offset, buffer, count);
}

bool jLocateArchiveEntry(jArchiveHandle archive, std::string_view name) {
  if (archive == nullptr || name.empty() || name.size() >= kUnzipNameLimit) return false;
  // A name with an embedded zero would match a shorter entry.
  if (name.find('\0') != std::string_view::npos) return false;
  unz64_file_pos position{};
  {
    std::lock_guard<std::mutex> lock(g_indexMutex);
    auto index = g_indexes.find(archive);
    const auto file = g_files.find(archive);
    std::FILE* stream = file != g_files.end() ? file->second : nullptr;
    // A walk that cannot read the directory leaves the look-up to the index (or the library's
    // own walk), as any other archive's.
    const int walked = index == g_indexes.end() && g_walking.count(archive) != 0
                           ? WalkToEntry(stream, LowerAscii(name), position)
                           : -1;
    if (walked == 0) return false;
    if (walked < 0) {
      if (index == g_indexes.end()) {
        index = g_indexes.emplace(archive, BuildIndex(archive, stream)).first;
      }
      const auto found = index->second.find(LowerAscii(name));
      if (found == index->second.end()) return false;
      position = found->second;
    }
  }
  return unzGoToFilePos64(archive, &position) == UNZ_OK;
}

bool jGetCurrentEntryInfo(jArchiveHandle archive, jArchiveEntryInfo& info) {
  if (archive == nullptr) return false;
  unz_file_info64 header{};
  if (unzGetCurrentFileInfo64(archive, &header, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return false;
  }
  info.dosDateTime = static_cast<uint32_t>(header.dosDate);
  info.year = static_cast<int32_t>(header.tmu_date.tm_year);
  info.month = static_cast<int32_t>(header.tmu_date.tm_mon) + 1;
  info.day = static_cast<int32_t>(header.tmu_date.tm_mday);
  info.hour = static_cast<int32_t>(header.tmu_date.tm_hour);
  info.minute = static_cast<int32_t>(header.tmu_date.tm_min);
  info.second = static_cast<int32_t>(header.tmu_date.tm_sec);
  info.compressedSize = header.compressed_size;
  info.uncompressedSize = header.uncompressed_size;
  info.crc = static_cast<uint32_t>(header.crc);
  info.method = static_cast<uint16_t>(header.compression_method);
  return true;
}

bool jGoToFirstArchiveEntry(jArchiveHandle archive) {
  return archive != nullptr && unzGoToFirstFile(archive) == UNZ_OK;
}

bool jGoToNextArchiveEntry(jArchiveHandle archive) {
  return archive != nullptr && unzGoToNextFile(archive) == UNZ_OK;
}

bool jGetCurrentEntryName(jArchiveHandle archive, std::string& name) {
  name.clear();
  if (archive == nullptr) return false;
  char buffer[kMaxArchiveNameBytes + 1] = {};
  unz_file_info64 header{};
  if (unzGetCurrentFileInfo64(archive, &header, buffer, sizeof buffer, nullptr, 0, nullptr, 0) !=
      UNZ_OK) {
    return false;
  }
  // minizip cuts a longer name to the buffer; such a name is kept cut, never unterminated.
  const size_t length = std::min<size_t>(header.size_filename, kMaxArchiveNameBytes);
  name.assign(buffer, std::char_traits<char>::length(buffer) < length
                          ? std::char_traits<char>::length(buffer)
                          : length);
  return true;
}
