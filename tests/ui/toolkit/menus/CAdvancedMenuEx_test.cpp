/*
 * Checks the control-button strip that CAdvancedMenuEx lays under a keyboard menu, using a small
 * skin with two languages, a shared and an alternate button set, and menus that reference, force
 * or lack them. The fixture sets the screen to 240 by 320 and empties the dialog rectangle before
 * loading the skin, then restores both and clears the language manager, so each test starts from
 * the same global state. The tests trace strip height, button rectangles and images, which
 * keyboard each layout or caps button leads to, and that layout switches leave the back history
 * alone.
 */
#include "ui/toolkit/menus/CAdvancedMenuEx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/DeviceDependent.h"
#include "tests/support/skin/SkinMenuKit.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace advanced_menu_ex_test {

using platform::gdi::Rect;
using namespace toolkit;
using NameList = std::vector<std::u16string>;

// Each lang names its keyboard menu and button image; only 1252 has a caps form. The 'std' set
// hides Button_Hide, 'alt' gives its single item its own class, 'alpha-en-cap' forces its own
// buttons over the reference, 'plain' has no strip and 'stray' is no language's keyboard.
constexpr const char16_t* kSkin =
    u"<skin>"
    u"<langlist name=''><lang id='1252' kbd='alpha-en' image='en_img' "
    u"caps_nextmenu='alpha-en-cap' caps_image='caps_img'/>"
    u"<lang id='1251' kbd='alpha-ru' image='ru_img'/></langlist>"
    u"<controlbuttons name='std'><item name='Button_PrevLayout'/><item name='Button_Caps'/>"
    u"<item name='Button_NextLayout'/><item name='Button_Hide' hidden='1'/></controlbuttons>"
    u"<controlbuttons name='alt'><item name='only' class='keys'/></controlbuttons>"
    u"<menu name='home'><items><item name='kb' submenu='alpha-en'/></items></menu>"
    u"<menu name='alpha-en' rows='2' cols='2'><items><item name='a'/><item name='b'/></items>"
    u"<controlbuttons ref='std'/></menu>"
    u"<menu name='alpha-ru' rows='2' cols='2'><items><item name='ya'/></items>"
    u"<controlbuttons ref='std'/></menu>"
    u"<menu name='alpha-en-cap' rows='2' cols='2'><items><item name='A'/></items>"
    u"<controlbuttons ref='std' forced='1'><item name='Button_Caps'/><item name='own'/>"
    u"</controlbuttons></menu>"
    u"<menu name='plain' rows='2' cols='2'><items><item name='p'/></items></menu>"
    u"<menu name='stray' rows='2' cols='2'><items><item name='s'/></items>"
    u"<controlbuttons ref='std'/></menu>"
    u"</skin>";

class MenuExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Screen size and dialog rectangle are global, so they are saved here for TearDown to put back
    // whatever other tests had set.
    m_width = shellbase::GetScreenWidth();
    m_height = shellbase::GetScreenHeight();
    m_dialog = GetDialogRect();
    shellbase::SetScreenSize(240, 320);
    // With the dialog rectangle empty, the strip buttons below share the 240-pixel build width;
    // the third test widens the dialog to show the difference.
    SetDialogRect(Rect{});
    ASSERT_TRUE(testsupport::LoadTestSkin(kSkin));
  }
  void TearDown() override {
    shellbase::SetScreenSize(m_width, m_height);
    SetDialogRect(m_dialog);
    CLangManager::Instance()->Clear();
  }
  CAdvancedMenuEx menu;
  // The rectangle each Build receives, equal to the screen size set in SetUp.
  const Rect m_screen{0, 0, 240, 320};

 private:
  int32_t m_width = 0;
  int32_t m_height = 0;
  Rect m_dialog;
};

// A plain TEST, so it saves and restores the screen size itself. Expected heights follow max(w, h)
// / 10 with a floor of 35: 240x320 gives 32, raised to 35; 1000x10 gives 100; 355x10 gives 35.5,
// expected as 36, so the fraction is not dropped.
TEST(ControlStrip, HeightIsATenthOfTheLargerSideAtLeast35) {
  const int32_t w = shellbase::GetScreenWidth();
  const int32_t h = shellbase::GetScreenHeight();
  struct Case {
    int32_t w, h, strip;
  };
  const Case cases[] = {{240, 320, 35}, {480, 640, 64}, {640, 480, 64}, {1000, 10, 100}, {355, 10, 36}};
  for (const Case& c : cases) {
    shellbase::SetScreenSize(c.w, c.h);
    EXPECT_EQ(ControlStripHeight(), c.strip) << c.w << "x" << c.h;
  }
  shellbase::SetScreenSize(w, h);
}

