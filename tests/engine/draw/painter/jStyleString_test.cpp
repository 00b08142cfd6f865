/*
 * Exercises the parser that turns '#'-led style strings into jDrawStyle records, along with the
 * splitter and the multi-string parser. Each case gives UTF-16 text and a lambda that sets the
 * expected fields on a default record. ExactText copies the text into an unterminated block, so
 * any read past its length leaves the allocation. ExpectSameStyle compares the result through the
 * bounded accessors. The cases cover accepted syntax, damaged input with its issue bits, values
 * the caller left in place, and slot clearing. A seeded run of 20000 mutated texts then checks
 * that every record either parser fills stays within its bounds.
 */
#include "engine/draw/painter/jStyleString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/draw/painter/jDrawStyle.h"

namespace {

std::string Narrow(std::u16string_view text) {
  std::string out;
  // Used for failure messages: printable ASCII is kept and every other unit shows as '?', so
  // control and non-ASCII units from the mutation run print readably.
  for (char16_t c : text) out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  return out;
}

// Each byte becomes one UTF-16 unit; this is used for digits built with std::to_string.
std::u16string Widen(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

void SetFace(jDrawStyle& style, std::u16string_view face) {
  // copy takes at most kStyleFaceChars units and the terminator goes right after them, so index
  // kStyleFaceChars is written and the face array must hold one element more than that.
  face.copy(style.face, kStyleFaceChars);
  style.face[face.size() < kStyleFaceChars ? face.size() : kStyleFaceChars] = 0;
}

void SetList(double* list, std::vector<double> values) {
  // Element 0 holds the count as a double and the values follow from element 1, which is the
  // layout DashCount reads in the damaged-count test.
  list[0] = static_cast<double>(values.size());
  for (size_t i = 0; i < values.size(); ++i) list[1 + i] = values[i];
}

void SetGlyphs(jDrawStyle& style, std::vector<uint16_t> codes) {
  // Same layout as the dash lists: glyphs[0] is the count and the codes start at index 1.
  style.glyphs[0] = static_cast<uint16_t>(codes.size());
  for (size_t i = 0; i < codes.size(); ++i) style.glyphs[1 + i] = codes[i];
}

// Every field the drawing reads, compared through the bounded accessors.
void ExpectSameStyle(const jDrawStyle& actual, const jDrawStyle& expected) {
  EXPECT_EQ(Narrow(actual.Face()), Narrow(expected.Face()));
  EXPECT_DOUBLE_EQ(actual.size, expected.size);
  EXPECT_EQ(std::vector<uint16_t>(actual.Glyphs().begin(), actual.Glyphs().end()),
            std::vector<uint16_t>(expected.Glyphs().begin(), expected.Glyphs().end()));
  EXPECT_EQ(std::vector<double>(actual.Dashes().begin(), actual.Dashes().end()),
            std::vector<double>(expected.Dashes().begin(), expected.Dashes().end()));
  EXPECT_EQ(std::vector<double>(actual.Dashes2().begin(), actual.Dashes2().end()),
            std::vector<double>(expected.Dashes2().begin(), expected.Dashes2().end()));
  EXPECT_EQ(actual.colour, expected.colour);
  EXPECT_DOUBLE_EQ(actual.x, expected.x);
  EXPECT_DOUBLE_EQ(actual.y, expected.y);
  EXPECT_DOUBLE_EQ(actual.width, expected.width);
  EXPECT_DOUBLE_EQ(actual.offset, expected.offset);
  EXPECT_EQ(actual.useObjectValues, expected.useObjectValues);
}

// The parse reads only the characters it is given: the text lies in a block of exactly its
// length, with no terminator after it.
struct ExactText {
  explicit ExactText(std::u16string_view text)
      : size(text.size()), block(new char16_t[text.size() ? text.size() : 1]) {
    text.copy(block.get(), text.size());
  }
  std::u16string_view View() const { return {block.get(), size}; }
  size_t size;
  std::unique_ptr<char16_t[]> block;
};

struct StringCase {
  const char* label;
  std::u16string text;
  std::function<void(jDrawStyle&)> expect;  // applied to a cleared record
  // The expected return of the parse: true when the string carries '*'.
  bool star = false;
  // The exact set of issue bits expected; zero means a clean parse.
  uint32_t issues = 0;
  // How key p is treated; by default its values are dropped.
  jStylePList pList = jStylePList::Drop;
};

void RunCases(const std::vector<StringCase>& cases) {
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.label);
    const ExactText text(c.text);
    // A fresh default record for each case, matching the default record the expectation starts
    // from.
    auto style = std::make_unique<jDrawStyle>();
    uint32_t issues = 0;
    EXPECT_EQ(ParseStyleString(text.View(), *style, c.pList, &issues), c.star);
    // Issues must match exactly, so an extra bit fails the case as well as a missing one.
    EXPECT_EQ(issues, c.issues);
    jDrawStyle expected;
    if (c.expect) c.expect(expected);
    // A star both makes the parse return true and sets useObjectValues, so the lambdas need not
    // set it themselves.
    if (c.star) expected.useObjectValues = 1;
    ExpectSameStyle(*style, expected);
  }
}

