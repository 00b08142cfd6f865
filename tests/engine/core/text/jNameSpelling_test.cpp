/*
 * Tests SpellMapName, which rewrites a map name for the letters an interface can show. With Latin
 * only, Cyrillic is transliterated by the rules of the alphabet found in the name's own letters,
 * and Latin letters lose only the marks the font lacks. Values separated by semicolons are joined
 * with " / ". SpellMapNameInto writes the same spelling into a caller's buffer and stops at its
 * capacity, and SpellingCapacity and kMaxSpelledChars bound how far a spelling can grow.
 */
#include "engine/core/text/jNameSpelling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/text/FontCharacters.h"
#include "platform/Text.h"

namespace {

std::u16string U16(const char* utf8) { return platform::Utf8ToUtf16(utf8); }

struct Case {
  const char* label;
  const char* name;
  const char* latin;
};

// Spells each case with the given letters and compares it as UTF-8, labelling any failure with the
// case.
void ExpectSpellings(const std::vector<Case>& cases, InterfaceLetters letters) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(platform::Utf16ToUtf8(SpellMapName(U16(c.name), letters)), c.latin);
  }
}

// Ж is ZH, Х is KH, Ц is TS, Щ is SHCH, Ю is YU and Я is YA, Ъ and Ь vanish, and Ё and Э become E.
// A capital followed by small letters keeps only its first letter capital (Щукинская gives
// Shchukinskaya), while a word all in capitals stays all in capitals.
TEST(NameSpelling, RussianAsRoadSignsWriteIt) {
  ExpectSpellings(
      {
          {"capitals", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ",
           "ABVGDEEZHZIYKLMNOPRSTUFKHTSCHSHSHCHYEYUYA"},  // a word in capitals
          {"small letters", "абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
           "abvgdeezhziyklmnoprstufkhtschshshchyeyuya"},
          {"yo is e", "улица Королёва", "ulitsa Koroleva"},
          {"signs dropped", "Подъездной переулок, Обь", "Podezdnoy pereulok, Ob"},
          {"word in capitals", "ЩУКИНСКАЯ ул.", "SHCHUKINSKAYA ul."},
          {"capital before small", "Щукинская", "Shchukinskaya"},
          {"other characters kept", "ул. Ленина 12/3, Main St", "ul. Lenina 12/3, Main St"},
          {"empty", "", ""},
      },
      InterfaceLetters::kLatin);
}

// Serbian becomes Latin with č, ć, đ, š and ž and the digraphs Nj, Lj and Dž. In Ukrainian, ї and
// є give Yi and Ye at the start of a word, the apostrophe is dropped and зг gives zgh. Belarusian
// ў gives ŭ and г gives h. Macedonian ѓ, ќ, ѕ and џ give gj, kj, dz and dzh.
TEST(NameSpelling, EachAlphabetByItsOwnRules) {
  ExpectSpellings(
      {
          {"Serbian", "Радичевића, Ђурђевдан, Његошева, Љубљана, Џона Кенедија, Чачак",
           "Radi\u010Devi\u0107a, \u0110ur\u0111evdan, Njego\u0161eva, Ljubljana, D\u017Eona "
           "Kenedija, \u010Ca\u010Dak"},
          {"Serbian capitals", "ЉУБЕ ЖИВКОВИЋА", "LJUBE \u017DIVKOVI\u0106A"},
          {"Ukrainian", "вулиця Хрещатик, Київ, Їжакевича, Єрмака, Ґалицька",
           "vulytsia Khreshchatyk, Kyiv, Yizhakevycha, Yermaka, Galytska"},
          {"Ukrainian apostrophe and zgh", "Знам'янка, Згурівка", "Znamianka, Zghurivka"},
          {"Belarusian", "вуліца Ўсходняя, Мінск, Гродна",
           "vulitsa \u016Cskhodnyaya, Minsk, Hrodna"},
          {"Macedonian", "Ѓорче Петров, Ќерка, Ѕвезда, Џамија",
           "Gjorche Petrov, Kjerka, Dzvezda, Dzhamija"},
      },
      InterfaceLetters::kLatin);
}

