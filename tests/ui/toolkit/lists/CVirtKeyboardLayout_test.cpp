// The list keyboard's layout and paint: extra buttons, the symbols page, collapse and expand,
// the re-press after a caps switch, and what the list paints.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/DeviceDependent.h"
#include "platform/Text.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/skin/SearchEngineFill.h"
#include "tests/support/skin/SkinMenuKit.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "tests/support/skin/T9MapGuard.h"
#include "ui/toolkit/lists/CVirtKeyboard.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinStyle.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/search/T9CharMap.h"

namespace virt_keyboard_layout_test {

using platform::gdi::Rect;
using namespace toolkit;

// The two letter layouts name each other as caps_nextmenu, which the first-press capital relies
// on. Only alpha-en has extra buttons and colours. Its rgbT9BG '#00FF00' is the highlight counted
// below as 0x00FF00, and its rgbMarkBG '#FF0000' is the selection mark, counted as 0x0000FF
// because the counts take colours as 0xBBGGRR. The two symbols menus serve the symbols page
// without and with the qwerty setting.
constexpr const char16_t* kSkin =
    u"<skin>"
    u"<langlist name=''><lang id='1252' kbd='alpha-en' caps_nextmenu='alpha-en-cap'/>"
    u"<lang id='1253' kbd='alpha-en-cap' caps_nextmenu='alpha-en'/></langlist>"
    u"<controlbuttons name='std'><item name='Button_Caps'/><item name='Button_NextLayout'/>"
    u"<item name='Button_Done'/></controlbuttons>"
    u"<extrabuttons name='scrolls'><item name='ScrollUp'/><item name='Info'/>"
    u"<item name='ScrollDown'/></extrabuttons>"
    u"<menu name='alpha-en' rows='2' cols='2' rgbBG='#000080' rgbT9BG='#00FF00' "
    u"rgbMarkBG='#FF0000'><items><item name='abc'/><item name='d'/><item name='e'/></items>"
    u"<controlbuttons ref='std'/><extrabuttons ref='scrolls'/></menu>"
    u"<menu name='alpha-en-cap' rows='2' cols='2'><items><item name='ABC'/><item name='D'/>"
    u"<item name='E'/></items><controlbuttons ref='std'/></menu>"
    u"<menu name='symbols' rows='2' cols='1'><items><item name='.'/><item name=','/></items></menu>"
    u"<menu name='symbols_qwerty' rows='1' cols='1'><items><item name='!'/></items></menu>"
    u"</skin>";

// Builds the names Namea, Nameb and so on; past 26 the letters repeat, so long lists hold
// duplicate names.
std::vector<std::u16string> Names(int count) {
  std::vector<std::u16string> names;
  for (int i = 0; i < count; ++i) names.push_back(u"Name" + std::u16string(1, u'a' + i % 26));
  return names;
}

class KeyboardLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both global rectangles are saved because tests here change them; TearDown also resets the
    // input mode, the qwerty setting and the language manager.
    m_dialog = GetDialogRect();
    m_keys = GetKeyboardRect();
    ASSERT_TRUE(testsupport::LoadTestSkin(kSkin));
    ASSERT_EQ(keyboard.Load(u"alpha-en", false), S_OK);
  }
  void TearDown() override {
    SetDialogRect(m_dialog);
    SetKeyboardRect(m_keys);
    SetInputMode(kPaintFull);
    shellbase::SetQwertyKeyboard(false);
    CLangManager::Instance()->Clear();
  }
  void Fill(int count) {
    testsupport::FillSearchEngine(engine, Names(count));
    // An empty query and no check array.
    keyboard.SetItems(&engine, u"", nullptr);
  }
  std::vector<std::u16string> ItemNames() const {
    std::vector<std::u16string> names;
    for (const SkinItem& item : keyboard.Items()) names.push_back(item.GetName());
    return names;
  }
  static bool Has(const std::vector<std::u16string>& names, std::u16string_view name) {
    for (const auto& n : names) {
      if (n == name) return true;
    }
    return false;
  }

  // Fixes a 240 by 320 screen, the size every Build here uses.
  testsupport::ScreenSizeGuard screen{240, 320};
  testsupport::FakeClock clock;
  CSearchEngine engine;
  CVirtKeyboard keyboard;

 private:
  Rect m_dialog;
  Rect m_keys;
};

