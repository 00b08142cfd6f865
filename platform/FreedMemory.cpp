#include "platform/FreedMemory.h"

#include <malloc.h>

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
         ":glibc.malloc.trim_threshold=" + std::to_string(keepBytes);
}

}  // namespace platform
