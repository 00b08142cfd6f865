// The map choice list with groups, an options page with check and choice rows, and the address
// search's screens on the demo city, on the program's own skin at 240 x 320 (the street list at
// 480 x 640 too), in English and Russian, by day and by night.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/OASettings.h"
#include "engine/map/jMapTableOps.h"
#include "platform/Text.h"
#include "tests/support/DemoCityFolder.h"
#include "tests/support/MapFixtures.h"
#include "tests/support/RoadMapBuilder.h"
#include "tests/support/DefaultSkinSession.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/KeyboardSkinSession.h"
#include "tests/support/SkinDialogRunner.h"
#include "tests/support/SkinPaintKit.h"
#include "tools/skinview/SkinPalette.h"
#include "ui/screens/CAtlasDlg.h"
#include "ui/screens/COptionsDlg.h"
#include "ui/screens/ContentEnumerator.h"
#include "ui/screens/StreetGeometry.h"
#include "ui/screens/search/CFullSearch.h"

namespace {

constexpr int32_t kWidth = 240;
constexpr int32_t kHeight = 320;

struct Look {
  int codePage;
  const char* language;
  bool night;
};

constexpr Look kLooks[] = {
    {1252, "en", false}, {1252, "en", true}, {1251, "ru", false}, {1251, "ru", true}};

// The skin in the look's language and palette on a 240 x 320 screen (or the size given), and
// its runner.
struct LookSession {
  explicit LookSession(const Look& look, int32_t width = kWidth, int32_t height = kHeight)
      : skin(look.codePage), screen(width, height), runner({width, height}) {
    skinview::ApplySkinPalette(width, height, look.night);
  }
  testsupport::DefaultSkinSession skin;
  testsupport::ScreenSizeGuard screen;
  testsupport::SkinDialogRunner runner;
};

std::u16string Golden(const char* name, const Look& look, int32_t width = kWidth) {
  return testsupport::PaletteGolden(__FILE__, std::string(name) + look.language, look.night, width);
}

TEST(ScreensGolden, AMapListWithGroupsAndTicks) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(std::string(look.language) + (look.night ? " night" : " day"));
    LookSession session(look);
    ASSERT_TRUE(session.skin.Written());
    std::vector<std::u16string> texts = {u"democity", u"Europe\\Andorra", u"Europe\\Monaco",
                                         u"Россия\\Москва", u"Россия\\Санкт-Петербург"};
    std::vector<screens::AtlasEntry> entries(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      entries[i].text = texts[i].c_str();
      entries[i].checked = i == 0 || i == 2 ? 1 : 0;
    }
    screens::CAtlasDlg dialog(u"atlas", nullptr);
    dialog.SetItems(entries.data(), static_cast<int32_t>(entries.size()), false, true);
    dialog.Select(2);
    const auto run = session.runner.Run(dialog, "wait 200\nframe list");
    ASSERT_EQ(run.error, "");
    EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("list"), Golden("atlas_groups_", look)));
  }
}

TEST(ScreensGolden, AnOptionsPageWithCheckAndChoiceRows) {
  const char16_t* const poi[] = {u"warn_POI_radar", u"warn_POI_fuel", u"warn_POI_police"};
  const char16_t* const scale[] = {u"scale_none", u"scale_linear", u"scale_numeric"};
  for (const Look& look : kLooks) {
    SCOPED_TRACE(std::string(look.language) + (look.night ? " night" : " day"));
    LookSession session(look);
    ASSERT_TRUE(session.skin.Written());
    OASettings page;
    page.AddSwitch(u"gps", true);
    page.AddSwitch(u"north_up", false);
    page.AddChoices(kOASettingSingleChoice, u"scale", scale, 3)->choices[1].selected = 1;
    OASettingRecord* warn = page.AddChoices(kOASettingCheckList, u"subset_warn_POI", poi, 3);
    warn->choices[0].selected = 1;
    warn->choices[2].selected = 1;
    page.AddText(u"subset_login", u"driver");
    screens::COptionsDlg dialog(screens::OptionsMenuFor(page.Records(), page.Count()), nullptr);
    dialog.SetPage(page.Records(), page.Count());
    const auto run = session.runner.Run(dialog, "wait 200\nkey down\nkey down\nkey down\nwait 100\nframe page");
    ASSERT_EQ(run.error, "");
    EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("page"), Golden("options_page_", look)));
  }
}