TEST(ParseStyleString, GoodStrings) {
  // Colours are written RRGGBB and stored with red and blue exchanged, so r123456 becomes
  // 0x563412. Selector x fills dashes, while y or a blank fills dashes2. Key z multiplies the size
  // once the whole string is read, wherever it stands in the string.
  const std::vector<StringCase> cases = {
      {"a '#' alone is a cleared style", u"#", nullptr},
      {"nothing at all", u"", nullptr},
      {"width", u"#w40", [](jDrawStyle& s) { s.width = 40; }},
      {"a black casing, keys without separators", u"#w60r000000",
       [](jDrawStyle& s) { s.width = 60; }},
      {"a white core", u"#w40rffffff",
       [](jDrawStyle& s) {
         s.width = 40;
         s.colour = 0xFFFFFF;
       }},
      {"a symbol: face, size, glyph, colour", u"#fS52-C:12,s65,r0000ff",
       [](jDrawStyle& s) {
         SetFace(s, u"S52-C");
         s.size = 12;
         SetGlyphs(s, {65});
         // r0000ff is blue in the text and is stored as 0x00FF0000.
         s.colour = 0x00FF0000;
       }},
      {"red and blue change places", u"#r123456", [](jDrawStyle& s) { s.colour = 0x563412; }},
      {"upper-case hexadecimal and a 0x prefix", u"#r0X00FF00",
       [](jDrawStyle& s) { s.colour = 0x00FF00; }},
      {"dashes with selector x", u"#dx30:20,r00ff00",
       [](jDrawStyle& s) {
         SetList(s.dashes, {30, 20});
         s.colour = 0x0000FF00;
       }},
      {"a blank selector fills the second list only", u"#d 30:20",
       [](jDrawStyle& s) {
         SetList(s.dashes2, {30, 20});
       }},
      {"selector y: the second list", u"#dy400", [](jDrawStyle& s) { SetList(s.dashes2, {400}); }},
      {"a later d replaces its list", u"#dx1:2:3,dx9",
       [](jDrawStyle& s) { SetList(s.dashes, {9}); }},
      {"glyph list", u"#s65:66:67",
       [](jDrawStyle& s) {
         // Colons separate the codes inside one s key.
         SetGlyphs(s, {65, 66, 67});
       }},
      {"a second s appends", u"#s65,s66:67",
       [](jDrawStyle& s) {
         // The second s adds 66 and 67 after 65 instead of replacing the list.
         SetGlyphs(s, {65, 66, 67});
       }},
      {"size factor", u"#fS52-C:10,z1.5",
       [](jDrawStyle& s) {
         SetFace(s, u"S52-C");
         // 10 times 1.5.
         s.size = 15;
       }},
      {"the factor applies after the whole string", u"#z1.5,fS52-C:10",
       [](jDrawStyle& s) {
         SetFace(s, u"S52-C");
         s.size = 15;
       }},
      {"a face with blanks", u"#fArial Unicode MS:9",
       [](jDrawStyle& s) {
         SetFace(s, u"Arial Unicode MS");
         s.size = 9;
       }},
      {"braces are skipped", u"#k{a,b},w10", [](jDrawStyle& s) { s.width = 10; }},
      {"star", u"#*", nullptr, true},
      {"star with a width", u"#*,w20", [](jDrawStyle& s) { s.width = 20; }, true},
      {"star after other keys", u"#w20,*", [](jDrawStyle& s) { s.width = 20; }, true},
      {"offsets and signs", u"#o-45,x-200,y+1.5e2",
       [](jDrawStyle& s) {
         s.offset = -45;
         s.x = -200;
         // +1.5e2 reads as 150, so signs and exponents are accepted.
         s.y = 150;
       }},
      {"decimal forms", u"#w.5,o5.,x0.25",
       [](jDrawStyle& s) {
         // Both .5 and 5. read as decimals.
         s.width = 0.5;
         s.offset = 5;
         s.x = 0.25;
       }},
      {"blanks before a number are stepped over", u"#w 12", [](jDrawStyle& s) { s.width = 12; }},
      {"dropped keys read their values", u"#aX12,l3,m-4,n5,t6,b1.5,e-2,w7",
       [](jDrawStyle& s) { s.width = 7; }},
      {"p is dropped by default", u"#p10:5,w3", [](jDrawStyle& s) { s.width = 3; }},
      {"p as a line's dashes", u"#p10:5",
       [](jDrawStyle& s) {
         // Under IntoDashes the values of p go to the first dash list; under Drop they are read
         // and thrown away.
         SetList(s.dashes, {10, 5});
       },
       false, 0, jStylePList::IntoDashes},
      {"p replaces dx", u"#dx10,p20", [](jDrawStyle& s) { SetList(s.dashes, {20}); }, false, 0,
       jStylePList::IntoDashes},
      {"the next '#' ends the string", u"#w10#w20", [](jDrawStyle& s) { s.width = 10; }},
      {"a zero character ends the string", std::u16string(u"#w10\0r00ff00", 12),
       [](jDrawStyle& s) { s.width = 10; }},
      {"the last of a repeated key wins", u"#w10,w20", [](jDrawStyle& s) { s.width = 20; }},
      {"any one character separates", u"#w10;r00ff00 x5",
       [](jDrawStyle& s) {
         // ';' and ' ' separate keys just as ',' does.
         s.width = 10;
         s.colour = 0x00FF00;
         s.x = 5;
       }},
      {"the park of the demo city", u"#fS52-C:10,s44,r8cbc7c,dx1:500,dy1:500",
       [](jDrawStyle& s) {
         SetFace(s, u"S52-C");
         s.size = 10;
         SetGlyphs(s, {44});
         // 8cbc7c with red and blue exchanged.
         s.colour = 0x7CBC8C;
         SetList(s.dashes, {1, 500});
         SetList(s.dashes2, {1, 500});
       }},
  };
  RunCases(cases);
}