TEST_F(KeyboardLayoutTest, ExtraButtonsStandInAColumnAndScrollOnlyALongList) {
  Fill(40);
  keyboard.Build(Rect{0, 0, 240, 320}, 0);
  // Forty names need more than one page, so the scroll buttons are placed.
  ASSERT_TRUE(keyboard.NeedsScroll());
  const SkinItem* up = keyboard.FindItem(u"ScrollUp");
  const SkinItem* info = keyboard.FindItem(u"Info");
  const SkinItem* down = keyboard.FindItem(u"ScrollDown");
  ASSERT_TRUE(up && info && down);
  // The column runs from x 198 to 238 and the list ends at 128, which is 0.4 of 320. ScrollUp and
  // Info take the first two steps, and ScrollDown ends at the list bottom, one step up from it:
  // 128 - 42 = 86.
  const double step = (320 - 5) * 2.0 / 15.0;  // 42
  EXPECT_EQ(up->Rect(), (Rect{198, 0, 238, 42}));
  EXPECT_EQ(info->Rect(), (Rect{198, 42, 238, 84}));
  EXPECT_EQ(down->Rect(), (Rect{198, 128 - static_cast<int32_t>(step), 238, 128}));
  EXPECT_EQ(up->ClassName(), u"extra");
  // A list on one page has nothing to scroll.
  CSearchEngine few;
  testsupport::FillSearchEngine(few, Names(2));
  keyboard.SetItems(&few, u"", nullptr);
  keyboard.Build(Rect{0, 0, 240, 320}, 0);
  const auto names = ItemNames();
  // With two names the scroll buttons are no longer among the items, but Info stays.
  EXPECT_FALSE(Has(names, u"ScrollUp"));
  EXPECT_FALSE(Has(names, u"ScrollDown"));
  EXPECT_TRUE(Has(names, u"Info"));
}

