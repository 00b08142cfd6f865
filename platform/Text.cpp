/*
 * Converts between UTF-8, UTF-16 and the 1251 and 1252 code pages, whose lower halves are ASCII
 * and whose upper halves come from 128-entry tables. Decoding indexes a table by byte, and
 * encoding searches that table for the character; any 8-bit code page other than 1251 uses the
 * 1252 table. UTF-8 goes through Utf8ToUtf16 and Utf16ToUtf8, which turn malformed sequences and
 * lone surrogates into U+FFFD. The counting buffer functions convert the whole string first and
 * then copy it, and case mapping shifts fixed Latin-1 and Cyrillic ranges.
 */
#include "platform/Text.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

// Upper halves (0x80-0xFF) of the two code pages. Bytes the code page leaves undefined map to
// the C1 control of the same number, so every byte decodes and encodes back to itself.
constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

constexpr std::array<char16_t, 128> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF};

constexpr char16_t kReplacement = 0xFFFD;

const std::array<char16_t, 128>& HighTable(int codePage) {
  return codePage == kCodePageCyrillic ? kCp1251High : kCp1252High;
}

// Returns the byte for c, or -1 when the code page has none.
int EncodeByte(int codePage, char16_t c) {
  // Below 0x80 both 8-bit pages map a character to its own byte.
  if (c < 0x80) return c;
  const auto& table = HighTable(codePage);
  // A linear scan, so EncodeCodePage and CodePageCanHold cost up to 128 comparisons for each
  // non-ASCII character.
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] == c) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// e.g. U+0416 takes the two-byte branch: 0xC0|(0x416>>6) is 0xD0 and 0x80|(0x416&0x3F) is 0x96.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Code points above U+FFFF become a surrogate pair; e.g. for U+1F600, subtracting 0x10000 leaves
// 0xF600, giving high 0xD800+0x3D = 0xD83D and low 0xDC00+0x200 = 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

}  // namespace

bool IsSupportedCodePage(int codePage) {
  return codePage == kCodePageCyrillic || codePage == kCodePageWestern || codePage == kCodePageUtf8;
}

std::u16string WidenAscii(std::string_view text) {
  std::u16string out(text.size(), u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Reserving by byte count is enough, because UTF-8 input never yields more UTF-16 units than it
  // has bytes.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // The lead byte decides how many continuation bytes follow and the smallest code point that
    // length may encode; stray continuation bytes (0x80-0xBF) and 0xF8-0xFF take the replacement
    // branch.
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F, minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F, minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07, minimum = 0x10000;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
    }
    // Rejects truncated sequences, overlong forms (e.g. C0 80 decodes to 0, which is below the
    // 0x80 minimum), values past U+10FFFF and encoded surrogates.
    if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += kReplacement;
      // A complete but rejected sequence is skipped whole; a broken one resumes at the byte that
      // broke it, which may start a new sequence: E2 41 gives U+FFFD, then 'A'.
      i = ok ? j : std::max(j, i + 1);
      continue;
    }
    AppendUtf16(out, cp);
    i = j;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // The unit count is only a lower bound here, since non-ASCII units grow to two or three bytes.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate followed by a low one combines into one code point; a surrogate in any
    // other position becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string DecodeCodePage(int codePage, std::string_view text) {
  std::u16string out;
  DecodeCodePage(codePage, text, out);
  return out;
}

void DecodeCodePage(int codePage, std::string_view text, std::u16string& out) {
  if (codePage == kCodePageUtf8) {
    out = Utf8ToUtf16(text);
    return;
  }
  const auto& table = HighTable(codePage);
  // A byte a character: sized once and written in place, the caller's buffer reused.
  out.resize(text.size());
  char16_t* to = out.data();
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    *to++ = b < 0x80 ? static_cast<char16_t>(b) : table[b - 0x80];
  }
}

