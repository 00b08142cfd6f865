#include "platform/FreedMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace platform {

namespace {

constexpr char kTunables[] = "GLIBC_TUNABLES";

int AsInt(size_t bytes) { return static_cast<int>(std::min<size_t>(bytes, INT_MAX)); }

}  // namespace

void KeepFreedMemory(size_t blockBytes, size_t keepBytes) {
  ::mallopt(M_MMAP_THRESHOLD, AsInt(blockBytes));
  ::mallopt(M_TRIM_THRESHOLD, AsInt(keepBytes));
}

std::string KeepFreedMemoryEnvironment(size_t blockBytes, size_t keepBytes) {
  if (std::getenv(kTunables) != nullptr) return {};
  return std::string(kTunables) + "=glibc.malloc.mmap_threshold=" + std::to_string(blockBytes) +
         ":glibc.malloc.trim_threshold=" + std::to_string(keepBytes) + ":glibc.malloc.hugetlb=1";
}

void RestartKeepingFreedMemory(char** argv, size_t blockBytes, size_t keepBytes) {
  if (argv == nullptr || argv[0] == nullptr) return;
  const std::string entry = KeepFreedMemoryEnvironment(blockBytes, keepBytes);
  const size_t equals = entry.find('=');
  if (equals == std::string::npos) return;
  // The program's own file by name, as the link reads it: a tool running the program (a profiler)
  // answers for the link with the program, not with itself.
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof self - 1) return;
  self[length] = '\0';
  // Set before the start, so that the process started is the one that finds it set and goes on.
  if (::setenv(kTunables, entry.c_str() + equals + 1, 1) != 0) return;
  ::execv(self, argv);
  ::unsetenv(kTunables);  // not started again: this process's children are asked as before
}

}  // namespace platform
