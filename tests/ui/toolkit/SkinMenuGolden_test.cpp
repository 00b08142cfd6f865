// Skinned menus, keyboards and layout dialogs run through the headless dialog runner, checked
// against golden frames at 240 x 320 and 480 x 640.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Text.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "tests/support/skin/SkinMenuKit.h"
#include "ui/toolkit/CADMBaseDialog.h"
#include "ui/toolkit/menus/CAdvancedMenuEx.h"
#include "ui/toolkit/menus/CLayoutDialog.h"
#include "ui/toolkit/menus/CLayoutManager.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinStyle.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace skin_menu_golden_test {

using platform::gdi::Rect;
using testsupport::SkinDialogRunner;
using namespace toolkit;

// The test skin has a string table for language 1252 that maps go and go2 to the commands cmd_go
// and cmd_go2. Its language list ties 1252 to the alpha-en keyboard, with alpha-en-cap as the caps
// menu, and ties 1251 to alpha-ru. All three keyboards share the "std" control strip by ref. Menu
// "seven" has seven items for a 3 x 2 grid of six cells. Page1 and page2 point at each other and
// name the pg1 and pg2 layouts, which are defined below as _vert tables.
constexpr const char16_t* kSkin =
    u"<skin><stringtable><table langid='1252'>"
    u"<string name='go' value='cmd_go'/><string name='go2' value='cmd_go2'/>"
    u"</table></stringtable>"
    u"<langlist name=''><lang id='1252' kbd='alpha-en' caps_nextmenu='alpha-en-cap'/>"
    u"<lang id='1251' kbd='alpha-ru'/></langlist>"
    u"<controlbuttons name='std'><item name='Button_PrevLayout' tip='&lt;'/>"
    u"<item name='Button_Caps' tip='Caps'/><item name='Button_NextLayout' tip='&gt;'/>"
    u"</controlbuttons>"
    u"<menu name='seven' rows='3' cols='2'><items>"
    u"<item name='one' tip='One'/><item name='two' tip='Two'/><item name='three' tip='Three'/>"
    u"<item name='four' tip='Four'/><item name='five' tip='Five'/><item name='six' tip='Six'/>"
    u"<item name='seven' tip='Seven'/></items></menu>"
    u"<menu name='home' rows='3' cols='2'><items><item name='kb' tip='Keys' submenu='alpha-en'/>"
    u"</items></menu>"
    u"<menu name='alpha-en' rows='2' cols='3' fixed='1' class='key'><items>"
    u"<item name='a' tip='a'/><item name='b' tip='b'/><item name='c' tip='c'/></items>"
    u"<controlbuttons ref='std'/></menu>"
    u"<menu name='alpha-ru' rows='2' cols='3' fixed='1' class='key'><items>"
    u"<item name='ya' tip='ya'/><item name='yu' tip='yu'/></items><controlbuttons ref='std'/></menu>"
    u"<menu name='alpha-en-cap' rows='2' cols='3' fixed='1' class='key'><items>"
    u"<item name='A' tip='A'/><item name='B' tip='B'/><item name='C' tip='C'/></items>"
    u"<controlbuttons ref='std'/></menu>"
    u"<menu name='page1'><props layout='pg1' nextmenu='page2'/><items/></menu>"
    u"<menu name='page2'><props layout='pg2' prevmenu='page1'/><items/></menu>"
    u"<layout name='pg1_vert'><table width='100%' height='100%' bgcolor='#203040'>"
    u"<tr height='30'><td width='100%' type='text' text='Page one' textcolor='#FFFFFF'/></tr>"
    u"<tr height='100%'><td width='50%' invoke='go' bgcolor='#C04020' border='1'/>"
    u"<td width='50%' bgcolor='#206040'/></tr></table></layout>"
    u"<layout name='pg2_vert'><table width='100%' height='100%' bgcolor='#402030'>"
    u"<tr height='30'><td width='100%' type='text' text='Page two' textcolor='#FFFFFF'/></tr>"
    u"<tr height='100%'><td width='100%' invoke='go2' bgcolor='#D0B020'/></tr></table></layout>"
    u"</skin>";