std::string EncodeCodePage(int codePage, std::u16string_view text) {
  if (codePage == kCodePageUtf8) return Utf16ToUtf8(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const int b = EncodeByte(codePage, text[i]);
    // A character the page lacks, surrogates included, becomes '?'.
    out += b < 0 ? '?' : static_cast<char>(b);
    // A surrogate pair is one character: one '?' for it.
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    }
  }
  return out;
}

bool CodePageCanHold(int codePage, std::u16string_view text) {
  // The check goes unit by unit, and a surrogate has no byte in either 8-bit page, so any text
  // with a character above U+FFFF fails it.
  if (codePage == kCodePageUtf8) return true;
  return std::all_of(text.begin(), text.end(),
                     [codePage](char16_t c) { return EncodeByte(codePage, c) >= 0; });
}

int MultiByteToWide(int codePage, const char* src, int srcLength, char16_t* dst, int capacity) {
  if (src == nullptr || capacity < 0) return 0;
  // A negative srcLength counts the terminator too, so the result includes it: "ab" with -1
  // converts 3 bytes and returns 3 in 1252.
  const size_t length = srcLength < 0 ? std::char_traits<char>::length(src) + 1
                                      : static_cast<size_t>(srcLength);
  const std::u16string wide = DecodeCodePage(codePage, std::string_view(src, length));
  const int needed = static_cast<int>(wide.size());
  // With capacity 0 the size comes back without dst being touched, so dst may be null.
  if (capacity == 0) return needed;
  if (dst == nullptr || needed > capacity) return 0;
  std::copy(wide.begin(), wide.end(), dst);
  return needed;
}

int WideToMultiByte(int codePage, const char16_t* src, int srcLength, char* dst, int capacity) {
  if (src == nullptr || capacity < 0) return 0;
  // In UTF-8 the byte count can exceed srcLength: u"é" is one unit but needs two bytes.
  const size_t length = srcLength < 0 ? WideLength(src) + 1 : static_cast<size_t>(srcLength);
  const std::string narrow = EncodeCodePage(codePage, std::u16string_view(src, length));
  const int needed = static_cast<int>(narrow.size());
  if (capacity == 0) return needed;
  if (dst == nullptr || needed > capacity) return 0;
  std::copy(narrow.begin(), narrow.end(), dst);
  return needed;
}

char16_t ToUpper(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 0x20;
  if (c < 0x80) return c;
  // Latin-1 lowercase 0xE0-0xFE sits 0x20 above its capital, skipping 0xF7, which is no letter;
  // the capital of 0xFF lies outside Latin-1, at U+0178.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // The 1252 extras š, œ and ž have their capitals one code point below.
  if (c == 0x161 || c == 0x153 || c == 0x17E) return c - 1;
  // Cyrillic а-я lie 0x20 above А-Я and ѐ-џ lie 0x50 above Ѐ-Џ; e.g. U+0451 ё becomes U+0401 Ё.
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c == 0x491) return 0x490;
  return c;
}

char16_t ToLower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 0x20;
  if (c < 0x80) return c;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c == 0x160 || c == 0x152 || c == 0x17D) return c + 1;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c == 0x490) return 0x491;
  return c;
}

std::u16string ToUpper(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = ToUpper(c);
  return out;
}

// Orders by the value of the upper-cased units, not by any locale; when one string is a prefix of
// the other, the shorter sorts first, e.g. "ab" before "ABC".
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = ToUpper(a[i]);
    const char16_t y = ToUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  // Checking the sizes first skips the loop for strings of different length.
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// Bytes 0x80-0xFF compare unsigned and are left unchanged.
int CompareNoCaseAscii(std::string_view a, std::string_view b) {
  auto upper = [](char c) {
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
  };
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = upper(a[i]);
    const auto y = upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCaseAscii(a, b) == 0;
}

size_t WideLength(const char16_t* text) { return std::char_traits<char16_t>::length(text); }

}  // namespace platform
