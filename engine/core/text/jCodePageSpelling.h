// A name in the letters of a map's 8-bit code page, for the texts a map stores in it (labels,
// points of interest, place names, its title). A letter the code page lacks becomes the
// nearest it has rather than '?': the name is first spelled by the one rule that shows map
// names (jNameSpelling.h) in the code page's letters, which romanises Cyrillic for a Latin
// page and keeps it for 1251, and a Latin letter with diacritics the page still lacks then
// loses them ("ć" -> "c", "ő" -> "o", "ł" -> "l", "ß" -> "ss" for 1251). A name the page holds
// whole is kept as it is; what has no nearer letter is left to the code page's '?'.
#pragma once

#include <string>
#include <string_view>

std::u16string SpellForCodePage(std::u16string_view name, int codePage);

// The letters of a Latin letter with diacritics without them ("Ő" -> "O", "æ" -> "ae"), or null
// for any other character (U+00C0..U+017F are known).
const char16_t* LatinWithoutDiacritics(char16_t c);
