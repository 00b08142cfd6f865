// The main menu's screens on the program's own skin, as the menu shows them after the start-up
// build of its screens: the start menu, the screen of all screens, the quick-slot and favourites
// editors with some slots set, and a settings page whose items show their chosen values; at
// 240 x 320 and 480 x 640, in English and Russian, by day and by night.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/OASettings.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/points/jPointList.h"
#include "host/ShellHost.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/images/GoldenLooks.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/skin/KeyboardSkinSession.h"
#include "tests/support/skin/MenuSlotsHost.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/screens/menu/CMainMenuDlg.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/screens/menu/QuickMenu.h"

namespace screens {
namespace {

struct Size {
  int32_t width;
  int32_t height;
  int32_t dpi;
};

// The handheld family's densities: twice the pixels a point at 480 x 640.
constexpr Size kSizes[] = {{240, 320, 96}, {480, 640, 192}};

// A host over a context with two favourites, by day or by night.
class GoldenHost final : public shellbase::ShellHost {
 public:
  explicit GoldenHost(bool night) : m_night(night) {
    // Each push goes to the head: "Home" is the first slot.
    context.Favorites()
        .Push(55.753 * kRadiansPerDegree, 37.621 * kRadiansPerDegree)
        ->SetName(u"Office");
    context.Favorites()
        .Push(55.751 * kRadiansPerDegree, 37.619 * kRadiansPerDegree)
        ->SetName(u"Home");
  }
  jGPSContext* GetContext() override { return &context; }
  bool IsNightPalette() override { return m_night; }

  testsupport::GpsTestContext context;

 private:
  bool m_night;
};

// The settings the start menu and the settings pages show.
void AddRecords(OASettings& store) {
  static const char16_t* const kScales[] = {u"5000", u"10000", u"25000"};
  static const char16_t* const kRouteTypes[] = {u"route_type_optimal", u"route_type_shortest"};
  static const char16_t* const kJamViews[] = {u"jamsview_none", u"jamsview_color"};
  static const char16_t* const kLanguages[] = {u"language_system"};
  static const char16_t* const kScaleViews[] = {u"scale_none", u"scale_linear", u"scale_numeric"};
  store.AddSwitch(u"gps", true);
  store.AddSwitch(u"palette", false);
  store.AddSwitch(u"2D3D", false);
  store.AddSwitch(u"north_up", true);
  store.AddSwitch(u"autoscale", true);
  store.AddSwitch(u"fullscreen", true);
  store.AddSwitch(u"rs_jams", false);
  store.AddChoices(kOASettingSingleChoice, u"scale", kScales, 3)->choices[1].selected = 1;
  store.AddChoices(kOASettingSingleChoice, u"route_type", kRouteTypes, 2)->choices[1].selected = 1;
  store.AddChoices(kOASettingSingleChoice, u"rs_jamsview", kJamViews, 2)->choices[1].selected = 1;
  store.AddChoices(kOASettingSingleChoice, u"subset_language", kLanguages, 1)->choices[0].selected = 1;
  store.AddChoices(kOASettingSingleChoice, u"s_scale_view", kScaleViews, 3)->choices[2].selected = 1;
}

TEST(MenuGolden, TheMenuScreensAtBothSizesInBothLanguagesByDayAndNight) {
  for (const Size& size : kSizes) {
    for (const testsupport::GoldenLook& look : testsupport::kGoldenLooks) {
      SCOPED_TRACE(std::string(look.language) + (look.night ? " night " : " day ") + std::to_string(size.width));
      testsupport::QuietDebugOutput quiet;
      testsupport::DefaultSkinSession skin(look.codePage);
      ASSERT_TRUE(skin.Written());
      testsupport::ScreenSizeGuard screen(size.width, size.height);
      GoldenHost host(look.night);
      shellbase::SetShellHost(&host);
      testsupport::ResetMenuState();
      InitMainMenus();
      ApplyMenuPalette();
      // Two quick slots set as the slot editor sets them: a screen item's tip and image, and a
      // command of the command list.
      SetQuickSlot(0, u"@r_listing", u"@su_r_listing");
      SetQuickSlot(2, u"@help", u"su_help");
      OASettings store;
      AddRecords(store);
      testsupport::SkinDialogRunner runner({size.width, size.height, size.dpi});
      for (const char* screenName : {"StartUp1", "mainscreens", "QuickMenuSet", "FavoritesSet", "settings2"}) {
        CMainMenuDlg menu(0, platform::Utf8ToUtf16(screenName));
        menu.SetSettingsStore(&store);
        const testsupport::SkinDialogRun run = runner.Run(menu, "wait 200\nframe shown", [&] { return menu.DoModal(); });
        ASSERT_EQ(run.error, "") << screenName;
        ASSERT_EQ(run.frames.count("shown"), 1u) << screenName;
        EXPECT_TRUE(testsupport::MatchesGolden(
            run.frames.at("shown"),
            testsupport::PaletteGolden(__FILE__, std::string("menu_") + screenName + "_" + look.language,
                                       look.night, size.width)))
            << screenName;
      }
      shellbase::SetShellHost(nullptr);
      testsupport::ResetMenuState();
    }
  }
}

}  // namespace
}  // namespace screens