TEST(ParseStyleString, FlawedStringsParseWhatTheyCanAndSayWhy) {
  // Forty letters, which this case expects to be more than kStyleFaceChars.
  const std::u16string longFace = u"#f" + std::u16string(40, u'A') + u":8";
  std::u16string manyDashes = u"#dx";
  // dx with the 70 values 1:2:...:70, more than kStyleListValues.
  for (int i = 1; i <= 70; ++i) manyDashes += Widen(std::to_string(i)) + (i < 70 ? u":" : u"");
  std::u16string manyGlyphs = u"#s";
  // s with 40 codes, more than kStyleGlyphCodes.
  for (int i = 1; i <= 40; ++i) manyGlyphs += Widen(std::to_string(i)) + (i < 40 ? u":" : u"");
  // Sixty digits: the case expects the whole number to be dropped, leaving width at 0, and the
  // parse to carry on at ",x3".
  const std::u16string longNumber = u"#w" + std::u16string(60, u'1') + u",x3";

  // Every flawed string still yields what it can, and its issue bits say why. Glyph codes keep
  // their low 16 bits, so 70000 gives 4464 and -1 gives 0xFFFF. A colour keeps its low 24 bits
  // before the exchange, so 1ff0080 becomes ff0080 and is stored as 0x8000FF. In "#w0x10" w reads
  // 0 and x then becomes a key with the value 10.
  const std::vector<StringCase> cases = {
      {"width without a number", u"#w", nullptr, false, kStyleIssueNoNumber},
      {"a missing number reads 0 and the rest goes on", u"#w,r00ff00",
       [](jDrawStyle& s) { s.colour = 0x00FF00; }, false, kStyleIssueNoNumber},
      {"hexadecimal is not a decimal double", u"#w0x10",
       [](jDrawStyle& s) { s.x = 10; }},  // "0", then key x
      {"a non-decimal word is no number", u"#winf", nullptr, false,
       kStyleIssueNoNumber | kStyleIssueUnterminated},  // w, i separates, n, f without ':'
      {"characters that are no keys", u"#q1,w2", [](jDrawStyle& s) { s.width = 2; }, false,
       kStyleIssueUnknownKey},
      {"key letters are lower case", u"#W10", nullptr, false, kStyleIssueUnknownKey},
      {"face without its size", u"#fS52-C", [](jDrawStyle& s) { SetFace(s, u"S52-C"); }, false,
       kStyleIssueUnterminated},
      {"the face stops at the next string", u"#fS52#w10", [](jDrawStyle& s) { SetFace(s, u"S52"); },
       false, kStyleIssueUnterminated},
      {"face with an empty size", u"#fS52-C:", [](jDrawStyle& s) { SetFace(s, u"S52-C"); }, false,
       kStyleIssueNoNumber},
      {"braces never closed", u"#k{abc,w10", nullptr, false, kStyleIssueUnterminated},
      {"d without its selector", u"#d", nullptr, false, kStyleIssueUnterminated},
      {"d without values empties its list", u"#dx5,dx", nullptr, false, kStyleIssueNoNumber},
      {"a list that ends in ':'", u"#dx10:", [](jDrawStyle& s) { SetList(s.dashes, {10}); }, false,
       kStyleIssueNoNumber},
      {"s without codes", u"#s,w1", [](jDrawStyle& s) { s.width = 1; }, false, kStyleIssueNoNumber},
      {"a without its character", u"#a", nullptr, false, kStyleIssueUnterminated},
      {"a glyph code beyond 16 bits", u"#s70000",
       [](jDrawStyle& s) { SetGlyphs(s, {70000 & 0xFFFF}); }, false, kStyleIssueOutOfRange},
      {"a negative glyph code", u"#s-1", [](jDrawStyle& s) { SetGlyphs(s, {0xFFFF}); }, false,
       kStyleIssueOutOfRange},
      {"a colour beyond 24 bits keeps its low bytes", u"#r1ff0080",
       [](jDrawStyle& s) { s.colour = 0x8000FF; }, false, kStyleIssueOutOfRange},
      {"an enormous width is cut", u"#w2e6", [](jDrawStyle& s) { s.width = kMaxStyleMagnitude; },
       false, kStyleIssueOutOfRange},
      {"beyond double range", u"#w1e400,x-1e400",
       [](jDrawStyle& s) {
         // Values beyond double range still clamp to the magnitude limit, keeping their sign.
         s.width = kMaxStyleMagnitude;
         s.x = -kMaxStyleMagnitude;
       },
       false, kStyleIssueOutOfRange},
      {"below double range is zero", u"#w1e-400", nullptr},
      {"a size that grows too big with its factor", u"#fS52-C:1000,z1001",
       [](jDrawStyle& s) {
         SetFace(s, u"S52-C");
         // 1000 times 1001 passes the limit only once z has been applied, and is clamped there.
         s.size = kMaxStyleMagnitude;
       },
       false, kStyleIssueOutOfRange},
      {"a face longer than its room", longFace,
       [](jDrawStyle& s) {
         // The first kStyleFaceChars letters are kept, and the size after ':' is still read.
         SetFace(s, std::u16string(kStyleFaceChars, u'A'));
         s.size = 8;
       },
       false, kStyleIssueTruncated},
      {"more dashes than the list holds", manyDashes,
       [](jDrawStyle& s) {
         std::vector<double> values;
         // Only the first kStyleListValues values, counting up from 1, are kept.
         for (int i = 1; i <= kStyleListValues; ++i) values.push_back(i);
         SetList(s.dashes, values);
       },
       false, kStyleIssueTruncated},
      {"more glyphs than the list holds", manyGlyphs,
       [](jDrawStyle& s) {
         std::vector<uint16_t> codes;
         // Only the first kStyleGlyphCodes codes are kept.
         for (int i = 1; i <= kStyleGlyphCodes; ++i) codes.push_back(static_cast<uint16_t>(i));
         SetGlyphs(s, codes);
       },
       false, kStyleIssueTruncated},
      {"a number too long to be meant", longNumber, [](jDrawStyle& s) { s.x = 3; }, false,
       kStyleIssueTruncated},
  };
  RunCases(cases);
}