// The alphabet is chosen by letters that only one alphabet has, so a name made of letters shared
// with Russian counts as Russian. A Cyrillic і alongside ы means Belarusian rather than Ukrainian.
TEST(NameSpelling, AlphabetToldFromItsOwnLetters) {
  struct AlphabetCase {
    const char* name;
    CyrillicAlphabet alphabet;
  } cases[] = {
      {"Невский проспект", CyrillicAlphabet::kRussian},
      {"Цара Душана", CyrillicAlphabet::kRussian},  // nothing only Serbian has
      {"Краља Петра", CyrillicAlphabet::kSerbian},
      {"Ћирила и Методија", CyrillicAlphabet::kSerbian},
      {"Ѓорче Петров", CyrillicAlphabet::kMacedonian},
      {"Київ", CyrillicAlphabet::kUkrainian},
      {"Ірпінь", CyrillicAlphabet::kUkrainian},
      {"Ўздоў", CyrillicAlphabet::kBelarusian},
      {"вуліца Быкава", CyrillicAlphabet::kBelarusian},  // і with ы
  };
  for (const AlphabetCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DetectCyrillicAlphabet(U16(c.name)), c.alphabet);
  }
}

// Letters the font holds stay unchanged. Ș and Ț lose their comma below. Vietnamese letters lose
// only the marks the font lacks: ố becomes ô, ạ becomes a, and ư, ờ and ợ become u, o and o.
TEST(NameSpelling, LatinKeepsTheMarksTheFontHas) {
  const std::vector<Case> cases = {
      {"Latin-1 and Extended-A kept", "Plaça Catalunya, Große Straße, Łódź, Şişli, Żółć",
       "Plaça Catalunya, Große Straße, Łódź, Şişli, Żółć"},
      {"comma below becomes the base letter", "Strada Ștefan cel Mare, Țară",
       "Strada Stefan cel Mare, Tară"},
      {"Vietnamese keeps the marks the font has", "Phố Hàng Bạc, Đường Lê Lợi",
       "Phô Hàng Bac, Đuong Lê Loi"},
  };
  // The same under both interfaces: the font decides, not the language.
  ExpectSpellings(cases, InterfaceLetters::kLatin);
  ExpectSpellings(cases, InterfaceLetters::kLatinAndCyrillic);
}

TEST(NameSpelling, RussianInterfaceKeepsCyrillic) {
  for (const char* name : {"улица Королёва", "Радичевића", "Знам'янка", "Ўздоў"}) {
    SCOPED_TRACE(name);
    // With Latin and Cyrillic allowed, a name in any of these alphabets is left untouched.
    // SpellingChangesName reports whether SpellMapName would alter the name: false here, true
    // under Latin only, and false for plain Latin text.
    EXPECT_EQ(SpellMapName(U16(name), InterfaceLetters::kLatinAndCyrillic), U16(name));
    EXPECT_FALSE(SpellingChangesName(U16(name), InterfaceLetters::kLatinAndCyrillic));
    EXPECT_TRUE(SpellingChangesName(U16(name), InterfaceLetters::kLatin));
  }
  EXPECT_FALSE(SpellingChangesName(u"Main St", InterfaceLetters::kLatin));
  // Code page 1251 gives the Latin-and-Cyrillic interface and 1252 gives Latin only.
  EXPECT_EQ(InterfaceLettersOf(1251), InterfaceLetters::kLatinAndCyrillic);
  EXPECT_EQ(InterfaceLettersOf(1252), InterfaceLetters::kLatin);
}

TEST(NameSpelling, EveryLetterEndsInTheFontWithinTheBound) {
  // Every Cyrillic letter the maps carry and every Latin letter up to Latin Extended Additional
  // becomes characters the font holds (or is kept when nothing nearer exists), never more than
  // the bound, and no Cyrillic stays in a Latin spelling.
  for (char16_t c = 0x0041; c <= 0x1EFF; ++c) {
    const bool cyrillic = (c >= 0x0400 && c <= 0x045F) || c == 0x0490 || c == 0x0491;
    const bool latin = c <= 0x024F || c >= 0x1E00;
    if (!cyrillic && !latin) continue;
    SCOPED_TRACE(static_cast<int>(c));
    const std::u16string spelled = SpellMapName(std::u16string(1, c), InterfaceLetters::kLatin);
    // kMaxSpelledChars bounds the spelling of any single character.
    EXPECT_LE(static_cast<int32_t>(spelled.size()), kMaxSpelledChars);
    for (const char16_t out : spelled) {
      EXPECT_FALSE(out >= 0x0400 && out <= 0x04FF);
      if (cyrillic) {
        EXPECT_TRUE(FontHasCharacter(out));
      }
    }
  }
}

