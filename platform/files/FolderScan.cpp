/*
 * Lists files for the map scan. ScanFolder walks a folder tree depth-first through Scan, which
 * collects each folder's visible entries, sorts them by name and recurses into subfolders, all
 * appending to one shared vector whose size stops the walk at kMaxScanFiles. FindFilesLike reads a
 * single folder, filters names by prefix and suffix, then sorts the whole result.
 */
#include "platform/files/FolderScan.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/files/Path.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// depth is the level of the folder being read, 1 for the top; a subfolder is entered only while
// depth < kMaxScanDepth, so with 8 the top and seven levels below it are read. A folder that
// cannot be opened adds nothing.
void Scan(const fs::path& folder, int depth, std::vector<std::u16string>& files) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return;
  std::vector<fs::directory_entry> entries;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    entries.push_back(*it);
  }
  // Sorting before visiting makes the order, and which files fit under the cap, independent of the
  // order the directory lists them in.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const fs::directory_entry& entry : entries) {
    // The vector is shared across recursion, so once a subfolder fills it, the rest of every
    // enclosing folder is skipped as well.
    if (files.size() >= kMaxScanFiles) return;
    // Links are tested first; the type tests after it would otherwise follow a link to its target.
    if (entry.is_symlink(error)) continue;
    if (entry.is_regular_file(error)) {
      files.push_back(FromNativePath(entry.path().string()));
    } else if (entry.is_directory(error) && depth < kMaxScanDepth) {
      Scan(entry.path(), depth + 1, files);
    }
  }
}

}  // namespace

std::vector<std::u16string> FindFilesLike(std::u16string_view folder, std::u16string_view prefix,
                                          std::u16string_view suffix) {
  std::vector<std::u16string> files;
  std::error_code error;
  fs::directory_iterator it(fs::path(ToNativePath(folder)), error);
  if (error) return files;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::u16string name = FromNativePath(it->path().filename().string());
    // This length test keeps prefix and suffix from overlapping and keeps the compare offsets in
    // range: with prefix "ab" and suffix "ba", "aba" (3 < 4) is rejected.
    if (name.size() < prefix.size() + suffix.size()) continue;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    if (it->is_symlink(error) || !it->is_regular_file(error)) continue;
    files.push_back(FromNativePath(it->path().string()));
    // The cap counts matches only and is applied before sorting.
    if (files.size() >= kMaxScanFiles) break;
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::u16string> ScanFolder(std::u16string_view folder) {
  std::vector<std::u16string> files;
  Scan(fs::path(ToNativePath(folder)), 1, files);
  return files;
}

}  // namespace platform
