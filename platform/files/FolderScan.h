// Lists the files under a folder for the map scan: regular files only (no symbolic links, no
// names starting with '.'), at most kMaxScanDepth levels below the folder and kMaxScanFiles
// files, each folder's entries in name order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kMaxScanDepth = 8;
inline constexpr size_t kMaxScanFiles = 4096;

// The files' paths; an unreadable folder gives none.
std::vector<std::u16string> ScanFolder(std::u16string_view folder);

// The regular files of one folder (not below it) whose names begin with prefix and end with
// suffix without the two overlapping, in name order, at most kMaxScanFiles. The
// handheld's "prefix*suffix" search pattern.
std::vector<std::u16string> FindFilesLike(std::u16string_view folder, std::u16string_view prefix,
                                          std::u16string_view suffix);

}  // namespace platform
