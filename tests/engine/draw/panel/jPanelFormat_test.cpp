/*
 * Checks the panel text formatters against fixed tables. Distances print whole metres below 1000,
 * tenths of a kilometre from 1000 to 9999 and whole kilometres from 10000. Unit words are Russian
 * for code page 1251 and English otherwise, remaining time prints as hours and minutes or dashes,
 * and speeds become clamped whole kilometres per hour.
 */
#include "engine/draw/panel/jPanelFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/Text.h"

namespace {

// Strings are compared as UTF-8 so that a failing EXPECT_EQ prints readable text instead of
// char16_t code units.
std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

TEST(PanelFormat, DistanceBandsMetresTenthsOfKilometresAndWholeKilometres) {
  const jPanelUnits english = PanelUnitsFor(1252);
  const jPanelUnits russian = PanelUnitsFor(1251);
  struct Case {
    int32_t metres;
    const char16_t* bare;
    const char16_t* withUnit;
    const char16_t* russianWithUnit;
  } cases[] = {
      {0, u"0", u"0 m", u"0 м"},
      {850, u"850", u"850 m", u"850 м"},
      {999, u"999", u"999 m", u"999 м"},
      {1000, u"1.0", u"1.0 km", u"1.0 км"},
      {2567, u"2.5", u"2.5 km", u"2.5 км"},  // truncated, not rounded
      {9999, u"9.9", u"9.9 km", u"9.9 км"},
      {10000, u"10", u"10 km", u"10 км"},
      {12345, u"12", u"12 km", u"12 км"},
      {std::numeric_limits<int32_t>::max(), u"2147483", u"2147483 km", u"2147483 км"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(FormatPanelDistance(c.metres)), Utf8(c.bare)) << c.metres;
    EXPECT_EQ(Utf8(FormatPanelDistanceWithUnit(c.metres, english)), Utf8(c.withUnit)) << c.metres;
    EXPECT_EQ(Utf8(FormatPanelDistanceWithUnit(c.metres, russian)), Utf8(c.russianWithUnit))
        << c.metres;
    // The decimal flag matches the band that prints a point: 999 gives 999 and 10000 gives 10, but
    // 2567 gives 2.5.
    EXPECT_EQ(IsDecimalPanelDistance(c.metres), c.metres >= 1000 && c.metres <= 9999) << c.metres;
  }
}

TEST(PanelFormat, UnitWordsFollowTheInterfaceCodePage) {
  const jPanelUnits russian = PanelUnitsFor(1251);
  EXPECT_EQ(std::u16string(russian.kilometres), u"км");
  EXPECT_EQ(std::u16string(russian.Metres()), u"м");
  EXPECT_EQ(std::u16string(russian.speed), u"км/ч");
  EXPECT_EQ(std::u16string(russian.time), u"час:мин");
  // Any code page but 1251 gets English words, including 0 and 65001.
  for (int codePage : {1252, 0, 65001}) {
    const jPanelUnits english = PanelUnitsFor(codePage);
    EXPECT_EQ(std::u16string(english.kilometres), u"km");
    EXPECT_EQ(std::u16string(english.Metres()), u"m");
    EXPECT_EQ(std::u16string(english.speed), u"km/h");
    EXPECT_EQ(std::u16string(english.time), u"hour:min");
  }
}

TEST(PanelFormat, RemainingTimeInHoursAndMinutesOrDashes) {
  struct Case {
    int32_t seconds;
    bool mark;
    const char16_t* expected;
  } cases[] = {
      {3725, true, u"1:02'"},  {3725, false, u"1:02"}, {0, true, u"--:--'"},
      {0, false, u"--:--"},    {59, true, u"0:00'"},   {36000 + 59 * 60, true, u"10:59'"},
  };
  for (const Case& c : cases) {
    // 3725 seconds is 1 h 2 min 5 s, and the seconds are dropped, so it prints 1:02. Likewise 59
    // gives 0:00. Zero prints dashes, and mark adds the trailing apostrophe.
    EXPECT_EQ(Utf8(FormatRemainingTime(c.seconds, c.mark)), Utf8(c.expected)) << c.seconds;
  }
}

TEST(PanelFormat, SpeedInWholeKilometresPerHourEvenForNonsense) {
  // 13.9 m/s times 3.6 is 50.04, shown as 50.
  EXPECT_EQ(Utf8(FormatPanelSpeed(13.9)), "50");
  EXPECT_EQ(Utf8(FormatPanelSpeed(0.0)), "0");
  EXPECT_EQ(PanelSpeedKmh(0.13), 0);  // 0.468 + 0.5 truncates to 0
  EXPECT_EQ(PanelSpeedKmh(0.14), 1);
  // A receiver's garbage must not reach an undefined conversion.
  EXPECT_EQ(PanelSpeedKmh(std::nan("")), 0);
  EXPECT_EQ(PanelSpeedKmh(1e300), kMaxPanelSpeedKmh);
  EXPECT_EQ(PanelSpeedKmh(-1e300), -kMaxPanelSpeedKmh);
  EXPECT_EQ(PanelSpeedKmh(std::numeric_limits<double>::infinity()), kMaxPanelSpeedKmh);
}

}  // namespace