// Where the list's own step would put a button under the bottom one or beside the keys, the
// column closes up within the list; a column that fits keeps the step and its gaps.
TEST(ExtraButtonColumn, StaysBesideTheListAndNoButtonCoversAnother) {
  // A slot's first value picks its step in the column. In these cases a slot with true ends at the
  // list bottom, as the expected rectangles show.
  struct Case {
    const char* label;
    int32_t height;
    std::vector<ExtraButtonSlot> slots;
    std::vector<Rect> expected;
  };
  // Traced at 320 the step is 42 and the list bottom 128. Positions 0 to 3 with the last one
  // anchored would put 84..126 over 86..128. Positions 1 to 4 would end at 210, so both cases
  // split 128 into four rows of 32. At 192 the bottom is 77, so four buttons get about 19 pixels
  // each.
  const std::vector<Case> cases = {
      {"scroll pair only: the own step", 320, {{0, false}, {1, true}},
       {{198, 0, 238, 42}, {198, 86, 238, 128}}},
      {"no scrolling, two buttons: the own step, a gap for the missing first", 320,
       {{1, false}, {2, false}},
       {{198, 42, 238, 84}, {198, 84, 238, 126}}},
      {"a button under the bottom one: closed up", 320,
       {{0, false}, {1, false}, {2, false}, {3, true}},
       {{198, 0, 238, 32}, {198, 32, 238, 64}, {198, 64, 238, 96}, {198, 96, 238, 128}}},
      {"a column beside the keys: closed up", 320,
       {{1, false}, {2, false}, {3, false}, {4, false}},
       {{198, 0, 238, 32}, {198, 32, 238, 64}, {198, 64, 238, 96}, {198, 96, 238, 128}}},
      {"a short screen: closed up in its list", 192,
       {{0, false}, {1, false}, {2, false}, {3, true}},
       {{198, 0, 238, 19}, {198, 19, 238, 38}, {198, 39, 238, 58}, {198, 58, 238, 77}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The list bottom is 40 percent of the height, rounded: 128 for 320 and 77 for 192.
    const int32_t listBottom = static_cast<int32_t>(std::lround(0.4 * c.height));
    const std::vector<Rect> rects = PlaceExtraButtons(c.slots, 240, c.height, 0, listBottom);
    EXPECT_EQ(rects, c.expected);
    // Beyond the exact rectangles, every button must end inside the list and no two may overlap
    // vertically.
    for (size_t i = 0; i < rects.size(); ++i) {
      EXPECT_LE(rects[i].bottom, listBottom);
      for (size_t j = i + 1; j < rects.size(); ++j) {
        EXPECT_TRUE(rects[i].bottom <= rects[j].top || rects[j].bottom <= rects[i].top) << i << j;
      }
    }
  }
}

TEST_F(KeyboardLayoutTest, SymbolsPageTakesTheRightThirdOfTheKeys) {
  for (const bool qwerty : {false, true}) {
    SCOPED_TRACE(qwerty);
    shellbase::SetQwertyKeyboard(qwerty);
    // Without qwerty the 'symbols' menu supplies '.', and with qwerty 'symbols_qwerty' supplies
    // '!'.
    keyboard.Build(Rect{0, 0, 240, 320}, kBuildSymbols);
    const auto names = ItemNames();
    EXPECT_EQ(Has(names, u"."), !qwerty);
    EXPECT_EQ(Has(names, u"!"), qwerty);
    const SkinItem* symbol = keyboard.FindItem(qwerty ? u"!" : u".");
    ASSERT_NE(symbol, nullptr);
    // The symbol key lies within x 160 to 240, the right third of 240, and below the list bottom
    // at 128; the letter keys end by 160.
    EXPECT_GE(symbol->Rect().left, 160);
    EXPECT_LE(symbol->Rect().right, 240);
    EXPECT_GT(symbol->Rect().top, 128);
    for (const char16_t* key : {u"abc", u"d", u"e"}) {
      EXPECT_LE(keyboard.FindItem(key)->Rect().right, 160) << platform::Utf16ToUtf8(key);
    }
    // The strip still spans the whole width.
    EXPECT_GT(keyboard.FindItem(u"Button_Done")->Rect().right, 200);
  }
  // Symbol keys type like letters.
  keyboard.SetText(u"ab");
  // The loop's last pass left the qwerty page built, so '!' is there to tap.
  EXPECT_EQ(testsupport::TapItem(keyboard, u"!"), 1);
  EXPECT_EQ(keyboard.GetText(), u"ab!");
}

TEST_F(KeyboardLayoutTest, SwipeCollapsesAndKbdExpandsToTheSameSelection) {
  Fill(40);
  // Collapsible lets an upward swipe collapse the keys instead of paging.
  keyboard.SetCollapsible(true);
  keyboard.Build(Rect{0, 0, 240, 320}, 0);
  const int32_t rowsBefore = keyboard.GetRowsPerPage();
  keyboard.SelectNext();
  keyboard.SelectNext();
  // Moves off the first row and page so the expand is checked against a position other than the
  // start.
  keyboard.PageDown();
  const int32_t selection = keyboard.GetSelection();
  const int32_t top = keyboard.GetTopRow();
  const Rect dKey = keyboard.FindItem(u"d")->Rect();
  const Rect caps = keyboard.FindItem(u"Button_Caps")->Rect();
  const Rect next = keyboard.FindItem(u"Button_NextLayout")->Rect();
  ASSERT_TRUE(HasKeyboardRect());

  // A press inside the list, above y 128, followed by a held move 50 pixels up makes an upward
  // swipe.
  keyboard.OnLButtonDown(100, 60);
  EXPECT_EQ(keyboard.OnMouseMove(kStylusHeld, 100, 10), 1);  // up
  EXPECT_TRUE(keyboard.IsCollapsed());
  // When collapsed the rows take the keys' space: there are more rows per page and nothing is hit
  // where d was.
  EXPECT_GT(keyboard.GetRowsPerPage(), rowsBefore);
  EXPECT_EQ(keyboard.HitTest((dKey.left + dKey.right) / 2, (dKey.top + dKey.bottom) / 2), nullptr);
  const auto names = ItemNames();
  EXPECT_FALSE(Has(names, u"Button_Caps"));
  EXPECT_TRUE(Has(names, u"Button_Done"));
  // Caps and NextLayout are hidden while Done stays. A single 'kbd' item spans from Caps's top
  // left to NextLayout's bottom right and only issues a command.
  ASSERT_EQ(keyboard.HiddenControls().size(), 2u);
  const SkinItem* kbd = keyboard.FindItem(u"kbd");
  ASSERT_NE(kbd, nullptr);
  EXPECT_EQ(kbd->Rect(), (Rect{caps.left, caps.top, next.right, next.bottom}));
  EXPECT_EQ(kbd->GetKind(), kItemCommandOnly);

  // The remembered selection and top row are set again so the checks below measure what the expand
  // keeps; SetSelection takes the item's value and its position.
  keyboard.SetSelection(engine.GetItem(selection)->Value(), selection);
  keyboard.SetTopRow(top);
  // Tapping 'kbd' expands the keys and repaints with them up. The 'kbd' item goes and the hidden
  // controls return.
  EXPECT_EQ(testsupport::TapItem(keyboard, u"kbd"), 1);
  EXPECT_FALSE(keyboard.IsCollapsed());
  EXPECT_EQ(GetInputMode(), kPaintKeyboardUp);
  EXPECT_EQ(keyboard.GetSelection(), selection);
  EXPECT_EQ(keyboard.GetTopRow(), top);
  EXPECT_EQ(keyboard.FindItem(u"kbd"), nullptr);
  EXPECT_NE(keyboard.FindItem(u"Button_Caps"), nullptr);
  EXPECT_TRUE(keyboard.HiddenControls().empty());
}

TEST_F(KeyboardLayoutTest, NotCollapsibleSwipesPage) {
  Fill(40);
  keyboard.Build(Rect{0, 0, 240, 320}, 0);
  keyboard.OnLButtonDown(100, 60);
  // Without collapsing, the same swipe pages down: the top row moves from 0 by one page.
  EXPECT_EQ(keyboard.OnMouseMove(kStylusHeld, 100, 10), 1);
  EXPECT_FALSE(keyboard.IsCollapsed());
  EXPECT_EQ(keyboard.GetTopRow(), keyboard.GetRowsPerPage());
  // Moves without the stylus held are not swipes.
  keyboard.OnLButtonDown(100, 60);
  EXPECT_EQ(keyboard.OnMouseMove(0, 100, 10), 0);
}

TEST_F(KeyboardLayoutTest, FirstPressOnSmallLettersLandsOnTheCapital) {
  keyboard.Build(Rect{0, 0, 240, 320}, 0);
  // Empty text is what makes the first press land on the capital.
  keyboard.SetText(u"");
  const Rect d = keyboard.FindItem(u"d")->Rect();
  const int32_t x = (d.left + d.right) / 2;
  const int32_t y = (d.top + d.bottom) / 2;
  // The press switches to the layout named by caps_nextmenu and takes the key at the same place
  // there, so D becomes current.
  EXPECT_EQ(keyboard.OnLButtonDown(x, y), 1);
  EXPECT_EQ(keyboard.GetMenuName(), u"alpha-en-cap");
  ASSERT_NE(keyboard.GetCurrentItem(), nullptr);
  EXPECT_EQ(keyboard.GetCurrentItem()->GetName(), u"D");
  EXPECT_EQ(GetInputMode(), kPaintFull);  // the new keyboard is painted whole
  // The release types the capital and falls back to small letters.
  keyboard.OnLButtonUp(x, y);
  EXPECT_EQ(keyboard.GetText(), u"D");
  EXPECT_EQ(keyboard.GetMenuName(), u"alpha-en");
  // The same key again: no switch, a small letter.
  keyboard.OnLButtonDown(x, y);
  EXPECT_EQ(keyboard.GetMenuName(), u"alpha-en");
  keyboard.OnLButtonUp(x, y);
  EXPECT_EQ(keyboard.GetText(), u"Dd");
}

class KeyboardPaintTest : public KeyboardLayoutTest {
 protected:
  // Packs a 0xBBGGRR colour into RGB565 with red in the top five bits: 0x00FF00 becomes 63 << 5 =
  // 0x07E0, and 0x0000FF becomes 31 << 11 = 0xF800.
  uint16_t Pixel565(uint32_t bgr) const {
    const uint32_t r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
  }
  // How many pixels of a row band have the colour.
  int Count(const testsupport::TestCanvas& c, int32_t top, int32_t bottom, uint32_t bgr) const {
    // Scans the full 240-pixel width for rows from top up to, but not including, bottom.
    int n = 0;
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = 0; x < 240; ++x) n += c.Pixel(x, y) == Pixel565(bgr) ? 1 : 0;
    }
    return n;
  }
};

