// The machine's memory status, as the out-of-memory report prints it. Tests install a source
// of their own so the report is predictable.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

struct MemoryStatus {
  uint32_t loadPercent = 0;  // share of physical memory in use
  uint64_t totalPhysBytes = 0;
  uint64_t availPhysBytes = 0;
  uint64_t totalVirtBytes = 0;
  uint64_t availVirtBytes = 0;
};

MemoryStatus QueryMemoryStatus();
// Replaces the source of QueryMemoryStatus; an empty function restores the system's.
void SetMemoryStatusSource(std::function<MemoryStatus()> source);

}  // namespace platform
