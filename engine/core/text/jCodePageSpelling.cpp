/*
 * Fits a name to an 8-bit code page in up to three steps. A name the page holds whole is returned
 * unchanged. Otherwise SpellMapName respells it for the page's letters. Each letter the page still
 * lacks is then replaced by its bare Latin form from the table when the page holds that form, and
 * is kept as it is otherwise.
 */
#include "engine/core/text/jCodePageSpelling.h"

#include <iterator>

#include "engine/core/text/jNameSpelling.h"
#include "platform/Text.h"

namespace {

// Index 0 of kBareLatin is this character; the table covers U+00C0..U+017F, 192 entries, as the
// static_assert checks.
constexpr char16_t kFirstFolded = 0x00C0;
// U+00C0..U+017F without their marks; empty for the two signs among them (U+00D7, U+00F7).
// clang-format off
constexpr const char16_t* kBareLatin[] = {
    // U+00C0
    u"A", u"A", u"A", u"A", u"A", u"A", u"AE", u"C", u"E", u"E", u"E", u"E", u"I", u"I", u"I", u"I",
    u"D", u"N", u"O", u"O", u"O", u"O", u"O", u"", u"O", u"U", u"U", u"U", u"U", u"Y", u"TH", u"ss",
    u"a", u"a", u"a", u"a", u"a", u"a", u"ae", u"c", u"e", u"e", u"e", u"e", u"i", u"i", u"i", u"i",
    u"d", u"n", u"o", u"o", u"o", u"o", u"o", u"", u"o", u"u", u"u", u"u", u"u", u"y", u"th", u"y",
    // U+0100
    u"A", u"a", u"A", u"a", u"A", u"a", u"C", u"c", u"C", u"c", u"C", u"c", u"C", u"c", u"D", u"d",
    u"D", u"d", u"E", u"e", u"E", u"e", u"E", u"e", u"E", u"e", u"E", u"e", u"G", u"g", u"G", u"g",
    u"G", u"g", u"G", u"g", u"H", u"h", u"H", u"h", u"I", u"i", u"I", u"i", u"I", u"i", u"I", u"i",
    u"I", u"i", u"IJ", u"ij", u"J", u"j", u"K", u"k", u"k", u"L", u"l", u"L", u"l", u"L", u"l", u"L",
    u"l", u"L", u"l", u"N", u"n", u"N", u"n", u"N", u"n", u"n", u"N", u"n", u"O", u"o", u"O", u"o",
    u"O", u"o", u"OE", u"oe", u"R", u"r", u"R", u"r", u"R", u"r", u"S", u"s", u"S", u"s", u"S", u"s",
    u"S", u"s", u"T", u"t", u"T", u"t", u"T", u"t", u"U", u"u", u"U", u"u", u"U", u"u", u"U", u"u",
    u"U", u"u", u"U", u"u", u"W", u"w", u"Y", u"y", u"Y", u"Z", u"z", u"Z", u"z", u"Z", u"z", u"s",
};
// clang-format on
static_assert(std::size(kBareLatin) == 0x180 - kFirstFolded);

}  // namespace

const char16_t* LatinWithoutDiacritics(char16_t c) {
  if (c < kFirstFolded || c >= kFirstFolded + std::size(kBareLatin)) return nullptr;
  const char16_t* bare = kBareLatin[c - kFirstFolded];
  // An empty table entry marks a character with no bare form (the two signs), so null is returned
  // rather than an empty text.
  return *bare != u'\0' ? bare : nullptr;
}

std::u16string SpellForCodePage(std::u16string_view name, int codePage) {
  if (platform::CodePageCanHold(codePage, name)) return std::u16string(name);
  const std::u16string spelled = SpellMapName(name, InterfaceLettersOf(codePage));
  std::u16string out;
  out.reserve(spelled.size());
  for (const char16_t c : spelled) {
    // Each letter is tested alone, so a letter the page holds is kept even when others in the name
    // are lacking.
    const std::u16string_view one(&c, 1);
    if (platform::CodePageCanHold(codePage, one)) {
      out += c;
    } else if (const char16_t* bare = LatinWithoutDiacritics(c);
               bare != nullptr && platform::CodePageCanHold(codePage, bare)) {
      // A bare form may be several letters, and the whole form must fit the page: U+00DF gives
      // "ss".
      out += bare;
    } else {
      out += c;  // the code page's '?' when it is written
    }
  }
  return out;
}
