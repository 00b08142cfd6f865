/*
 * Tests Transliterate, both called directly on the draw context and as the step DrawText runs
 * before tracing a text. codePageAnswer sets the interface code page the context sees. Under 1251,
 * Cyrillic text is returned untouched as the original pointer. Under 1252 it is written into the
 * caller's buffer in Latin letters, with the length updated. Latin letters the font lacks are
 * converted under either code page.
 */
#include "engine/draw/labels/jTransliterate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw/jDrawContext.h"
#include "engine/draw/labels/jMapText.h"
#include "platform/Text.h"
#include "tests/support/contexts/MapTextSetup.h"

namespace {

using testsupport::MapTextSetup;

std::u16string U16(const char* utf8) { return platform::Utf8ToUtf16(utf8); }

// In alphabetical order, Ё becomes E, Й and Ы become Y, and Ъ and Ь give nothing. That is why the
// Latin strings are shorter than the number of letters times their forms.
const char kAlphabetCapitals[] = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
const char kAlphabetCapitalsLatin[] = "ABVGDEEZHZIYKLMNOPRSTUFKHTSCHSHSHCHYEYUYA";
const char kAlphabetSmalls[] = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
const char kAlphabetSmallsLatin[] = "abvgdeezhziyklmnoprstufkhtschshshchyeyuya";

TEST(Transliterate, ContextConvertsUnlessTheInterfaceIsRussian) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  const std::u16string word = U16("Щука");
  // The buffer is sized by TransliterationCapacity for 4 letters and pre-filled with '#'. Any
  // output or terminator left unwritten would show up as '#'.
  std::vector<char16_t> buffer(TransliterationCapacity(4), u'#');

  setup.Context().codePageAnswer = 1252;
  int32_t length = -1;
  // A length of -1 means the text is zero-terminated. On return the length holds the converted
  // count, 7 for "Shchuka".
  const char16_t* result = setup.Context().Transliterate(word.c_str(), length, buffer.data());
  EXPECT_EQ(result, buffer.data());
  EXPECT_EQ(length, 7);
  EXPECT_EQ(std::u16string(result), u"Shchuka");

  setup.Context().codePageAnswer = 1251;
  length = -1;
  result = setup.Context().Transliterate(word.c_str(), length, buffer.data());
  EXPECT_EQ(result, word.c_str());  // the text itself, untouched
  EXPECT_EQ(length, 4);

  // An explicit length converts only that much.
  setup.Context().codePageAnswer = 1252;
  // A length of 2 converts only "Щу", giving "Shchu" with length 5, and still ends the buffer with
  // a terminator.
  length = 2;
  result = setup.Context().Transliterate(word.c_str(), length, buffer.data());
  EXPECT_EQ(std::u16string(result, length), u"Shchu");
  EXPECT_EQ(result[length], u'\0');

  length = -1;
  // A null text gives back null and sets the length to 0.
  EXPECT_EQ(setup.Context().Transliterate(nullptr, length, buffer.data()), nullptr);
  EXPECT_EQ(length, 0);

  // A Latin name the font can draw is the text itself under either interface; one with a
  // letter the font lacks is converted under both.
  for (const int codePage : {1251, 1252}) {
    SCOPED_TRACE(codePage);
    setup.Context().codePageAnswer = codePage;
    const std::u16string plaza = U16("Plaça Reial");
    length = -1;
    EXPECT_EQ(setup.Context().Transliterate(plaza.c_str(), length, buffer.data()), plaza.c_str());
    const std::u16string strada = U16("Ștefan");
    // A separate buffer is sized for the six letters of "Ștefan".
    std::vector<char16_t> wide(TransliterationCapacity(6), u'#');
    length = -1;
    result = setup.Context().Transliterate(strada.c_str(), length, wide.data());
    EXPECT_EQ(std::u16string(result, length), u"Stefan");
  }
}

TEST(Transliterate, DrawnTextsAreWrittenInLatin) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  setup.Context().codePageAnswer = 1252;
  for (const char* text : {kAlphabetCapitals, kAlphabetSmalls}) {
    const std::u16string wide = U16(text);
    DrawText(setup.Context(), setup.Dc(), 10, 40, nullptr, 10.0, 0, 0, 0, false, wide.c_str(),
             -1);
  }
  ASSERT_EQ(setup.Texts().size(), 2u);
  EXPECT_EQ(setup.Texts()[0].text, U16(kAlphabetCapitalsLatin));
  EXPECT_EQ(setup.Texts()[1].text, U16(kAlphabetSmallsLatin));

  // With the Russian interface the map's own letters are drawn.
  setup.ClearTexts();
  setup.Context().codePageAnswer = 1251;
  const std::u16string street = U16("Обь");
  // Under 1251 the Cyrillic name is traced exactly as passed.
  DrawText(setup.Context(), setup.Dc(), 10, 40, nullptr, 10.0, 0, 0, 0, false, street.c_str(), 3);
  ASSERT_EQ(setup.Texts().size(), 1u);
  EXPECT_EQ(setup.Texts()[0].text, street);
}

}  // namespace
