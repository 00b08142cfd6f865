// The system's calendar clock in UTC, read and (with the privilege) set. The GPS reader may set
// it from the receiver's time, but only when the program is configured to, and only a process
// holding CAP_SYS_TIME can: without it SetSystemClock refuses before asking the kernel.
//
// Everything goes through the current control, the real clock unless a test installed another,
// so the clock-setting rules can be tested without touching the machine's clock.
#pragma once

#include <cstdint>

namespace platform {

struct UtcDateTime {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;       // 0-59 (60 is refused: the kernel's clock has no leap second)
  int millisecond = 0;  // 0-999
};

// A real calendar date from 1970 on (days within their month, leap years counted).
bool IsValidUtcDateTime(const UtcDateTime& time);

enum class SetClockResult : uint8_t {
  kOk,
  kNoPrivilege,  // the calling thread lacks CAP_SYS_TIME
  kInvalidTime,
  kFailed,
};

class SystemClockControl {
 public:
  virtual ~SystemClockControl() = default;
  // False when the clock cannot be read.
  virtual bool ReadUtc(UtcDateTime* time) = 0;
  virtual SetClockResult SetUtc(const UtcDateTime& time) = 0;
};

// The control everything uses; the real clock unless a test installed another.
SystemClockControl& CurrentSystemClockControl();
// Installs control (not owned; it must outlive its use). Null restores the real clock.
void SetSystemClockControl(SystemClockControl* control);

inline bool ReadSystemClock(UtcDateTime* time) { return CurrentSystemClockControl().ReadUtc(time); }
inline SetClockResult SetSystemClock(const UtcDateTime& time) {
  return CurrentSystemClockControl().SetUtc(time);
}

// Whether the calling thread may set the clock (CAP_SYS_TIME in its effective set).
bool HasSystemClockPrivilege();
// Gives the privilege up for the calling thread, for good (a program that is not configured to
// set the clock may shed it). False when the thread's capabilities cannot be changed.
bool DropSystemClockPrivilege();

}  // namespace platform
