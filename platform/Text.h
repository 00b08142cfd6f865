// Text on this platform: UTF-16 strings (char16_t) inside the program, UTF-8 at the OS boundary,
// and the two 8-bit code pages map texts are written in (1251 Cyrillic, 1252 Western). The
// system code page is UTF-8 (65001). Conversions never fail on bad input: an unmappable
// character becomes '?', a broken UTF-8 sequence becomes U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int kCodePageCyrillic = 1251;
constexpr int kCodePageWestern = 1252;
constexpr int kCodePageUtf8 = 65001;
constexpr int kCodePageSystem = kCodePageUtf8;

bool IsSupportedCodePage(int codePage);

std::u16string Utf8ToUtf16(std::string_view text);
// ASCII text (numbers, entry names) as UTF-16: each byte becomes the character of its value,
// read unsigned, so a stray byte 0x80-0xFF reads as Latin-1 and never sign-extends.
std::u16string WidenAscii(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Whole-string conversions. An unsupported code page is treated as 1252.
std::u16string DecodeCodePage(int codePage, std::string_view text);
// The same into out, whose memory is reused: for callers decoding many lines.
void DecodeCodePage(int codePage, std::string_view text, std::u16string& out);
std::string EncodeCodePage(int codePage, std::u16string_view text);
// True when every character of text has its own byte sequence in the code page.
bool CodePageCanHold(int codePage, std::u16string_view text);

// Buffer conversions with the classic counting contract: srcLength < 0 means "up to and
// including the terminator"; capacity 0 asks for the size needed; a buffer too small gives 0.
// Results count characters (wide) or bytes (narrow), terminator included when it was converted.
int MultiByteToWide(int codePage, const char* src, int srcLength, char16_t* dst, int capacity);
int WideToMultiByte(int codePage, const char16_t* src, int srcLength, char* dst, int capacity);

// Case mapping for ASCII, Latin-1 (with the 1252 extras) and Cyrillic; other characters map
// to themselves.
char16_t ToUpper(char16_t c);
char16_t ToLower(char16_t c);
std::u16string ToUpper(std::u16string_view text);
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
// 8-bit names (zip entries, file names): ASCII letters only.
int CompareNoCaseAscii(std::string_view a, std::string_view b);
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);

size_t WideLength(const char16_t* text);

}  // namespace platform