TEST(ParseStyleString, FillsOnlyWhatTheStringNames) {
  // The caller's own values stay where the string says nothing; s appends to what is there.
  jDrawStyle style;
  style.width = 99;
  style.colour = 0x123456;
  SetGlyphs(style, {10});
  // There is no '*', so the parse returns false and writes only x and the glyph list.
  EXPECT_FALSE(ParseStyleString(u"#s11,x4", style));
  EXPECT_EQ(style.width, 99);
  EXPECT_EQ(style.colour, 0x123456u);
  EXPECT_EQ(style.x, 4);
  // Code 10 is kept and 11 is appended after it.
  ASSERT_EQ(style.GlyphCount(), 2);
  EXPECT_EQ(style.Glyphs()[1], 11);

  // A record whose glyph count is already beyond its room is not written past it.
  style.glyphs[0] = 500;
  uint32_t issues = 0;
  ParseStyleString(u"#s12", style, jStylePList::Drop, &issues);
  // The damaged count 500 is brought back to kStyleGlyphCodes instead of being used as a write
  // position, and the lost code is reported as truncation.
  EXPECT_EQ(style.glyphs[0], kStyleGlyphCodes);
  EXPECT_EQ(issues, kStyleIssueTruncated);
}

TEST(jDrawStyle, DamagedCountsReadInsideTheArrays) {
  jDrawStyle style;
  style.glyphs[0] = 999;
  // GlyphCount never reports more than the array holds.
  EXPECT_EQ(style.GlyphCount(), kStyleGlyphCodes);
  const double counts[] = {-3.0, 0.5, std::nan(""), 1e9, 2.7};
  // Counts are read as whole numbers toward zero within 0..kStyleListValues: a negative count, a
  // fraction below 1 and NaN give 0, 1e9 gives the maximum, and 2.7 gives 2.
  const int expected[] = {0, 0, 0, kStyleListValues, 2};
  for (int i = 0; i < 5; ++i) {
    style.dashes[0] = counts[i];
    style.dashes2[0] = counts[i];
    EXPECT_EQ(style.DashCount(), expected[i]) << counts[i];
    EXPECT_EQ(style.Dashes2().size(), static_cast<size_t>(expected[i])) << counts[i];
  }
  for (char16_t& c : style.face) c = u'Z';  // no terminator at all
  // With no terminator the face ends at kStyleFaceChars.
  EXPECT_EQ(style.Face().size(), static_cast<size_t>(kStyleFaceChars));
}

