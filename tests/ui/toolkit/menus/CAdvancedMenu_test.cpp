/*
 * Exercises CAdvancedMenu through a TestMenu subclass that marks only 'backspace' as
 * auto-repeating and logs each item that reaches the default command handler. A generated skin
 * supplies grids of numbered items with a string-table caption, a transposable and a fixed grid, a
 * menu too tall to fit, colour attributes and a navigation menu with sub-menu, next-menu, command
 * and missing targets. Tests build each menu into a rectangle and check cell rectangles, paging,
 * colour parsing, history, handler dispatch, pointer and timer input and arrow-key focus, with
 * shared input mode, highlight flag and languages reset around each.
 */
#include "ui/toolkit/menus/CAdvancedMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/skin/SkinMenuKit.h"
#include "ui/toolkit/menus/FocusSearch.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace advanced_menu_test {

using namespace toolkit;

namespace {

using platform::gdi::Rect;

// Builds an items block of count entries named prefix plus index (i0, i1 and so on); every tip
// refers to the 'tip' string, so each caption reads 'Tip' through the 1252 table.
std::u16string Items(int count, const char16_t* prefix = u"i") {
  std::u16string out = u"<items>";
  for (int i = 0; i < count; ++i) {
    const std::u16string n = prefix + platform::Utf8ToUtf16(std::to_string(i));
    out += u"<item name='" + n + u"' tip='@tip'/>";
  }
  return out + u"</items>";
}

// Every numbered menu declares 3 rows by 2 columns, six slots, so m7 overflows by one, m6 fits
// exactly and m9 needs paging.
std::u16string Skin() {
  return u"<skin><stringtable><table langid='1252'><string name='tip' value='Tip'/></table>"
         u"</stringtable>"
         u"<menu name='m7' rows='3' cols='2'>" + Items(7) + u"</menu>"
         u"<menu name='m6' rows='3' cols='2'>" + Items(6) + u"</menu>"
         u"<menu name='m9' rows='3' cols='2'>" + Items(9) + u"</menu>"
         u"<menu name='fixed' rows='3' cols='2' fixed='1'>" + Items(6) + u"</menu>"
         u"<menu name='tall' minheight='1000'>" + Items(3) + u"</menu>"
         u"<menu name='colours' rgbBG='#102030' rgbText='102030' rgbT9BG='#12345' "
         u"rgbSeparator='#0a0B0c'>" + Items(1) + u"</menu>"
         u"<menu name='nav'><items><item name='sub' submenu='m6'/><item name='next' nextmenu='m9'/>"
         u"<item name='cmd'/><item name='Button_Done'/><item name='backspace'/>"
         u"<item name='lost' submenu='nowhere'/></items></menu>"
         u"</skin>";
}

// IsAutoRepeat and OnDefaultCommand are the hooks under test; defaults keeps, in order, the names
// of items that fell through to the default command, so tests can count activations.
class TestMenu : public CAdvancedMenu {
 public:
  bool IsAutoRepeat(std::u16string_view name) const override { return name == u"backspace"; }
  void OnDefaultCommand(SkinItem* item, int&) override { defaults.push_back(item->GetName()); }
  std::vector<std::u16string> defaults;
};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::LoadTestSkin(Skin()));
    // Input mode is global; starting from kPaintFull keeps a pressed state left by another test
    // out of this one.
    SetInputMode(kPaintFull);
  }
  void TearDown() override {
    // keepHighlight is set by the focus test; resetting it keeps it from leaking into later tests.
    UiState().keepHighlight = false;
    SetInputMode(kPaintFull);
    CLangManager::Instance()->Clear();
  }
  static std::vector<std::u16string> Names(const CAdvancedMenu& menu) {
    std::vector<std::u16string> out;
    for (const SkinItem& item : menu.Items()) out.push_back(item.GetName());
    return out;
  }
  TestMenu menu;
};

using NameList = std::vector<std::u16string>;

