/*
 * Reads and sets CLOCK_REALTIME by converting between seconds since 1970 and calendar fields with
 * day-count arithmetic, and checks or drops CAP_SYS_TIME through the capget and capset system
 * calls. The real clock is a file-scope object, and an atomic pointer holds any installed
 * replacement; CurrentSystemClockControl falls back to the real clock while that pointer is null.
 * SetUtc validates the fields first, then checks the privilege, and only then calls clock_settime.
 */
#include "platform/SystemClock.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace platform {
namespace {

constexpr int kFirstYear = 1970;
// Far enough for any receiver, near enough that the seconds fit every time_t.
constexpr int kLastYear = 2099;
constexpr int64_t kSecondsPerDay = 86400;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1-12 because it indexes kDays directly; IsValidUtcDateTime checks the month
  // before it calls here.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (the usual era arithmetic).
int64_t DaysFromCivil(int year, int month, int day) {
  // January and February move into the previous year, so the year starts in March and the leap day
  // is its last day; e.g. 1970-01-01 gives year 1969, era 4, yearOfEra 369, dayOfYear 306 and
  // dayOfEra 135080, and 4*146097 + 135080 - 719468 = 0.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, UtcDateTime& out) {
  // Adds back the same offset that DaysFromCivil subtracts, so the two functions undo each other
  // and day 0 comes back as 1970-01-01.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  out.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  out.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  out.year = static_cast<int>(yearOfEra + era * 400 + (out.month <= 2 ? 1 : 0));
}

bool ReadCapabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capget, &header, data) == 0;
}

// The capability bitmap is split into 32-bit words, so CAP_SYS_TIME is found by its word index and
// by its bit within that word.
constexpr uint32_t kSysTimeBit = 1u << (CAP_SYS_TIME % 32);
constexpr int kSysTimeWord = CAP_SYS_TIME / 32;

class RealSystemClock : public SystemClockControl {
 public:
  bool ReadUtc(UtcDateTime* time) override {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    const int64_t seconds = now.tv_sec;
    int64_t days = seconds / kSecondsPerDay;
    int64_t secondOfDay = seconds % kSecondsPerDay;
    // Seconds before 1970 give a negative remainder under C++ truncating division; e.g. -1 gives
    // days 0 and remainder -1, which is corrected to day -1, second 86399 (1969-12-31 23:59:59).
    if (secondOfDay < 0) {
      secondOfDay += kSecondsPerDay;
      --days;
    }
    UtcDateTime result;
    CivilFromDays(days, result);
    result.hour = static_cast<int>(secondOfDay / 3600);
    result.minute = static_cast<int>(secondOfDay / 60 % 60);
    result.second = static_cast<int>(secondOfDay % 60);
    result.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    *time = result;
    return true;
  }

  SetClockResult SetUtc(const UtcDateTime& time) override {
    if (!IsValidUtcDateTime(time)) return SetClockResult::kInvalidTime;
    // Refuse here rather than let the kernel do it: a process without the privilege never
    // reaches for the clock at all.
    if (!HasSystemClockPrivilege()) return SetClockResult::kNoPrivilege;
    timespec target{};
    target.tv_sec = static_cast<time_t>(DaysFromCivil(time.year, time.month, time.day) * kSecondsPerDay +
                                        time.hour * 3600 + time.minute * 60 + time.second);
    target.tv_nsec = static_cast<long>(time.millisecond) * 1000000;
    if (clock_settime(CLOCK_REALTIME, &target) == 0) return SetClockResult::kOk;
    // A kernel refusal that comes after the capability check passed is still reported as
    // kNoPrivilege.
    return errno == EPERM ? SetClockResult::kNoPrivilege : SetClockResult::kFailed;
  }
};

RealSystemClock g_realClock;
std::atomic<SystemClockControl*> g_installed{nullptr};

}  // namespace

bool IsValidUtcDateTime(const UtcDateTime& t) {
  if (t.year < kFirstYear || t.year > kLastYear || t.month < 1 || t.month > 12) return false;
  if (t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return false;
  return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
         t.second < 60 && t.millisecond >= 0 && t.millisecond < 1000;
}

SystemClockControl& CurrentSystemClockControl() {
  SystemClockControl* installed = g_installed.load();
  return installed != nullptr ? *installed : g_realClock;
}

void SetSystemClockControl(SystemClockControl* control) { g_installed.store(control); }

bool HasSystemClockPrivilege() {
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (!ReadCapabilities(data)) return false;
  // Only the effective set counts: a capability that is permitted but not effective reports false.
  return (data[kSysTimeWord].effective & kSysTimeBit) != 0;
}

bool DropSystemClockPrivilege() {
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (!ReadCapabilities(data)) return false;
  // Both sets are cleared, because leaving the bit in permitted would let the thread make it
  // effective again.
  data[kSysTimeWord].effective &= ~kSysTimeBit;
  data[kSysTimeWord].permitted &= ~kSysTimeBit;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace platform
