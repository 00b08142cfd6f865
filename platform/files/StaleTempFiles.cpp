/*
 * Finds and deletes the temporary files left in one folder by interrupted saves.
 * RemoveStaleTempFiles lists the folder's candidates by prefix through FindFilesLike and confirms
 * each name with IsTempFileName. It deletes only files last written at least kStaleTempFileAgeS
 * ago.
 */
#include "platform/files/StaleTempFiles.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/files/FolderScan.h"
#include "platform/files/Path.h"

namespace platform {

namespace fs = std::filesystem;

bool IsTempFileName(std::u16string_view fileName, std::u16string_view prefix) {
  // The marker is widened from the char array, dropping its terminating zero, so it can be
  // compared with UTF-16 names.
  const std::u16string kMarker(kTempFileMarker, kTempFileMarker + sizeof kTempFileMarker - 1);
  constexpr size_t kLetters = sizeof kTempFileTemplate - 1;
  if (fileName.size() < prefix.size() + kMarker.size() + kLetters) return false;
  if (fileName.substr(0, prefix.size()) != prefix) return false;
  // The marker must sit directly before the six template characters. For "a.reg.tmp.Ab12Cd" (16
  // long) the marker starts at 16 - 6 - 5 = 5. A marker at 0 means an empty name, which is
  // rejected.
  const size_t marker = fileName.size() - kLetters - kMarker.size();
  if (marker == 0 || fileName.substr(marker, kMarker.size()) != kMarker) return false;
  for (char16_t c : fileName.substr(fileName.size() - kLetters)) {
    const bool alnum = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (!alnum) return false;
  }
  return true;
}

size_t RemoveStaleTempFiles(std::u16string_view folder, std::u16string_view prefix) {
  if (folder.empty()) return 0;
  size_t removed = 0;
  const auto now = fs::file_time_type::clock::now();
  for (const std::u16string& path : FindFilesLike(folder, prefix, u"")) {
    if (!IsTempFileName(FileNamePart(path), prefix)) continue;
    std::error_code error;
    const auto written = fs::last_write_time(fs::path(ToNativePath(path)), error);
    // A file whose time cannot be read, or that is younger than the limit, is left alone because
    // it may be a save still in progress.
    if (error || now - written < std::chrono::seconds(kStaleTempFileAgeS)) continue;
    // A removal counts only when it reports success with no error.
    if (fs::remove(fs::path(ToNativePath(path)), error) && !error) ++removed;
  }
  return removed;
}

}  // namespace platform
