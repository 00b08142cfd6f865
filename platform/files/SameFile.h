// Whether two paths name one file: maps are named by the atlas, the folder's search and the
// command line, each in its own spelling.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace platform {

// True when both paths reach the one existing file, whatever their spelling (relative or
// absolute, "./" or "..", through a symbolic link, another letter case on a folder that ignores
// case).
bool SameFile(std::u16string_view a, std::u16string_view b);

// One state of one file: the file (device and inode), its size and its modification time. A
// file cut short, written over or replaced by another has another identity.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of the file a path names now, or of an open file; false when there is none or it
// cannot be looked at.
bool FileIdentityOf(std::u16string_view path, FileIdentity& identity);
bool FileIdentityOf(std::FILE* file, FileIdentity& identity);

}  // namespace platform
