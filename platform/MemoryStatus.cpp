/*
 * Supplies QueryMemoryStatus with its figures: from a function set by SetMemoryStatusSource when
 * there is one, otherwise from sysinfo and the address-space limit. The function is copied under
 * g_mutex and called outside it, so a slow source does not hold the lock, and replacing the source
 * does not disturb a call already running.
 */
#include "platform/MemoryStatus.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <mutex>

namespace platform {
namespace memory_status {

std::mutex g_mutex;
std::function<MemoryStatus()> g_source;

MemoryStatus SystemMemoryStatus() {
  MemoryStatus status;
  struct sysinfo info{};
  if (sysinfo(&info) != 0) return status;
  // sysinfo gives its counts in units of mem_unit bytes; a unit of 0 is taken as 1.
  const uint64_t unit = info.mem_unit == 0 ? 1 : info.mem_unit;
  status.totalPhysBytes = static_cast<uint64_t>(info.totalram) * unit;
  // Free memory plus buffer memory counts as available, and the load is the rest in whole percent:
  // 16 GiB in total with 4 GiB available gives 75.
  status.availPhysBytes = static_cast<uint64_t>(info.freeram + info.bufferram) * unit;
  if (status.totalPhysBytes > 0) {
    status.loadPercent = static_cast<uint32_t>(
        100 - (status.availPhysBytes * 100) / status.totalPhysBytes);
  }
  // The address space a process may use: its limit, or the physical memory plus swap.
  struct rlimit limit{};
  const uint64_t swap = static_cast<uint64_t>(info.totalswap) * unit;
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    status.totalVirtBytes = limit.rlim_cur;
  } else {
    status.totalVirtBytes = status.totalPhysBytes + swap;
  }
  status.availVirtBytes =
      status.availPhysBytes + static_cast<uint64_t>(info.freeswap) * unit;
  // Capped so that an RLIMIT_AS below physical memory plus free swap never shows more available
  // than total.
  if (status.availVirtBytes > status.totalVirtBytes) status.availVirtBytes = status.totalVirtBytes;
  return status;
}

}  // namespace memory_status

MemoryStatus QueryMemoryStatus() {
  std::function<MemoryStatus()> source;
  {
    std::lock_guard lock(memory_status::g_mutex);
    source = memory_status::g_source;
  }
  return source ? source() : memory_status::SystemMemoryStatus();
}

void SetMemoryStatusSource(std::function<MemoryStatus()> source) {
  std::lock_guard lock(memory_status::g_mutex);
  memory_status::g_source = std::move(source);
}

}  // namespace platform
