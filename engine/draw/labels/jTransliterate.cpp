/*
 * Converts a map text into the interface's letters for drawing. jDrawContext::Transliterate writes
 * into the caller's buffer only when the spelling rule changes the name, and otherwise returns the
 * input pointer. ConvertTextForDrawing sizes that buffer, calls the context's conversion and
 * copies the result into a std::u16string.
 */
#include "engine/draw/labels/jTransliterate.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

#include "engine/draw/jDrawContext.h"

namespace {

// Stops at INT32_MAX, so the count always fits the int32_t length it is stored in.
int32_t LengthUpToNul(const char16_t* text) {
  int32_t n = 0;
  while (n < INT32_MAX && text[n] != 0) ++n;
  return n;
}

}  // namespace

const char16_t* jDrawContext::Transliterate(const char16_t* text, int32_t& length,
                                            char16_t* buffer) {
  if (text == nullptr) {
    length = 0;
    return text;
  }
  if (length < 0) length = LengthUpToNul(text);
  const InterfaceLetters letters = InterfaceLettersOf(GetCodePage());
  // With no buffer, or when the spelling leaves the name unchanged, the input pointer comes back
  // and length is only resolved from a negative value.
  if (buffer == nullptr ||
      !SpellingChangesName(std::u16string_view(text, static_cast<size_t>(length)), letters)) {
    return text;
  }
  // Callers size the buffer by TransliterationCapacity.
  const int64_t capacity = std::min<int64_t>(TransliterationCapacity(length), INT32_MAX);
  length = SpellMapNameInto(text, length, letters, buffer, static_cast<int32_t>(capacity));
  return buffer;
}

std::u16string ConvertTextForDrawing(jDrawContext& context, const char16_t* text,
                                     int32_t length) {
  if (text == nullptr) return {};
  if (length < 0) length = LengthUpToNul(text);
  const int64_t capacity = TransliterationCapacity(length);
  // A capacity that int32_t cannot hold gives an empty result instead of a truncated buffer.
  if (capacity > INT32_MAX) return {};
  // A name's buffer on the stack: every label drawn or measured converts its text.
  constexpr int64_t kSmall = 128;
  char16_t small[kSmall] = {};
  std::vector<char16_t> large;
  char16_t* buffer = small;
  // Capacities up to 128 use the stack array. Larger ones use a zero-filled vector that lives
  // until the string is built.
  if (capacity > kSmall) {
    large.assign(static_cast<size_t>(capacity), 0);
    buffer = large.data();
  }
  int32_t converted = length;
  const char16_t* result = context.Transliterate(text, converted, buffer);
  // A null result or a non-positive length yields an empty string.
  if (result == nullptr || converted <= 0) return {};
  if (result == buffer) {
    // Never read beyond what the buffer holds, whatever length the conversion reports.
    converted = std::min<int32_t>(converted, static_cast<int32_t>(capacity - 1));
  }
  return std::u16string(result, static_cast<size_t>(converted));
}
