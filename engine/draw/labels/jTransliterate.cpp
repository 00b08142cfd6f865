#include "engine/draw/labels/jTransliterate.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/draw/jDrawContext.h"

namespace {

// The interface code page whose texts are drawn as they are.
constexpr int kCyrillicCodePage = 1251;

// Capital letters U+0410..U+042F in order; the small letters U+0430..U+044F are the same in
// lower case.
constexpr const char16_t* kCapitals[32] = {
    u"A",  u"B",  u"V",  u"G", u"D", u"E",  u"Zh", u"Z",   // А Б В Г Д Е Ж З
    u"I",  u"J",  u"K",  u"L", u"M", u"N",  u"O",  u"P",   // И Й К Л М Н О П
    u"R",  u"S",  u"T",  u"U", u"F", u"H",  u"Ts", u"Ch",  // Р С Т У Ф Х Ц Ч
    u"Sh", u"Sh", u"'",  u"Y", u"",  u"E",  u"Yu", u"Ya",  // Ш Щ Ъ Ы Ь Э Ю Я
};
constexpr const char16_t* kSmalls[32] = {
    u"a",  u"b",  u"v",  u"g", u"d", u"e",  u"zh", u"z",
    u"i",  u"j",  u"k",  u"l", u"m", u"n",  u"o",  u"p",
    u"r",  u"s",  u"t",  u"u", u"f", u"h",  u"ts", u"ch",
    u"sh", u"sh", u"'",  u"y", u"",  u"e",  u"yu", u"ya",
};

// The letters of Ukrainian, Belarusian, Serbian and Macedonian beyond the Russian alphabet,
// U+0400..U+040F (capitals) and U+0450..U+045F (small letters) in order, written as their own
// Latin alphabets write them where those have a letter the font holds (Serbian Đ, Ć, Dž;
// Belarusian Ŭ), else as two letters; Ё is in the Russian table's place.
constexpr const char16_t* kExtraCapitals[16] = {
    u"\u00C8", u"Yo", u"\u0110", u"Gj", u"Ye", u"Dz", u"I", u"Yi",  // Ѐ Ё Ђ Ѓ Є Ѕ І Ї
    u"J", u"Lj", u"Nj", u"\u0106", u"Kj", u"\u00CC", u"\u016C", u"D\u017E",  // Ј Љ Њ Ћ Ќ Ѝ Ў Џ
};
constexpr const char16_t* kExtraSmalls[16] = {
    u"\u00E8", u"yo", u"\u0111", u"gj", u"ye", u"dz", u"i", u"yi",
    u"j", u"lj", u"nj", u"\u0107", u"kj", u"\u00EC", u"\u016D", u"d\u017E",
};
// Ukrainian Ґ ґ.
constexpr char16_t kGheUpturnedCapital = 0x0490;
constexpr char16_t kGheUpturnedSmall = 0x0491;

int32_t LengthUpToNul(const char16_t* text) {
  int32_t n = 0;
  while (n < INT32_MAX && text[n] != 0) ++n;
  return n;
}

}  // namespace

const char16_t* CyrillicToLatin(char16_t c) {
  if (c >= 0x0410 && c <= 0x042F) return kCapitals[c - 0x0410];
  if (c >= 0x0430 && c <= 0x044F) return kSmalls[c - 0x0430];
  if (c >= 0x0400 && c <= 0x040F) return kExtraCapitals[c - 0x0400];
  if (c >= 0x0450 && c <= 0x045F) return kExtraSmalls[c - 0x0450];
  if (c == kGheUpturnedCapital) return u"G";
  if (c == kGheUpturnedSmall) return u"g";
  return nullptr;
}

std::u16string TransliterateText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    const char16_t* latin = CyrillicToLatin(c);
    if (latin != nullptr) {
      out += latin;
    } else {
      out += c;
    }
  }
  return out;
}

int32_t TransliterateInto(const char16_t* text, int32_t length, char16_t* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  if (text == nullptr) {
    out[0] = 0;
    return 0;
  }
  if (length < 0) length = LengthUpToNul(text);
  // One place is kept for the terminator.
  const int32_t limit = capacity - 1;
  int32_t written = 0;
  for (int32_t i = 0; i < length; ++i) {
    const char16_t c = text[i];
    const char16_t* latin = CyrillicToLatin(c);
    if (latin == nullptr) {
      if (written + 1 > limit) break;
      out[written++] = c;
      continue;
    }
    int32_t n = 0;
    while (latin[n] != 0) ++n;
    if (written + n > limit) break;
    for (int32_t k = 0; k < n; ++k) out[written++] = latin[k];
  }
  out[written] = 0;
  return written;
}

const char16_t* jDrawContext::Transliterate(const char16_t* text, int32_t& length,
                                            char16_t* buffer) {
  if (text == nullptr) {
    length = 0;
    return text;
  }
  if (length < 0) length = LengthUpToNul(text);
  if (GetCodePage() == kCyrillicCodePage || buffer == nullptr) return text;
  // Callers size the buffer by TransliterationCapacity (twice the text and a terminator).
  const int64_t capacity = std::min<int64_t>(TransliterationCapacity(length), INT32_MAX);
  length = TransliterateInto(text, length, buffer, static_cast<int32_t>(capacity));
  return buffer;
}

std::u16string ConvertTextForDrawing(jDrawContext& context, const char16_t* text,
                                     int32_t length) {
  if (text == nullptr) return {};
  if (length < 0) length = LengthUpToNul(text);
  const int64_t capacity = TransliterationCapacity(length);
  if (capacity > INT32_MAX) return {};
  std::vector<char16_t> buffer(static_cast<size_t>(capacity), 0);
  int32_t converted = length;
  const char16_t* result = context.Transliterate(text, converted, buffer.data());
  if (result == nullptr || converted <= 0) return {};
  if (result == buffer.data()) {
    // Never read beyond what the buffer holds, whatever length the conversion reports.
    converted = std::min<int32_t>(converted, static_cast<int32_t>(capacity - 1));
  }
  return std::u16string(result, static_cast<size_t>(converted));
}
