/*
 * Tests the system clock functions in four ways: calendar validation, a read checked against
 * std::chrono, refusal of impossible times and of threads without the clock privilege, and routing
 * of reads and sets to an installed SystemClockControl.
 */
#include "platform/SystemClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>

namespace system_clock_test {

using namespace platform;

namespace {

// Test control that answers every read with its fixed now value and keeps the last time set and
// the number of sets.
class RecordingClock : public SystemClockControl {
 public:
  bool ReadUtc(UtcDateTime* time) override {
    *time = now;
    return true;
  }
  SetClockResult SetUtc(const UtcDateTime& time) override {
    set = time;
    ++sets;
    return SetClockResult::kOk;
  }
  UtcDateTime now{2024, 5, 1, 12, 0, 0, 0};
  UtcDateTime set;
  int sets = 0;
};

// Today's UTC date from std::chrono with the time fields zeroed; callers compare only year, month
// and day.
UtcDateTime ChronoToday() {
  const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day date{days};
  return {int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())), 0, 0, 0, 0};
}

bool SameDate(const UtcDateTime& a, const UtcDateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// CAP_SYS_TIME in this thread's effective set, as the kernel reports it; -1 when unreadable.
int ProcSaysPrivileged() {
  std::ifstream status("/proc/thread-self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("CapEff:", 0) != 0) continue;
    // The CapEff value is hexadecimal after the seven-character prefix, and bit 25 is the
    // CAP_SYS_TIME position.
    const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
    return (mask >> 25) & 1;
  }
  return -1;
}

}  // namespace

TEST(SystemClock, OnlyRealCalendarTimesAreValid) {
  struct Case {
    const char* label;
    UtcDateTime time;
    bool valid;
  };
  // 2100 is divisible by 100 but not by 400, so it has no 29 February; seconds stop at 59 and
  // milliseconds at 999.
  const Case cases[] = {
      {"receiver date", {2094, 3, 23, 12, 35, 19, 0}, true},
      {"leap day", {2024, 2, 29, 23, 59, 59, 999}, true},
      {"no leap day", {2023, 2, 29, 0, 0, 0, 0}, false},
      {"century without leap day", {2100, 2, 29, 0, 0, 0, 0}, false},
      {"before 1970", {1969, 12, 31, 0, 0, 0, 0}, false},
      {"month 13", {2024, 13, 1, 0, 0, 0, 0}, false},
      {"day 0", {2024, 1, 0, 0, 0, 0, 0}, false},
      {"31 April", {2024, 4, 31, 0, 0, 0, 0}, false},
      {"hour 24", {2024, 4, 1, 24, 0, 0, 0}, false},
      {"leap second", {2024, 4, 1, 23, 59, 60, 0}, false},
      {"1000 ms", {2024, 4, 1, 0, 0, 0, 1000}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtcDateTime(c.time), c.valid) << c.label;
}

TEST(SystemClock, ReadsTheSameDateAsTheStandardLibrary) {
  // The date is taken on both sides of the read, so a midnight that falls between the calls still
  // passes.
  const UtcDateTime before = ChronoToday();
  UtcDateTime now;
  ASSERT_TRUE(ReadSystemClock(&now));
  const UtcDateTime after = ChronoToday();
  EXPECT_TRUE(IsValidUtcDateTime(now));
  EXPECT_TRUE(SameDate(now, before) || SameDate(now, after))
      << now.year << "-" << now.month << "-" << now.day;
}

TEST(SystemClock, RefusesInvalidTimesAndThreadsWithoutThePrivilege) {
  const int procSays = ProcSaysPrivileged();
  if (procSays >= 0) {
    EXPECT_EQ(HasSystemClockPrivilege(), procSays == 1);
  }
  // kInvalidTime is expected whatever privilege this thread holds, so the validation comes before
  // the privilege check.
  EXPECT_EQ(SetSystemClock({2023, 2, 29, 0, 0, 0, 0}), SetClockResult::kInvalidTime);

  // Capabilities belong to a thread: give the privilege up on one of our own, then ask there.
  auto refused = std::async(std::launch::async, [] {
    if (!DropSystemClockPrivilege()) return SetClockResult::kFailed;
    // If the privilege is still held, returning kOk fails the expectation without touching the
    // clock; otherwise the current time is set back, so an accepted call would change little.
    if (HasSystemClockPrivilege()) return SetClockResult::kOk;
    UtcDateTime now;
    if (!ReadSystemClock(&now)) return SetClockResult::kFailed;
    return SetSystemClock(now);
  });
  EXPECT_EQ(refused.get(), SetClockResult::kNoPrivilege);
}

TEST(SystemClock, AnInstalledControlTakesEveryRequest) {
  RecordingClock recording;
  SetSystemClockControl(&recording);
  const UtcDateTime gps{2094, 3, 23, 12, 35, 19, 0};
  EXPECT_EQ(SetSystemClock(gps), SetClockResult::kOk);
  UtcDateTime read;
  EXPECT_TRUE(ReadSystemClock(&read));
  SetSystemClockControl(nullptr);

  EXPECT_EQ(recording.sets, 1);
  EXPECT_EQ(recording.set.year, 2094);
  EXPECT_EQ(recording.set.second, 19);
  EXPECT_EQ(read.year, 2024);
  // Installing nullptr puts back a different control, not the recording one.
  EXPECT_NE(&CurrentSystemClockControl(), &recording);
}

}  // namespace system_clock_test
