// What the process has used so far, for the benchmarks: its CPU time and its page faults. The
// fault count of the system's usage report also counts pages the kernel fills for a request of
// the process itself (reads into a mapping, pages populated in advance); the kernel's
// performance counter of page faults, where the system lets it be opened, counts only the faults
// the processor raised.
#pragma once

#include <cstdint>

namespace platform {

struct ProcessUsage {
  double cpuSeconds = 0.0;    // user and system time of all the process's threads
  double userSeconds = 0.0;   // the two apart, as the system's usage report counts them
  double systemSeconds = 0.0;
  uint64_t minorFaults = 0;   // served without reading the disk
  uint64_t majorFaults = 0;
};

ProcessUsage QueryProcessUsage();

// The processor-raised page faults of the calling process from the moment it is made.
class PageFaultCounter {
 public:
  PageFaultCounter();
  ~PageFaultCounter();
  PageFaultCounter(const PageFaultCounter&) = delete;
  PageFaultCounter& operator=(const PageFaultCounter&) = delete;

  // False when the system refused the counter (Read then gives 0).
  bool IsOpen() const { return m_fd >= 0; }
  uint64_t Read() const;

 private:
  int m_fd = -1;
};

}  // namespace platform