// Maps made before names were joined at import show a name's values the same way.
TEST(NameSpelling, SeveralValuesAreShownJoined) {
  ExpectSpellings(
      {
          {"two values", "Retzer Bundesstraße; Ringstraße", "Retzer Bundesstraße / Ringstraße"},
          {"spaces and empty values", " A ;; B;", "A / B"},
          {"repeated value", "Rue Grimaldi;Rue Grimaldi", "Rue Grimaldi"},
          {"only separators", ";;", ""},
          {"Cyrillic values", "улица Ленина;проспект Мира", "ulitsa Lenina / prospekt Mira"},
      },
      InterfaceLetters::kLatin);
  // Under the Cyrillic interface the values are still joined, but their letters are kept.
  EXPECT_EQ(SpellMapName(u"улица Ленина;Щука", InterfaceLetters::kLatinAndCyrillic),
            u"улица Ленина / Щука");
  EXPECT_EQ(JoinNameValues(u"One name"), u"One name");
  // The joined form still fits the bound: "щ;ш" is "shch / sh".
  const std::u16string name = u"щ;ш";
  // SpellingCapacity(3) sizes a buffer for a three-character name. The joined spelling, 9
  // characters, fits it with its terminator, and the return value counts written characters
  // without the terminator.
  std::vector<char16_t> out(SpellingCapacity(3), u'#');
  EXPECT_EQ(SpellMapNameInto(name.c_str(), 3, InterfaceLetters::kLatin, out.data(),
                             static_cast<int32_t>(out.size())),
            9);
  EXPECT_EQ(std::u16string(out.data()), u"shch / sh");
}

TEST(NameSpelling, NeverWritesPastTheOutputBuffer) {
  const std::u16string word = U16("Щука");  // Shch u k a: 7 characters
  struct BufferCase {
    int32_t capacity;
    const char16_t* expected;
  } cases[] = {
      {1, u""},     {4, u""},  // "Shch" needs four places besides the terminator
      {5, u"Shch"}, {6, u"Shchu"}, {8, u"Shchuka"}, {12, u"Shchuka"},
  };
  // Capacity includes the terminator, and a letter's spelling is written whole or not at all.
  // Capacity 4 cannot fit "Shch" with its terminator, so the result is empty. From 8 upward the
  // whole seven-character word fits.
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(c.capacity);
    // Four '#' cells past the capacity catch any write beyond it.
    std::vector<char16_t> out(c.capacity + 4, u'#');
    const int32_t written =
        SpellMapNameInto(word.c_str(), -1, InterfaceLetters::kLatin, out.data(), c.capacity);
    EXPECT_EQ(std::u16string(out.data()), c.expected);
    EXPECT_EQ(written, static_cast<int32_t>(std::u16string(c.expected).size()));
    for (size_t i = c.capacity; i < out.size(); ++i) EXPECT_EQ(out[i], u'#') << i;
  }
  char16_t untouched = u'#';
  // A capacity of zero or a null output returns 0 without writing anything. A null name with room
  // writes just the terminator.
  EXPECT_EQ(SpellMapNameInto(word.c_str(), -1, InterfaceLetters::kLatin, &untouched, 0), 0);
  EXPECT_EQ(untouched, u'#');
  EXPECT_EQ(SpellMapNameInto(word.c_str(), -1, InterfaceLetters::kLatin, nullptr, 10), 0);
  char16_t empty[2] = {u'#', u'#'};
  EXPECT_EQ(SpellMapNameInto(nullptr, -1, InterfaceLetters::kLatin, empty, 2), 0);
  EXPECT_EQ(empty[0], u'\0');
}

}  // namespace
