/*
 * Checks how the main menu screens are built, first from small inline skins and then from the
 * default pack. The screen list follows the nextmenu chain from "finish" and always ends with the
 * two info screens. Palettes become skin styles, with night falling back to the default palette,
 * and the image set is chosen from the screen's pixel count. A screen turn sets the orientation
 * flag, and rebuilding clears it and adds the landscape layouts. The tests clear the language
 * manager, and several also clear the styles, so no skin carries over into the next test.
 */
#include "ui/screens/menu/MenuScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ShellHost.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/skin/SkinMenuKit.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/toolkit/menus/CLayoutManager.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStyle.h"

namespace screens {
namespace menu_screens_test {

using toolkit::CLangManager;
using toolkit::FindSkinStyle;

// Reports the night palette from its public flag, which defaults to day.
class NightHost : public shellbase::ShellHost {
 public:
  bool IsNightPalette() override { return night; }
  bool night = false;
};

// Installs a host whose night flag a test sets; the neutral one comes back at the end.
struct HostGuard {
  // Installing in the constructor and removing in the destructor also uninstalls the host when an
  // ASSERT leaves the test early.
  HostGuard() { shellbase::SetShellHost(&host); }
  ~HostGuard() { shellbase::SetShellHost(nullptr); }
  NightHost host;
};

std::u16string Text(std::u16string_view key) { return CLangManager::Instance()->GetText(key); }

// A skin of screens chained by "nextmenu" and palettes; the chain and palettes vary per case.
std::u16string ChainSkin(std::u16string_view menus, std::u16string_view palettes = {}) {
  // The string table sets curpalette to "day" for code page 1252, and the menus and palettes
  // follow in that order.
  return u"<skin><stringtable><table langid='1252'><string name='curpalette' value='day'/>"
         u"</table></stringtable>" +
         std::u16string(menus) + std::u16string(palettes) + u"</skin>";
}

struct ScreenListCase {
  const char* what;
  const char16_t* menus;
  std::vector<std::u16string> list;
};

TEST(MenuScreenList, FollowsTheNextMenuChainAndEndsWithTheInfoScreens) {
  // The chain starts at finish and stops at an empty nextmenu, at a menu without props, at an
  // undefined menu, or on coming back to a menu already listed. For example, b pointing back to a
  // stops after b. tel_info and chart_info are always appended, and without finish they are the
  // whole list.
  const ScreenListCase cases[] = {
      {"back to finish",
       u"<menu name='finish'><props nextmenu='a'/></menu><menu name='a'><props nextmenu='b'/></menu>"
       u"<menu name='b'><props nextmenu='finish'/></menu>",
       {u"finish", u"a", u"b", u"tel_info", u"chart_info"}},
      {"an empty next menu ends there",
       u"<menu name='finish'><props nextmenu='a'/></menu><menu name='a'><props nextmenu=''/></menu>"
       u"<menu name='b'/>",
       {u"finish", u"a", u"tel_info", u"chart_info"}},
      {"a menu without props has no next menu",
       u"<menu name='finish'><props nextmenu='a'/></menu><menu name='a'/>",
       {u"finish", u"a", u"tel_info", u"chart_info"}},
      {"a next menu no document defines ends before it",
       u"<menu name='finish'><props nextmenu='gone'/></menu>",
       {u"finish", u"tel_info", u"chart_info"}},
      {"a loop that misses finish ends where it closes",
       u"<menu name='finish'><props nextmenu='a'/></menu><menu name='a'><props nextmenu='b'/></menu>"
       u"<menu name='b'><props nextmenu='a'/></menu>",
       {u"finish", u"a", u"b", u"tel_info", u"chart_info"}},
      {"no finish menu", u"<menu name='other'/>", {u"tel_info", u"chart_info"}},
  };
  for (const ScreenListCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(testsupport::LoadTestSkin(ChainSkin(c.menus)));
    BuildScreenList();
    EXPECT_EQ(ScreenList(), c.list);
    // Shows that IsListedScreen ignores case.
    EXPECT_TRUE(IsListedScreen(u"TEL_INFO"));
  }
  CLangManager::Instance()->Clear();
}

// The day palette defines "screen" twice, in different case, and has one nameless class. The
// default palette has its own "screen" and an image "icon". pg_vert is the layout the image-set
// tests expect to be registered.
constexpr const char16_t* kPalettes =
    u"<menu name='finish'><props layout='pg'/></menu>"
    u"<layout name='pg_vert'><table width='100%' height='100%'><tr height='100%'>"
    u"<td width='100%'/></tr></table></layout>"
    u"<palette name='day'><class name='screen' bgcolor='#000001'/><class bgcolor='#0000FF'/>"
    u"<class name='title' bgcolor='#000002'/><class name='Screen' bgcolor='#000003'/></palette>"
    u"<palette name='default'><class name='screen' bgcolor='#0000DD'/>"
    u"<image name='icon'/></palette>";

TEST(MenuPalette, NightFallsBackToTheDefaultAndNamelessClassesAreSkipped) {
  HostGuard guard;
  testsupport::ScreenSizeGuard screen(240, 320);
  ASSERT_TRUE(testsupport::LoadTestSkin(ChainSkin(kPalettes)));
  ApplyPalette();
  ASSERT_NE(FindSkinStyle(u"screen"), nullptr);
  // The first of a name wins; the nameless class does not stop the ones after it.
  EXPECT_EQ(FindSkinStyle(u"screen")->bgcolor, platform::gdi::ColorRef{0x010000});
  ASSERT_NE(FindSkinStyle(u"title"), nullptr);
  EXPECT_EQ(toolkit::SkinStyleCount(), 2u);
  guard.host.night = true;
  // There is no night palette, so the default is used: screen becomes 0xDD0000 and title is gone.
  ApplyMenuPalette();
  EXPECT_EQ(FindSkinStyle(u"screen")->bgcolor, platform::gdi::ColorRef{0xDD0000});
  EXPECT_EQ(FindSkinStyle(u"title"), nullptr);
  toolkit::ClearSkinStyles();
  CLangManager::Instance()->Clear();
}

TEST(MenuPalette, NoPaletteLeavesTheStyles) {
  ASSERT_TRUE(testsupport::LoadTestSkin(ChainSkin(u"<menu name='finish'/>")));
  toolkit::ClearSkinStyles();
  toolkit::AddSkinStyle(u"kept", toolkit::SkinStyle());
  // With no palette in the skin, the style added by hand survives ApplyPalette.
  ApplyPalette();
  EXPECT_NE(FindSkinStyle(u"kept"), nullptr);
  toolkit::ClearSkinStyles();
  CLangManager::Instance()->Clear();
}

struct ImageSetCase {
  int32_t width;
  int32_t height;
  const char16_t* set;
};

// Up to 296100 pixels uses "day". 471 x 630 is 296730 pixels and switches to "day_2x". Both the
// curpalette text and the image names take the set as a prefix.
TEST(MenuImageSet, ChosenByTheScreensPixels) {
  // 470 x 630 is exactly 296100 pixels.
  const ImageSetCase cases[] = {
      {240, 320, u"day"}, {470, 630, u"day"}, {471, 630, u"day_2x"}, {480, 640, u"day_2x"}};
  for (const ImageSetCase& c : cases) {
    SCOPED_TRACE(c.width * 1000 + c.height);
    testsupport::ScreenSizeGuard screen(c.width, c.height);
    ASSERT_TRUE(testsupport::LoadTestSkin(ChainSkin(kPalettes)));
    InitMainMenus();
    EXPECT_EQ(Text(u"@curpalette"), c.set);
    // The default palette's images become names in the set.
    EXPECT_EQ(Text(u"@icon"), std::u16string(c.set) + u":icon");
    EXPECT_NE(toolkit::CLayoutManager::Find(u"pg_vert"), nullptr);
  }
  toolkit::ClearSkinStyles();
  CLangManager::Instance()->Clear();
}

TEST(MenuImageSet, TheSameSetIsNotReadAgainButTheLayoutsAre) {
  testsupport::ScreenSizeGuard screen(240, 320);
  ASSERT_TRUE(testsupport::LoadTestSkin(ChainSkin(kPalettes)));
  // The pack names "day" already: the first build still sets the set up.
  InitMainMenus();
  ASSERT_NE(FindSkinStyle(u"screen"), nullptr);
  // Clears the styles and changes the icon text so the next build shows whether the set was read
  // again. An unchanged style list and the "changed" text mean the set was not reread, while
  // pg_vert being found shows the layouts were.
  toolkit::ClearSkinStyles();
  CLangManager::Instance()->SetTextAllLanguages(u"icon", u"changed");
  toolkit::ClearLayoutCache();
  const int builds = MainScreensBuilds();
  BuildMainScreens();
  EXPECT_EQ(MainScreensBuilds(), builds + 1);
  EXPECT_EQ(FindSkinStyle(u"screen"), nullptr);
  EXPECT_EQ(Text(u"@icon"), u"changed");
  EXPECT_NE(toolkit::CLayoutManager::Find(u"pg_vert"), nullptr);
  // A turn to a larger set reads it all again.
  testsupport::ScreenSizeGuard larger(480, 640);
  BuildMainScreens();
  EXPECT_EQ(Text(u"@icon"), u"day_2x:icon");
  EXPECT_NE(FindSkinStyle(u"screen"), nullptr);
  toolkit::ClearSkinStyles();
  CLangManager::Instance()->Clear();
}

TEST(MenuScreensDefaultPack, EveryScreenIsLaidOutAndTheBuiltScreenIsRemembered) {
  testsupport::ScreenSizeGuard screen(240, 320);
  testsupport::DefaultSkinSession skin;
  ASSERT_TRUE(skin.Written());
  InitMainMenus();
  const std::vector<std::u16string> chain = {u"finish",    u"search",    u"route",
                                             u"settings1", u"settings2", u"settings3",
                                             u"tel_info",  u"chart_info"};
  // The default pack's chain runs from finish through the settings pages, and the two info screens
  // end it.
  EXPECT_EQ(ScreenList(), chain);
  for (const char16_t* layout : {u"grid6_vert", u"grid12_vert", u"quick_vert", u"fav_vert",
                                 u"pages_vert"}) {
    EXPECT_NE(toolkit::CLayoutManager::Find(layout), nullptr) << platform::Utf16ToUtf8(layout);
  }
  EXPECT_EQ(toolkit::HasOrientationChanged(), 0);
  testsupport::ScreenSizeGuard turned(320, 240);
  // Turning to 320 x 240 raises the orientation flag. BuildMainScreens lowers it and adds
  // grid6_hor.
  EXPECT_EQ(toolkit::HasOrientationChanged(), 1);
  BuildMainScreens();
  EXPECT_EQ(toolkit::HasOrientationChanged(), 0);
  EXPECT_NE(toolkit::CLayoutManager::Find(u"grid6_hor"), nullptr);
  // The day palette of the pack.
  ASSERT_NE(FindSkinStyle(u"screen"), nullptr);
  // Looking up "SCREEN" gives the same colour as "screen", so style names ignore case.
  EXPECT_EQ(FindSkinStyle(u"screen")->bgcolor, FindSkinStyle(u"SCREEN")->bgcolor);
}

}  // namespace menu_screens_test
}  // namespace screens