TEST_F(KeyboardPaintTest, T9MatchIsHighlightedOnlyWhereItMatches) {
  testsupport::T9MapGuard t9;
  // A keypad without 1 and 7-letter keys: enough for the names below.
  for (char16_t c = u'a'; c <= u'z'; ++c) {
    // Letters map three to a key starting at '2'. b goes to 2, e to 3, and r, index 17, to '2' +
    // 17 / 3, which is 7. Capitals get the same keys.
    const auto key = static_cast<char16_t>(u'2' + (c - u'a') / 3);
    GetT9CharMap()[c] = key;
    GetT9CharMap()[static_cast<char16_t>(c - u'a' + u'A')] = key;
  }
  testsupport::FillSearchEngine(engine, {u"Oslo", u"Bergen", u"Stavanger"});
  keyboard.SetT9Mode(true);
  keyboard.SetItems(&engine, u"", nullptr);
  keyboard.Build(Rect{0, 0, 240, 320}, 0);
  keyboard.SetText(u"237");  // "ber" of Bergen
  // Only Bergen matches the keys 2, 3, 7.
  ASSERT_EQ(keyboard.Results().size(), 1u);
  testsupport::TestCanvas canvas(240, 320);
  keyboard.DrawBackground(canvas.dc, Rect{0, 0, 240, 320}, canvas.canvas);
  const Rect rows = keyboard.GetRowsRect();
  const int32_t h = keyboard.GetRowHeight();
  // The first row, Bergen, shows more than 20 pixels of the T9 highlight colour.
  EXPECT_GT(Count(canvas, rows.top, rows.top + h, 0x00FF00), 20);
  // The whole text is typed on: the list shows all and nothing matches a blank query.
  keyboard.SetText(u"");
  testsupport::TestCanvas plain(240, 320);
  keyboard.DrawBackground(plain.dc, Rect{0, 0, 240, 320}, plain.canvas);
  // With no query, none of the first three rows has any highlight.
  EXPECT_EQ(Count(plain, rows.top, rows.top + 3 * h, 0x00FF00), 0);
}

