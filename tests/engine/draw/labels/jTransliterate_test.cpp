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

const char kAlphabetCapitals[] = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
const char kAlphabetCapitalsLatin[] = "ABVGDEYoZhZIJKLMNOPRSTUFHTsChShSh'YEYuYa";
const char kAlphabetSmalls[] = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
const char kAlphabetSmallsLatin[] = "abvgdeyozhzijklmnoprstufhtschshsh'yeyuya";

TEST(Transliterate, WholeAlphabetAndWords) {
  struct Case {
    const char* label;
    const char* text;
    const char* latin;
  } cases[] = {
      {"capitals", kAlphabetCapitals, kAlphabetCapitalsLatin},
      {"small letters", kAlphabetSmalls, kAlphabetSmallsLatin},
      {"pike", "Щука", "Shuka"},
      {"volume: hard sign and yo", "объём", "ob'yom"},
      {"soft sign dropped", "Обь", "Ob"},
      {"other characters kept", "ул. Ленина 12/3, Main St", "ul. Lenina 12/3, Main St"},
      {"only soft signs", "ьЬ", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(TransliterateText(U16(c.text)), U16(c.latin));
  }
}

TEST(Transliterate, LettersOfTheOtherCyrillicAlphabets) {
  struct Case {
    const char* label;
    const char* text;
    const char* latin;
  } cases[] = {
      {"Ukrainian", "Ґалицька, Їжакевича, Єрмака, Київ", "Galitska, Yizhakevicha, Yermaka, Kiyiv"},
      {"Belarusian", "Ўздоў, вуліца Ўсходняя", "\u016Czdo\u016D, vulitsa \u016Cshodnyaya"},
      {"Serbian", "Ђурђевдан, Ћуприја, Његошева, Љубљана, Џон, Јована",
       "\u0110ur\u0111evdan, \u0106uprija, Njegosheva, Ljubljana, D\u017Eon, Jovana"},
      {"Macedonian", "Ѓорче, Ќерка, Ѕвездa, Ѝ, ѐ", "Gjorche, Kjerka, Dzvezda, \u00CC, \u00E8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(TransliterateText(U16(c.text)), U16(c.latin));
  }
  // No letter of the Cyrillic block's first part (U+0400..U+045F, with Ґ ґ) is left Cyrillic,
  // and none becomes more than the two characters the buffers allow for.
  std::vector<char16_t> letters;
  for (char16_t c = 0x0400; c <= 0x045F; ++c) letters.push_back(c);
  letters.push_back(0x0490);
  letters.push_back(0x0491);
  for (const char16_t c : letters) {
    SCOPED_TRACE(static_cast<int>(c));
    const char16_t* latin = CyrillicToLatin(c);
    ASSERT_NE(latin, nullptr);
    const std::u16string text(latin);
    EXPECT_LE(static_cast<int32_t>(text.size()), kMaxTransliteratedChars);
    for (const char16_t out : text) {
      EXPECT_FALSE(out >= 0x0400 && out <= 0x04FF);
    }
  }
}

TEST(Transliterate, ContextConvertsUnlessTheInterfaceIsRussian) {
  MapTextSetup setup;
  ASSERT_TRUE(setup.Ready());
  const std::u16string word = U16("Щука");
  std::vector<char16_t> buffer(TransliterationCapacity(4), u'#');

  setup.Context().codePageAnswer = 1252;
  int32_t length = -1;
  const char16_t* result = setup.Context().Transliterate(word.c_str(), length, buffer.data());
  EXPECT_EQ(result, buffer.data());
  EXPECT_EQ(length, 5);
  EXPECT_EQ(std::u16string(result), u"Shuka");

  setup.Context().codePageAnswer = 1251;
  length = -1;
  result = setup.Context().Transliterate(word.c_str(), length, buffer.data());
  EXPECT_EQ(result, word.c_str());  // the text itself, untouched
  EXPECT_EQ(length, 4);

  // An explicit length converts only that much.
  setup.Context().codePageAnswer = 1252;
  length = 2;
  result = setup.Context().Transliterate(word.c_str(), length, buffer.data());
  EXPECT_EQ(std::u16string(result, length), u"Shu");
  EXPECT_EQ(result[length], u'\0');

  length = -1;
  EXPECT_EQ(setup.Context().Transliterate(nullptr, length, buffer.data()), nullptr);
  EXPECT_EQ(length, 0);
}

TEST(Transliterate, NeverWritesPastTheOutputBuffer) {
  const std::u16string word = U16("Щука");  // Sh u k a: 5 characters
  struct Case {
    int32_t capacity;
    const char16_t* expected;
  } cases[] = {
      {1, u""}, {2, u""},  // "Sh" needs two places besides the terminator
      {3, u"Sh"}, {4, u"Shu"}, {6, u"Shuka"}, {9, u"Shuka"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    std::vector<char16_t> out(c.capacity + 4, u'#');
    const int32_t written =
        TransliterateInto(word.c_str(), -1, out.data(), c.capacity);
    EXPECT_EQ(std::u16string(out.data()), c.expected);
    EXPECT_EQ(written, static_cast<int32_t>(std::u16string(c.expected).size()));
    for (size_t i = c.capacity; i < out.size(); ++i) EXPECT_EQ(out[i], u'#') << i;
  }
  char16_t untouched = u'#';
  EXPECT_EQ(TransliterateInto(word.c_str(), -1, &untouched, 0), 0);
  EXPECT_EQ(untouched, u'#');
  EXPECT_EQ(TransliterateInto(word.c_str(), -1, nullptr, 10), 0);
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
  DrawText(setup.Context(), setup.Dc(), 10, 40, nullptr, 10.0, 0, 0, 0, false, street.c_str(), 3);
  ASSERT_EQ(setup.Texts().size(), 1u);
  EXPECT_EQ(setup.Texts()[0].text, street);
}

}  // namespace
