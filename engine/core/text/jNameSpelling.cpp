/*
 * Spells a map name in the interface's letters. Cyrillic is romanised by the alphabet the name's
 * letters point to, or kept when Cyrillic is shown. Latin letters that FontHasCharacter rejects
 * are folded to a near letter. ";"-separated values are joined with " / ". SpellMapNameInto does
 * all of this: it joins the values first, then detects one alphabet for the whole joined name,
 * then walks the characters, handing each piece to a SpellingWriter that refuses a piece that does
 * not fit, which ends the walk. SpellMapName sizes its buffer with SpellingCapacity and calls it,
 * and SpellingChangesName scans for the same triggers without writing. Every table is constant, so
 * no state is shared between calls.
 */
#include "engine/core/text/jNameSpelling.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/core/text/FontCharacters.h"

namespace {

// The only code page that keeps Cyrillic letters; every other value gives kLatin.
constexpr int kCyrillicCodePage = 1251;
// Separator between a stored name's values.
constexpr char16_t kValueSeparator = u';';
// Three characters for the one-character separator, no more than kMaxSpelledChars, so a joined
// name still fits the output bound.
constexpr std::u16string_view kShownSeparator = u" / ";

// One letter's Latin text: the first form at a word's start, the second elsewhere (the same for
// most letters).
struct Romanised {
  // Used when the previous character is neither a letter nor an apostrophe, or at index 0.
  const char16_t* initial;
  const char16_t* inner;
};

// Small letters а..я (U+0430..U+044F) as Russian road signs write them.
constexpr const char16_t* kRussian[32] = {
    u"a",  u"b",    u"v", u"g", u"d", u"e",  u"zh", u"z",   // а б в г д е ж з
    u"i",  u"y",    u"k", u"l", u"m", u"n",  u"o",  u"p",   // и й к л м н о п
    u"r",  u"s",    u"t", u"u", u"f", u"kh", u"ts", u"ch",  // р с т у ф х ц ч
    u"sh", u"shch", u"",  u"y", u"",  u"e",  u"yu", u"ya",  // ш щ ъ ы ь э ю я
};
// Small letters U+0450..U+045F beyond the Russian alphabet, in the spelling of the alphabet
// that has them; ё in the Russian table's place.
// clang-format off
constexpr const char16_t* kBeyondRussian[16] = {
    // ѐ       ё      ђ          ѓ          є      ѕ          і          ї
    u"\u00E8", u"e",  u"\u0111", u"gj",     u"ye", u"dz",     u"i",      u"yi",
    // ј       љ      њ          ћ          ќ      ѝ          ў          џ
    u"j",      u"lj", u"nj",     u"\u0107", u"kj", u"\u00EC", u"\u016D", u"d\u017E",
};
// clang-format on

struct Override {
  char16_t small;
  Romanised latin;
};

// Only the letters whose spelling differs from kRussian or kBeyondRussian; ґ is listed here, so
// Ukrainian names never reach RomaniseAt's final fallback for it.
constexpr Override kUkrainian[] = {
    {u'\u0433', {u"h", u"h"}},   {u'\u0438', {u"y", u"y"}},  {u'\u0439', {u"y", u"i"}},
    {u'\u0454', {u"ye", u"ie"}}, {u'\u0457', {u"yi", u"i"}}, {u'\u044E', {u"yu", u"iu"}},
    {u'\u044F', {u"ya", u"ia"}}, {u'\u0491', {u"g", u"g"}},
};
constexpr Override kBelarusian[] = {
    {u'\u0433', {u"h", u"h"}},
};
// ђ ћ ј љ њ џ already read as Serbian Latin in kBeyondRussian, so only the letters shared with
// Russian are replaced.
constexpr Override kSerbian[] = {
    {u'\u0436', {u"\u017E", u"\u017E"}}, {u'\u0445', {u"h", u"h"}},
    {u'\u0446', {u"c", u"c"}},           {u'\u0447', {u"\u010D", u"\u010D"}},
    {u'\u0448', {u"\u0161", u"\u0161"}},
};
// џ is overridden because kBeyondRussian gives the Serbian "dž"; ѓ ќ ѕ come from kBeyondRussian as
// they stand.
constexpr Override kMacedonian[] = {
    {u'\u0445', {u"h", u"h"}},
    {u'\u0446', {u"c", u"c"}},
    {u'\u045F', {u"dzh", u"dzh"}},
};

// Linear scan; the tables hold at most eight entries. Matches the small form, so callers must pass
// CyrillicSmall's result.
template <size_t N>
const Romanised* FindOverride(const Override (&table)[N], char16_t small) {
  for (const Override& o : table) {
    if (o.small == small) return &o.latin;
  }
  return nullptr;
}

// Ґ and ґ lie outside U+0400..U+045F, so each Cyrillic predicate adds them by hand.
constexpr char16_t kGheUpturnedCapital = 0x0490;
constexpr char16_t kGheUpturnedSmall = 0x0491;

// Other Cyrillic code points (U+0460 and up) are not letters here and pass through the spelling
// unchanged.
bool IsCyrillicLetter(char16_t c) {
  return (c >= 0x0400 && c <= 0x045F) || c == kGheUpturnedCapital || c == kGheUpturnedSmall;
}

bool IsCyrillicCapital(char16_t c) {
  return (c >= 0x0400 && c <= 0x042F) || c == kGheUpturnedCapital;
}

char16_t CyrillicSmall(char16_t c) {
  // А..Я to а..я: Щ U+0429 + 0x20 = щ U+0449.
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);
  // Ѐ..Џ to ѐ..џ: Ў U+040E + 0x50 = ў U+045E.
  if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);
  if (c == kGheUpturnedCapital) return kGheUpturnedSmall;
  return c;
}

