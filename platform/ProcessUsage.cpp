/*
 * Gathers the process's CPU time and fault counts from two system calls. Each call fills only its
 * own fields, and a failing call leaves them at zero. PageFaultCounter opens a kernel
 * performance-counter descriptor in its constructor, reads its running total on demand and closes
 * it in the destructor.
 */
#include "platform/ProcessUsage.h"

#include <linux/perf_event.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

namespace platform {

ProcessUsage QueryProcessUsage() {
  ProcessUsage usage;
  timespec cpu{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu) == 0) {
    // For example, tv_sec 2 and tv_nsec 500000000 give 2.5 seconds.
    usage.cpuSeconds = static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9;
  }
  rusage self{};
  if (getrusage(RUSAGE_SELF, &self) == 0) {
    usage.minorFaults = static_cast<uint64_t>(self.ru_minflt);
    usage.majorFaults = static_cast<uint64_t>(self.ru_majflt);
    usage.userSeconds = static_cast<double>(self.ru_utime.tv_sec) +
                        static_cast<double>(self.ru_utime.tv_usec) * 1e-6;
    usage.systemSeconds = static_cast<double>(self.ru_stime.tv_sec) +
                          static_cast<double>(self.ru_stime.tv_usec) * 1e-6;
  }
  return usage;
}

PageFaultCounter::PageFaultCounter() {
  perf_event_attr attr{};
  attr.type = PERF_TYPE_SOFTWARE;
  attr.size = sizeof attr;
  attr.config = PERF_COUNT_SW_PAGE_FAULTS;
  // A pid of 0 with cpu -1 measures the calling process on any processor, with no group leader.
  attr.inherit = 1;  // threads made later count too
  // This process on any processor; refused where the system keeps performance events closed.
  m_fd = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
}

PageFaultCounter::~PageFaultCounter() {
  if (m_fd >= 0) close(m_fd);
}

uint64_t PageFaultCounter::Read() const {
  uint64_t count = 0;
  // A failed or short read gives 0, the same answer as a counter that was never opened.
  if (m_fd < 0 || read(m_fd, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) return 0;
  return count;
}

}  // namespace platform
