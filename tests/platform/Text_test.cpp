/*
 * Tests the conversions between UTF-16 and the Cyrillic, Western and UTF-8 code pages, the buffer
 * forms that count like the system calls, Latin-1 widening, the repair of broken UTF-8, and case
 * folding over Latin-1 and Cyrillic.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace text_test {

using namespace platform;

TEST(Text, CyrillicRoundTripThrough1251) {
  const std::u16string name = u"Улица Ленина, дом 5 — Ёлки";
  const std::string bytes = EncodeCodePage(kCodePageCyrillic, name);
  // A single-byte page gives one byte per UTF-16 unit, so the two sizes match.
  EXPECT_EQ(bytes.size(), name.size());
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xD3);  // У
  EXPECT_EQ(DecodeCodePage(kCodePageCyrillic, bytes), name);
}

TEST(Text, UnmappableCharactersBecomeQuestionMarksIn1252) {
  EXPECT_EQ(EncodeCodePage(kCodePageWestern, u"Café Ёж €"), "Caf\xE9 ?? \x80");
  EXPECT_FALSE(CodePageCanHold(kCodePageWestern, u"Ёж"));
  EXPECT_TRUE(CodePageCanHold(kCodePageWestern, u"Straße"));
  // A character outside the basic plane is one character: one '?'.
  EXPECT_EQ(EncodeCodePage(kCodePageWestern, u"a\U0001F600b"), "a?b");
}

TEST(Text, EveryByteOfBothCodePagesDecodesAndEncodesToItself) {
  for (int cp : {kCodePageCyrillic, kCodePageWestern}) {
    std::string all;
    // Byte 0 is left out, and each of the bytes 1 to 255 must survive a decode and then an encode
    // in both pages.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(EncodeCodePage(cp, DecodeCodePage(cp, all)), all) << cp;
  }
}

// Lines decoded one after another into one buffer: each as the whole-string form gives it,
// nothing left over from a longer line before it, whatever the code page.
TEST(Text, DecodingIntoOneBufferLeavesNothingOfTheLineBefore) {
  struct Case {
    int codePage;
    std::string bytes;
  };
  const Case cases[] = {
      {kCodePageCyrillic, "\xD3\xEB\xE8\xF6\xE0 \xCB\xE5\xED\xE8\xED\xE0 12"},
      {kCodePageCyrillic, "\xC0"},
      {kCodePageWestern, "Caf\xE9 de la Gare"},
      {kCodePageCyrillic, ""},
      {kCodePageUtf8, "Z\xC3\xBCrich \xF0\x9F\x9A\x97"},
      {kCodePageWestern, "\x80\xFF"},
      {kCodePageUtf8, "\xC3"},
  };
  // The buffer starts out longer than every line, so any text left unwritten would show up in the
  // comparison.
  std::u16string out = u"left from before, longer than any line";
  for (const Case& c : cases) {
    DecodeCodePage(c.codePage, c.bytes, out);
    EXPECT_EQ(out, DecodeCodePage(c.codePage, c.bytes)) << c.codePage << " " << c.bytes;
  }
  // The last case is a lone UTF-8 lead byte, which decodes to one replacement character.
  EXPECT_EQ(out, u"\uFFFD");
}

TEST(Text, Utf8Through65001) {
  const std::u16string text = u"Москва Zürich 東京 \U0001F697";
  const std::string utf8 = EncodeCodePage(kCodePageUtf8, text);
  EXPECT_EQ(utf8, "Москва Zürich 東京 \xF0\x9F\x9A\x97");
  // The emoji is a surrogate pair in UTF-16 and four bytes in UTF-8, and the test checks both
  // directions.
  EXPECT_EQ(DecodeCodePage(kCodePageUtf8, utf8), text);
}

// Entry names and numbers widen byte for byte; a byte past ASCII reads unsigned (Latin-1),
// never as a sign-extended U+FFxx.
TEST(Text, WidenAsciiReadsBytesUnsigned) {
  EXPECT_EQ(WidenAscii("lang\\ru 42"), u"lang\\ru 42");
  EXPECT_EQ(WidenAscii("caf\xE9"), u"caf\u00E9");
  // The explicit length keeps the embedded NUL, which widens to U+0000 instead of ending the
  // string.
  EXPECT_EQ(WidenAscii(std::string_view("\x80\xFF\0x", 4)), std::u16string(u"\u0080\u00FF\0x", 4));
}

TEST(Text, BrokenUtf8BecomesReplacementCharacters) {
  struct Case {
    const char* label;
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"lone continuation", "a\x80z", u"a\uFFFDz"},
      {"truncated sequence at end", "ab\xE2\x82", u"ab\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
      {"invalid lead byte", "\xFF!", u"\uFFFD!"},
  };
  // Each broken sequence, whatever its length, yields one U+FFFD, and the bytes after it still
  // decode.
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected) << c.label;
}

TEST(Text, BufferConversionsCountLikeTheSystemCalls) {
  char16_t wide[16];
  // Length -1 converts the terminator too and counts it.
  EXPECT_EQ(MultiByteToWide(kCodePageCyrillic, "\xCF\xF0\xE8", -1, wide, 16), 4);
  EXPECT_EQ(std::u16string(wide), u"При");
  // A null buffer of size 0 returns the number of units needed, terminator included; a buffer of 3
  // units is too small for 4 and gives 0.
  EXPECT_EQ(MultiByteToWide(kCodePageCyrillic, "\xCF\xF0\xE8", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWide(kCodePageCyrillic, "\xCF\xF0\xE8", -1, wide, 3), 0);
  char narrow[16];
  // An explicit length of 1 converts no terminator, and Ё takes 2 UTF-8 bytes; "abc" with -1 needs
  // 4 bytes, more than 2, so the call gives 0.
  EXPECT_EQ(WideToMultiByte(kCodePageUtf8, u"Ё", 1, narrow, 16), 2);
  EXPECT_EQ(WideToMultiByte(kCodePageWestern, u"abc", -1, narrow, 2), 0);
}

TEST(Text, CaseInsensitiveCompareCoversLatinOneAndCyrillic) {
  EXPECT_TRUE(EqualsNoCase(u"North_Up", u"north_up"));
  EXPECT_TRUE(EqualsNoCase(u"ÉCOLE ÿ", u"école Ÿ"));
  EXPECT_TRUE(EqualsNoCase(u"ПРОСПЕКТ ЁЖИКА", u"проспект ёжика"));
  EXPECT_TRUE(EqualsNoCase(u"Ґ Ї Є", u"ґ ї є"));
  // × and ÷ lie 0x20 apart like Latin-1 case pairs, but they are not letters and must not fold
  // together.
  EXPECT_FALSE(EqualsNoCase(u"×", u"÷"));  // not a letter pair
  EXPECT_LT(CompareNoCase(u"abc", u"ABD"), 0);
  // When the prefix is equal, the longer string sorts after the shorter one.
  EXPECT_GT(CompareNoCase(u"abcd", u"ABC"), 0);
  // ß has no one-character capital here and is left as it is.
  EXPECT_EQ(ToUpper(std::u16string_view(u"straße ё")), u"STRAßE Ё");
  EXPECT_TRUE(EqualsNoCaseAscii("Catalog", "CATALOG"));
  EXPECT_FALSE(EqualsNoCaseAscii("Catalog", "Catalogs"));
}

}  // namespace text_test
