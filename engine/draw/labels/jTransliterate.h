// Cyrillic to Latin transliteration of map texts. Map texts are mostly Russian; when the
// interface is not Russian the draw context writes them in Latin letters so a face without
// Cyrillic glyphs can show them (the screen level replaces this with a conversion through the
// interface code page). The table covers the Cyrillic letters of Russian, Ukrainian,
// Belarusian, Serbian and Macedonian, so no Cyrillic letter is left inside a Latin name.
// Capital and small letters map one to one ("Щ" -> "Sh", "щ" -> "sh", "Ћ" -> "Ć"); the hard sign
// becomes an apostrophe, the soft sign is dropped, and every other character is kept.
//
// A letter becomes at most two characters, so an output of 2 x length + 1 characters always
// holds a whole text and its terminator; every writer here is bounded by the capacity it is
// given and never writes past it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class jDrawContext;

// Largest output per input character.
inline constexpr int32_t kMaxTransliteratedChars = 2;

// Output characters (terminator included) that hold the transliteration of any text of length
// characters; 1 for a negative length.
constexpr int64_t TransliterationCapacity(int32_t length) {
  return length > 0 ? int64_t{length} * kMaxTransliteratedChars + 1 : 1;
}

// The Latin text of a Cyrillic letter of the table ("" for the soft sign), or null for any other
// character, which is kept as it is.
const char16_t* CyrillicToLatin(char16_t c);

// The whole text transliterated.
std::u16string TransliterateText(std::u16string_view text);

// Transliterates length characters of text (length < 0: up to the NUL) into out, which holds
// capacity characters, and NUL-terminates it. A letter whose Latin text does not fit is left
// out with everything after it. Returns the characters written, terminator not counted; 0 and
// nothing written when out is null or capacity is not positive.
int32_t TransliterateInto(const char16_t* text, int32_t length, char16_t* out, int32_t capacity);

// The text as the context's conversion gives it for drawing (jDrawContext::Transliterate or the
// upper level's replacement), with a buffer sized so that no conversion can overrun it.
// length < 0: up to the NUL. An empty result for a null text.
std::u16string ConvertTextForDrawing(jDrawContext& context, const char16_t* text, int32_t length);
