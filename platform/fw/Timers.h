// The window's timers: each id fires every period on the platform tick count. A timer that
// fell due fires once, however many periods have passed (the late ticks fold into one), and is
// re-armed a whole period after the moment it was taken, so a slow frame never causes a burst.
// Due timers are taken earliest first; timers due at the same tick in the order they were set.
//
// Times are 32-bit millisecond ticks that wrap; comparisons use the signed difference, so a
// period is held below 2^31 ms. Used on the user-interface thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::fw {

class TimerSet {
 public:
  // The platform's bounds: shorter periods are raised, longer ones lowered.
  static constexpr uint32_t kMinPeriodMs = 10;
  static constexpr uint32_t kMaxPeriodMs = 0x7FFFFFFF;
  static constexpr uint32_t kNoTimer = 0xFFFFFFFFu;

  // Starts timer id, or restarts it with the new period when it runs; first due at now + period.
  void Set(uint32_t id, uint32_t periodMs, uint32_t nowMs);
  // False when no timer id runs.
  bool Kill(uint32_t id);
  bool IsSet(uint32_t id) const;
  size_t Count() const { return m_timers.size(); }

  // The timer that fell due first at nowMs, re-armed to nowMs + its period; false when none is due.
  bool TakeDue(uint32_t nowMs, uint32_t& id);
  // Milliseconds until the next timer falls due (0 when one is due), or kNoTimer without timers.
  uint32_t MsUntilNext(uint32_t nowMs) const;

 private:
  struct Timer {
    uint32_t id;
    uint32_t periodMs;
    uint32_t dueMs;
    uint64_t order;  // when it was set, for ties
  };
  std::vector<Timer> m_timers;
  uint64_t m_nextOrder = 0;
};

}  // namespace platform::fw
