/*
 * Drives CSimpleLayoutDlg with scripted taps, drags, keys and waits from SkinDialogRunner on a
 * 240x320 screen. The skin gives two pages, page1 naming page2 as next, each with a table layout
 * whose cells carry an invoke name and a background colour; the string table maps invoke names to
 * commands such as cmd_go, NextPage and closedlg. The fixture loads the skin, preloads both
 * layouts and expands page1's icons, and afterwards resets caches, canvases, input mode, dialog
 * rectangle, key navigation and languages.
 */
#include "ui/toolkit/menus/CLayoutDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Text.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "tests/support/skin/SkinMenuKit.h"
#include "ui/toolkit/menus/CLayoutManager.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinItem.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace layout_dialog_test {

using namespace toolkit;

namespace {

using platform::gdi::Rect;
using testsupport::SkinDialogRunner;

// End codes the runner reports: 1 when a cell command ends the dialog, 2 when it is closed or
// cancelled.
constexpr int kOk = 1;
constexpr int kCancel = 2;

// page1's layout pg1 is looked up as pg1_vert in portrait. In pg1_vert the top row holds the go
// and turn cells, 120 pixels wide each, and the bottom row the close cell across the full width.
constexpr const char16_t* kSkin =
    u"<skin><stringtable><table langid='1252'>"
    u"<string name='go' value='cmd_go'/><string name='go2' value='cmd_go2'/>"
    u"<string name='close' value='closedlg'/><string name='turn' value='NextPage'/>"
    u"</table></stringtable>"
    u"<menu name='page1'><props layout='pg1' nextmenu='page2' prevmenu='prevmenu'/><items/></menu>"
    u"<menu name='page2'><props layout='pg2' prevmenu='page1'/><items/></menu>"
    u"<layout name='pg1_vert'><table width='100%' height='100%' bgcolor='#203040'>"
    u"<tr height='50%'><td width='50%' invoke='go' bgcolor='#E04020'/>"
    u"<td width='50%' invoke='turn' bgcolor='#20E040'/></tr>"
    u"<tr height='50%'><td width='100%' invoke='close' bgcolor='#4020E0'/></tr></table></layout>"
    u"<layout name='pg2_vert'><table width='100%' height='100%' bgcolor='#404040'>"
    u"<tr height='100%'><td width='100%' invoke='go2' bgcolor='#E0E020'/></tr></table></layout>"
    u"</skin>";

class LayoutDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::LoadTestSkin(kSkin));
    ClearLayoutCache();
    // Each Load returns 1 on success; both layouts are loaded at full screen size before any
    // dialog opens.
    ASSERT_EQ(CLayoutManager::Load(u"pg1_vert", 0, 0, 240, 320), 1);
    ASSERT_EQ(CLayoutManager::Load(u"pg2_vert", 0, 0, 240, 320), 1);
    ASSERT_EQ(CLangManager::Instance()->ExpandMenuIcons(u"page1"), 1);
  }
  void TearDown() override {
    ClearLayoutCache();
    FreeDialogCanvases();
    SetInputMode(kPaintFull);
    SetDialogRect(Rect{});
    SetKeyNavigation(false);
    CLangManager::Instance()->Clear();
  }
  // Holds the screen at 240x320 while the fixture lives, matching the layout size loaded in SetUp.
  testsupport::ScreenSizeGuard m_screen{240, 320};
};

// ParseAutoHideMs reads C-style integers: 0x for hex, a leading 0 for octal, a sign, stopping at
// the first non-digit, so '12ab' is 12 and text without a leading number gives 0. The later
// landscape guard overrides the portrait one, switching the suffix from _vert to _hor; an empty
// name stays empty.
TEST(LayoutDialogText, AutoHideNumbersAndOrientationSuffix) {
  struct Case {
    const char16_t* text;
    int32_t ms;
  };
  const Case cases[] = {{u"3000", 3000}, {u"0x10", 16}, {u"010", 8}, {u"-5", -5},
                        {u"x", 0},       {u"", 0},      {u"12ab", 12}};
  for (const Case& c : cases) EXPECT_EQ(ParseAutoHideMs(c.text), c.ms);
  testsupport::ScreenSizeGuard portrait(240, 320);
  EXPECT_EQ(AddOrientationSuffix(u"main"), u"main_vert");
  EXPECT_EQ(AddOrientationSuffix(u""), u"");
  testsupport::ScreenSizeGuard landscape(320, 240);
  EXPECT_EQ(AddOrientationSuffix(u"main"), u"main_hor");
}

// (60, 80) lies in the top-left cell, invoke go, which the table maps to cmd_go, ending with kOk.
// (120, 250) falls in the bottom close cell: closedlg ends with kCancel and leaves no command and
// no page history.
TEST_F(LayoutDialogTest, ACellCommandEndsOkAndCloseDlgCancels) {
  SkinDialogRunner runner({240, 320});
  CSimpleLayoutDlg dialog(u"pg1_vert");
  EXPECT_EQ(runner.Run(dialog, "wait 100\ntap 60 80\nwait 50").endCode, kOk);
  EXPECT_EQ(dialog.GetCommand(), u"cmd_go");
  CSimpleLayoutDlg second(u"pg1_vert");
  EXPECT_EQ(runner.Run(second, "wait 100\ntap 120 250\nwait 50").endCode, kCancel);
  EXPECT_EQ(second.GetCommand(), u"");
  EXPECT_EQ(second.PopPage(), u"");
}

