// The system's request to free memory. Where the kernel reports memory pressure
// (/proc/pressure/memory) a trigger is armed on it ("some 150000 2000000": tasks stalled on
// memory for 150 ms within 2 s; an unprivileged process may only ask for windows of whole
// seconds, multiples of 2 s on some kernels) and its POLLPRI is the request. Where the kernel has
// none, or refuses the trigger, MemAvailable of /proc/meminfo is read every periodMs and a fall
// under lowAvailablePercent of MemTotal is the request (once per fall: it must rise above again
// before the next one).
//
// A caller may instead hand over an event descriptor whose readability is the request (what
// arrives is read and dropped); the watch then reads nothing else.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

enum class MemoryPressureSource : uint8_t { None, Trigger, Available, EventDescriptor };

struct MemoryPressureOptions {
  std::string pressurePath = "/proc/pressure/memory";
  std::string trigger = "some 150000 2000000";
  std::string meminfoPath = "/proc/meminfo";
  uint32_t lowAvailablePercent = 5;
  uint32_t periodMs = 2000;
  int eventDescriptor = -1;  // not owned; >= 0: the only source
};

// Whether a meminfo text's MemAvailable lies under percent of its MemTotal; false when either
// line is missing or unreadable.
bool MemAvailableLow(std::string_view meminfo, uint32_t percent);

class MemoryPressureWatch {
 public:
  // onLow runs on the watch's thread, once for each request.
  explicit MemoryPressureWatch(std::function<void()> onLow, MemoryPressureOptions options = {});
  ~MemoryPressureWatch();  // Stop
  MemoryPressureWatch(const MemoryPressureWatch&) = delete;
  MemoryPressureWatch& operator=(const MemoryPressureWatch&) = delete;

  // Chooses the source and starts the thread; false when no source can be read (Source then
  // says None).
  bool Start();
  // Ends the thread and waits for it; onLow is not called afterwards.
  void Stop();
  MemoryPressureSource Source() const { return m_source.load(); }
  // Why the kernel's trigger was not used (its errno), 0 when it is or none was tried.
  int TriggerError() const { return m_triggerError.load(); }
  // Readings of the memory figures so far (tests wait for the count to grow).
  uint32_t Readings() const { return m_readings.load(); }

 private:
  void Run(int sourceFd);
  void RunAvailable();

  std::function<void()> m_onLow;
  const MemoryPressureOptions m_options;
  std::atomic<MemoryPressureSource> m_source{MemoryPressureSource::None};
  std::atomic<int> m_triggerError{0};
  std::atomic<uint32_t> m_readings{0};
  std::atomic<bool> m_stopping{false};
  int m_wakeFd = -1;
  std::thread m_thread;
};

}  // namespace platform