// ASCII apostrophe, right single quotation mark and modifier letter apostrophe.
bool IsApostrophe(char16_t c) { return c == u'\'' || c == u'\u2019' || c == u'\u02BC'; }

bool IsLatinCapital(char16_t c) {
  // Latin-1 capitals À..Þ, leaving out the multiplication sign U+00D7.
  return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

// Latin-1 to Latin Extended-B without × and ÷; used for word starts and for telling capital words
// apart.
bool IsLetter(char16_t c) {
  return IsCyrillicLetter(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

// The capital of a small letter this file writes (ASCII, Latin-1 and the Latin Extended-A
// letters of the tables, whose capital is the code before).
char16_t LatinCapital(char16_t c) {
  // ASCII: 'h' becomes 'H'.
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  // Latin-1: è U+00E8 becomes È U+00C8; ÷ and ÿ are left alone.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  // Pairs whose capital is the code before: š U+0161 becomes Š U+0160, ŭ U+016D becomes Ŭ U+016C.
  if (c >= 0x100 && c <= 0x17F) return static_cast<char16_t>(c - 1);
  return c;
}

// The Latin Extended-B and Latin Extended Additional letters outside the font, each with the
// nearest text the font holds: the letter with as many of its marks as the font has, else its
// base letters (the Unicode decompositions of U+0180..U+024F and U+1E00..U+1EFF). Sorted.
struct Fold {
  char16_t from;
  const char16_t* to;
};
// Must stay sorted by from, because FoldedLatin searches it with lower_bound.
constexpr Fold kFolds[] = {
    {0x01A0, u"O"},       {0x01A1, u"o"},       {0x01AF, u"U"},       {0x01B0, u"u"},
    {0x01C4, u"D\u017D"}, {0x01C5, u"D\u017E"}, {0x01C6, u"d\u017E"}, {0x01C7, u"LJ"},
    {0x01C8, u"Lj"},      {0x01C9, u"lj"},      {0x01CA, u"NJ"},      {0x01CB, u"Nj"},
    {0x01CC, u"nj"},      {0x01CD, u"A"},       {0x01CE, u"a"},       {0x01CF, u"I"},
    {0x01D0, u"i"},       {0x01D1, u"O"},       {0x01D2, u"o"},       {0x01D3, u"U"},
    {0x01D4, u"u"},       {0x01D5, u"\u00DC"},  {0x01D6, u"\u00FC"},  {0x01D7, u"\u00DC"},
    {0x01D8, u"\u00FC"},  {0x01D9, u"\u00DC"},  {0x01DA, u"\u00FC"},  {0x01DB, u"\u00DC"},
    {0x01DC, u"\u00FC"},  {0x01DE, u"\u00C4"},  {0x01DF, u"\u00E4"},  {0x01E0, u"A"},
    {0x01E1, u"a"},       {0x01E2, u"\u00C6"},  {0x01E3, u"\u00E6"},  {0x01E6, u"G"},
    {0x01E7, u"g"},       {0x01E8, u"K"},       {0x01E9, u"k"},       {0x01EA, u"O"},
    {0x01EB, u"o"},       {0x01EC, u"O"},       {0x01ED, u"o"},       {0x01F0, u"j"},
    {0x01F1, u"DZ"},      {0x01F2, u"Dz"},      {0x01F3, u"dz"},      {0x01F4, u"G"},
    {0x01F5, u"g"},       {0x01F8, u"N"},       {0x01F9, u"n"},       {0x01FA, u"\u00C5"},
    {0x01FB, u"\u00E5"},  {0x01FC, u"\u00C6"},  {0x01FD, u"\u00E6"},  {0x01FE, u"\u00D8"},
    {0x01FF, u"\u00F8"},  {0x0200, u"A"},       {0x0201, u"a"},       {0x0202, u"A"},
    {0x0203, u"a"},       {0x0204, u"E"},       {0x0205, u"e"},       {0x0206, u"E"},
    {0x0207, u"e"},       {0x0208, u"I"},       {0x0209, u"i"},       {0x020A, u"I"},
    {0x020B, u"i"},       {0x020C, u"O"},       {0x020D, u"o"},       {0x020E, u"O"},
    {0x020F, u"o"},       {0x0210, u"R"},       {0x0211, u"r"},       {0x0212, u"R"},
    {0x0213, u"r"},       {0x0214, u"U"},       {0x0215, u"u"},       {0x0216, u"U"},
    {0x0217, u"u"},       {0x0218, u"S"},       {0x0219, u"s"},       {0x021A, u"T"},
    {0x021B, u"t"},       {0x021E, u"H"},       {0x021F, u"h"},       {0x0226, u"A"},
    {0x0227, u"a"},       {0x0228, u"E"},       {0x0229, u"e"},       {0x022A, u"\u00D6"},
    {0x022B, u"\u00F6"},  {0x022C, u"\u00D5"},  {0x022D, u"\u00F5"},  {0x022E, u"O"},
    {0x022F, u"o"},       {0x0230, u"O"},       {0x0231, u"o"},       {0x0232, u"Y"},
    {0x0233, u"y"},       {0x1E00, u"A"},       {0x1E01, u"a"},       {0x1E02, u"B"},
    {0x1E03, u"b"},       {0x1E04, u"B"},       {0x1E05, u"b"},       {0x1E06, u"B"},
    {0x1E07, u"b"},       {0x1E08, u"\u00C7"},  {0x1E09, u"\u00E7"},  {0x1E0A, u"D"},
    {0x1E0B, u"d"},       {0x1E0C, u"D"},       {0x1E0D, u"d"},       {0x1E0E, u"D"},
    {0x1E0F, u"d"},       {0x1E10, u"D"},       {0x1E11, u"d"},       {0x1E12, u"D"},
    {0x1E13, u"d"},       {0x1E14, u"\u0112"},  {0x1E15, u"\u0113"},  {0x1E16, u"\u0112"},
    {0x1E17, u"\u0113"},  {0x1E18, u"E"},       {0x1E19, u"e"},       {0x1E1A, u"E"},
    {0x1E1B, u"e"},       {0x1E1C, u"E"},       {0x1E1D, u"e"},       {0x1E1E, u"F"},
    {0x1E1F, u"f"},       {0x1E20, u"G"},       {0x1E21, u"g"},       {0x1E22, u"H"},
    {0x1E23, u"h"},       {0x1E24, u"H"},       {0x1E25, u"h"},       {0x1E26, u"H"},
    {0x1E27, u"h"},       {0x1E28, u"H"},       {0x1E29, u"h"},       {0x1E2A, u"H"},
    {0x1E2B, u"h"},       {0x1E2C, u"I"},       {0x1E2D, u"i"},       {0x1E2E, u"\u00CF"},
    {0x1E2F, u"\u00EF"},  {0x1E30, u"K"},       {0x1E31, u"k"},       {0x1E32, u"K"},
    {0x1E33, u"k"},       {0x1E34, u"K"},       {0x1E35, u"k"},       {0x1E36, u"L"},
    {0x1E37, u"l"},       {0x1E38, u"L"},       {0x1E39, u"l"},       {0x1E3A, u"L"},
    {0x1E3B, u"l"},       {0x1E3C, u"L"},       {0x1E3D, u"l"},       {0x1E3E, u"M"},
    {0x1E3F, u"m"},       {0x1E40, u"M"},       {0x1E41, u"m"},       {0x1E42, u"M"},
    {0x1E43, u"m"},       {0x1E44, u"N"},       {0x1E45, u"n"},       {0x1E46, u"N"},
    {0x1E47, u"n"},       {0x1E48, u"N"},       {0x1E49, u"n"},       {0x1E4A, u"N"},
    {0x1E4B, u"n"},       {0x1E4C, u"\u00D5"},  {0x1E4D, u"\u00F5"},  {0x1E4E, u"\u00D5"},
    {0x1E4F, u"\u00F5"},  {0x1E50, u"\u014C"},  {0x1E51, u"\u014D"},  {0x1E52, u"\u014C"},
    {0x1E53, u"\u014D"},  {0x1E54, u"P"},       {0x1E55, u"p"},       {0x1E56, u"P"},
    {0x1E57, u"p"},       {0x1E58, u"R"},       {0x1E59, u"r"},       {0x1E5A, u"R"},
    {0x1E5B, u"r"},       {0x1E5C, u"R"},       {0x1E5D, u"r"},       {0x1E5E, u"R"},
    {0x1E5F, u"r"},       {0x1E60, u"S"},       {0x1E61, u"s"},       {0x1E62, u"S"},
    {0x1E63, u"s"},       {0x1E64, u"\u015A"},  {0x1E65, u"\u015B"},  {0x1E66, u"\u0160"},
    {0x1E67, u"\u0161"},  {0x1E68, u"S"},       {0x1E69, u"s"},       {0x1E6A, u"T"},
    {0x1E6B, u"t"},       {0x1E6C, u"T"},       {0x1E6D, u"t"},       {0x1E6E, u"T"},
    {0x1E6F, u"t"},       {0x1E70, u"T"},       {0x1E71, u"t"},       {0x1E72, u"U"},
    {0x1E73, u"u"},       {0x1E74, u"U"},       {0x1E75, u"u"},       {0x1E76, u"U"},
    {0x1E77, u"u"},       {0x1E78, u"\u0168"},  {0x1E79, u"\u0169"},  {0x1E7A, u"\u016A"},
    {0x1E7B, u"\u016B"},  {0x1E7C, u"V"},       {0x1E7D, u"v"},       {0x1E7E, u"V"},
    {0x1E7F, u"v"},       {0x1E80, u"W"},       {0x1E81, u"w"},       {0x1E82, u"W"},
    {0x1E83, u"w"},       {0x1E84, u"W"},       {0x1E85, u"w"},       {0x1E86, u"W"},
    {0x1E87, u"w"},       {0x1E88, u"W"},       {0x1E89, u"w"},       {0x1E8A, u"X"},
    {0x1E8B, u"x"},       {0x1E8C, u"X"},       {0x1E8D, u"x"},       {0x1E8E, u"Y"},
    {0x1E8F, u"y"},       {0x1E90, u"Z"},       {0x1E91, u"z"},       {0x1E92, u"Z"},
    {0x1E93, u"z"},       {0x1E94, u"Z"},       {0x1E95, u"z"},       {0x1E96, u"h"},
    {0x1E97, u"t"},       {0x1E98, u"w"},       {0x1E99, u"y"},       {0x1E9B, u"s"},
    {0x1EA0, u"A"},       {0x1EA1, u"a"},       {0x1EA2, u"A"},       {0x1EA3, u"a"},
    {0x1EA4, u"\u00C2"},  {0x1EA5, u"\u00E2"},  {0x1EA6, u"\u00C2"},  {0x1EA7, u"\u00E2"},
    {0x1EA8, u"\u00C2"},  {0x1EA9, u"\u00E2"},  {0x1EAA, u"\u00C2"},  {0x1EAB, u"\u00E2"},
    {0x1EAC, u"A"},       {0x1EAD, u"a"},       {0x1EAE, u"\u0102"},  {0x1EAF, u"\u0103"},
    {0x1EB0, u"\u0102"},  {0x1EB1, u"\u0103"},  {0x1EB2, u"\u0102"},  {0x1EB3, u"\u0103"},
    {0x1EB4, u"\u0102"},  {0x1EB5, u"\u0103"},  {0x1EB6, u"A"},       {0x1EB7, u"a"},
    {0x1EB8, u"E"},       {0x1EB9, u"e"},       {0x1EBA, u"E"},       {0x1EBB, u"e"},
    {0x1EBC, u"E"},       {0x1EBD, u"e"},       {0x1EBE, u"\u00CA"},  {0x1EBF, u"\u00EA"},
    {0x1EC0, u"\u00CA"},  {0x1EC1, u"\u00EA"},  {0x1EC2, u"\u00CA"},  {0x1EC3, u"\u00EA"},
    {0x1EC4, u"\u00CA"},  {0x1EC5, u"\u00EA"},  {0x1EC6, u"E"},       {0x1EC7, u"e"},
    {0x1EC8, u"I"},       {0x1EC9, u"i"},       {0x1ECA, u"I"},       {0x1ECB, u"i"},
    {0x1ECC, u"O"},       {0x1ECD, u"o"},       {0x1ECE, u"O"},       {0x1ECF, u"o"},
    {0x1ED0, u"\u00D4"},  {0x1ED1, u"\u00F4"},  {0x1ED2, u"\u00D4"},  {0x1ED3, u"\u00F4"},
    {0x1ED4, u"\u00D4"},  {0x1ED5, u"\u00F4"},  {0x1ED6, u"\u00D4"},  {0x1ED7, u"\u00F4"},
    {0x1ED8, u"O"},       {0x1ED9, u"o"},       {0x1EDA, u"O"},       {0x1EDB, u"o"},
    {0x1EDC, u"O"},       {0x1EDD, u"o"},       {0x1EDE, u"O"},       {0x1EDF, u"o"},
    {0x1EE0, u"O"},       {0x1EE1, u"o"},       {0x1EE2, u"O"},       {0x1EE3, u"o"},
    {0x1EE4, u"U"},       {0x1EE5, u"u"},       {0x1EE6, u"U"},       {0x1EE7, u"u"},
    {0x1EE8, u"U"},       {0x1EE9, u"u"},       {0x1EEA, u"U"},       {0x1EEB, u"u"},
    {0x1EEC, u"U"},       {0x1EED, u"u"},       {0x1EEE, u"U"},       {0x1EEF, u"u"},
    {0x1EF0, u"U"},       {0x1EF1, u"u"},       {0x1EF2, u"Y"},       {0x1EF3, u"y"},
    {0x1EF4, u"Y"},       {0x1EF5, u"y"},       {0x1EF6, u"Y"},       {0x1EF7, u"y"},
    {0x1EF8, u"Y"},       {0x1EF9, u"y"},
};

const char16_t* FoldedLatin(char16_t c) {
  // Skips the search for ASCII, Latin-1 and everything below the first entry.
  if (c < kFolds[0].from) return nullptr;
  const Fold* end = kFolds + std::size(kFolds);
  // lower_bound gives the first entry at or past c; only an exact match counts. For example, ấ
  // U+1EA5 gives "â" and U+1EA5's missing neighbours give null.
  const Fold* found =
      std::lower_bound(kFolds, end, c, [](const Fold& f, char16_t v) { return f.from < v; });
  return found != end && found->from == c ? found->to : nullptr;
}

// Bounded at INT32_MAX so the count always fits the int32_t length it replaces.
int32_t LengthUpToNul(const char16_t* text) {
  int32_t n = 0;
  while (n < INT32_MAX && text[n] != 0) ++n;
  return n;
}

// Writes a name's spelling piece by piece into a bounded output.
class SpellingWriter {
 public:
  // One slot is kept back for the NUL that Finish writes. With capacity 5 the limit is 4: "Shch"
  // fits and the NUL lands at index 4. The caller guarantees capacity >= 1.
  SpellingWriter(char16_t* out, int32_t capacity) : m_out(out), m_limit(capacity - 1) {}

  // False, writing nothing, when the piece does not fit.
  bool Put(const char16_t* piece, bool capitalFirst, bool allCapitals) {
    int32_t n = 0;
    while (piece[n] != 0) ++n;
    // A piece is written whole or not at all, so a multi-letter spelling is never cut midway.
    if (m_written + n > m_limit) return false;
    for (int32_t k = 0; k < n; ++k) {
      // With capitalFirst, "shch" becomes "Shch"; with allCapitals it becomes "SHCH".
      const bool capital = allCapitals || (capitalFirst && k == 0);
      m_out[m_written++] = capital ? LatinCapital(piece[k]) : piece[k];
    }
    return true;
  }
  // A single kept character is copied with its case untouched.
  bool Put(char16_t c) {
    if (m_written + 1 > m_limit) return false;
    m_out[m_written++] = c;
    return true;
  }
  int32_t Finish() {
    // m_written never passes m_limit, so the terminator stays inside capacity.
    m_out[m_written] = 0;
    return m_written;
  }

 private:
  char16_t* m_out;
  int32_t m_limit;
  int32_t m_written = 0;
};

const Romanised* AlphabetOverride(CyrillicAlphabet alphabet, char16_t small) {
  switch (alphabet) {
    case CyrillicAlphabet::kUkrainian: return FindOverride(kUkrainian, small);
    case CyrillicAlphabet::kBelarusian: return FindOverride(kBelarusian, small);
    case CyrillicAlphabet::kSerbian: return FindOverride(kSerbian, small);
    case CyrillicAlphabet::kMacedonian: return FindOverride(kMacedonian, small);
    // Russian reads straight from kRussian and kBeyondRussian.
    case CyrillicAlphabet::kRussian: break;
  }
  return nullptr;
}

// The Latin text of the Cyrillic letter at text[i] read in alphabet.
const char16_t* RomaniseAt(const char16_t* text, int32_t i, CyrillicAlphabet alphabet) {
  // Tables are indexed by the small letter; the writer restores the case.
  const char16_t small = CyrillicSmall(text[i]);
  // An apostrophe does not start a word. In Ukrainian "Київ", ї follows К, so it takes the inner
  // "i", giving "Kyiv".
  const bool wordStart = i == 0 || !(IsLetter(text[i - 1]) || IsApostrophe(text[i - 1]));
  // Checked before the overrides so that г after з gives "gh" wherever it stands, even where the
  // table would give "h".
  if (alphabet == CyrillicAlphabet::kUkrainian && small == u'\u0433' && i > 0 &&
      CyrillicSmall(text[i - 1]) == u'\u0437') {
    return u"gh";  // зг: zgh, so it is not read as the letter zh
  }
  if (const Romanised* o = AlphabetOverride(alphabet, small)) {
    return wordStart ? o->initial : o->inner;
  }
  // After the overrides, every small letter in U+0430..U+045F has a table slot.
  if (small >= 0x0430 && small <= 0x044F) return kRussian[small - 0x0430];
  if (small >= 0x0450 && small <= 0x045F) return kBeyondRussian[small - 0x0450];
  // The only Cyrillic letter left after CyrillicSmall is ґ, reached in every alphabet but
  // Ukrainian.
  return u"g";  // ґ
}

// Whether the capital at text[i] stands in a word written in capitals.
bool InCapitalWord(const char16_t* text, int32_t length, int32_t i) {
  auto capital = [](char16_t c) { return IsCyrillicCapital(c) || IsLatinCapital(c); };
  // The next letter decides first: "ЩУКА" gives "SHCH..." and "Щука" gives "Shch...". A lone "Щ"
  // has no letter on either side and becomes "Shch".
  if (i + 1 < length && IsLetter(text[i + 1])) return capital(text[i + 1]);
  return i > 0 && IsLetter(text[i - 1]) && capital(text[i - 1]);
}

}  // namespace

InterfaceLetters InterfaceLettersOf(int codePage) {
  return codePage == kCyrillicCodePage ? InterfaceLetters::kLatinAndCyrillic
                                       : InterfaceLetters::kLatin;
}

// Collects which telling letters occur, then picks one alphabet in a fixed order of precedence.
CyrillicAlphabet DetectCyrillicAlphabet(std::u16string_view name) {
  bool serbian = false, macedonian = false, southSlavic = false, ukrainian = false;
  bool belarusianOnly = false, dottedI = false, russianOnly = false;
  for (const char16_t c : name) {
    switch (CyrillicSmall(c)) {
      case u'\u0452':
      case u'\u045B': serbian = true; break;  // ђ ћ
      case u'\u0453':
      case u'\u045C':
      case u'\u0455': macedonian = true; break;  // ѓ ќ ѕ
      case u'\u0459':
      case u'\u045A':
      case u'\u045F':
      case u'\u0458':  // љ њ џ ј
        southSlavic = true;
        break;
      case u'\u0454':
      case u'\u0457':
      case u'\u0491': ukrainian = true; break;       // є ї ґ
      case u'\u045E': belarusianOnly = true; break;  // ў
      case u'\u0456': dottedI = true; break;         // і
      case u'\u044B':
      case u'\u044D':
      case u'\u0451':
      case u'\u044A':  // ы э ё ъ
        russianOnly = true;
        break;
      default: break;
    }
  }
  // Macedonian comes first because its names also hold љ њ џ ј, which set southSlavic and would
  // otherwise read as Serbian.
  if (macedonian) return CyrillicAlphabet::kMacedonian;
  if (serbian || southSlavic) return CyrillicAlphabet::kSerbian;
  if (belarusianOnly) return CyrillicAlphabet::kBelarusian;
  if (ukrainian) return CyrillicAlphabet::kUkrainian;
  // і with letters Ukrainian lacks is Belarusian.
  if (dottedI) return russianOnly ? CyrillicAlphabet::kBelarusian : CyrillicAlphabet::kUkrainian;
  // Also the answer for names with no Cyrillic at all.
  return CyrillicAlphabet::kRussian;
}

std::u16string JoinNameValues(std::u16string_view name) {
  // With a single value the name is returned as it stands, without trimming.
  if (name.find(kValueSeparator) == std::u16string_view::npos) return std::u16string(name);
  std::vector<std::u16string_view> values;
  size_t start = 0;
  // The "<=" visits the empty value after a trailing ';'. After the last value, start passes
  // size() and the loop ends.
  while (start <= name.size()) {
    size_t end = name.find(kValueSeparator, start);
    if (end == std::u16string_view::npos) end = name.size();
    std::u16string_view value = name.substr(start, end - start);
    while (!value.empty() && value.front() == u' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == u' ') value.remove_suffix(1);
    // Exact, case-sensitive comparison; the first occurrence keeps its place. " A ;B; A;" splits
    // into "A", "B", "A" and "", and joins as "A / B". Only spaces are trimmed.
    if (!value.empty() && std::find(values.begin(), values.end(), value) == values.end()) {
      values.push_back(value);
    }
    start = end + 1;
  }
  std::u16string joined;
  for (const std::u16string_view value : values) {
    if (!joined.empty()) joined += kShownSeparator;
    joined += value;
  }
  return joined;
}

int32_t SpellMapNameInto(const char16_t* name, int32_t length, InterfaceLetters letters,
                         char16_t* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  SpellingWriter writer(out, capacity);
  // A null name gives an empty, terminated output.
  if (name == nullptr) return writer.Finish();
  if (length < 0) length = LengthUpToNul(name);
  // Joining never makes a name longer than the bound allows: a separator becomes three
  // characters.
  std::u16string joined;
  // joined must outlive the loop below, because name then points into it.
  if (std::u16string_view(name, static_cast<size_t>(length)).find(kValueSeparator) !=
      std::u16string_view::npos) {
    joined = JoinNameValues(std::u16string_view(name, static_cast<size_t>(length)));
    name = joined.c_str();
    length = static_cast<int32_t>(joined.size());
  }
  const bool romanise = letters == InterfaceLetters::kLatin;
  // Detected once over every value, so all values are read in one alphabet.
  const CyrillicAlphabet alphabet =
      romanise ? DetectCyrillicAlphabet(std::u16string_view(name, static_cast<size_t>(length)))
               : CyrillicAlphabet::kRussian;
  // Apostrophes are dropped only in these alphabets, and only between two Cyrillic letters (the
  // condition below).
  const bool dropsApostrophes =
      alphabet == CyrillicAlphabet::kUkrainian || alphabet == CyrillicAlphabet::kBelarusian;
  for (int32_t i = 0; i < length; ++i) {
    const char16_t c = name[i];
    bool fits = true;
    if (romanise && IsCyrillicLetter(c)) {
      const bool capital = IsCyrillicCapital(c);
      fits = writer.Put(RomaniseAt(name, i, alphabet), capital,
                        capital && InCapitalWord(name, length, i));
    } else if (romanise && dropsApostrophes && IsApostrophe(c) && i > 0 && i + 1 < length &&
               IsCyrillicLetter(name[i - 1]) && IsCyrillicLetter(name[i + 1])) {
      // Skips the fits check; nothing is written for the apostrophe.
      continue;
    } else if (const char16_t* folded = FontHasCharacter(c) ? nullptr : FoldedLatin(c)) {
      fits = writer.Put(folded, false, false);
    } else {
      fits = writer.Put(c);
    }
    // Stopping at the first refused piece means the output is the spelling of a prefix of the
    // name, never one with a gap.
    if (!fits) break;
  }
  return writer.Finish();
}

std::u16string SpellMapName(std::u16string_view name, InterfaceLetters letters) {
  // Longer names than an int32_t output can hold are cut; no map holds one.
  const auto length =
      static_cast<int32_t>(std::min<size_t>(name.size(), (INT32_MAX - 1) / kMaxSpelledChars));
  const int64_t capacity = SpellingCapacity(length);
  // Sized for the worst case, then cut back to the characters actually written.
  std::u16string out(static_cast<size_t>(capacity), u'\0');
  const int32_t written =
      SpellMapNameInto(name.data(), length, letters, out.data(), static_cast<int32_t>(capacity));
  out.resize(static_cast<size_t>(written));
  return out;
}

bool SpellingChangesName(std::u16string_view name, InterfaceLetters letters) {
  // Stops at the first character that triggers a change: a separator; in a Latin interface, any
  // Cyrillic letter or apostrophe; or a letter the font lacks that kFolds can fold.
  for (const char16_t c : name) {
    if (c == kValueSeparator) return true;
    if (letters == InterfaceLetters::kLatin && (IsCyrillicLetter(c) || IsApostrophe(c))) {
      return true;
    }
    if (!FontHasCharacter(c) && FoldedLatin(c) != nullptr) return true;
  }
  return false;
}