TEST_F(KeyboardPaintTest, SelectedRowIsMarkedAndCollapsedKeysAreNotPainted) {
  Fill(5);
  keyboard.SetT9Mode(true);
  keyboard.SetCollapsible(true);
  keyboard.Build(Rect{0, 0, 240, 320}, 0);
  keyboard.SelectNext();  // position 1
  testsupport::TestCanvas canvas(240, 320);
  keyboard.Draw(canvas.dc, Rect{0, 0, 240, 320}, canvas.canvas);
  const Rect rows = keyboard.GetRowsRect();
  const int32_t h = keyboard.GetRowHeight();
  // The bands are inset by two pixels so row borders do not count. Row 0 has none of the mark
  // colour, while row 1, the selection, has over 100 such pixels.
  EXPECT_EQ(Count(canvas, rows.top + 2, rows.top + h - 2, 0x0000FF), 0);
  EXPECT_GT(Count(canvas, rows.top + h + 2, rows.top + 2 * h - 2, 0x0000FF), 100);

  // The keys alone, before and after the collapse: the letter keys go, the strip stays.
  const Rect d = keyboard.FindItem(u"d")->Rect();
  const Rect done = keyboard.FindItem(u"Button_Done")->Rect();
  // Counts non-zero pixels inside a rectangle.
  const auto inked = [&](const testsupport::TestCanvas& c, const Rect& r) {
    int n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      for (int32_t x = r.left; x < r.right; ++x) n += c.Pixel(x, y) != 0 ? 1 : 0;
    }
    return n;
  };
  testsupport::TestCanvas open(240, 320);
  keyboard.DrawItems(open.dc, Rect{0, 0, 240, 320}, open.canvas, u"");
  EXPECT_GT(inked(open, d), 0);
  // After Collapse the d key paints nothing, while the strip's Done button still does.
  keyboard.Collapse();
  testsupport::TestCanvas collapsed(240, 320);
  keyboard.DrawItems(collapsed.dc, Rect{0, 0, 240, 320}, collapsed.canvas, u"");
  EXPECT_EQ(inked(collapsed, d), 0);
  EXPECT_GT(inked(collapsed, done), 0);
}

