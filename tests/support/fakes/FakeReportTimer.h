// A report timer for tests: it arms nothing real, counts the timers that run and fires them by
// hand on the caller's thread. Any thread may arm and kill. Header-only, as only the traffic
// tests link the traffic library.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "traffic/reports/CReportTimer.h"

namespace testsupport {

class FakeReportTimer final : public traffic::CReportTimer {
 public:
  uint32_t Set(uint32_t periodMs, std::function<void()> callback) override {
    std::lock_guard lock(m_mutex);
    const uint32_t id = m_nextId++;
    m_timers[id] = Timer{periodMs, std::move(callback)};
    return id;
  }
  bool Kill(uint32_t id) override {
    std::lock_guard lock(m_mutex);
    return m_timers.erase(id) != 0;
  }

  size_t Count() const {
    std::lock_guard lock(m_mutex);
    return m_timers.size();
  }
  std::vector<uint32_t> PeriodsMs() const {
    std::lock_guard lock(m_mutex);
    std::vector<uint32_t> periods;
    for (const auto& [id, timer] : m_timers) periods.push_back(timer.periodMs);
    return periods;
  }
  // Runs every timer's callback once, outside the lock (a callback may arm or kill).
  void FireAll() {
    std::vector<std::function<void()>> callbacks;
    {
      std::lock_guard lock(m_mutex);
      for (const auto& [id, timer] : m_timers) callbacks.push_back(timer.callback);
    }
    for (const auto& callback : callbacks) callback();
  }

 private:
  struct Timer {
    uint32_t periodMs = 0;
    std::function<void()> callback;
  };
  mutable std::mutex m_mutex;
  std::map<uint32_t, Timer> m_timers;
  uint32_t m_nextId = 1;
};

}  // namespace testsupport
