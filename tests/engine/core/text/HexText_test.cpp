/*
 * Tests HexToInt, which skips blanks and then reads hex digits up to a length limit while
 * reporting how many digits it read, and IntToHex, which writes the fewest lowercase digits,
 * padded to a width, into a bounded buffer. A round trip ties the two together.
 */
#include "engine/core/text/HexText.h"

#include <gtest/gtest.h>

#include <string>

TEST(HexText, HexToIntReadsDigitsAfterBlanksUpToTheLimit) {
  struct Case {
    const char* label;
    const char* text;
    int maxLength;
    uint32_t expected;
    int digits;
  } cases[] = {
      {"blanks then digits then stop", "  7fZ", 0, 127, 2},
      {"upper and lower case", "AbCdEf", 0, 0xABCDEF, 6},
      {"not a digit at once", "zz", 0, 0, 0},
      {"empty", "", 0, 0, 0},
      {"limit counts the blanks", "  12345", 4, 0x12, 2},
      {"limit inside the blanks", "   5", 2, 0, 0},
      {"overflow wraps", "123456789", 0, 0x23456789, 9},
      {"all ones", "ffffffff", 0, 0xFFFFFFFF, 8},
      {"negative limit means none", "abc", -1, 0xABC, 3},
      {"tab is a blank", "\t1f", 0, 0x1F, 2},
  };
  // A limit of 0 or below means no limit. A positive limit counts blanks too, so "  12345" with 4
  // reads only "12". A ninth digit shifts the top bits out, so "123456789" gives 0x23456789 and
  // still counts 9 digits.
  for (const auto& c : cases) {
    int digits = -1;
    EXPECT_EQ(HexToInt(c.text, c.maxLength, &digits), c.expected) << c.label;
    EXPECT_EQ(digits, c.digits) << c.label;
  }
  // A null digits pointer is accepted. A null text returns 0 and sets the digit count to 0.
  EXPECT_EQ(HexToInt("1f", 0, nullptr), 0x1Fu);
  int digits = -1;
  EXPECT_EQ(HexToInt(nullptr, 0, &digits), 0u);
  EXPECT_EQ(digits, 0);
}

TEST(HexText, IntToHexWritesFewestLowercaseDigitsPaddedToWidth) {
  struct Case {
    const char* label;
    uint32_t value;
    int width;
    const char* expected;
  } cases[] = {
      {"padded to four", 255, 4, "00ff"},
      {"zero, width 0", 0, 0, "0"},
      {"zero, width 1", 0, 1, "0"},
      {"zero, width 3", 0, 3, "000"},
      {"largest", 4294967295u, 0, "ffffffff"},
      {"width below digit count", 0x1F, 1, "1f"},
      {"negative width", 0x1F, -5, "1f"},
      {"wide padding", 0xA, 12, "00000000000a"},
  };
  for (const auto& c : cases) {
    char buffer[32];
    // On success the result is the buffer itself.
    EXPECT_EQ(IntToHex(buffer, c.value, c.width), buffer) << c.label;
    EXPECT_STREQ(buffer, c.expected) << c.label;
  }
}

TEST(HexText, IntToHexNeverWritesPastTheBuffer) {
  // The array's own size bounds the output. When the digits plus the terminator do not fit, the
  // result is null and the buffer is left as an empty string.
  char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(IntToHex(buffer, 0xFFFF, 0), buffer);  // four digits and the terminator fit
  EXPECT_STREQ(buffer, "ffff");
  EXPECT_EQ(IntToHex(buffer, 0x10000, 0), nullptr);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(IntToHex(buffer, 1, 5), nullptr);
  EXPECT_STREQ(buffer, "");
  // An explicit capacity of zero fails outright.
  EXPECT_EQ(IntToHex(buffer, 0, 0, 0), nullptr);
}

TEST(HexText, EveryValueShapeRoundTrips) {
  // At width 0 nothing is padded, so the count HexToInt reports equals the written string's length
  // for each value.
  for (uint32_t value : {0u, 1u, 0xFu, 0x10u, 0x7FFFFFFFu, 0x80000000u, 0xDEADBEEFu}) {
    char buffer[16];
    ASSERT_NE(IntToHex(buffer, value, 0), nullptr);
    int digits = 0;
    EXPECT_EQ(HexToInt(buffer, 0, &digits), value) << buffer;
    EXPECT_EQ(digits, static_cast<int>(std::string(buffer).size())) << buffer;
  }
}