// In a 300x200 landscape rectangle the 3x2 grid becomes 2 rows of 3, each cell 100x100 with a
// one-pixel inset, so item 2 sits at 201..299 and item 3 starts the second row at y 101.
TEST_F(MenuTest, LandscapeTransposesUnlessFixed) {
  ASSERT_EQ(menu.Load(u"m6", false), S_OK);
  ASSERT_EQ(menu.Build(Rect{0, 0, 300, 200}, 0), S_OK);
  ASSERT_EQ(menu.Items().size(), 6u);
  // Two rows of three; a one-pixel gap inside every cell edge.
  EXPECT_EQ(menu.Items()[0].Rect(), (Rect{1, 1, 99, 99}));
  EXPECT_EQ(menu.Items()[2].Rect(), (Rect{201, 1, 299, 99}));
  EXPECT_EQ(menu.Items()[3].Rect(), (Rect{1, 101, 99, 199}));
  EXPECT_EQ(menu.Items()[0].Caption(), u"Tip");
  // 'fixed' keeps 3 rows by 2 columns: cells are 150 wide and 200 / 3 = 66 tall after truncation,
  // so the third row spans 132..198, insets to 133..197 and leaves two pixels unused at the
  // bottom.
  ASSERT_EQ(menu.Load(u"fixed", false), S_OK);
  ASSERT_EQ(menu.Build(Rect{0, 0, 300, 200}, 0), S_OK);
  EXPECT_EQ(menu.Items()[1].Rect(), (Rect{151, 1, 299, 65}));
  EXPECT_EQ(menu.Items()[5].Rect(), (Rect{151, 133, 299, 197}));
}

// In portrait 200x300 the grid stays 3x2 with 100-pixel cells. Seven items exceed six slots, so
// the last slot turns into Button_Next and each page shows five items: i0..i4, then i5 and i6,
// then back to the first page.
TEST_F(MenuTest, PagesByTheNextButtonAndWraps) {
  ASSERT_EQ(menu.Load(u"m7", false), S_OK);
  const Rect portrait{0, 0, 200, 300};
  ASSERT_EQ(menu.Build(portrait, 0), S_OK);
  EXPECT_EQ(Names(menu), (NameList{u"i0", u"i1", u"i2", u"i3", u"i4", u"Button_Next"}));
  EXPECT_EQ(menu.Items().back().Rect(), (Rect{101, 201, 199, 299}));
  EXPECT_EQ(menu.Items().back().GetKind(), kItemNextPage);
  EXPECT_EQ(testsupport::TapItem(menu, u"Button_Next"), 1);
  EXPECT_EQ(Names(menu), (NameList{u"i5", u"i6", u"Button_Next"}));
  EXPECT_EQ(testsupport::TapItem(menu, u"Button_Next"), 1);
  EXPECT_EQ(menu.GetFirstVisible(), 0);
  EXPECT_EQ(Names(menu).front(), u"i0");

  ASSERT_EQ(menu.Load(u"m6", false), S_OK);
  ASSERT_EQ(menu.Build(portrait, 0), S_OK);
  // Six items fill six slots exactly, so no Next button is added.
  EXPECT_EQ(menu.Items().size(), 6u);
  EXPECT_EQ(menu.FindItem(u"Button_Next"), nullptr);
  ASSERT_EQ(menu.Load(u"m9", false), S_OK);
  // kBuildNoPaging shows only the first six items with no Next slot, and PageSize reports those
  // six.
  ASSERT_EQ(menu.Build(portrait, kBuildNoPaging), S_OK);
  EXPECT_EQ(Names(menu), (NameList{u"i0", u"i1", u"i2", u"i3", u"i4", u"i5"}));
  EXPECT_EQ(menu.PageSize(), 6);
  // A minimum height above the rectangle drops every row: nothing is built.
  ASSERT_EQ(menu.Load(u"tall", false), S_OK);
  // S_FALSE signals that nothing was built; kBuildEmpty accepts the empty result as S_OK, and a
  // zero-width rectangle also returns S_OK with no items.
  EXPECT_EQ(menu.Build(portrait, 0), S_FALSE);
  EXPECT_TRUE(menu.Items().empty());
  EXPECT_EQ(menu.Build(portrait, kBuildEmpty), S_OK);
  EXPECT_EQ(menu.Build(Rect{5, 5, 5, 100}, 0), S_OK);
  EXPECT_TRUE(menu.Items().empty());
}

