#include "engine/core/text/jCodePageSpelling.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/text/jNameSpelling.h"
#include "platform/Text.h"

namespace {

// Names in four scripts (Latin with the diacritics of several languages, Russian, Serbian and
// Ukrainian Cyrillic) as a Western (1252) and a Cyrillic (1251) map stores them: nothing
// becomes '?', a letter the page has is kept, one it lacks is spelled as the program shows
// names and loses its marks only where the page has not the letter.
TEST(CodePageSpelling, LettersOutsideThePageBecomeTheNearestItHas) {
  const struct {
    const char* name;
    const char* western;
    const char* cyrillic;
  } cases[] = {
      {"Rue Émile Zola", "Rue Émile Zola", "Rue Emile Zola"},
      {"Kőrösi Csoma Sándor út", "Korösi Csoma Sándor út", "Korosi Csoma Sandor ut"},
      {"ulica Łódzka", "ulica Lódzka", "ulica Lodzka"},
      {"Radićeva", "Radiceva", "Radiceva"},
      {"Straße", "Straße", "Strasse"},
      {"улица Королёва", "ulitsa Koroleva", "улица Королёва"},
      {"Улица Ђорђа Вајферта", "Ulica Dorda Vajferta", "Улица Ђорђа Вајферта"},
      {"Київська", "Kyivska", "Київська"},
      {"Main Street 12", "Main Street 12", "Main Street 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string name = platform::Utf8ToUtf16(c.name);
    for (const auto& [codePage, expected] :
         {std::pair{1252, c.western}, std::pair{1251, c.cyrillic}}) {
      const std::u16string spelled = SpellForCodePage(name, codePage);
      EXPECT_EQ(platform::Utf16ToUtf8(spelled), expected) << codePage;
      EXPECT_TRUE(platform::CodePageCanHold(codePage, spelled)) << codePage;
      // Shown again by the program's rule, a stored name reads as stored.
      EXPECT_EQ(SpellMapName(spelled, InterfaceLettersOf(codePage)), spelled) << codePage;
    }
  }
}

TEST(CodePageSpelling, ACharacterWithNoNearLetterIsLeftToThePage) {
  const std::u16string greek = u"Οδός 5";
  EXPECT_EQ(SpellForCodePage(greek, 1252), greek);
  EXPECT_EQ(platform::EncodeCodePage(1252, SpellForCodePage(greek, 1252)), "???? 5");
  EXPECT_EQ(LatinWithoutDiacritics(u'×'), nullptr);
  EXPECT_EQ(LatinWithoutDiacritics(u'a'), nullptr);
  EXPECT_EQ(std::u16string(LatinWithoutDiacritics(u'Œ')), u"OE");
}

}  // namespace
