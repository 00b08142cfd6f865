/*
 * Checks the calendar conversions and the tick-counter helpers, with a FakeClock supplying the
 * time the engine functions read. MakeTime counts seconds from the epoch with no zone offset, and
 * carries fields that are out of range into the next larger field. SplitTime goes the other way
 * and fills only the outputs it is given. Tick values are 32-bit millisecond counts, compared so
 * that a wrap through zero does not reverse their order.
 */
#include "engine/core/jTime.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/fakes/FakeClock.h"

namespace {

// Out-of-range fields carry. Second 75 adds 22 seconds to the :53 case. Month 13 and month 0 move
// into the neighbouring year. Day 0 is the last day of the month before, here a leap day. Hour -1
// is 3600 seconds before the year starts.
TEST(ProgramTime, MakeTimeCountsLocalCalendarSeconds) {
  struct Case {
    const char* label;
    int year, month, day, hour, minute, second;
    jTimeT expected;
  };
  // 951782400 is 11016 whole days of 86400 seconds. 2208988800 is above 2^31 - 1, so jTimeT must
  // be wider than a signed 32-bit count.
  const Case cases[] = {
      {"epoch", 1970, 1, 1, 0, 0, 0, 0},
      {"one day and a second", 1970, 1, 2, 0, 0, 1, 86401},
      {"leap day 2000", 2000, 2, 29, 0, 0, 0, 951782400},
      {"2026-03-14 09:26:53", 2026, 3, 14, 9, 26, 53, 1773480413},
      {"beyond 32 bits signed", 2040, 1, 1, 0, 0, 0, 2208988800},
      {"before the epoch", 1969, 12, 31, 23, 59, 59, -1},
      {"second 75 carries", 2026, 3, 14, 9, 26, 75, 1773480435},
      {"month 13 is next January", 2025, 13, 1, 0, 0, 0, 1767225600},
      {"month 0 is last December", 2026, 0, 1, 0, 0, 0, 1764547200},
      {"day 0 is the last of the month before", 2024, 3, 0, 0, 0, 0, 1709164800},
      {"negative hour", 2026, 1, 1, -1, 0, 0, 1767222000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeTime(c.year, c.month, c.day, c.hour, c.minute, c.second), c.expected)
        << c.label;
  }
}

TEST(ProgramTime, SplitTimeInvertsMakeTime) {
  // The values include -1, a point 400 days before the epoch and a very large value. Each split
  // must rebuild the same value, with the month in 1-12 and the hour in 0-23.
  const jTimeT times[] = {0, -1, 951782400, 1773480413, 4102444799, 253402300799, -86400 * 400};
  for (jTimeT t : times) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    SplitTime(t, &y, &mo, &d, &h, &mi, &s);
    EXPECT_EQ(MakeTime(y, mo, d, h, mi, s), t) << t;
    EXPECT_GE(mo, 1);
    EXPECT_LE(mo, 12);
    EXPECT_GE(h, 0);
    EXPECT_LT(h, 24);
  }
  int year = 0, second = -1;
  // Null output pointers are skipped, so a caller can ask for just the year and the second.
  SplitTime(951782400 + 59, &year, nullptr, nullptr, nullptr, nullptr, &second);
  EXPECT_EQ(year, 2000);
  EXPECT_EQ(second, 59);
  SplitTime(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);  // all outs optional
}

TEST(ProgramTime, FollowsTheInstalledClock) {
  testsupport::FakeClock clock({2026, 3, 14, 23, 59, 30, 0, 6});
  const jTimeT before = GetLocalTimeT();
  EXPECT_EQ(before, MakeTime(2026, 3, 14, 23, 59, 30));
  clock.Advance(45000);  // across midnight
  // Advance counts milliseconds, so 45000 adds exactly 45 to the seconds value even across the day
  // change.
  EXPECT_EQ(GetLocalTimeT(), before + 45);
}

// TicksBetween is the forward distance modulo 2^32, so 0x100 - 0xFFFFFF00 wraps to 0x200.
// TickReached(now, deadline) is true once the wrapped difference now - deadline is zero or a small
// positive count. So 0x10 has reached 0xFFFFFFF0, but not the reverse.
TEST(Ticks, ArithmeticHoldsAcrossTheWrap) {
  EXPECT_EQ(TicksBetween(100, 350), 250u);
  EXPECT_EQ(TicksBetween(0xFFFFFF00u, 0x100u), 0x200u);
  EXPECT_TRUE(TickReached(0x10u, 0xFFFFFFF0u));   // deadline before the wrap, now after it
  EXPECT_FALSE(TickReached(0xFFFFFFF0u, 0x10u));  // deadline after the wrap
  EXPECT_TRUE(TickReached(500, 500));
  EXPECT_FALSE(TickReached(499, 500));

  // The second argument starts the tick counter 16 ms before the wrap, so the 0x40 ms advance
  // crosses zero.
  testsupport::FakeClock clock({2026, 3, 14, 9, 0, 0, 0, 6}, 0xFFFFFFF0u);
  const uint32_t start = clock.TickCountMs();
  clock.Advance(0x40);
  EXPECT_EQ(TicksSince(start), 0x40u);
}

}  // namespace
