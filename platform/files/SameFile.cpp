/*
 * Identifies files by what the system reports for them. SameFile compares the device and inode of
 * the files two paths reach. FileIdentityOf records device, inode, size and modification time,
 * from stat for a path or fstat for an open stream, both through IdentityOf.
 */
#include "platform/files/SameFile.h"

#include <sys/stat.h>

#include <string>

#include "platform/files/Path.h"

namespace platform {

bool SameFile(std::u16string_view a, std::u16string_view b) {
  struct stat first{};
  struct stat second{};
  // stat follows symbolic links, so a link and its target compare equal; an empty or missing path
  // on either side gives false.
  return !a.empty() && !b.empty() && stat(ToNativePath(a).c_str(), &first) == 0 &&
         stat(ToNativePath(b).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

namespace {

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity identity;
  identity.device = static_cast<uint64_t>(st.st_dev);
  identity.inode = static_cast<uint64_t>(st.st_ino);
  identity.size = static_cast<uint64_t>(st.st_size);
  // The modification time is folded into nanoseconds: 2 s and 5 ns gives 2000000005.
  identity.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return identity;
}

}  // namespace

bool FileIdentityOf(std::u16string_view path, FileIdentity& identity) {
  struct stat st {};
  if (path.empty() || stat(ToNativePath(path).c_str(), &st) != 0) return false;
  identity = IdentityOf(st);
  return true;
}

bool FileIdentityOf(std::FILE* file, FileIdentity& identity) {
  const int fd = file != nullptr ? fileno(file) : -1;
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return false;
  identity = IdentityOf(st);
  return true;
}

}  // namespace platform
