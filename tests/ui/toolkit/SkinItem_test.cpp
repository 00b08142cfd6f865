/*
 * Exercises SkinItem, which paints a named, captioned, optionally imaged button into a rectangle
 * through a registered style and keeps a per-state cache of what it drew. SetUp registers a
 * "button" style, a darker "night_button" copy and an image under ITEMPIC, and Make builds
 * kItemButton items against them. The tests read the global PaintCounters before and after a
 * Paint: unchanged style lookups and font selections mean the item copied its cache rather than
 * drawing through its style. They cover empty rectangles, cache reuse and offsets, what a copy
 * keeps, direct colour setting, and a golden sheet at two screen sizes.
 */
#include "ui/toolkit/skin/SkinItem.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/images/GoldenImage.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinStyle.h"

namespace toolkit {
namespace {

using platform::gdi::Rect;
using testsupport::Attributes;
using testsupport::TestCanvas;

class SkinItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // AddSkinStyle keeps the first style registered under a name, so the registry is cleared
    // first; otherwise a "button" left by an earlier test would win over this one.
    ClearSkinStyles();
    SkinStyle button;
    // Colours are written as #RRGGBB text and parsed by SkinStyle::Read. The white textcolor is
    // what NormalState().text reports after the first paint, and the fontsize of 8 is what
    // FontSize() returns.
    button.Read(Attributes({{u"bgcolor", u"#2050A0"}, {u"bgcolor2", u"#102040"},
                            {u"roundrad", u"4"}, {u"border", u"1"}, {u"bordercolor", u"#C0C0C0"},
                            {u"textcolor", u"#FFFFFF"}, {u"fontsize", u"8"}, {u"selcolor", u"#30A0F0"}}));
    AddSkinStyle(u"button", button);
    // Copies every parsed field and then overwrites the two background colours with numbers
    // already in the stored form, so nothing is parsed a second time.
    SkinStyle night = button;
    night.bgcolor = 0x101010;
    night.bgcolor2 = 0x303030;
    AddSkinStyle(u"night_button", night);
    CSkinImageStore::Instance()->AddImage(u"ITEMPIC", testsupport::MakeTestImage(16, 12, 0x00FFFF, 0x00A000));
  }
  // Styles are global, so they are removed here to keep them out of any later test.
  void TearDown() override { ClearSkinStyles(); }

  SkinItem Make(const Rect& rect, const char16_t* name, const char16_t* caption,
                const char16_t* className = u"button", const char16_t* image = u"") {
    return SkinItem(CSkinImageStore::Instance(), rect, nullptr, nullptr, kItemButton, name, image,
                    caption, className, u"");
  }
};

// Both rectangles have a zero extent: the first is zero wide (left 10, right 10) and the second is
// zero high (top 10, bottom 10).
TEST_F(SkinItemTest, AnEmptyRectangleIsNeverPaintedNorHit) {
  TestCanvas t(50, 50);
  for (const Rect& r : {Rect{10, 10, 10, 40}, Rect{10, 10, 40, 10}}) {
    SkinItem item = Make(r, u"hidden", u"Hidden");
    // Paint must return before it looks up a style, so the lookup counter has to be the same after
    // the call.
    const uint64_t lookups = PaintCounters().styleLookups;
    EXPECT_EQ(item.Paint(t.dc, false, 0, 0, t.canvas, u""), 0);
    EXPECT_EQ(PaintCounters().styleLookups, lookups);
    EXPECT_FALSE(item.ContainsPoint(10, 10));
  }
  // Pixel (10, 20) lies on the left edge of the zero-width rectangle and is still 0, so nothing
  // was drawn there.
  EXPECT_EQ(t.Pixel(10, 20), 0);
  SkinItem item = Make(Rect{0, 0, 10, 10}, u"a", u"");
  EXPECT_TRUE(item.ContainsPoint(0, 0));
  // The right edge is excluded: a {0, 0, 10, 10} item holds x from 0 to 9, so (10, 5) misses.
  EXPECT_FALSE(item.ContainsPoint(10, 5));
  EXPECT_EQ(item.GetTransparentColor(), 0xFF00FFu);
}

TEST_F(SkinItemTest, ASecondPaintCopiesTheCacheWithoutStylesOrFonts) {
  TestCanvas t(100, 60);
  SkinItem item = Make(Rect{5, 5, 95, 55}, u"go", u"Go there");
  // Painted unselected, so only the normal state's cache is filled and the selected one stays
  // invalid.
  EXPECT_NE(item.Paint(t.dc, false, 0, 0, t.canvas, u"night"), 0);
  EXPECT_TRUE(item.NormalState().cacheValid);
  EXPECT_FALSE(item.SelectedState().cacheValid);
  EXPECT_EQ(item.NormalState().text, 0xFFFFFFu);  // the style's text colour
  EXPECT_EQ(item.FontSize(), 8);
  // Holds every 16-bit pixel of all 60 rows, stride included, so the two paints can be compared
  // whole.
  const std::vector<uint16_t> first(CanvasRow(t.canvas, 0), CanvasRow(t.canvas, 0) + t.canvas->stride * 60);
  // The canvas is cleared so that the second paint has to put back every pixel, and must do it
  // from the cache.
  CanvasClear(t.canvas, 0);
  const SkinPaintCounters before = PaintCounters();
  EXPECT_NE(item.Paint(t.dc, false, 0, 0, t.canvas, u"night"), 0);
  // Neither counter moves, which shows the second paint used the cached state without a style
  // lookup or a font selection.
  EXPECT_EQ(PaintCounters().styleLookups, before.styleLookups);
  EXPECT_EQ(PaintCounters().fontSelections, before.fontSelections);
  const std::vector<uint16_t> second(CanvasRow(t.canvas, 0), CanvasRow(t.canvas, 0) + t.canvas->stride * 60);
  EXPECT_EQ(first, second);
  // Moved by (dx, dy) for the call only.
  CanvasClear(t.canvas, 0);
  // An offset of (-5, -5) draws the item 5 pixels up and left. Canvas pixel (3, 25) therefore
  // holds what the first paint put at (3 + 5, 25 + 5) = (8, 30), which is index 30 * stride + 8 in
  // the snapshot.
  item.Paint(t.dc, false, -5, -5, t.canvas, u"night");
  EXPECT_EQ(item.Rect(), (Rect{5, 5, 95, 55}));
  EXPECT_EQ(t.Pixel(3, 25), first[static_cast<size_t>(30 * t.canvas->stride + 8)]);
}

