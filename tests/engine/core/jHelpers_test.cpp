/*
 * Checks the small engine helpers. It covers rounding doubles to int32_t with halves going away
 * from zero and out-of-range values saturating, point comparison and box filling, and code-page
 * conversions that report character counts the way the system calls do. It also covers the
 * process-wide interface code page, which the last test changes and then restores to its starting
 * value.
 */
#include "engine/core/jHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>

TEST(jHelpers, RoundToIntHalvesAwayFromZero) {
  struct Case {
    const char* label;
    double value;
    int32_t expected;
  } cases[] = {
      {"positive half", 2.5, 3},
      {"negative half", -2.5, -3},
      {"small negative", -0.49, 0},
      {"below negative half", -0.51, -1},
      {"small positive", 0.49, 0},
      {"zero", 0.0, 0},
      {"negative zero", -0.0, 0},
      {"just below half up", 1.4999, 1},
      {"largest", 2147483647.0, 2147483647},
      {"smallest", -2147483648.0, -2147483647 - 1},
      {"above range saturates", 1e12, std::numeric_limits<int32_t>::max()},
      {"below range saturates", -1e12, std::numeric_limits<int32_t>::min()},
      {"infinity", INFINITY, std::numeric_limits<int32_t>::max()},
      {"NaN", NAN, 0},
  };
  // The label goes into each failure message so a failing row can be identified. NaN gives 0,
  // while infinity saturates like any other out-of-range value.
  for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.value), c.expected) << c.label;
}

TEST(jHelpers, PointsAndBoxes) {
  EXPECT_TRUE(PointsEqual({3, -4}, {3, -4}));
  EXPECT_FALSE(PointsEqual({3, -4}, {3, 4}));
  EXPECT_FALSE(PointsEqual({3, -4}, {-3, -4}));
  jBox box;
  MakeBox(box, 1, -2, 3, -4);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.top, -2);
  EXPECT_EQ(box.right, 3);
  EXPECT_EQ(box.bottom, -4);
}

TEST(jHelpers, CodePageConversionsCountLikeTheSystemCalls) {
  // "Мир" in 1251.
  const char cyrillic[] = "\xCC\xE8\xF0";
  char16_t wide[8];
  // A length of -1 means the input is read up to its terminator, and a null buffer asks only for
  // the needed size: three characters plus the terminator gives 4.
  EXPECT_EQ(ToWideCharsCp(1251, cyrillic, -1, nullptr, 0), 4);
  EXPECT_EQ(ToWideCharsCp(1251, cyrillic, -1, wide, 8), 4);
  EXPECT_EQ(std::u16string(wide), u"Мир");
  EXPECT_EQ(ToWideCharsCp(1251, cyrillic, -1, wide, 3), 0);  // no room for the terminator
  // An explicit length converts no terminator.
  EXPECT_EQ(ToWideCharsCp(1251, cyrillic, 2, wide, 8), 2);
  EXPECT_EQ(std::u16string(wide, 2), u"Ми");

  char narrow[8];
  // The narrow direction counts the same way: three single-byte characters plus the terminator
  // gives 4.
  EXPECT_EQ(ToNarrowCharsCp(1251, u"Мир", -1, nullptr, 0), 4);
  EXPECT_EQ(ToNarrowCharsCp(1251, u"Мир", -1, narrow, 8), 4);
  EXPECT_STREQ(narrow, cyrillic);
  EXPECT_EQ(ToNarrowCharsCp(1252, u"Мир", -1, narrow, 8), 4);
  EXPECT_STREQ(narrow, "???");
  // UTF-8 takes two bytes for each of these letters, so the count is 6 bytes plus the terminator,
  // which gives 7.
  EXPECT_EQ(ToNarrowCharsCp(65001, u"Мир", -1, narrow, 8), 7);
  EXPECT_STREQ(narrow, "Мир");
}

TEST(jHelpers, UiCodePageTakesOnlyTheTwoInterfaceLanguages) {
  // The value in force on entry is kept and set back at the end so that later tests see the same
  // shared setting.
  const int before = GetUiCodePage();
  EXPECT_TRUE(before == 1251 || before == 1252);
  EXPECT_TRUE(SetUiCodePage(1251));
  EXPECT_EQ(GetUiCodePage(), 1251);
  // A refused value leaves the current code page unchanged, as the following check shows.
  EXPECT_FALSE(SetUiCodePage(65001));
  EXPECT_FALSE(SetUiCodePage(0));
  EXPECT_EQ(GetUiCodePage(), 1251);
  // Any thread sees the shell's choice.
  int seen = 0;
  // The thread is joined before seen is read, so capturing it by reference is sound.
  std::thread([&] { seen = GetUiCodePage(); }).join();
  EXPECT_EQ(seen, 1251);
  EXPECT_TRUE(SetUiCodePage(1252));
  EXPECT_EQ(GetUiCodePage(), 1252);
  SetUiCodePage(before);
}
