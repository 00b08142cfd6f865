// Skin texts used as formats: the first conversion takes the value, whatever its letter, "%%" is
// a percent sign, and nothing else of the text is read as a format.
#include "ui/toolkit/skin/SkinTextFormat.h"

#include <gtest/gtest.h>

#include "platform/Text.h"

namespace {

TEST(SkinTextFormat, TheFirstConversionTakesTheValueAndTheRestStandsAsWritten) {
  struct Case {
    const char16_t* format;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"Within %s km", u"Within 2.5 km"},
      {u"В радиусе %d км", u"В радиусе 2.5 км"},
      {u"%.1lf km", u"2.5 km"},
      {u"%-08.3Lf|%s|%n", u"2.5|%s|%n"},
      {u"100%% %s", u"100% 2.5"},
      {u"no conversion", u"no conversion"},
      {u"ends in %", u"ends in %"},
      {u"%5 and %s", u"%5 and 2.5"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toolkit::FormatSkinText(c.format, u"2.5"), c.expected) << platform::Utf16ToUtf8(c.format);
  }
}

}  // namespace