// TapItem returns 1 when the menu changed and 2 when an item ended as a command; this test follows
// a menu without a strip into a keyboard and through language and caps switches.
TEST_F(MenuExTest, SharedStripSwitchesLayoutsAndCapsWithoutHistory) {
  ASSERT_EQ(menu.Load(u"home", false), S_OK);
  ASSERT_EQ(menu.Build(m_screen, 0), S_OK);
  EXPECT_TRUE(menu.ControlButtonNames().empty());
  EXPECT_EQ(menu.FindItem(u"kb")->Rect(), (Rect{1, 1, 119, 105}));  // no strip: whole height
  ASSERT_EQ(testsupport::TapItem(menu, u"kb"), 1);
  ASSERT_EQ(menu.GetMenuName(), u"alpha-en");
  EXPECT_EQ(menu.ControlButtonNames(),
            (NameList{u"Button_PrevLayout", u"Button_Caps", u"Button_NextLayout", u"Button_Hide"}));
  // The grid ends above the 35-pixel strip. Of two languages the previous one is the next one:
  // its key is left out (it exists by name), and two visible buttons share the width.
  EXPECT_EQ(menu.FindItem(u"a")->Rect(), (Rect{1, 1, 119, 141}));
  // The strip runs from y 285 (320 minus 35) to the bottom, and 240 split between the two visible
  // buttons gives 120 each. The grid above is 285 tall in two rows, truncated to 142 per row, so
  // row one insets to 1..141.
  EXPECT_TRUE(menu.FindItem(u"Button_PrevLayout")->Rect().IsEmpty());
  EXPECT_EQ(menu.FindItem(u"Button_Caps")->Rect(), (Rect{0, 285, 120, 320}));
  EXPECT_EQ(menu.FindItem(u"Button_NextLayout")->Rect(), (Rect{120, 285, 240, 320}));
  // FindItem ignores case; the hidden button is still found and still counts as a control button
  // though it has no area.
  SkinItem* hidden = menu.FindItem(u"button_hide");
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(hidden->Rect().IsEmpty());
  EXPECT_TRUE(menu.IsControlButton(hidden));
  EXPECT_FALSE(menu.IsControlButton(menu.FindItem(u"a")));
  // A point at x 0 inside the strip falls in the first half, the caps button.
  EXPECT_EQ(menu.HitTest(0, 300), menu.FindItem(u"Button_Caps"));
  // Activating the hidden button by name still works and ends as a command.
  EXPECT_EQ(menu.ActivateItemByName(u"Button_Hide"), 2);
  // The layout buttons show the keyboard they lead to; caps its own image.
  EXPECT_EQ(menu.FindItem(u"Button_NextLayout")->ImageName(), u"ru_img");
  EXPECT_EQ(menu.FindItem(u"Button_Caps")->ImageName(), u"caps_img");
  EXPECT_EQ(menu.FindItem(u"Button_Caps")->ClassName(), u"control");

  // Layout switches replace the menu without adding history; HistoryDepth further down still holds
  // only the home-to-keyboard step.
  EXPECT_EQ(testsupport::TapItem(menu, u"Button_NextLayout"), 1);
  EXPECT_EQ(menu.GetMenuName(), u"alpha-ru");
  EXPECT_EQ(testsupport::TapItem(menu, u"Button_NextLayout"), 1);  // wraps from the last language
  EXPECT_EQ(menu.GetMenuName(), u"alpha-en");
  EXPECT_EQ(menu.ActivateItemByName(u"Button_PrevLayout"), 1);
  EXPECT_EQ(menu.GetMenuName(), u"alpha-ru");
  EXPECT_EQ(testsupport::TapItem(menu, u"Button_Caps"), 2);  // no caps form: a command, the menu stays
  EXPECT_EQ(menu.GetMenuName(), u"alpha-ru");
  EXPECT_EQ(menu.ActivateItemByName(u"Button_PrevLayout"), 1);
  // Back on alpha-en, whose language names a caps menu, caps now opens alpha-en-cap and returns 1.
  EXPECT_EQ(testsupport::TapItem(menu, u"Button_Caps"), 1);
  EXPECT_EQ(menu.GetMenuName(), u"alpha-en-cap");
  // Forced: its own buttons, the reference ignored, two to the width.
  EXPECT_EQ(menu.ControlButtonNames(), (NameList{u"Button_Caps", u"own"}));
  // The two forced buttons again split 240 into 120-pixel halves, so the second starts at x 120.
  EXPECT_EQ(menu.FindItem(u"own")->Rect(), (Rect{120, 285, 240, 320}));
  EXPECT_EQ(menu.HistoryDepth(), 1u);
  // Back returns 0 and skips every layout and caps menu, going straight to home.
  EXPECT_EQ(menu.Back(), 0);
  EXPECT_EQ(menu.GetMenuName(), u"home");
}