// A tap by item matches a cell's invoke name; an unknown name stops the script with kScriptError
// and a message naming the script line.
TEST_F(LayoutDialogTest, AScriptTapsALayoutCellByItsInvoke) {
  SkinDialogRunner runner({240, 320});
  CSimpleLayoutDlg dialog(u"pg1_vert");
  EXPECT_EQ(runner.Run(dialog, "wait 100\ntap item go\nwait 50").endCode, kOk);
  EXPECT_EQ(dialog.GetCommand(), u"cmd_go");
  CSimpleLayoutDlg second(u"pg1_vert");
  const auto run = runner.Run(second, "wait 100\ntap item nowhere\nwait 50");
  EXPECT_EQ(run.endCode, testsupport::kScriptError);
  EXPECT_EQ(run.error, "line 2: no item \"nowhere\"");
}

// Dragging from x 200 to 20 swipes left and opens page2, the page named by page1's nextmenu, and
// the frame is captured 300 ms later. Pixel (100, 100) lies in page2's single cell, so it carries
// that cell's colour; PopPage returns the last page once, then an empty string.
TEST_F(LayoutDialogTest, SwipesTurnPagesWithoutPressingAndOnlyWithANextPage) {
  SkinDialogRunner runner({240, 320});
  CSimpleLayoutDlg dialog(u"pg1_vert");
  // Left swipe to page two; the release presses nothing. A right swipe there turns nothing:
  // page two names no next page, so its release presses the cell under it.
  const auto run = runner.Run(dialog,
                              "wait 100\ndrag 200 80 20 80\nwait 300\nframe page2\n"
                              "drag 20 80 200 80\nwait 50");
  EXPECT_EQ(run.endCode, kOk);
  EXPECT_EQ(dialog.GetCommand(), u"cmd_go2");
  EXPECT_EQ(dialog.GetParam(), u"page2");
  EXPECT_EQ(dialog.PageHistory(), (std::vector<std::u16string>{u"page2"}));
  EXPECT_EQ(dialog.LayoutName(), u"pg2_vert");
  ASSERT_EQ(run.frames.count("page2"), 1u);
  const auto& frame = run.frames.at("page2");
  EXPECT_EQ(frame.pixels[static_cast<size_t>(100 * frame.width + 100)], 0xE704u);  // #E0E020 in 565
  EXPECT_EQ(dialog.PopPage(), u"page2");
  EXPECT_EQ(dialog.PopPage(), u"");
}

// (180, 80) is the top-right cell, invoke turn, whose string is NextPage: it opens page2 and the
// dialog stays open. Right arrow goes to page2 and left returns to page1, each step recorded in
// the page history.
TEST_F(LayoutDialogTest, NextPageCommandsAndArrowKeysTurnPages) {
  SkinDialogRunner runner({240, 320});
  CSimpleLayoutDlg dialog(u"pg1_vert");
  // The "NextPage" cell turns the page and keeps the dialog open.
  EXPECT_EQ(runner.Run(dialog, "wait 100\ntap 180 80\nwait 100").endCode,
            testsupport::kDialogStillOpen);
  EXPECT_EQ(dialog.GetParam(), u"page2");
  // page1's icons are expanded again before the second dialog, as SetUp did for the first.
  ASSERT_EQ(CLangManager::Instance()->ExpandMenuIcons(u"page1"), 1);
  CSimpleLayoutDlg keys(u"pg1_vert");
  EXPECT_EQ(runner.Run(keys, "wait 100\nkey right\nwait 50\nkey left\nwait 50").endCode,
            testsupport::kDialogStillOpen);
  EXPECT_EQ(keys.PageHistory(), (std::vector<std::u16string>{u"page2", u"page1"}));
}

TEST_F(LayoutDialogTest, SettingsNextPageOnlyTurnsThePage) {
  // OnItem is called directly with a bare button named SettingsNextPage; it turns the page without
  // setting a command and records the item as LastItem.
  CSimpleLayoutDlg dialog(u"pg1_vert");
  SkinItem next(nullptr, Rect{0, 0, 10, 10}, nullptr, nullptr, kItemButton, u"SettingsNextPage",
                u"", u"", u"text", u"");
  EXPECT_EQ(dialog.OnItem(&next), 1);
  EXPECT_EQ(dialog.GetParam(), u"page2");
  EXPECT_EQ(dialog.GetCommand(), u"");
  EXPECT_EQ(dialog.LastItem(), &next);
  // Page two has no next page: the page stays.
  EXPECT_EQ(dialog.OnItem(&next), 1);
  EXPECT_EQ(dialog.PageHistory().size(), 1u);
}

TEST_F(LayoutDialogTest, AutoHideClosesWithCancelOnlyForAPositiveTime) {
  struct Case {
    const char16_t* autohide;
    int endCode;
  };
  const Case cases[] = {{u"0", testsupport::kDialogStillOpen},
                        {u"-5", testsupport::kDialogStillOpen},
                        {u"x", testsupport::kDialogStillOpen},
                        {u"3000", kCancel}};
  for (const Case& c : cases) {
    // autohide is set in every language before each dialog. For '3000' a 2950 ms run stays open
    // and a 3100 ms run closes with kCancel; zero, negative and non-numeric values never close the
    // dialog.
    CLangManager::Instance()->SetTextAllLanguages(u"autohide", c.autohide);
    SkinDialogRunner runner({240, 320});
    CSimpleLayoutDlg dialog(u"pg1_vert");
    EXPECT_EQ(runner.Run(dialog, "wait 2950").endCode, testsupport::kDialogStillOpen);
    CSimpleLayoutDlg again(u"pg1_vert");
    EXPECT_EQ(runner.Run(again, "wait 3100").endCode, c.endCode)
        << platform::Utf16ToUtf8(c.autohide);
  }
}

}  // namespace

}  // namespace layout_dialog_test
