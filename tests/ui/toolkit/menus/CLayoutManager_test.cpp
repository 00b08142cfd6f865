/*
 * Drives CLayoutManager against a small skin loaded in SetUp. Size strings are parsed, and named
 * layouts are built into a CLayoutItem whose Cells() hold each table and cell rectangle. Load and
 * Find keep built items in a cache that ClearLayoutCache empties. Later tests take cached items,
 * attach an Owner, and check how presses, releases, arrow keys and embedded menus turn into
 * commands. Input mode, key navigation, screen size and the cache are shared across tests, so the
 * fixture resets them before and after each test, and the orientation test restores the screen
 * size itself.
 */
#include "ui/toolkit/menus/CLayoutManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "tests/support/skin/SkinMenuKit.h"
#include "ui/toolkit/menus/CAdvancedMenu.h"
#include "ui/toolkit/menus/FocusSearch.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace layout_manager_test {

using namespace toolkit;

namespace {

using platform::gdi::Rect;

// Each layout tests one rule. rows mixes a pixel row with percentage rows, cols overruns the row
// width, wide asks for more than the table, and nested puts a table inside a text cell whose text
// comes from the string table. grid and withmenu carry commands and an embedded menu. norowheight,
// nocellwidth, emptysize and nosize lack sizes.
constexpr const char16_t* kLayouts =
    u"<skin><stringtable><table langid='1252'>"
    u"<string name='go_a' value='cmd_a'/><string name='go_b' value='cmd_b'/>"
    u"<string name='go_c' value='cmd_c'/><string name='go_h' value='cmd_x_hidden'/>"
    u"<string name='cap' value='Caption'/>"
    u"</table></stringtable>"
    u"<layout name='rows'><table width='100' height='400'>"
    u"<tr height='40'><td width='100%'/></tr><tr height='50%'><td width='100%'/></tr>"
    u"<tr height='50%'><td width='100%'/></tr></table></layout>"
    u"<layout name='cols'><table width='300' height='20'><tr height='20'>"
    u"<td width='50%'/><td width='50%'/><td width='30'/></tr></table></layout>"
    u"<layout name='wide'><table width='200' height='10'><tr height='10'>"
    u"<td width='150%'/></tr></table></layout>"
    u"<layout name='nested'><table width='100%' height='100%' class='bg'>"
    u"<tr height='50%'><td width='50%' type='text' text='@cap'>"
    u"<table width='100%' height='100%'><tr height='100%'><td width=' 50%'/></tr></table>"
    u"</td></tr></table></layout>"
    u"<layout name='grid'><table width='200' height='200'>"
    u"<tr height='100'><td width='100' invoke='go_a'/><td width='100' invoke='go_b'/></tr>"
    u"<tr height='100'><td width='100' invoke='go_c'/><td width='100' invoke='go_h'/></tr>"
    u"</table></layout>"
    u"<layout name='norowheight'><table width='10' height='10'><tr><td width='5'/></tr></table></layout>"
    u"<layout name='nocellwidth'><table width='10' height='10'><tr height='5'><td/></tr></table></layout>"
    u"<layout name='emptysize'><table width='10' height='10'><tr height='5'><td width=''/></tr></table></layout>"
    u"<layout name='nosize'><table><tr height='50%'><td width='50%'/></tr></table></layout>"
    u"<menu name='inner' rows='1' cols='2'><items><item name='x1'/><item name='x2'/>"
    u"<item name='x3'/></items></menu>"
    u"<layout name='withmenu'><table width='200' height='100'><tr height='100'>"
    u"<td width='100' invoke='go_a'/><td width='100' type='adm' menuname='inner'/>"
    u"</tr></table></layout>"
    u"</skin>";

// Records every command in order and returns 2, so a test can tell a command run (2) from a press
// that only took focus (1) or a miss (0).
class Owner : public CLayoutOwner {
 public:
  int OnItem(SkinItem*, int32_t) override { return 0; }
  int OnCommand(std::u16string_view command) override {
    commands.emplace_back(command);
    return 2;
  }
  std::vector<std::u16string> commands;
};

class LayoutTest : public ::testing::Test {
 protected:
  // ClearLayoutCache runs before any test body, so Find can never return an item built by an
  // earlier test.
  void SetUp() override {
    ASSERT_TRUE(testsupport::LoadTestSkin(kLayouts));
    ClearLayoutCache();
    SetInputMode(kPaintFull);
    SetKeyNavigation(false);
  }
  // Restores the same shared state and clears the language manager, whose string table turns @cap
  // into its text.
  void TearDown() override {
    ClearLayoutCache();
    SetKeyNavigation(false);
    SetInputMode(kPaintFull);
    CLangManager::Instance()->Clear();
  }
  // Cells() starts with the outer table's own rect, then each nested table and cell in document
  // order; rows add no entry of their own.
  static std::vector<Rect> Rects(const CLayoutItem& item) {
    std::vector<Rect> out;
    for (const SkinItemCell& c : item.Cells()) out.push_back(c.rect);
    return out;
  }
};

TEST(LayoutSize, ParsesPixelsAndPercentages) {
  struct Case {
    const char16_t* text;
    int32_t extent;
    int32_t size;
  };
  // Percentages round half away from zero: 50% of 5 is 2.5, giving 3, and -10% of 25 is -2.5,
  // giving -3. Surrounding blanks and a trailing unit are ignored, text with no digits gives 0
  // with S_OK, and an over-long number is capped at 1,000,000,000.
  const Case cases[] = {{u"40", 400, 40},   {u"50%", 300, 150}, {u"150%", 200, 300},
                        {u"33%", 100, 33},  {u"50%", 5, 3},     {u" 25% ", 40, 10},
                        {u"-10%", 25, -3},  {u"abc", 10, 0},    {u"12px", 10, 12},
                        {u"99999999999", 1, 1'000'000'000}};
  for (const Case& c : cases) {
    int32_t size = -1;
    EXPECT_EQ(CLayoutManager::ParseSize(c.text, c.extent, &size), S_OK);
    EXPECT_EQ(size, c.size) << platform::Utf16ToUtf8(c.text);
  }
  int32_t size = 7;
  // Only empty or all-blank text is rejected; unlike "abc", it yields an error rather than a size
  // of 0.
  EXPECT_EQ(CLayoutManager::ParseSize(u"", 10, &size), E_INVALIDARG);
  EXPECT_EQ(CLayoutManager::ParseSize(u"  ", 10, &size), E_INVALIDARG);
}

TEST_F(LayoutTest, RowsShareWhatPixelRowsLeaveAndCellsTakeTheRowWidth) {
  CLayoutItem item;
  ASSERT_EQ(CLayoutManager::Build(item, u"rows", 0, 0, 100, 400), S_OK);
  // Percentage rows split what the 40-pixel row leaves: (400 - 40) * 50% = 180 each, so the rows
  // run 40..220 and 220..400.
  EXPECT_EQ(Rects(item), (std::vector<Rect>{{0, 0, 100, 400}, {0, 0, 100, 40},
                                           {0, 40, 100, 220}, {0, 220, 100, 400}}));
  ASSERT_EQ(CLayoutManager::Build(item, u"cols", 0, 0, 300, 20), S_OK);
  // Percentages are of the whole row; the last cell runs past the edge.
  EXPECT_EQ(Rects(item), (std::vector<Rect>{{0, 0, 300, 20}, {0, 0, 150, 20},
                                           {150, 0, 300, 20}, {300, 0, 330, 20}}));
  // The 150% cell would reach 300, but it is expected to stop at the table's 200-pixel width.
  ASSERT_EQ(CLayoutManager::Build(item, u"wide", 0, 0, 200, 10), S_OK);
  EXPECT_EQ(item.Cells().back().rect, (Rect{0, 0, 200, 10}));
  // The item is placed at the origin whatever the screen offset.
  ASSERT_EQ(CLayoutManager::Build(item, u"nested", 20, 30, 220, 130), S_OK);
  EXPECT_EQ(item.GetRect(), (Rect{0, 0, 200, 100}));
  EXPECT_EQ(item.GetName(), u"nested");
  // The screen rect gives a 200x100 table. Its 50% row is 50 high and its 50% cell is 100 wide.
  // The inner table fills that cell, and ' 50%', leading blank included, gives 50.
  EXPECT_EQ(Rects(item), (std::vector<Rect>{{0, 0, 200, 100}, {0, 0, 100, 50},
                                           {0, 0, 100, 50}, {0, 0, 50, 50}}));
  EXPECT_EQ(item.Cells()[0].attributes.GetRaw(u"class"), u"bg");
  EXPECT_EQ(item.Cells()[1].kind, kCellText);
  EXPECT_EQ(item.Cells()[1].text, u"Caption");
  // A table without sizes has no extent: its rows and cells are empty.
  ASSERT_EQ(CLayoutManager::Build(item, u"nosize", 0, 0, 100, 100), S_OK);
  EXPECT_EQ(Rects(item), (std::vector<Rect>{{0, 0, 0, 0}, {0, 0, 0, 0}}));
}

TEST_F(LayoutTest, MalformedOrMissingLayoutsFailAndCacheNothing) {
  struct Case {
    const char16_t* name;
    int32_t error;
  };
  // A missing or empty row or cell size gives E_INVALIDARG; a layout name absent from the skin
  // gives E_POINTER.
  const Case cases[] = {{u"norowheight", E_INVALIDARG},
                        {u"nocellwidth", E_INVALIDARG},
                        {u"emptysize", E_INVALIDARG},
                        {u"absent", E_POINTER}};
  for (const Case& c : cases) {
    CLayoutItem item;
    EXPECT_EQ(CLayoutManager::Build(item, c.name, 0, 0, 100, 100), c.error)
        << platform::Utf16ToUtf8(c.name);
    // Load reports the same failure as 0 and leaves nothing for Find to return.
    EXPECT_EQ(CLayoutManager::Load(c.name, 0, 0, 100, 100), 0);
    EXPECT_EQ(CLayoutManager::Find(c.name), nullptr);
  }
  // A failed build leaves the document usable for the next one.
  EXPECT_EQ(CLayoutManager::Load(u"rows", 0, 0, 100, 400), 1);
}

TEST_F(LayoutTest, CachedLayoutsKeepTheirFirstRectangleUntilCleared) {
  ASSERT_EQ(CLayoutManager::Load(u"nested", 0, 0, 200, 100), 1);
  // The second Load finds the cached item and returns 1 without rebuilding, so the 400x800 size is
  // ignored.
  ASSERT_EQ(CLayoutManager::Load(u"nested", 0, 0, 400, 800), 1);
  ASSERT_NE(CLayoutManager::Find(u"nested"), nullptr);
  EXPECT_EQ(CLayoutManager::Find(u"nested")->GetRect(), (Rect{0, 0, 200, 100}));
  ClearLayoutCache();
  EXPECT_EQ(CLayoutManager::Find(u"nested"), nullptr);
  ASSERT_EQ(CLayoutManager::Load(u"nested", 0, 0, 400, 800), 1);
  EXPECT_EQ(CLayoutManager::Find(u"nested")->GetRect(), (Rect{0, 0, 400, 800}));
}

TEST_F(LayoutTest, OrientationChangeIsMeasuredAgainstTheBuiltScreen) {
  const int32_t w = shellbase::GetScreenWidth();
  const int32_t h = shellbase::GetScreenHeight();
  ClearLayoutCache();
  // HasOrientationChanged compares the portrait or landscape shape of the screen with that of the
  // rect last passed to SetBuiltScreenRect, not the exact sizes.
  shellbase::SetScreenSize(240, 320);
  SetBuiltScreenRect(0, 0, 240, 320);
  EXPECT_EQ(HasOrientationChanged(), 0);
  shellbase::SetScreenSize(320, 240);
  EXPECT_EQ(HasOrientationChanged(), 1);
  SetBuiltScreenRect(0, 0, 320, 240);
  EXPECT_EQ(HasOrientationChanged(), 0);
  shellbase::SetScreenSize(300, 300);  // square counts as portrait
  EXPECT_EQ(HasOrientationChanged(), 1);
  shellbase::SetScreenSize(w, h);
}

TEST_F(LayoutTest, PressesBecomeCommandsButHiddenCellsTakeNone) {
  ASSERT_EQ(CLayoutManager::Load(u"grid", 0, 0, 200, 200), 1);
  CLayoutItem& item = *CLayoutManager::Find(u"grid");
  Owner owner;
  item.SetOwner(&owner);
  // Cell 2 is the top-right cell b, since cell 0 is the table itself. The press takes focus and
  // returns 1, and the input mode stays on pressed-item painting until the release.
  EXPECT_EQ(item.OnLButtonDown(150, 50), 1);
  EXPECT_EQ(GetInputMode(), kPaintPressedItem);
  EXPECT_EQ(item.GetCurrentCell(), 2);
  // The release sends cmd_b to the owner, returns the owner's 2, and resets both the focus and the
  // input mode.
  EXPECT_EQ(item.OnLButtonUp(150, 50), 2);
  EXPECT_EQ(GetInputMode(), kPaintFull);
  EXPECT_EQ(item.GetCurrentCell(), -1);
  // A release elsewhere than the press runs the cell under the release.
  item.OnLButtonDown(150, 50);
  EXPECT_EQ(item.OnLButtonUp(50, 150), 2);
  // The hidden cell neither takes the press nor gives its command.
  EXPECT_EQ(item.OnLButtonDown(150, 150), 0);
  EXPECT_EQ(item.GetCurrentCell(), -1);
  EXPECT_EQ(item.OnLButtonUp(150, 150), 0);
  EXPECT_EQ(owner.commands, (std::vector<std::u16string>{u"cmd_b", u"cmd_c"}));
  // With no owner, the release has nowhere to send cmd_a and returns 0.
  item.SetOwner(nullptr);
  EXPECT_EQ(item.OnLButtonUp(50, 50), 0);
}

TEST_F(LayoutTest, ArrowKeysWalkTheSelectableCellsAndWrap) {
  ASSERT_EQ(CLayoutManager::Load(u"grid", 0, 0, 200, 200), 1);
  CLayoutItem& item = *CLayoutManager::Find(u"grid");
  Owner owner;
  item.SetOwner(&owner);
  item.FocusFirstSelectable();
  EXPECT_EQ(item.GetCurrentCell(), -1);  // only under key navigation
  SetKeyNavigation(true);
  item.FocusFirstSelectable();
  EXPECT_EQ(item.GetCurrentCell(), 1);  // the table cell has no command
  struct Step {
    uint32_t key;
    int32_t cell;
  };
  // Cells: 1 a (top left), 2 b (top right), 3 c (bottom left), 4 hidden (bottom right).
  // Alone in its row, c has nothing across the way, so every cell counts and the one whose
  // edge lies level with c's (distance 0) is the nearest ahead.
  const Step steps[] = {{kKeyRight, 2}, {kKeyRight, 1}, {kKeyDown, 3}, {kKeyRight, 1},
                        {kKeyUp, 3},    {kKeyLeft, 1},  {kKeyDown, 3}};
  for (const Step& s : steps) {
    EXPECT_EQ(item.MoveFocus(s.key), 1);
    EXPECT_EQ(item.GetCurrentCell(), s.cell) << "key " << s.key;
  }
  // Invoke runs the focused cell c as a release would and returns the owner's 2.
  EXPECT_EQ(item.Invoke(), 2);
  EXPECT_EQ(owner.commands, (std::vector<std::u16string>{u"cmd_c"}));
}

TEST_F(LayoutTest, EmbeddedMenusTakeTheRequestsAtTheirCells) {
  ASSERT_EQ(CLayoutManager::Load(u"withmenu", 0, 0, 200, 100), 1);
  CLayoutItem& item = *CLayoutManager::Find(u"withmenu");
  Owner owner;
  item.SetOwner(&owner);
  auto* menu = dynamic_cast<CAdvancedMenu*>(item.FindMenu(u"inner"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(item.FindMenu(u"other"), nullptr);
  // A square cell is laid out as landscape: two rows of one, the second the page button.
  ASSERT_EQ(menu->Items().size(), 2u);
  // The menu item sits one pixel inside the top half of the cell that spans x 100..200.
  EXPECT_EQ(menu->Items()[0].Rect(), (Rect{101, 1, 199, 49}));
  EXPECT_EQ(item.OnLButtonDown(150, 25), 1);
  EXPECT_EQ(item.GetCurrentItem(), &menu->Items()[0]);
  // The release activates menu item x1 instead of sending any command to the owner.
  EXPECT_EQ(item.OnLButtonUp(150, 25), 2);
  ASSERT_NE(item.GetActivatedItem(), nullptr);
  EXPECT_EQ(item.GetActivatedItem()->GetName(), u"x1");
  EXPECT_TRUE(owner.commands.empty());
  CellWalk walk;
  walk.text = std::u16string(kStdButtonNext);
  // The page-button walk with the next-button text moves the menu on by one item: its first
  // visible index becomes 1, and slot 0 now shows x2.
  EXPECT_EQ(item.ForEachCell(CellOp::kPageButtons, walk), 1);
  EXPECT_EQ(menu->GetFirstVisible(), 1);
  EXPECT_EQ(menu->Items()[0].GetName(), u"x2");
  // The plain cell beside it still gives its command.
  EXPECT_EQ(item.OnLButtonUp(50, 50), 2);
  EXPECT_EQ(owner.commands, (std::vector<std::u16string>{u"cmd_a"}));
}

TEST(FocusSearch, NearestAheadWinsElseTheFarthestBehind) {
  // A row of three and one below the middle.
  const std::vector<Rect> all{{0, 0, 10, 10}, {10, 0, 20, 10}, {20, 0, 30, 10}, {10, 10, 20, 20}};
  struct Case {
    Rect focus;
    uint32_t key;
    Rect expected;
  };
  // Right from the row's last cell finds nothing ahead and takes the farthest behind, all[0]. Down
  // from all[3] likewise wraps up to all[1], the only cell above it that overlaps it horizontally.
  const Case cases[] = {
      {all[0], kKeyRight, all[1]}, {all[2], kKeyRight, all[0]}, {all[1], kKeyLeft, all[0]},
      {all[1], kKeyDown, all[3]},  {all[3], kKeyDown, all[1]},  {all[3], kKeyUp, all[1]},
      // Nothing overlaps across the way: every candidate stays in.
      {all[0], kKeyDown, all[1]},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PickFocusRect(all, c.focus, c.key), c.expected) << c.key;
  }
  // No result comes back when the only candidate is the focus itself, or for key code 13, which
  // the search does not handle.
  EXPECT_FALSE(PickFocusRect({all[0]}, all[0], kKeyRight).has_value());
  EXPECT_FALSE(PickFocusRect(all, all[0], 13).has_value());
}

}  // namespace

}  // namespace layout_manager_test
