// Time as the program sees it: a millisecond tick count that wraps at 2^32 and the local
// calendar time. Everything asks the current clock, so tests put a fake clock in its place and
// nothing has to sleep.
#pragma once

#include <cstdint>

namespace platform {

struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 0;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t TickCountMs() = 0;
  virtual LocalDateTime LocalTime() = 0;
  // Waits ms of this clock's time: real time here; a fake clock just moves on.
  virtual void SleepMs(uint32_t ms);
};

// The clock everything reads; the system clock unless a test installed another.
Clock& CurrentClock();
// Installs clock (not owned; it must outlive its use). Null restores the system clock.
void SetClock(Clock* clock);

inline uint32_t TickCountMs() { return CurrentClock().TickCountMs(); }
inline LocalDateTime LocalNow() { return CurrentClock().LocalTime(); }
inline void SleepMs(uint32_t ms) { CurrentClock().SleepMs(ms); }

}  // namespace platform