// ---- Style texts ----

struct TextCase {
  const char* label;
  std::u16string text;
  // The number of styles ParseStyleText should return.
  int count;
  std::vector<std::function<void(jDrawStyle&)>> expect;  // one per style, on a cleared record
  // The exact issue bits expected for the whole text.
  uint32_t issues = 0;
};

TEST(ParseStyleText, CaseTable) {
  std::u16string twenty;
  // "#w1#w2...#w20": twenty strings, more than kMaxStyles.
  for (int i = 1; i <= 20; ++i) twenty += u"#w" + Widen(std::to_string(i));
  std::vector<std::function<void(jDrawStyle&)>> sixteen;
  // The expectations for the kept slots, with widths 1 up to kMaxStyles.
  for (int i = 1; i <= kMaxStyles; ++i) sixteen.push_back([i](jDrawStyle& s) { s.width = i; });

  // A text of one string marks that style useObjectValues even without '*'; in longer texts only a
  // star sets it. A doubled '#' at the start counts as one. An empty string between two still
  // takes a slot, cleared. A text that does not start with '#' gives no styles. Surplus strings
  // are dropped after kMaxStyles and flagged with kStyleIssueTooManyStyles.
  const std::vector<TextCase> cases = {
      {"one '#' is one cleared style taking the object's values", u"#", 1, {[](jDrawStyle& s) {
         s.useObjectValues = 1;
       }}},
      {"a sole style takes the object's values", u"#w40", 1, {[](jDrawStyle& s) {
         s.width = 40;
         s.useObjectValues = 1;
       }}},
      {"a doubled '#' introduces the text alike", u"##w40", 1, {[](jDrawStyle& s) {
         s.width = 40;
         s.useObjectValues = 1;
       }}},
      {"casing and core",
       u"#w60r000000#w40rffffff",
       2,
       {[](jDrawStyle& s) { s.width = 60; },
        [](jDrawStyle& s) {
          s.width = 40;
          s.colour = 0xFFFFFF;
        }}},
      {"a fill and a pattern",
       u"#rc8e6b0#fS52-C:10,s44,dx400",
       2,
       {[](jDrawStyle& s) { s.colour = 0xB0E6C8; },
        [](jDrawStyle& s) {
          SetFace(s, u"S52-C");
          s.size = 10;
          SetGlyphs(s, {44});
          SetList(s.dashes, {400});
        }}},
      {"an empty string between two",
       u"#w1##w2",
       3,
       {[](jDrawStyle& s) { s.width = 1; }, nullptr, [](jDrawStyle& s) { s.width = 2; }}},
      {"a star in a text of two stays with its style",
       u"#*#w5",
       2,
       {[](jDrawStyle& s) { s.useObjectValues = 1; }, [](jDrawStyle& s) { s.width = 5; }}},
      {"twenty strings draw the first sixteen", twenty, kMaxStyles, sixteen,
       kStyleIssueTooManyStyles},
      {"not a style text", u"w40#w20", 0, {}},
      {"empty", u"", 0, {}},
      {"a zero before the '#'", std::u16string(u"\0#w1", 4), 0, {}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.label);
    const ExactText text(c.text);
    auto slots = std::make_unique<jDrawStyle[]>(kMaxStyles);
    // Slots hold leftovers of an earlier object: each parsed slot starts cleared.
    for (int i = 0; i < kMaxStyles; ++i) {
      // Leftovers that must not survive into a parsed slot.
      slots[i].width = 777;
      SetGlyphs(slots[i], {1, 2, 3});
    }
    uint32_t issues = 0;
    ASSERT_EQ(
        ParseStyleText(text.View(), std::span(slots.get(), kMaxStyles), jStylePList::Drop, &issues),
        c.count);
    EXPECT_EQ(issues, c.issues);
    // Slots past the returned count are not compared.
    for (int i = 0; i < c.count; ++i) {
      SCOPED_TRACE(i);
      jDrawStyle expected;
      if (c.expect[i]) c.expect[i](expected);
      ExpectSameStyle(slots[i], expected);
    }
  }
}

