#include "tools/common/JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonText, EscapesByOneRule) {
  struct Case {
    const char* label;
    std::string text;
    std::string json;
  } const cases[] = {
      {"plain", "Rue Grimaldi", "\"Rue Grimaldi\""},
      {"empty", "", "\"\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"newline, return, tab", "a\nb\rc\td", "\"a\\nb\\rc\\td\""},
      {"other control bytes", std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {"a zero byte", std::string("a\0b", 3), "\"a\\u0000b\""},
      {"DEL", "\x7f", "\"\\u007f\""},
      {"valid UTF-8 as it stands", "Мон \xC3\xA9t\xC3\xA9 \xF0\x9F\x9A\x97",
       "\"Мон \xC3\xA9t\xC3\xA9 \xF0\x9F\x9A\x97\""},
      {"a stray Latin-1 byte", "\xE9", "\"\\u00e9\""},
      {"a cut sequence at the end", "a\xC3", "\"a\\u00c3\""},
      {"an overlong form", "\xC0\xAF", "\"\\u00c0\\u00af\""},
      {"a surrogate", "\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toolcommon::JsonString(c.text), c.json) << c.label;
  }
}

TEST(JsonText, TakesUtf16AndAppends) {
  EXPECT_EQ(toolcommon::JsonString(u"Café \"1\"\n"), "\"Caf\xC3\xA9 \\\"1\\\"\\n\"");
  std::string out = "{\"a\":";
  toolcommon::AppendJsonString(out, std::string_view("x"));
  EXPECT_EQ(out, "{\"a\":\"x\"");
}

}  // namespace
