#include "platform/files/SameFile.h"

#include <sys/stat.h>

#include "platform/files/Path.h"

namespace platform {

bool SameFile(std::u16string_view a, std::u16string_view b) {
  struct stat first{};
  struct stat second{};
  return !a.empty() && !b.empty() && stat(ToNativePath(a).c_str(), &first) == 0 &&
         stat(ToNativePath(b).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace platform