TEST(ParseStyleText, FewerSlotsThanStrings) {
  jDrawStyle slots[2];
  uint32_t issues = 0;
  // Two slots take the first two strings, and the third is not parsed.
  EXPECT_EQ(ParseStyleText(u"#w1#w2#w3", slots, jStylePList::Drop, &issues), 2);
  EXPECT_EQ(slots[1].width, 2);
  EXPECT_EQ(issues, 0u);  // the caller chose its room; the text itself is fine
}

TEST(SplitStyleText, ViewsBeginAtTheirHash) {
  std::u16string_view strings[kMaxStyles];
  // The leading "##" opens one string, and a trailing '#' is a string of its own.
  ASSERT_EQ(SplitStyleText(u"##w1,r0#*#", strings), 3);
  EXPECT_EQ(strings[0], u"#w1,r0");
  EXPECT_EQ(strings[1], u"#*");
  EXPECT_EQ(strings[2], u"#");
}

// ---- Random mutations: whatever the text, the record stays sound ----

void ExpectSound(const jDrawStyle& style, const std::u16string& text) {
  // Checks the bounds every parsed record must keep whatever its text: a terminator somewhere in
  // face, counts inside their arrays, a 24-bit colour, a flag of 0 or 1, and every number finite
  // and within kMaxStyleMagnitude.
  bool terminated = false;
  for (char16_t c : style.face) terminated = terminated || c == 0;
  ASSERT_TRUE(terminated) << Narrow(text);
  ASSERT_LE(style.glyphs[0], kStyleGlyphCodes) << Narrow(text);
  ASSERT_LE(style.colour, 0xFFFFFFu) << Narrow(text);
  ASSERT_LE(style.useObjectValues, 1) << Narrow(text);
  const double* lists[] = {style.dashes, style.dashes2};
  for (const double* list : lists) {
    // The raw counts must be whole and in range themselves, not just clamped later by the
    // accessors.
    ASSERT_TRUE(list[0] >= 0 && list[0] <= kStyleListValues && list[0] == std::floor(list[0]))
        << Narrow(text);
  }
  std::vector<double> values = {style.size, style.x, style.y, style.width, style.offset};
  // Only the counted list values are checked.
  for (double v : style.Dashes()) values.push_back(v);
  for (double v : style.Dashes2()) values.push_back(v);
  for (double v : values) {
    ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= kMaxStyleMagnitude) << Narrow(text);
  }
}

