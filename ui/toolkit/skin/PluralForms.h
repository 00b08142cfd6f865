// Counted words in the interface language: "1 point", "2 points"; "1 точка", "2 точки",
// "5 точек". A counted word is three skin texts, "@<word>_one", "@<word>_few" and
// "@<word>_many", one per plural form; English reads only the first and the last (its "few"
// text is its "many" text), Russian all three.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace toolkit {

enum class PluralForm { kOne, kFew, kMany };

// The plural form a count takes in the language of code page codePage (1251 Russian, any
// other English).
PluralForm PluralFormOf(int64_t count, int codePage);

// The skin key of word's form: "@point_few".
std::u16string PluralKey(std::u16string_view word, PluralForm form);

// The counted word's text for count in the current interface language (CLangManager).
std::u16string CountedWord(std::u16string_view word, int64_t count);

}  // namespace toolkit
