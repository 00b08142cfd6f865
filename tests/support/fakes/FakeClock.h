// A clock the test drives: ticks and local time move only when the test says so. Installing
// it replaces the platform clock until the object is destroyed. The program's other threads
// (drawing, GPS) read it while the test or a scripted session moves it: both are guarded.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/Clock.h"

namespace testsupport {

class FakeClock final : public platform::Clock {
 public:
  explicit FakeClock(platform::LocalDateTime start = {2026, 3, 14, 9, 26, 53, 0, 6},
                     uint32_t ticksMs = 1000);
  ~FakeClock() override;
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  uint32_t TickCountMs() override { return m_ticksMs.load(); }
  platform::LocalDateTime LocalTime() override {
    std::lock_guard lock(m_mutex);
    return m_local;
  }
  // Sleeping only moves the clock on, so code that waits runs at once in a test.
  void SleepMs(uint32_t ms) override {
    sleptMs += ms;
    Advance(ms);
  }
  uint64_t sleptMs = 0;

  // Moves the tick count (wrapping as the real one does) and the local time forward.
  void Advance(uint32_t ms);
  void SetTicks(uint32_t ticksMs) { m_ticksMs.store(ticksMs); }
  void SetLocalTime(const platform::LocalDateTime& local) {
    std::lock_guard lock(m_mutex);
    m_local = local;
  }

 private:
  std::mutex m_mutex;
  platform::LocalDateTime m_local;
  std::atomic<uint32_t> m_ticksMs;
};

}  // namespace testsupport