TEST(ParseStyleText, SurvivesRandomMutation) {
  const std::vector<std::u16string> seeds = {
      u"#w60r000000#w40rffffff",
      u"#fS52-C:12,s65,r0000ff",
      u"#dx30:20,r00ff00#d 30:20",
      u"#s65:66:67#fS52-C:10,z1.5",
      u"#k{a,b},w10#*,w20",
      u"#rc8e6b0#fS52-C:10,s44,r8cbc7c,dx1:500,dy1:500",
      u"#fS52-C:18,s97,dx1:1500,r5a5a5a",
      u"#aX12,l3,m-4,n5,t6,b1.5,e-2,o-45,x-200,y1.5e2,p10:5",
  };
  using namespace std::string_literals;
  // The s suffix keeps the embedded zero in the string; the alphabet mixes key letters, digits,
  // separators, braces, a zero and non-ASCII units.
  const std::u16string alphabet = u"#*fzrwoxydpskalmntbe0123456789:.,-+eE{} xX\0\uFFFF\u0416"s;
  // A fixed seed makes every run try the same texts, so a failure repeats.
  std::mt19937 random(20240611);
  auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };

  // One set of slots serves every round, so each parse meets the previous round's leftovers.
  auto slots = std::make_unique<jDrawStyle[]>(kMaxStyles);
  for (int round = 0; round < 20000; ++round) {
    std::u16string text = seeds[pick(seeds.size())];
    // One to six edits per round.
    const int edits = 1 + static_cast<int>(pick(6));
    for (int e = 0; e < edits; ++e) {
      // at may equal the size, so an insert can land at the end and a cut there changes nothing.
      const size_t at = text.empty() ? 0 : pick(text.size() + 1);
      const char16_t c =
          pick(8) == 0 ? static_cast<char16_t>(random()) : alphabet[pick(alphabet.size())];
      switch (pick(6)) {
        case 0:  // replace
          if (at < text.size()) text[at] = c;
          break;
        case 1:  // insert
          text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
          break;
        case 2:  // delete
          if (at < text.size()) text.erase(at, 1);
          break;
        case 3:  // repeat a stretch
          // substr stops at the end of the text when the stretch would run past it.
          if (at < text.size()) text.insert(at, text.substr(at, 1 + pick(40)));
          break;
        case 4:  // cut the tail
          text.resize(at);
          break;
        default:  // a long run of digits or of one character
          // Half the runs are '9's, which builds very long numbers.
          text.insert(at, std::u16string(1 + pick(120), pick(2) ? u'9' : c));
          break;
      }
    }
    const ExactText exact(text);
    uint32_t issues = 0;
    // Odd rounds read p into the dashes and even rounds drop it.
    const jStylePList pList = round % 2 ? jStylePList::IntoDashes : jStylePList::Drop;
    const int count =
        ParseStyleText(exact.View(), std::span(slots.get(), kMaxStyles), pList, &issues);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, kMaxStyles);
    for (int i = 0; i < count; ++i) ExpectSound(slots[i], text);

    // The whole text as one string, into a record on its own.
    auto single = std::make_unique<jDrawStyle>();
    // The whole text, with any '#'s inside it, parsed as a single string into a fresh record.
    ParseStyleString(exact.View(), *single, pList, &issues);
    ExpectSound(*single, text);
    // ExpectSound's ASSERTs return only from ExpectSound itself, so this stops the loop at the
    // first failing text instead of running every round.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