// The demo city as the address search's map: opened, current, and the search's source of the
// context.
struct SearchMap {
  SearchMap() {
    ok = testsupport::WriteDemoCityMap(folder) &&
         testsupport::OpenRoadMap(host, folder.File(u"democity.dcm")) != nullptr;
    host.context.MapTable().current = host.context.MapTable().count - 1;
    source.context = &host.context;
  }
  testsupport::TempFolder folder;
  testsupport::MapFixtureHost host;
  screens::CFixedContentSource source;
  screens::ContentSourceScope scope{&source};
  bool ok = false;
};

// The first street of the index, in the look's language, that has a house and, when asked, a
// crossing street; its name as listed.
std::u16string DemoStreet(bool crossing) {
  screens::CContentEnumerator& index = screens::GetContentEnumerator();
  toolkit::CSearchEngine& engine = index.GetEngine();
  const toolkit::SearchGroup* streets = engine.GetGroup(screens::GetStreetWord(), false);
  jChartSet* mapSet = jChartSet::Of(screens::ContentSource().Context()->CurrentChartSet());
  if (streets == nullptr || mapSet == nullptr) return u"";
  for (int32_t n : *streets) {
    const toolkit::SearchItem& item = *engine.GetItem(n);
    std::u16string house;
    double point[2] = {0.0, 0.0};
    screens::GetHouse(house, mapSet, item.Value(), 1, point);
    if (house.empty()) continue;
    std::vector<screens::CrossroadInfo> crossings;
    if (crossing && (screens::FindCrossroad(item.Text(), item.Key(), index.GetCurrentChart(), crossings) == 0 ||
                     crossings.empty())) {
      continue;
    }
    return item.Text();
  }
  return u"";
}

TEST(ScreensGolden, TheAddressSearchScreens) {
  SearchMap map;
  ASSERT_TRUE(map.ok);
  for (const Look& look : kLooks) {
    SCOPED_TRACE(std::string(look.language) + (look.night ? " night" : " day"));
    for (int32_t width : {kWidth, 2 * kWidth}) {
      LookSession session(look, width, width * kHeight / kWidth);
      ASSERT_TRUE(session.skin.Written());
      screens::GetContentEnumerator().Refresh(screens::kRefreshRebuild);
      screens::GetContentEnumerator().Refresh(screens::kRefreshAll);
      const std::u16string streetName = DemoStreet(false);
      const std::string street = platform::Utf16ToUtf8(streetName);
      const std::string prefix = platform::Utf16ToUtf8(streetName.substr(0, 2));
      const std::string crossed = platform::Utf16ToUtf8(DemoStreet(true));
      ASSERT_FALSE(street.empty());
      ASSERT_FALSE(crossed.empty());
      struct Screen {
        const char* golden;
        const char16_t* start;
        std::string script;
      } screensToShow[] = {
          {"search_index_", u"", ""},
          {"search_place_", u"place", ""},
          {"search_street_", u"addr", "type " + prefix + "\nwait 1200\n"},
          {"search_house_", u"addr", "type " + street + "\nwait 1200\ntap item Button_Done\nwait 200\n"},
          {"search_distance_", u"place", "tap item Points of interest\nwait 200\n"},
          {"search_object_", u"place",
           "tap item Points of interest\nwait 200\ntap item Button_Done\nwait 200\n"},
          {"search_action_", u"addr",
           "type " + street + "\nwait 1200\ntap item Button_Done\nwait 200\ntap item Button_Done\nwait 200\n"},
          {"search_crossroad_", u"cross", "type " + crossed + "\nwait 1200\ntap item Button_Done\nwait 200\n"},
      };
      for (const Screen& shown : screensToShow) {
        if (width != kWidth && std::string(shown.golden) != "search_street_") continue;
        SCOPED_TRACE(shown.golden);
        screens::GetContentEnumerator().SetDistance(0);
        screens::CFullSearch dialog;
        dialog.SetStartScreen(shown.start);
        const auto run = session.runner.Run(dialog, "wait 200\n" + shown.script + "frame screen\n");
        ASSERT_EQ(run.error, "");
        ASSERT_TRUE(run.frames.count("screen"));
        EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("screen"), Golden(shown.golden, look, width)));
      }
    }
  }
}

}  // namespace
