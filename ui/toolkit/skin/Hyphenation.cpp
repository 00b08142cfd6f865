/*
 * Decides whether a word may break before a given character, using vowel, letter and
 * closing-letter classes over Basic Latin, Latin-1 and Cyrillic letters compared in lowercase.
 */
#include "ui/toolkit/skin/Hyphenation.h"

#include <algorithm>

namespace toolkit {
namespace {

constexpr size_t kMinPartLetters = 2;

// Maps the capital ranges of Basic Latin, Latin-1 (skipping 0xD7) and Cyrillic to lowercase; other
// characters pass unchanged.
char16_t Lower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  return c;
}

bool IsVowel(char16_t c) {
  static constexpr std::u16string_view kVowels =
      u"aeiouyàáâãäåæèéêëìíîïòóôõöøùúûüýÿ"
      u"аеёиоуыэюяєіїў";
  return kVowels.find(Lower(c)) != std::u16string_view::npos;
}

bool IsLetter(char16_t c) {
  const char16_t l = Lower(c);
  return (l >= u'a' && l <= u'z') || (l >= 0xDF && l <= 0xFF && l != 0xF7) ||
         (l >= 0x0430 && l <= 0x045F) || l == 0x0491;
}

// Letters that close the syllable before them and never begin a line.
bool StaysWithThePrevious(char16_t c) {
  const char16_t l = Lower(c);
  return l == u'\u0439' || l == u'\u044C' || l == u'\u044A';
}

bool HasVowel(std::u16string_view part) { return std::any_of(part.begin(), part.end(), IsVowel); }

}  // namespace

// Checks run in order: both parts at least two letters, the whole word letters only, a vowel in
// each part, no break before й, ь or ъ, and a break right after one of them allowed. Worked:
// "подъезд" at 4 follows ъ, so true; "Приостанавливать" at 2 has no vowel in "Пр", so false.
bool CanHyphenateBefore(std::u16string_view word, size_t i) {
  if (i < kMinPartLetters || i + kMinPartLetters > word.size()) return false;
  const std::u16string_view head = word.substr(0, i);
  const std::u16string_view tail = word.substr(i);
  if (!std::all_of(word.begin(), word.end(), IsLetter)) return false;
  if (!HasVowel(head) || !HasVowel(tail)) return false;
  if (StaysWithThePrevious(word[i])) return false;
  if (StaysWithThePrevious(word[i - 1])) return true;
  // A consonant stays with the vowel after it.
  return IsVowel(word[i - 1]) || !IsVowel(word[i]);
}

}  // namespace toolkit