// The copy keeps the name, but its repeat count is 0 and it has no valid cache. Its first paint
// must go through the style, and only its second may use the cache.
TEST_F(SkinItemTest, ACopyRepaintsThroughItsStyleOnceThenUsesItsCache) {
  TestCanvas t(100, 60);
  SkinItem item = Make(Rect{5, 5, 95, 55}, u"go", u"Go");
  item.SetRepeatCount(3);
  // Painted selected, so the original's selected cache is valid before the copy is made; the check
  // that follows shows the copy does not take it over.
  item.Paint(t.dc, true, 0, 0, t.canvas, u"");
  SkinItem copy(item);
  EXPECT_FALSE(copy.SelectedState().cacheValid);
  EXPECT_EQ(copy.RepeatCount(), 0);
  EXPECT_EQ(copy.GetName(), u"go");
  uint64_t lookups = PaintCounters().styleLookups;
  copy.Paint(t.dc, true, 0, 0, t.canvas, u"");
  EXPECT_GT(PaintCounters().styleLookups, lookups);
  lookups = PaintCounters().styleLookups;
  copy.Paint(t.dc, true, 0, 0, t.canvas, u"");
  EXPECT_EQ(PaintCounters().styleLookups, lookups);
  // "extra" items are never cached.
  SkinItem extra = Make(Rect{5, 5, 95, 55}, u"side", u"Side", u"Extra");
  // No style named "Extra" is registered, and Paint returns 0 although the rectangle is not empty.
  EXPECT_EQ(extra.Paint(t.dc, false, 0, 0, t.canvas, u""), 0);
  lookups = PaintCounters().styleLookups;
  extra.Paint(t.dc, false, 0, 0, t.canvas, u"");
  EXPECT_GT(PaintCounters().styleLookups, lookups);
}

// "nostyle" is not registered, so the colours checked first are the item's defaults: a white
// normal background and white selected text.
TEST_F(SkinItemTest, SetColoursReplacesTheFiveValues) {
  SkinItem item = Make(Rect{0, 0, 10, 10}, u"a", u"", u"nostyle");
  EXPECT_EQ(item.NormalState().background, 0xFFFFFFu);
  EXPECT_EQ(item.SelectedState().text, 0xFFFFFFu);
  // Arguments in order: normal background, selected background, normal text, selected text, font
  // size.
  item.SetColours(1, 2, 3, 4, 11);
  EXPECT_EQ(item.NormalState().background, 1u);
  EXPECT_EQ(item.SelectedState().background, 2u);
  EXPECT_EQ(item.NormalState().text, 3u);
  EXPECT_EQ(item.SelectedState().text, 4u);
  EXPECT_EQ(item.FontSize(), 11);
}

// Items with and without image and caption, normal and selected, on one screen size.
void PaintItemSheet(int32_t screenW, int32_t screenH, const std::u16string& golden) {
  testsupport::ScreenSizeGuard screen(screenW, screenH);
  // One cell is a quarter of the screen width: 60 at 240 and 120 at 480. The sheet is 4 cells
  // across and 2 down, for example 240 x 120.
  const int32_t unit = screenW / 4;
  TestCanvas t(unit * 4, unit * 2, 0x202020);
  struct Spec {
    const char16_t* name;
    const char16_t* caption;
    const char16_t* image;
    bool selected;
  };
  const Spec specs[] = {
      {u"itempic", u"Map", u"", false},
      {u"itempic", u"", u"", true},
      {u"plain", u"Caption only", u"", false},
      {u"plain", u"Supercalifragilistic", u"", true},
      {u"x", u"Go to the finish point", u"itempic", false},
      {u"x", u"Back", u"itempic", true},
      {u"nopic", u"", u"", false},
      {u"itempic", u"Route", u"", true},
  };
  // Column i % 4 and row i / 4. For example, i = 5 at width 240 lands at {60, 60, 120, 120}.
  for (int32_t i = 0; i < 8; ++i) {
    const Spec& s = specs[i];
    SkinItem item(CSkinImageStore::Instance(),
                  Rect{(i % 4) * unit, (i / 4) * unit, (i % 4 + 1) * unit, (i / 4 + 1) * unit},
                  nullptr, nullptr, kItemButton, s.name, s.image, s.caption, u"button", u"");
    item.Paint(t.dc, s.selected, 0, 0, t.canvas, u"");
  }
  EXPECT_TRUE(testsupport::MatchesGolden(t.canvas, testsupport::GoldenFolderBeside(__FILE__) + golden));
}

// Both sizes use the styles and image from one SetUp; each size has its own golden file.
TEST_F(SkinItemTest, GoldenItemsAtSingleAndDoubleSize) {
  PaintItemSheet(240, 320, u"skin_items_240.png");
  PaintItemSheet(480, 640, u"skin_items_480.png");
}

}  // namespace
}  // namespace toolkit