TEST_F(MenuTest, ColoursAreHashRedGreenBlue) {
  struct Case {
    const char16_t* text;
    uint32_t colour;
  };
  // ParseMenuColour reads '#' plus six hex digits in red, green, blue order into a value with red
  // in the low byte, so #102030 becomes 0x302010 and hex digits match in either case. A missing
  // '#', five digits, a non-hex digit or an empty string each give 0xFFFFFF.
  const Case cases[] = {{u"#102030", 0x302010}, {u"102030", 0xFFFFFF}, {u"#12345", 0xFFFFFF},
                        {u"#12345G", 0xFFFFFF}, {u"", 0xFFFFFF},       {u"#0a0B0c", 0x0C0B0A}};
  for (const Case& c : cases) EXPECT_EQ(ParseMenuColour(c.text), c.colour);
  ASSERT_EQ(menu.Load(u"colours", false), S_OK);
  ASSERT_EQ(menu.Build(Rect{0, 0, 200, 300}, 0), S_OK);
  // Build copies parsed colours into Colours(); the malformed rgbText and rgbT9BG take the
  // parser's 0xFFFFFF, while an absent attribute keeps its default.
  EXPECT_EQ(menu.Colours().rgbBG, 0x302010u);
  EXPECT_EQ(menu.Colours().rgbText, 0xFFFFFFu);
  EXPECT_EQ(menu.Colours().rgbT9BG, 0xFFFFFFu);
  EXPECT_EQ(menu.Colours().rgbSeparator, 0x0C0B0Au);
  EXPECT_EQ(menu.Colours().rgbMarkBG, 0xFB9728u);  // absent: the default stays
  EXPECT_EQ(menu.GetClassColor(u"x", u"CONTROL"), 0x5FA3FCu);
  EXPECT_EQ(menu.GetClassColor(u"x", u"text"), 0u);
}

// TapItem returns 1 when the menu moved, 2 when an item ended as a command and 0 when nothing
// happened; Back returns 0 after restoring a menu and 1 when history is empty.
TEST_F(MenuTest, SubmenusKeepHistoryNextMenusDoNotAndCommandsEnd) {
  const Rect portrait{0, 0, 200, 300};
  ASSERT_EQ(menu.Load(u"nav", false), S_OK);
  ASSERT_EQ(menu.Build(portrait, 0), S_OK);
  EXPECT_EQ(menu.Back(), 1);  // empty history: nothing changes
  EXPECT_EQ(menu.GetMenuName(), u"nav");
  // A submenu pushes nav onto history, and Back rebuilds nav starting from its first item.
  EXPECT_EQ(testsupport::TapItem(menu, u"sub"), 1);
  EXPECT_EQ(menu.GetMenuName(), u"m6");
  EXPECT_EQ(menu.HistoryDepth(), 1u);
  EXPECT_EQ(menu.Back(), 0);
  EXPECT_EQ(menu.GetMenuName(), u"nav");
  EXPECT_EQ(Names(menu).front(), u"sub");
  // A nextmenu replaces nav without history, so Back afterwards has nothing to return to.
  EXPECT_EQ(testsupport::TapItem(menu, u"next"), 1);
  EXPECT_EQ(menu.GetMenuName(), u"m9");
  EXPECT_EQ(menu.HistoryDepth(), 0u);
  EXPECT_EQ(menu.Back(), 1);

  ASSERT_EQ(menu.Load(u"nav", false), S_OK);
  ASSERT_EQ(menu.Build(portrait, 0), S_OK);
  EXPECT_EQ(testsupport::TapItem(menu, u"cmd"), 2);
  EXPECT_EQ(menu.GetResult(), u"cmd");
  ASSERT_NE(menu.GetActivatedItem(), nullptr);
  EXPECT_EQ(menu.GetActivatedItem()->GetName(), u"cmd");
  EXPECT_EQ(testsupport::TapItem(menu, u"Button_Done"), 2);  // its handler does nothing
  int seen = 0;
  // Handler names are case-sensitive.
  menu.AddButtonHandler(u"CMD", [&](CAdvancedMenu&, SkinItem*, int& result) { seen = result = 7; });
  // The 'CMD' handler does not match, so cmd falls to the default command again and ends with 2;
  // seen stays 0.
  EXPECT_EQ(testsupport::TapItem(menu, u"cmd"), 2);
  // A matching handler runs instead of the default command, and the result 1 it sets becomes the
  // tap's return value.
  menu.AddButtonHandler(u"cmd", [&](CAdvancedMenu&, SkinItem*, int& result) { seen = result = 1; });
  EXPECT_EQ(testsupport::TapItem(menu, u"cmd"), 1);
  EXPECT_EQ(seen, 1);
  // Two default calls: the first cmd tap and the one under the unmatched 'CMD' handler;
  // Button_Done and the matched handler add none.
  EXPECT_EQ(menu.defaults, (NameList{u"cmd", u"cmd"}));
  menu.ClearResult();
  EXPECT_EQ(menu.GetActivatedItem(), nullptr);
  EXPECT_EQ(menu.GetResult(), u"");
  // A sub-menu the skin does not have leaves the menu where it was.
  EXPECT_EQ(testsupport::TapItem(menu, u"lost"), 0);
  EXPECT_EQ(menu.GetMenuName(), u"nav");
  EXPECT_EQ(menu.HistoryDepth(), 0u);
  // A release away from every button activates nothing.
  EXPECT_EQ(menu.OnLButtonDown(50, 50), 1);
  EXPECT_EQ(GetInputMode(), kPaintPressedItem);
  EXPECT_EQ(menu.OnMouseMove(0, 500, 500), 1);
  EXPECT_EQ(menu.OnLButtonUp(500, 500), 0);
  EXPECT_EQ(GetInputMode(), kPaintFull);
  // Null and empty names fail Load with distinct codes; LoadNode reports an empty name as S_FALSE
  // and an unknown one as E_POINTER.
  EXPECT_EQ(menu.Load(nullptr, false), E_POINTER);
  EXPECT_EQ(menu.Load(u"", false), E_INVALIDARG);
  EXPECT_EQ(menu.LoadNode(u""), S_FALSE);
  EXPECT_EQ(menu.LoadNode(u"absent"), E_POINTER);
}

