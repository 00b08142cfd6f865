/*
 * Tests the text helpers that read a number from the start of a string, split text into lines and
 * append a fixed-point number.
 */
#include "engine/core/text/jTextNumbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

TEST(TextNumbers, LeadingDoubleAsTheStandardConversionReadsIt) {
  struct Case {
    std::string text;
    bool ok;
    double value;
    size_t end;
  } cases[] = {
      {"12.5 x", true, 12.5, 4},  {"  -0.25", true, -0.25, 7}, {"+3", true, 3.0, 2},
      {"1e3,", true, 1000.0, 3},  {"abc", false, 0.0, 0},      {"", false, 0.0, 0},
      {"nan", false, 0.0, 0},     {"inf", false, 0.0, 0},      {"1e999", false, 0.0, 0},
      {"12,5", true, 12.0, 2},  // no locale: a comma ends the number
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    const std::optional<double> value = ParseLeadingDouble(c.text, pos);
    EXPECT_EQ(value.has_value(), c.ok) << c.text;
    if (value) {
      EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
    }
    // pos ends just past the number, leading blanks included, and stays 0 when nothing is taken,
    // as for nan, inf or the overflowing 1e999.
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST(TextNumbers, LeadingIntegerAndLines) {
  EXPECT_EQ(ParseLeadingInteger(" 42|x"), 42);
  EXPECT_EQ(ParseLeadingInteger("-7"), -7);
  EXPECT_FALSE(ParseLeadingInteger("x1").has_value());
  EXPECT_FALSE(ParseLeadingInteger("-").has_value());
  // A value too large for long long is clamped to its maximum.
  EXPECT_EQ(ParseLeadingInteger("99999999999999999999"), std::numeric_limits<long long>::max());

  std::string_view rest = "a\r\nb\n\nc";
  std::vector<std::string> lines;
  std::string_view line;
  while (NextTextLine(rest, line)) lines.emplace_back(line);
  // A CR before a line end is dropped, and an empty line is kept.
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c"}));

  std::string out;
  // Eight decimals round 28.647889756… up at the ninth place to 28.64788976.
  AppendFixed(out, 28.647889756541161, 8);
  EXPECT_EQ(out, "28.64788976");
}

}  // namespace
