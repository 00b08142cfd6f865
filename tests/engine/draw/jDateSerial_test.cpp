/*
 * Checks DateSerialToFields, which turns a day count with a fraction for the time of day into
 * calendar fields and returns 1 for a readable date or 0 otherwise. One table covers times near a
 * second's edge, the leap rules and rejected input, where every field must come back zero. A
 * second test walks each day from 1970 to the end of 2399 and compares it with the day before,
 * using its own leap rule, so a wrong month length fails at the exact serial where it happens.
 */
#include "engine/draw/jDateSerial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(jDateSerial, CaseTable) {
  // A second as a fraction of a day. The two near-edge cases sit a little below a whole second
  // (1e-7 day is about 0.009 s), and they must still read as that second, not the one before it.
  constexpr double kSecond = 1.0 / 86400.0;
  // Each case gives the expected return value and the expected fields. For rejected input the
  // expected fields are the zero default, so the test also checks that a failing call clears every
  // field.
  struct Case {
    const char* label;
    double serial;
    int result;
    jDateFields expected;
  } cases[] = {
      {"the epoch", 25569.0, 1, {1970, 1, 1, 0, 0, 0}},
      {"a quarter to the evening", 25569.75, 1, {1970, 1, 1, 18, 0, 0}},
      {"the last second before it reads as its second",
       25569.0 + 86399 * kSecond - 1e-9,
       1,
       {1970, 1, 1, 23, 59, 59}},
      {"a second a hair short of itself",
       45657.0 + 43199 * kSecond - 1e-7,
       1,
       {2024, 12, 31, 11, 59, 59}},
      {"one minute past one", 45657.0 + 3660 * kSecond, 1, {2024, 12, 31, 1, 1, 0}},
      {"a leap day of a four-year block", 26358.5, 1, {1972, 2, 29, 12, 0, 0}},
      {"the day after it", 26359.0, 1, {1972, 3, 1, 0, 0, 0}},
      {"the end of the century", 36525.0, 1, {1999, 12, 31, 0, 0, 0}},
      {"2000 is a leap year", 36585.0, 1, {2000, 2, 29, 0, 0, 0}},
      {"and March follows it", 36586.0, 1, {2000, 3, 1, 0, 0, 0}},
      {"2100 is not a leap year", 73110.0, 1, {2100, 3, 1, 0, 0, 0}},
      {"the last day that reads", 2958465.0, 1, {9999, 12, 31, 0, 0, 0}},
      {"the day before the epoch", 25568.0, 0, {}},
      {"the instant before the epoch", 25568.99, 0, {}},
      {"zero", 0.0, 0, {}},
      {"negative", -5.0, 0, {}},
      {"beyond the calendar", 2958466.0, 0, {}},
      {"huge", 1e300, 0, {}},
      {"infinite", std::numeric_limits<double>::infinity(), 0, {}},
      {"not a number", std::nan(""), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    jDateFields fields{1, 2, 3, 4, 5, 6};  // every field is written
    // The return value and the fields are checked for every case. On rejection the 1..6 seed must
    // be replaced by zeros, so a call that returns 0 but leaves the fields alone fails here.
    EXPECT_EQ(DateSerialToFields(c.serial, fields), c.result);
    EXPECT_EQ(fields.year, c.expected.year);
    EXPECT_EQ(fields.month, c.expected.month);
    EXPECT_EQ(fields.day, c.expected.day);
    EXPECT_EQ(fields.hour, c.expected.hour);
    EXPECT_EQ(fields.minute, c.expected.minute);
    EXPECT_EQ(fields.second, c.expected.second);
  }
}

TEST(jDateSerial, EveryDayFollowsTheOneBefore) {
  // 1970 to 2400: each serial is the next calendar day, so no month or leap rule slips.
  jDateFields previous;
  // The walk starts at the epoch, which the case table already pins to 1 January 1970.
  ASSERT_EQ(DateSerialToFields(25569.0, previous), 1);
  const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Each serial is read at noon (+0.5), so a small error in the time of day can't move it into a
  // neighbouring day. The loop stops after the last day of 2399.
  for (int serial = 25570; serial < 182623; ++serial) {
    jDateFields day;
    ASSERT_EQ(DateSerialToFields(serial + 0.5, day), 1) << serial;
    const int y = previous.year;
    // Gregorian rule, checked apart from the code under test: 1972 and 2000 are leap years, 2100
    // is not because it divides by 100 but not by 400.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // Length of the previous day's month; February gets 29 days only in a leap year, e.g.
    // 2000-02-29 but 2100-02-28.
    const int length = monthDays[previous.month - 1] + (previous.month == 2 && leap ? 1 : 0);
    if (previous.day < length) {
      ASSERT_TRUE(day.year == y && day.month == previous.month && day.day == previous.day + 1)
          << serial;
    } else if (previous.month < 12) {
      ASSERT_TRUE(day.year == y && day.month == previous.month + 1 && day.day == 1) << serial;
    } else {
      // The last day of December can only be followed by 1 January of the next year.
      ASSERT_TRUE(day.year == y + 1 && day.month == 1 && day.day == 1) << serial;
    }
    // The added half day must read as exactly 12 o'clock, so the date walk also checks the time
    // path.
    ASSERT_EQ(day.hour, 12) << serial;
    previous = day;
  }
  EXPECT_EQ(previous.year, 2399);
}

}  // namespace
