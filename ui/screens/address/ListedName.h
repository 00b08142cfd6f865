// Names in lists are spelled as the map spells them (engine/core/text/jNameSpelling.h) and cut:
// under any interface but the Russian one (code page 1251) in Latin letters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace screens {

// Transliterated texts are cut to this many characters.
inline constexpr size_t kMaxTransliteratedChars = 512;

// Whether names listed under the code page are transliterated.
bool ListsTransliterated(int codePage);
// True, with the name's transliteration (cut) in latin, when names listed under the code page
// are transliterated and the transliteration succeeds; else false and latin is untouched.
bool TransliterateListedName(std::u16string_view name, std::u16string& latin, int codePage);
// The same under the interface code page.
bool TransliterateListedName(std::u16string_view name, std::u16string& latin);

// The name as a list shows it: its transliteration when there is one, else the name.
std::u16string ListedName(std::u16string_view name, int codePage);
std::u16string ListedName(std::u16string_view name);

}  // namespace screens