// Registers the four styles the menus draw with; the keyboards ask for "key" through class='key'.
// Clearing first matters because the first style of a name stays registered.
void AddStyles() {
  ClearSkinStyles();
  const auto add = [](const char16_t* name, std::initializer_list<std::pair<const char16_t*, const char16_t*>> a) {
    SkinStyle style;
    style.Read(testsupport::Attributes(a));
    AddSkinStyle(name, style);
  };
  add(u"menu", {{u"bgcolor", u"#101830"}, {u"bgcolor2", u"#304060"}});
  add(u"text", {{u"bgcolor", u"#2050A0"}, {u"roundrad", u"6"}, {u"border", u"1"},
                {u"bordercolor", u"#C0C0C0"}, {u"fontsize", u"9"}});
  add(u"key", {{u"bgcolor", u"#606060"}, {u"border", u"1"}, {u"bordercolor", u"#E0E0E0"},
               {u"fontsize", u"10"}});
  add(u"control", {{u"bgcolor", u"#A06020"}, {u"fontsize", u"8"}});
}

// A dialog showing one skinned menu over its whole client area.
class MenuDialog : public CADMBaseDialog {
 public:
  // Loads the named menu into the caller's object in the constructor, so it is ready when
  // OnInitDialog makes it the active menu.
  MenuDialog(CAdvancedMenu& menu, const char16_t* name) : CADMBaseDialog(nullptr), m_menu(menu) {
    m_menu.Load(name, false);
  }
  ~MenuDialog() override { ResetMenus(); }
  // The base initialisation runs first. The menu is then made active and laid out to the client
  // size, so the same skin fills 240 x 320 and 480 x 640.
  bool OnInitDialog() override {
    CADMBaseDialog::OnInitDialog();
    SetActiveMenu(&m_menu, 0);
    LayoutMenus(ClientRect().Width(), ClientRect().Height());
    return true;
  }

 private:
  // This is a reference, so the caller's menu must outlive the dialog. Each test declares the menu
  // before the dialog, so the dialog and its ResetMenus are destroyed first.
  CAdvancedMenu& m_menu;
};

class SkinMenuGolden : public ::testing::Test {
 protected:
  // ASSERT stops the test if the skin fails to load, before any style is added or any dialog is
  // run.
  void SetUp() override {
    ASSERT_TRUE(testsupport::LoadTestSkin(kSkin));
    AddStyles();
  }
  // Every setting changed here is global to the toolkit, and the tests change several of them,
  // such as key navigation and keepHighlight. Each one is put back so that the next test starts
  // from defaults.
  void TearDown() override {
    ClearLayoutCache();
    ClearSkinStyles();
    FreeDialogCanvases();
    SetInputMode(kPaintFull);
    SetDialogRect(Rect{});
    SetKeyNavigation(false);
    UiState().keepHighlight = false;
    CLangManager::Instance()->Clear();
  }
  // Builds a path like "menu_page1_240.png" in the folder beside this source file.
  static std::u16string Golden(const std::string& name, int32_t width) {
    return testsupport::GoldenFolderBeside(__FILE__) + platform::Utf8ToUtf16(name) + u"_" +
           platform::Utf8ToUtf16(std::to_string(width)) + u".png";
  }
};

// Runs body(width, height, runner) at 240 x 320 and at 480 x 640.
template <class Body>
void AtBothSizes(Body body) {
  // The height is four thirds of the width, giving 240 x 320 and 480 x 640. Each size gets its own
  // screen guard and runner, both released before the next size.
  for (const int32_t w : {240, 480}) {
    const int32_t h = w * 4 / 3;
    SCOPED_TRACE(w);
    testsupport::ScreenSizeGuard screen(w, h);
    SkinDialogRunner runner({w, h});
    body(w, h, runner);
  }
}

// At 240 x 320 the tap falls on (180, 266). In a 2-column, 3-row grid that is the middle of the
// right column (120 wide) and of the bottom row (320 / 3 high).
TEST_F(SkinMenuGolden, SevenItemsPagedByTaps) {
  AtBothSizes([&](int32_t w, int32_t h, SkinDialogRunner& runner) {
    CAdvancedMenu menu;
    MenuDialog dialog(menu, u"seven");
    // The page button sits in the bottom-right cell.
    const std::string next = "tap " + std::to_string(w * 3 / 4) + " " + std::to_string(h * 5 / 6) + "\n";
    const auto run = runner.Run(dialog, "wait 100\nframe first\n" + next + "wait 100\nframe second\n" +
                                            next + "wait 100\nframe third");
    EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
    EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("first"), Golden("menu_page1", w)));
    EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("second"), Golden("menu_page2", w)));
    // The first and third frames are compared pixel for pixel instead of against a golden: two
    // taps on a two-page menu come back to page one.
    EXPECT_TRUE(run.frames.at("third").pixels == run.frames.at("first").pixels);  // wrapped
  });
}

