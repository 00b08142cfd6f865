#include "engine/map/jArchive.h"

#include <unzip.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/files/Path.h"

namespace {

constexpr int kUnzipNameLimit = 256;  // minizip refuses longer names

// Where each entry of an open archive lies, by its ASCII-lower-cased name, made on the archive's
// first look-up: minizip's own look-up walks the whole central directory every time, which
// costs a skin pack of a few hundred entries most of its start-up. The first entry of a name
// wins, as in that walk.
using EntryIndex = std::unordered_map<std::string, unz64_file_pos>;
std::mutex g_indexMutex;
std::unordered_map<jArchiveHandle, EntryIndex> g_indexes;

std::string LowerAscii(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

EntryIndex BuildIndex(jArchiveHandle archive) {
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

}  // namespace

jArchiveHandle jOpenArchive(std::u16string_view path) {
  if (path.empty()) return nullptr;
  const std::string native = platform::ToNativePath(path);
  return unzOpen64(native.c_str());
}

void jCloseArchive(jArchiveHandle archive) {
  if (archive == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(g_indexMutex);
    g_indexes.erase(archive);
  }
  unzClose(archive);
}

bool jLocateArchiveEntry(jArchiveHandle archive, std::string_view name) {
  if (archive == nullptr || name.empty() || name.size() >= kUnzipNameLimit) return false;
  // A name with an embedded zero would match a shorter entry.
  if (name.find('\0') != std::string_view::npos) return false;
  unz64_file_pos position{};
  {
    std::lock_guard<std::mutex> lock(g_indexMutex);
    auto index = g_indexes.find(archive);
    if (index == g_indexes.end()) index = g_indexes.emplace(archive, BuildIndex(archive)).first;
    const auto found = index->second.find(LowerAscii(name));
    if (found == index->second.end()) return false;
    position = found->second;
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
