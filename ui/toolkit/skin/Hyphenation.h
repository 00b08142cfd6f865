// Where a word too long for its line may be broken with a hyphen, by the sound rule of
// Russian typesetting, which reads Latin words well enough too: each part keeps a vowel and
// two letters at least, a break never falls before й, ь or ъ (they stay with the letter they
// follow, "подъ-езд"), and never between a consonant and the vowel after it ("Приоста-
// навливать", never "Пр-иостанавливать").
#pragma once

#include <cstddef>
#include <string_view>

namespace toolkit {

// Whether word may be broken before its character at index i (the hyphen ends the first part).
bool CanHyphenateBefore(std::u16string_view word, size_t i);

}  // namespace toolkit
