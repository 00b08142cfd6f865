/*
 * Tests the parts of the skin toolkit that draw styled boxes and cells. They cover how
 * SkinStyle::Read chooses a fill kind and parses colours, alignment, image and font; the
 * case-insensitive style registry; border drawing; text cutting, wrapping and hyphenation;
 * SkinItemCell attribute reading, selectability and image placement; and two golden images. Most
 * checks call free functions on a TestCanvas. The registry, the language manager and the image
 * store are singletons shared with other test files, so the tests that use them set up what they
 * need.
 */
#include "ui/toolkit/skin/SkinStyle.h"

#include <gtest/gtest.h>

#include "engine/graphics/graphics.h"
#include "platform/Text.h"
#include "platform/gdi/DrawText.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/toolkit/skin/Hyphenation.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinItemCell.h"
#include "ui/toolkit/skin/SkinText.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace toolkit {
namespace {

using platform::gdi::Rect;
using platform::gdi::ToRgb565;
using testsupport::Attributes;
using testsupport::TestCanvas;

// From the cases, the fill kind is chosen as follows. Without bgcolor it is 0 and both alphas are
// 256. bgcolor alone gives 1, with alpha -1. Adding bgcolor2 gives 3, or 2 when fillvert is 1. An
// alpha attribute adds 3, giving kinds 4 to 6, and a missing alpha2 takes alpha's value.
TEST(SkinStyle, ReadGivesEachFillKind) {
  struct Case {
    const char* label;
    CPropertyMap attributes;
    int32_t fill;
    int32_t alpha;
    int32_t alpha2;
  };
  const Case cases[] = {
      {"none", Attributes({{u"border", u"2"}}), 0, 256, 256},
      {"solid", Attributes({{u"bgcolor", u"#102030"}}), 1, -1, 256},
      {"gradient left to right", Attributes({{u"bgcolor", u"#000000"}, {u"bgcolor2", u"#FFFFFF"}, {u"fillvert", u"1"}}), 2, -1, -1},
      {"gradient top to bottom", Attributes({{u"bgcolor", u"#000000"}, {u"bgcolor2", u"#FFFFFF"}}), 3, -1, -1},
      {"solid with alpha", Attributes({{u"bgcolor", u"#000000"}, {u"alpha", u"128"}}), 4, 128, 256},
      {"alpha gradient left to right, alpha2 missing", Attributes({{u"bgcolor", u"#000000"}, {u"bgcolor2", u"#FFFFFF"}, {u"alpha", u"100"}, {u"fillvert", u"1"}}), 5, 100, 100},
      {"alpha gradient top to bottom", Attributes({{u"bgcolor", u"#000000"}, {u"bgcolor2", u"#FFFFFF"}, {u"alpha", u"100"}, {u"alpha2", u"200"}}), 6, 100, 200},
      {"bgcolor2 alone", Attributes({{u"bgcolor2", u"#FFFFFF"}}), 0, 256, 256},
      {"empty bgcolor", Attributes({{u"bgcolor", u""}, {u"bgcolor2", u"#FFFFFF"}}), 0, 256, 256},
  };
  for (const Case& c : cases) {
    SkinStyle style;
    style.Read(c.attributes);
    EXPECT_EQ(style.fillKind, c.fill) << c.label;
    EXPECT_EQ(style.alpha, c.alpha) << c.label;
    EXPECT_EQ(style.alpha2, c.alpha2) << c.label;
  }
  // A bgcolor2 without a bgcolor is not stored at all: the field stays 0.
  SkinStyle plain;
  plain.Read(Attributes({{u"bgcolor2", u"#FFFFFF"}}));
  EXPECT_EQ(plain.bgcolor2, 0u);
}

TEST(SkinStyle, ReadsColoursAlignmentImageAndFont) {
  SkinStyle style;
  style.Read(Attributes({{u"bgcolor", u"#102030"}, {u"textcolor", u"#ABCDEG"}, {u"selcolor", u"#00FF00"},
                         {u"align", u"Center"}, {u"valign", u"bottom"}, {u"bgimage", u"pic"},
                         {u"bgmode", u"scale"}, {u"fontsize", u"9"}, {u"roundrad", u"6"},
                         {u"border", u"3"}, {u"bordercolor", u"#0000FF"}}));
  // The colour bytes are stored reversed, so "#102030" reads as 0x302010 and bordercolor "#0000FF"
  // reads as 0xFF0000.
  EXPECT_EQ(style.bgcolor, 0x302010u);
  EXPECT_EQ(style.textcolor, 0xFFFFFFu);  // malformed reads white
  EXPECT_EQ(style.selcolor, 0x00FF00u);
  // "Center" is matched regardless of case and adds 1, and "bottom" adds 8, on top of the base
  // format.
  EXPECT_EQ(style.textFormat, kSkinTextFormat + 1 + 8);
  EXPECT_EQ(style.bgimage, u"pic");
  EXPECT_EQ(style.bgmode, 1);
  EXPECT_EQ(style.fontsize, 9);
  // The radius is scaled by the skin's point scale and rounded to nearest, so 6 becomes 12 at a
  // scale of 2. The border of 3 below is not scaled.
  EXPECT_EQ(style.roundrad, static_cast<int32_t>(6 * SkinPointScale() + 0.5));
  EXPECT_EQ(style.border, 3);
  EXPECT_EQ(style.bordercolor, 0xFF0000u);
  EXPECT_EQ(ParseSkinColour(u"#FFF"), 0xFFFFFFu);
  // Without the leading '#', the text is treated as malformed and reads white.
  EXPECT_EQ(ParseSkinColour(u"102030"), 0xFFFFFFu);
  EXPECT_EQ(ParseAlign(u"right"), 2);
  EXPECT_EQ(ParseAlign(u""), 0);
  EXPECT_EQ(ParseVAlign(u"middle"), 1);
  EXPECT_EQ(ParseVAlign(u"top"), 0);
}

// Names are compared without case, and a second AddSkinStyle under the same name is ignored rather
// than replacing the first. The count stays at 1.
TEST(SkinStyle, TheFirstStyleOfANameStaysWhateverItsCase) {
  ClearSkinStyles();
  SkinStyle first;
  first.fontsize = 7;
  SkinStyle second;
  second.fontsize = 30;
  AddSkinStyle(u"Button", first);
  AddSkinStyle(u"BUTTON", second);
  ASSERT_NE(FindSkinStyle(u"button"), nullptr);
  EXPECT_EQ(FindSkinStyle(u"button")->fontsize, 7);
  EXPECT_EQ(SkinStyleCount(), 1u);
  EXPECT_EQ(FindSkinStyle(u"other"), nullptr);
  ClearSkinStyles();
  EXPECT_EQ(FindSkinStyle(u"button"), nullptr);
}

// A border of 3 on {2, 2, 18, 18} colours columns 2 to 4 and 15 to 17, because the right edge 18
// is excluded. Columns 1, 5, 14 and 18 stay 0, since fillKind stays at its default and no interior
// is drawn.
TEST(SkinStyle, ABorderOfThreeIsThreeNestedOutlinesOnTheEdge) {
  TestCanvas t(20, 20);
  SkinStyle style;
  style.border = 3;
  style.bordercolor = 0x0000FF;
  FillStyled(style, Rect{2, 2, 18, 18}, t.canvas);
  const uint16_t red = ToRgb565(0x0000FF);
  for (int32_t x : {2, 3, 4, 15, 16, 17}) EXPECT_EQ(t.Pixel(x, 10), red) << x;
  for (int32_t x : {1, 5, 14, 18}) EXPECT_EQ(t.Pixel(x, 10), 0) << x;
}

TEST(SkinStyle, CellTextIsCutTo256AndALongWordBreaksAtTheFittedCount) {
  TestCanvas t(200, 100);
  t.dc.SelectFont(SkinFont(10));
  // A word without a vowel has nowhere to take a hyphen.
  const std::u16string longText(300, u'x');
  size_t total = 0;
  // The 300-character text is cut to kMaxSkinTextLength before it is wrapped, so the lines add up
  // to that limit and not to 300.
  const auto lines = ItemTextLines(t.dc, longText, 180);
  for (const auto& line : lines) total += line.size();
  EXPECT_EQ(total, kMaxSkinTextLength);
  ASSERT_GT(lines.size(), 1u);
  int32_t fit = 0;
  platform::gdi::GetTextExtentExPoint(t.dc, longText, 180, &fit);
  // With no blank or hyphen point, the first line holds exactly as many characters as
  // GetTextExtentExPoint says fit in 180 pixels.
  EXPECT_EQ(lines[0].size(), static_cast<size_t>(fit));

  // At 60 pixels the words are broken at blanks, and the blank at each break is dropped.
  const auto words = WrapSkinText(t.dc, u"alpha beta gamma delta epsilon zeta eta theta", 60);
  ASSERT_GT(words.size(), 1u);
  EXPECT_EQ(words[0], u"alpha");  // broken at a blank, the blank dropped
  EXPECT_EQ(WrapSkinText(t.dc, u"short", 180).size(), 1u);
  // No line is wider than the width, the later ones no more than the first.
  for (const char16_t* text :
       {u"alpha beta gamma delta epsilon zeta eta theta", u"Масштабная линейка - Линейка",
        u"Пробки на карте - Линиями скорости"}) {
    for (const int32_t width : {40, 60, 75, 90}) {
      for (const std::u16string& line : WrapSkinText(t.dc, text, width)) {
        if (line.size() < 2) continue;  // a lone character may be wider than a narrow width
        EXPECT_LE(platform::gdi::GetTextExtent(t.dc, line).cx, width)
            << platform::Utf16ToUtf8(line) << " " << width;
      }
    }
  }
}

// A word wider than its line is broken with a hyphen where the sound rule allows, and the
// lines put back together give the text.
TEST(SkinStyle, ALongWordBreaksWithAHyphenBetweenSyllables) {
  // The widths are half and two thirds of the whole text's width, so every text must be split into
  // more than one line.
  TestCanvas t(200, 100);
  t.dc.SelectFont(SkinFont(10));
  for (const char16_t* text :
       {u"Приостанавливать GPS", u"Автомасштабирование", u"Synchronisation"}) {
    const int32_t wordWidth = platform::gdi::GetTextExtent(t.dc, text).cx;
    for (const int32_t width : {wordWidth / 2, wordWidth * 2 / 3}) {
      SCOPED_TRACE(platform::Utf16ToUtf8(text) + " " + std::to_string(width));
      const auto lines = WrapSkinText(t.dc, text, width);
      ASSERT_GT(lines.size(), 1u);
      std::u16string joined;
      // Starting as true means no space goes in front of the first line. After that, a line ending
      // in a hyphen loses the hyphen and joins the next line directly, while any other break puts
      // back one space. So the join gives the original text only if nothing was lost or added.
      bool afterHyphen = true;
      for (const std::u16string& line : lines) {
        EXPECT_LE(platform::gdi::GetTextExtent(t.dc, line).cx, width)
            << platform::Utf16ToUtf8(line);
        if (!afterHyphen) joined += u' ';
        afterHyphen = line.ends_with(u'-');
        // Each part keeps at least two letters.
        if (afterHyphen) {
          // Three characters means at least two letters plus the hyphen.
          EXPECT_GE(line.size(), 3u);
        }
        joined += afterHyphen ? line.substr(0, line.size() - 1) : line;
      }
      // The first break must be a hyphenation inside the first word, not a break at a blank.
      EXPECT_TRUE(lines[0].ends_with(u'-'));
      EXPECT_EQ(joined, text);
    }
  }
}

TEST(Hyphenation, BreaksBetweenSyllablesOnly) {
  const std::u16string word = u"Приостанавливать";
  std::u16string marked;
  // Puts a '-' before each index where a break is allowed, so the expected string shows every
  // permitted break point in the word at once.
  for (size_t i = 0; i < word.size(); ++i) {
    if (CanHyphenateBefore(word, i)) marked += u'-';
    marked += word[i];
  }
  EXPECT_EQ(platform::Utf16ToUtf8(marked), "При-о-с-та-на-в-ли-вать");
  const struct {
    const char16_t* word;
    size_t at;
    bool allowed;
  } cases[] = {
      {u"подъезд", 3, false},                             // ъ stays with what it follows
      {u"подъезд", 4, true},                              // and a break may follow it
      {u"район", 2, false},                               // й too
      {u"район", 3, true},         {u"район", 4, false},  // a part of one letter
      {u"станция", 3, true},                              // ста-нция
      {u"станция", 2, false},       // ст-анция: a consonant leaves its vowel
      {u"GPS-приёмник", 6, false},  // not a plain word
      {u"сквер", 2, false},         // ск-вер: a part without a vowel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.word) + " " + std::to_string(c.at));
    EXPECT_EQ(CanHyphenateBefore(c.word, c.at), c.allowed);
  }
}

// Through the string table, go resolves to "open_hidden", bare to "_hidden" and plain to
// "navigate". Only the cell invoking go refuses selection unless forced. Any point outside the 50
// x 50 cell, such as (60, 10), is refused even when forced.
TEST(SkinItemCell, HiddenInvokesAreSelectableOnlyWhenForced) {
  CLangManager* lang = CLangManager::Instance();
  auto doc = std::make_unique<CTinyXMLDocument>();
  ASSERT_EQ(doc->Load(u"<skin><stringtable><table langid='1252'>"
                      u"<string name='go' value='open_hidden'/>"
                      u"<string name='bare' value='_hidden'/>"
                      u"<string name='plain' value='navigate'/>"
                      u"<string name='cap' value='Caption'/>"
                      u"</table></stringtable></skin>",
                      false),
            0);
  // The document is handed to the manager before its tables are loaded, and 0 means the load
  // succeeded. SetLanguage(1252) selects the one table defined, so "@cap" resolves to "Caption".
  ASSERT_EQ(lang->Load(*lang->AdoptDocument(std::move(doc))), 0);
  lang->SetLanguage(1252);
  struct Case {
    const char16_t* invoke;
    bool selectable;
    bool forced;
  };
  const Case cases[] = {{u"go", false, true}, {u"bare", true, true}, {u"plain", true, true}};
  for (const Case& c : cases) {
    SkinItemCell cell;
    cell.rect = Rect{0, 0, 50, 50};
    cell.ReadAttributes(Attributes({{u"type", u"text"}, {u"text", u"@cap"}, {u"invoke", c.invoke}}));
    EXPECT_EQ(cell.kind, kCellText);
    EXPECT_EQ(cell.text, u"Caption");
    EXPECT_EQ(cell.IsSelectable(nullptr, false), c.selectable) << platform::Utf16ToUtf8(c.invoke);
    EXPECT_EQ(cell.IsSelectable(nullptr, true), c.forced) << platform::Utf16ToUtf8(c.invoke);
    const platform::gdi::Point outside{60, 10};
    EXPECT_FALSE(cell.IsSelectable(&outside, true));
  }
  SkinItemCell menuCell;
  menuCell.ReadAttributes(Attributes({{u"type", u"adm"}, {u"menuname", u"m"}, {u"flags", u"3"}}));
  EXPECT_EQ(menuCell.kind, kCellMenu);
  EXPECT_EQ(menuCell.menuFlags, 3);
  // Reading again replaces the kind: "adm" without a menuname gives a plain cell, not a menu cell.
  menuCell.ReadAttributes(Attributes({{u"type", u"adm"}}));
  EXPECT_EQ(menuCell.kind, kCellPlain);
}

// Image placement on a 100 x 60 cell at (10, 20) for a 20 x 10 image. Format 1 centres it across:
// 10 + (100 - 20) / 2 = 50. Format 2 aligns it right at 90. Format 4 centres it down: 20 + (60 -
// 10) / 2 = 45. Format 8 aligns it to the bottom. Scale mode fits the width, giving 100 x 50.
TEST(SkinItemCell, ImagePlacementFollowsTheTextFormat) {
  const Rect cell{10, 20, 110, 80};  // 100 x 60
  struct Case {
    int32_t mode;
    uint32_t format;
    Rect expected;
  };
  const Case cases[] = {
      {kImageNatural, 0, {10, 20, 30, 30}},
      {kImageNatural, 1, {50, 20, 70, 30}},
      {kImageNatural, 2, {90, 20, 110, 30}},
      {kImageNatural, 4, {10, 45, 30, 55}},
      {kImageNatural, 8 | 2, {90, 70, 110, 80}},
      {kImageFill, 1 | 4, {10, 20, 110, 80}},
      {kImageScale, 0, {10, 20, 110, 70}},       // width bound: 100 x 50
      {kImageScale, 1 | 8, {10, 30, 110, 80}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceCellImage(cell, 20, 10, c.mode, c.format, 0), c.expected)
        << c.mode << " " << c.format;
  }
  // A tall image scales to the height; text moves the image up by half its height.
  EXPECT_EQ(PlaceCellImage(cell, 10, 30, kImageScale, 0, 0), (Rect{10, 20, 30, 80}));
  // With 11 pixels of text, the middle is taken in the 49 pixels above it: 20 + (49 - 10) / 2 =
  // 39.
  EXPECT_EQ(PlaceCellImage(cell, 20, 10, kImageNatural, 4, 11), (Rect{10, 39, 30, 49}));
  // Two lines of text (40 of the 60 pixels): a 40-pixel image shrinks to the 20 left above them.
  EXPECT_EQ(PlaceCellImage(cell, 40, 40, kImageNatural, 1 | 4, 40), (Rect{50, 20, 70, 40}));
  // Scaled into the 20 pixels above the text, the 10 x 30 image comes out 7 wide and centred, at x
  // 57 to 64.
  EXPECT_EQ(PlaceCellImage(cell, 10, 30, kImageScale, 1 | 4, 40), (Rect{57, 20, 64, 40}));
}

TEST(SkinStyleGolden, FillsZeroToSixWithAndWithoutRadius) {
  // Each box is 32 pixels with a 2-pixel gap, so seven fill kinds go across and two radii go down,
  // inside a 2-pixel margin.
  TestCanvas t(7 * 34 + 2, 2 * 34 + 2, 0x404040);
  for (int32_t kind = 0; kind <= 6; ++kind) {
    for (int32_t round = 0; round < 2; ++round) {
      SkinStyle s;
      // fillKind is set directly rather than through Read, so every kind is drawn with the same
      // colours, alphas and border.
      s.fillKind = kind;
      s.bgcolor = 0x2060E0;
      s.bgcolor2 = 0xE0C020;
      s.alpha = 96;
      s.alpha2 = 256;
      s.roundrad = round * 8;
      s.border = 2;
      s.bordercolor = 0xFFFFFF;
      const int32_t x = 2 + kind * 34;
      const int32_t y = 2 + round * 34;
      FillStyled(s, Rect{x, y, x + 32, y + 32}, t.canvas);
    }
  }
  EXPECT_TRUE(testsupport::MatchesGolden(t.canvas, testsupport::GoldenFolderBeside(__FILE__) +
                                                       u"skin_fills.png"));
}

TEST(SkinStyleGolden, CellImageInNineAlignmentsAndScale) {
  // The image is registered in this test, since no fixture adds it.
  CSkinImageStore::Instance()->AddImage(u"TESTPIC", testsupport::MakeTestImage(12, 8, 0x00FFFF, 0x0000C0));
  TestCanvas t(4 * 50 + 4, 3 * 40 + 4, 0x303030);
  const char16_t* aligns[] = {u"left", u"center", u"right"};
  const char16_t* valigns[] = {u"top", u"middle", u"bottom"};
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t col = 0; col < 3; ++col) {
      SkinItemCell cell;
      // Each 48 x 38 cell sits on a 50 x 40 pitch. The column chooses the horizontal alignment and
      // the row chooses the vertical one.
      cell.rect = Rect{2 + col * 50, 2 + row * 40, 50 + col * 50, 40 + row * 40};
      cell.ReadAttributes(Attributes({{u"bgimage", u"testpic"}, {u"align", aligns[col]},
                                      {u"valign", valigns[row]}, {u"border", u"1"},
                                      {u"bordercolor", u"#808080"}}));
      PaintStyledItem(cell, t.dc, t.canvas, false);
    }
    SkinItemCell scaled;
    scaled.rect = Rect{152, 2 + row * 40, 200, 40 + row * 40};
    scaled.ReadAttributes(Attributes({{u"bgimage", u"testpic"}, {u"bgmode", u"scale"},
                                      {u"align", u"center"}, {u"valign", valigns[row]},
                                      {u"border", u"1"}, {u"bordercolor", u"#808080"}}));
    // The fourth column scales the image, and only its middle row is painted selected, so the
    // golden also shows the selected state.
    PaintStyledItem(scaled, t.dc, t.canvas, row == 1);
  }
  EXPECT_TRUE(testsupport::MatchesGolden(t.canvas, testsupport::GoldenFolderBeside(__FILE__) +
                                                       u"skin_cell_images.png"));
}

}  // namespace
}  // namespace toolkit
