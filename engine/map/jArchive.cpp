#include "engine/map/jArchive.h"

#include <unzip.h>

#include <algorithm>
#include <string>

#include "platform/Path.h"

namespace {

// minizip's own mode for "not case-sensitive" (ASCII letters only).
constexpr int kCaseInsensitive = 2;
constexpr int kUnzipNameLimit = 256;  // minizip refuses longer names

}  // namespace

jArchiveHandle jOpenArchive(std::u16string_view path) {
  if (path.empty()) return nullptr;
  const std::string native = platform::ToNativePath(path);
  return unzOpen64(native.c_str());
}

void jCloseArchive(jArchiveHandle archive) {
  if (archive != nullptr) unzClose(archive);
}

bool jLocateArchiveEntry(jArchiveHandle archive, std::string_view name) {
  if (archive == nullptr || name.empty() || name.size() >= kUnzipNameLimit) return false;
  // A name with an embedded zero would match a shorter entry.
  if (name.find('\0') != std::string_view::npos) return false;
  const std::string terminated(name);
  return unzLocateFile(archive, terminated.c_str(), kCaseInsensitive) == UNZ_OK;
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
