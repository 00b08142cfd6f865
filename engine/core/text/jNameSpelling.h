// The one spelling of a map name in the interface's letters. The map draws, the lists show and
// the guidance speaks a name through this rule, in the program and in every tool, so a street
// reads the same on the map, in the Recent list, in the search results and on the info screen.
//
// Cyrillic names keep their letters in an interface that shows Cyrillic (code page 1251) and
// are otherwise romanised by the rules of the alphabet they are written in, told from the
// letters only that alphabet has:
//   Russian     the romanisation of Russian road signs: х kh, ц ts, щ shch, й y, ё e, ю yu,
//               я ya; the hard and soft signs are dropped;
//   Ukrainian   the official national table: г h, и y, і i, ґ g, є ye/ie, ї yi/i, й y/i,
//               ю yu/iu, я ya/ia (the first form at a word's start), зг zgh, apostrophes dropped;
//   Belarusian  as Russian, with г h, і i, ў ŭ;
//   Serbian     the Serbian Latin alphabet: ђ đ, ж ž, ј j, љ lj, њ nj, ћ ć, х h, ц c, ч č,
//               џ dž, ш š;
//   Macedonian  the official romanisation: ѓ gj, ѕ dz, ќ kj, џ dzh, ж zh, х h, ц c, ч ch, ш sh.
// A name without letters of its own reads as Russian. A capital becomes a capital followed by
// small letters ("Щ" -> "Shch"), or all capitals inside a word written in capitals.
//
// Latin letters with diacritics stay where the program's font has a glyph of them
// (FontCharacters.h) and become the nearest letter it has otherwise ("ș" -> "s",
// "ấ" -> "â"), whatever the interface's letters. Every other character is kept.
//
// A name with several values (OpenStreetMap's ";" between them: "Retzer Bundesstraße;
// Ringstraße") shows them all, as street signs of such roads do: "Retzer Bundesstraße /
// Ringstraße". The map import stores names so; the rule keeps maps made before in line.
//
// A character becomes at most kMaxSpelledChars characters, so an output of
// kMaxSpelledChars x length + 1 characters always holds a whole name and its terminator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Which letters the interface shows names in.
enum class InterfaceLetters {
  kLatin,             // any interface but the Russian one
  kLatinAndCyrillic,  // code page 1251
};

// The letters of an interface code page.
InterfaceLetters InterfaceLettersOf(int codePage);

enum class CyrillicAlphabet { kRussian, kUkrainian, kBelarusian, kSerbian, kMacedonian };

// The alphabet a name's Cyrillic letters are read in.
CyrillicAlphabet DetectCyrillicAlphabet(std::u16string_view name);

// Largest output per input character ("щ" -> "shch").
inline constexpr int32_t kMaxSpelledChars = 4;

// Characters (terminator included) that hold the spelling of any text of length characters;
// 1 for a negative length.
constexpr int64_t SpellingCapacity(int32_t length) {
  return length > 0 ? int64_t{length} * kMaxSpelledChars + 1 : 1;
}

// The values of a name joined by " / ", each trimmed, empty and repeated ones left out; the
// name itself when it has one value.
std::u16string JoinNameValues(std::u16string_view name);

// The name as the interface shows it.
std::u16string SpellMapName(std::u16string_view name, InterfaceLetters letters);

// Whether SpellMapName would change the name at all.
bool SpellingChangesName(std::u16string_view name, InterfaceLetters letters);

// Spells length characters of name (length < 0: up to the NUL) into out, which holds capacity
// characters, and NUL-terminates it. A character whose spelling does not fit is left out with
// everything after it. Returns the characters written, terminator not counted; 0 and nothing
// written when out is null or capacity is not positive.
int32_t SpellMapNameInto(const char16_t* name, int32_t length, InterfaceLetters letters,
                         char16_t* out, int32_t capacity);