TEST_F(MenuTest, HeldRepeatingButtonsRepeatEveryThreeHundredMs) {
  // OnTimer reads time from FakeClock, so Advance decides when a held button repeats. The first
  // repeat needs more than 300 ms: at 300 OnTimer returns 0, at 301 it fires, calling the default
  // command and raising RepeatCount to 1. The next interval counts from that repeat: 200 more is
  // too early, 101 after that (301 in all) fires again.
  testsupport::FakeClock clock;
  ASSERT_EQ(menu.Load(u"nav", false), S_OK);
  ASSERT_EQ(menu.Build(Rect{0, 0, 200, 300}, 0), S_OK);
  const Rect r = menu.FindItem(u"backspace")->Rect();
  ASSERT_EQ(menu.OnLButtonDown(r.left + 5, r.top + 5), 1);
  clock.Advance(300);
  EXPECT_EQ(menu.OnTimer(1), 0);
  clock.Advance(1);
  EXPECT_EQ(menu.OnTimer(1), 1);
  EXPECT_EQ(menu.defaults, (NameList{u"backspace"}));
  EXPECT_EQ(menu.GetActivatedItem()->RepeatCount(), 1);
  clock.Advance(200);
  EXPECT_EQ(menu.OnTimer(1), 0);
  clock.Advance(101);
  EXPECT_EQ(menu.OnTimer(1), 1);
  // Releasing activates once more, so two repeats plus the release make three default calls; after
  // release the timer no longer fires.
  EXPECT_EQ(menu.OnLButtonUp(r.left + 5, r.top + 5), 2);
  EXPECT_EQ(menu.defaults.size(), 3u);
  clock.Advance(1000);
  EXPECT_EQ(menu.OnTimer(1), 0);
  // An ordinary button does not repeat.
  const Rect c = menu.FindItem(u"cmd")->Rect();
  menu.OnLButtonDown(c.left + 5, c.top + 5);
  clock.Advance(1000);
  EXPECT_EQ(menu.OnTimer(1), 0);
}

TEST_F(MenuTest, ArrowRightWrapsWithinItsRow) {
  // keepHighlight keeps focus visible. In 2 rows of 3, Right and Left wrap within the current row
  // and Down moves a whole row, i0 to i3; from i3 Left wraps to i5, and ActivateCurrent ends with
  // 2 and the focused name as result.
  UiState().keepHighlight = true;
  ASSERT_EQ(menu.Load(u"m6", false), S_OK);
  ASSERT_EQ(menu.Build(Rect{0, 0, 300, 200}, 0), S_OK);  // 2 rows of 3
  EXPECT_EQ(menu.MoveFocus(kKeyRight), 1);  // focus starts on the first item
  EXPECT_EQ(menu.GetCurrentItem()->GetName(), u"i1");
  menu.MoveFocus(kKeyRight);
  EXPECT_EQ(menu.GetCurrentItem()->GetName(), u"i2");
  menu.MoveFocus(kKeyRight);
  EXPECT_EQ(menu.GetCurrentItem()->GetName(), u"i0");
  menu.MoveFocus(kKeyDown);
  EXPECT_EQ(menu.GetCurrentItem()->GetName(), u"i3");
  menu.MoveFocus(kKeyLeft);
  EXPECT_EQ(menu.GetCurrentItem()->GetName(), u"i5");
  EXPECT_EQ(menu.ActivateCurrent(), 2);
  EXPECT_EQ(menu.GetResult(), u"i5");
}

}  // namespace

}  // namespace advanced_menu_test