TEST_F(SkinMenuGolden, KeyboardSwitchesLayoutAndCapsThenBackReturns) {
  AtBothSizes([&](int32_t w, int32_t h, SkinDialogRunner& runner) {
    CAdvancedMenuEx menu;
    MenuDialog dialog(menu, u"home");
    // The strip height comes from the toolkit, so the taps aim at the strip's vertical middle at
    // either size.
    const int32_t strip = ControlStripHeight();
    const std::string y = std::to_string(h - strip / 2);
    // Of two layouts one key leads to the other: caps has the left half of the strip.
    const std::string caps = "tap " + std::to_string(w / 4) + " " + y + "\n";
    // At width 240 this taps x = 200, to the right of the caps tap at 60.
    const std::string nextLayout = "tap " + std::to_string(w * 5 / 6) + " " + y + "\n";
    // Tapping (10, 10) hits "kb", the first cell of "home", which opens alpha-en. The next-layout
    // key then goes to alpha-ru, and a second press comes back to alpha-en. Caps then switches to
    // alpha-en-cap, which the menu-name check below expects.
    const auto run = runner.Run(dialog, "wait 100\ntap 10 10\nwait 100\nframe keys\n" + nextLayout +
                                            "wait 100\nframe russian\n" + nextLayout + "wait 50\n" +
                                            caps + "wait 100\nframe caps\nwait 50");
    EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
    EXPECT_EQ(menu.GetMenuName(), u"alpha-en-cap");
    EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("keys"), Golden("keyboard_en", w)));
    EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("russian"), Golden("keyboard_ru", w)));
    EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("caps"), Golden("keyboard_caps", w)));
    // Layout and caps switches kept the history: Back goes to the menu before the keyboard.
    EXPECT_EQ(menu.Back(), 0);
    // Back returns 0, and the menu is the home menu again, not one of the three keyboards seen
    // along the way.
    EXPECT_EQ(menu.GetMenuName(), u"home");
  });
}

// Key navigation and keepHighlight are set once for both sizes, and TearDown resets them.
TEST_F(SkinMenuGolden, ArrowKeysMoveTheFocusUnderKeyNavigation) {
  SetKeyNavigation(true);
  UiState().keepHighlight = true;
  AtBothSizes([&](int32_t w, int32_t, SkinDialogRunner& runner) {
    CAdvancedMenu menu;
    MenuDialog dialog(menu, u"seven");
    // Starting on "one" in a two-column grid, right moves to "two" and down moves to "four", the
    // item checked below.
    const auto run = runner.Run(dialog, "wait 100\nkey right\nwait 50\nkey down\nwait 100\nframe focus");
    EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
    ASSERT_NE(menu.GetCurrentItem(), nullptr);
    EXPECT_EQ(menu.GetCurrentItem()->GetName(), u"four");
    EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("focus"), Golden("menu_focus", w)));
  });
}

// The layout cache is cleared and both layouts are loaded at the full screen size before the
// dialog is opened on page one. ExpandMenuIcons on "page1" has to report 1 for the test to go on.
TEST_F(SkinMenuGolden, LayoutDialogPagedBySwipeEndsWithACommand) {
  AtBothSizes([&](int32_t w, int32_t h, SkinDialogRunner& runner) {
    ClearLayoutCache();
    ASSERT_EQ(CLayoutManager::Load(u"pg1_vert", 0, 0, w, h), 1);
    ASSERT_EQ(CLayoutManager::Load(u"pg2_vert", 0, 0, w, h), 1);
    ASSERT_EQ(CLangManager::Instance()->ExpandMenuIcons(u"page1"), 1);
    CSimpleLayoutDlg dialog(u"pg1_vert");
    const std::string mid = std::to_string(h / 2);
    // The drag runs from 10 pixels inside the right edge to x = 10 at half height, and it turns to
    // page two. The tap at the centre then lands in page two's full-width lower cell, since half
    // the height (160 at 320) is below its 30-pixel title row.
    const auto run = runner.Run(dialog, "wait 100\nframe one\ndrag " + std::to_string(w - 10) + " " + mid +
                                            " 10 " + mid + "\nwait 400\nframe two\ntap " +
                                            std::to_string(w / 2) + " " + mid + "\nwait 50");
    // Tapping a cell that invokes go2 closes the dialog with code 1, and GetCommand gives the
    // string table's value for go2.
    EXPECT_EQ(run.endCode, 1);
    EXPECT_EQ(dialog.GetCommand(), u"cmd_go2");
    EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("one"), Golden("layout_page1", w)));
    EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("two"), Golden("layout_page2", w)));
  });
}

}  // namespace skin_menu_golden_test