TEST_F(MenuExTest, OfThreeLayoutsEachKeyNamesTheOneItLeadsTo) {
  // The languages from SetUp's skin are cleared first so only this skin's three count.
  CLangManager::Instance()->Clear();
  ASSERT_TRUE(testsupport::LoadTestSkin(
      u"<skin><langlist name=''><lang id='1252' kbd='alpha-en' image='en_img'/>"
      u"<lang id='1251' kbd='alpha-ru' image='ru_img'/>"
      u"<lang id='1031' kbd='alpha-de' image='de_img'/></langlist>"
      u"<controlbuttons name='std'><item name='Button_PrevLayout'/><item name='Button_Caps'/>"
      u"<item name='Button_NextLayout'/></controlbuttons>"
      u"<menu name='alpha-en' rows='2' cols='2'><items><item name='a'/></items>"
      u"<controlbuttons ref='std'/></menu></skin>"));
  ASSERT_EQ(menu.Load(u"alpha-en", false), S_OK);
  ASSERT_EQ(menu.Build(m_screen, 0), S_OK);
  // With three languages previous and next differ, so all three buttons show at 240 / 3 = 80
  // pixels each; from the first language previous wraps to the last (de) and next goes to ru.
  EXPECT_EQ(menu.FindItem(u"Button_PrevLayout")->Rect(), (Rect{0, 285, 80, 320}));
  EXPECT_EQ(menu.FindItem(u"Button_PrevLayout")->ImageName(), u"de_img");
  EXPECT_EQ(menu.FindItem(u"Button_NextLayout")->ImageName(), u"ru_img");
}

TEST_F(MenuExTest, OverrideAndDialogWidthAndAStrayKeyboard) {
  ASSERT_EQ(menu.Load(u"stray", false), S_OK);
  ASSERT_EQ(menu.Build(m_screen, 0), S_OK);
  EXPECT_EQ(testsupport::TapItem(menu, u"Button_NextLayout"), 1);  // no language has it: the first keyboard
  EXPECT_EQ(menu.GetMenuName(), u"alpha-en");
  // Rebuild after SetControlButtonsRef lays out the 'alt' set, whose item keeps class 'keys' where
  // std buttons get 'control'.
  EXPECT_EQ(menu.SetControlButtonsRef(u"alt"), u"");
  ASSERT_EQ(menu.Rebuild(), S_OK);
  EXPECT_EQ(menu.ControlButtonNames(), (NameList{u"only"}));
  EXPECT_EQ(menu.FindItem(u"only")->ClassName(), u"keys");
  // A wider dialog widens the buttons.
  SetDialogRect(Rect{0, 0, 480, 320});
  ASSERT_EQ(menu.Rebuild(), S_OK);
  // One button across the 480-pixel dialog spans 0..480, wider than the 240-pixel build rectangle.
  EXPECT_EQ(menu.FindItem(u"only")->Rect(), (Rect{0, 285, 480, 320}));
  // Loading the forced menu directly, not through caps, still gives its own two buttons.
  ASSERT_EQ(menu.Load(u"alpha-en-cap", false), S_OK);
  ASSERT_EQ(menu.Build(m_screen, 0), S_OK);
  EXPECT_EQ(menu.ControlButtonNames(), (NameList{u"Button_Caps", u"own"}));
  ASSERT_EQ(menu.Load(u"plain", false), S_OK);
  ASSERT_EQ(menu.Build(m_screen, 0), S_OK);
  // No strip here: 320 / 2 rows gives 160-pixel rows, inset to 1..159.
  EXPECT_EQ(menu.FindItem(u"p")->Rect(), (Rect{1, 1, 119, 159}));
}

}  // namespace advanced_menu_ex_test