TEST_F(KeyboardPaintTest, CheckImagesFollowTheTextHeightRuleAndTapsFlipThem) {
  // Rows of 32 pixels in T9 mode: text 22 pixels high. An image between 0.7 and 1.4 times
  // that keeps its size and a 5-pixel gap; a much smaller one is drawn 22 high.
  struct Case {
    // Image size, and the check-area width expected for it.
    int32_t w, h;
    int32_t checkWidth;
  } cases[] = {{16, 20, 5 + 16 + 5}, {10, 10, 5 + 22 + 11}};
  CSkinImageStore store;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    // Both images are replaced under the same names for each case.
    store.AddImage(u"unselected", testsupport::MakeTestImage(c.w, c.h, 0x00FFFF, 0x00FFFF));
    store.AddImage(u"selected", testsupport::MakeTestImage(c.w, c.h, 0xFFFF00, 0xFFFF00));
    CSearchEngine few;
    testsupport::FillSearchEngine(few, {u"Oslo", u"Bergen", u"Stavanger"});
    // Two bytes per item. A tap flips checks[2 * i] for row i, and the list tests lock row i
    // through checks[2 * i + 1].
    std::vector<uint8_t> checks(6, 0);
    keyboard.SetImageStore(&store);
    keyboard.SetT9Mode(true);
    keyboard.SetItems(&few, u"", &checks);
    keyboard.Build(Rect{0, 0, 240, 320}, 0);
    ASSERT_EQ(keyboard.GetRowHeight(), 32);
    testsupport::TestCanvas canvas(240, 320);
    keyboard.DrawBackground(canvas.dc, Rect{0, 0, 240, 320}, canvas.canvas);
    EXPECT_EQ(keyboard.GetCheckImageWidth(), c.checkWidth);
    EXPECT_GT(Count(canvas, 32, 64, 0x00FFFF), 0);  // the unchecked image of the second row
    // A tap on the second row's box flips its check and selects it; one beside it only selects.
    const int32_t y = 32 + 16;
    // x 8 lies inside the check area in either case, so row 1's check flips and the row is
    // selected.
    keyboard.OnLButtonDown(8, y);
    EXPECT_EQ(keyboard.OnLButtonUp(8, y), 1);
    EXPECT_EQ(checks[2], 1);
    EXPECT_EQ(keyboard.GetSelection(), 1);
    keyboard.OnLButtonDown(8, 64 + 16);
    keyboard.OnLButtonUp(8, 64 + 16);
    EXPECT_EQ(checks[4], 1);
    // A tap right of the check area on the row already selected returns 2, done, and leaves the
    // check alone.
    keyboard.OnLButtonDown(c.checkWidth + 20, 64 + 16);
    EXPECT_EQ(keyboard.OnLButtonUp(c.checkWidth + 20, 64 + 16), 2);  // selected already: done
    EXPECT_EQ(checks[4], 1);
  }
  // Drops the pointer to the local store before the store is destroyed, because the fixture's
  // keyboard outlives the test body.
  keyboard.SetImageStore(nullptr);
}

TEST_F(KeyboardPaintTest, ATapOnTheEditLinePutsTheCursorThere) {
  keyboard.Build(Rect{0, 0, 240, 320}, 0);
  keyboard.SetText(u"abcdef");
  testsupport::TestCanvas canvas(240, 320);
  keyboard.DrawBackground(canvas.dc, Rect{0, 0, 240, 320}, canvas.canvas);
  // After painting, the edit line holds one key rectangle per character of 'abcdef'.
  const std::vector<KeyRect>& keys = keyboard.Edit().GetKeyRects();
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_GT(Count(canvas, keys[0].rect.top, keys[0].rect.bottom, 0xFFFFFF), 0);  // the text
  const Rect c = keys[2].rect;
  // A tap in the middle of the third character puts the cursor before it, at 2.
  EXPECT_EQ(keyboard.OnLButtonDown((c.left + c.right) / 2, (c.top + c.bottom) / 2), 1);
  EXPECT_EQ(keyboard.Edit().GetCursor(), 2);
}

}  // namespace virt_keyboard_layout_test
