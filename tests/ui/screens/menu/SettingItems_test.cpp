// Settings in the main menu on the default pack: the options pages and the items that show a
// setting's state as the skin declares them, what those items (and a quick slot showing the
// same setting) read for each record type, page copies, and switching from the menu.
#include "ui/screens/menu/SettingItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/OASettings.h"
#include "platform/Text.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/skin/MenuSlotsHost.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/screens/CAtlasDlg.h"
#include "ui/screens/COptionsDlg.h"
#include "ui/screens/menu/CMainMenuDlg.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/screens/menu/QuickMenu.h"
#include "ui/screens/menu/SkinElements.h"
#include "ui/toolkit/skin/LangManager.h"

namespace screens {
namespace setting_items_test {

const char16_t* const kRouteTypes[] = {u"route_type_optimal", u"route_type_shortest",
                                       u"route_type_pedestrian"};
const char16_t* const kLanguages[] = {u"lang_en", u"lang_ru"};

std::u16string Text(std::u16string_view key) {
  return toolkit::CLangManager::Instance()->GetText(key, 0, u"");
}

// An attribute of an item of a menu in the skin document.
std::u16string ItemAttribute(std::u16string_view menu, std::u16string_view item,
                             std::u16string_view name) {
  toolkit::CTinyXMLDocument* doc = MenuDocument(menu);
  if (doc == nullptr) return u"<no menu>";
  return PathAttribute(*doc, MenuPath(menu, u"items\\item:name=" + std::u16string(item)), name);
}

class SettingItemsTest : public testsupport::MenuSlotsTest {
 protected:
  // gps (on), north_up (off), subset_login (text), route_type (shortest), subset_language
  // (check list, nothing chosen).
  void FillStore() {
    store.AddSwitch(u"gps", true);
    store.AddSwitch(u"north_up", false);
    store.AddText(u"subset_login", u"driver");
    OASettingRecord* route =
        store.AddChoices(kOASettingSingleChoice, u"route_type", kRouteTypes, 3);
    route->choices[1].selected = 1;
    store.AddChoices(kOASettingCheckList, u"subset_language", kLanguages, 2);
  }
  static void ListTheScreens() {
    ScreenList() = {u"finish", u"search", u"route", u"settings1", u"settings2", u"settings3",
                    u"tel_info", u"chart_info"};
  }

  OASettings store;
};

TEST_F(SettingItemsTest, OptionsPagesAreReadFromTheSkinInOrder) {
  OptionsPageMap()[u"stale"] = {u"x"};
  ReadOptionsTree();
  ASSERT_EQ(OptionsPageMap().size(), 5u);
  EXPECT_EQ(OptionsPageMap().count(u"stale"), 0u);
  const std::vector<std::u16string>& gps = OptionsPageMap().at(u"opt_gps");
  ASSERT_EQ(gps.size(), 7u);
  EXPECT_EQ(gps.front(), u"subset_autostartgps");
  EXPECT_EQ(gps.back(), u"subset_COM_speed");
}

TEST_F(SettingItemsTest, TheFirstScreenInVisitingOrderHoldsEachDynamicItem) {
  ListTheScreens();
  BuildDynamicItems();
  // "gps" is on "StartUp1" and "settings1", "2D3D" and "fullscreen" on "settings1" and
  // "chart_info": the fixed screens come first, then the listed ones in list order, each
  // screen's items in its own order (the choices of "settings2" around its switch).
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"gps", u"StartUp1"},         {u"palette", u"settings1"},     {u"2D3D", u"settings1"},
      {u"north_up", u"settings1"},   {u"autoscale", u"settings1"},   {u"fullscreen", u"settings1"},
      {u"scale", u"settings2"},      {u"route_type", u"settings2"},  {u"rs_jams", u"settings2"},
      {u"rs_jamsview", u"settings2"}, {u"subset_language", u"settings2"}, {u"s_scale_view", u"settings2"}};
  std::vector<std::pair<std::u16string, std::u16string>> found;
  for (const DynamicItem& item : DynamicItems()) found.emplace_back(item.item, item.menu);
  EXPECT_EQ(found, expected);

  // Without the listed screens only the fixed ones are visited; names never found are dropped.
  ScreenList().clear();
  BuildDynamicItems();
  ASSERT_EQ(DynamicItems().size(), 1u);
  EXPECT_EQ(DynamicItems()[0].item, u"gps");
}

TEST_F(SettingItemsTest, ItemsShowTheirRecordAndAQuickSlotShowsTheSameText) {
  FillStore();
  // A switch that is on offers "off".
  RefreshSettingItem(&store, u"StartUp1", u"gps");
  EXPECT_EQ(ItemAttribute(u"StartUp1", u"gps", u"image"), u"@StartUp1_gps_off");
  EXPECT_EQ(ItemAttribute(u"StartUp1", u"gps", u"tip"), u"@gps_off");
  RefreshSettingItem(&store, u"settings1", u"north_up");
  EXPECT_EQ(ItemAttribute(u"settings1", u"north_up", u"image"), u"@settings1_north_up_on");
  EXPECT_EQ(ItemAttribute(u"settings1", u"north_up", u"tip"), u"@north_up_on");

  // A single choice reads "title - value", on its item and on the quick slot showing it.
  QuickSlotMap()[u"quick2"] = u"ROUTE_TYPE";
  QuickSlotMap()[u"quick5"] = u"gps";
  RefreshSettingItem(&store, u"settings2", u"route_type");
  RefreshSettingItem(&store, u"StartUp1", u"gps");
  EXPECT_EQ(ItemAttribute(u"settings2", u"route_type", u"tip"), u"Route type - Shortest");
  EXPECT_EQ(ItemAttribute(u"settings2", u"route_type", u"image"), u"@su_route_type");
  EXPECT_EQ(Text(u"@quick2_txt"), u"Route type - Shortest");
  EXPECT_EQ(Text(u"@quick2_img"), u"add");
  EXPECT_EQ(Text(u"@quick5_txt"), Text(u"@gps_off"));
  EXPECT_EQ(toolkit::CLangManager::Instance()->GetText(u"@quick5_img", 0, u""),
            Text(u"@StartUp1_gps_off"));
  // The quick menu's own items are not touched.
  EXPECT_EQ(ItemAttribute(u"QuickMenu", u"quick2", u"tip"), u"@2settings");

  // A check list reads its title; nothing chosen in a single choice reads the title alone.
  RefreshSettingItem(&store, u"settings2", u"subset_language");
  EXPECT_EQ(ItemAttribute(u"settings2", u"subset_language", u"tip"), u"Language");
  store.Find(u"route_type")->Choices().SelectIndices(nullptr, 0);
  RefreshSettingItem(&store, u"settings2", u"route_type");
  EXPECT_EQ(ItemAttribute(u"settings2", u"route_type", u"tip"), u"Route type");

  // Text records, records the store lacks and items the menu lacks change nothing.
  const std::u16string before = ItemAttribute(u"settings2", u"scale", u"tip");
  UpdateSettingItem(&store, u"settings2", u"subset_login", u"settings2", u"scale");
  UpdateSettingItem(&store, u"settings2", u"scale", u"settings2", u"scale");
  UpdateSettingItem(nullptr, u"settings1", u"gps", u"settings1", u"gps");
  UpdateSettingItem(&store, u"settings1", u"gps", u"settings1", u"no_such_item");
  EXPECT_EQ(ItemAttribute(u"settings2", u"scale", u"tip"), before);
  EXPECT_EQ(ItemAttribute(u"settings1", u"gps", u"image"), u"@StartUp1_gps_on");
}

TEST_F(SettingItemsTest, APageCopyHoldsTheKnownRecordsAndGoesBackWhole) {
  FillStore();
  OptionsPageMap()[u"switches"] = {u"north_up", u"unknown", u"GPS"};
  OptionsPageMap()[u"mixed"] = {u"gps", u"route_type"};
  OptionsPageMap()[u"empty"] = {};

  PageSettingsCopy copy = CopyPageSettings(&store, u"switches");
  ASSERT_EQ(copy.count, 2);
  EXPECT_TRUE(copy.allSwitches);
  EXPECT_EQ(std::u16string(copy.records[0].name), u"north_up");
  EXPECT_EQ(std::u16string(copy.records[1].name), u"gps");
  copy.records[0].switchValue = 1;
  copy.records[0].changed = 1;
  CopyBackSettings(&store, copy.records, copy.count);
  EXPECT_EQ(store.Find(u"north_up")->switchValue, 1);
  EXPECT_EQ(store.Find(u"north_up")->changed, 1);
  FreePageSettings(copy);
  EXPECT_EQ(copy.records, nullptr);

  copy = CopyPageSettings(&store, u"mixed");
  EXPECT_EQ(copy.count, 2);
  EXPECT_FALSE(copy.allSwitches);
  FreePageSettings(copy);
  for (const std::u16string_view page : {u"empty", u"missing", u"SWITCHES"}) {
    copy = CopyPageSettings(&store, page);
    EXPECT_EQ(copy.count, 0);
    EXPECT_FALSE(copy.allSwitches);
  }
}

TEST_F(SettingItemsTest, ASwitchTappedInTheMenuTogglesAppliesAndCloses) {
  FillStore();
  CMainMenuDlg menu(0, kStartScreen);
  EXPECT_EQ(menu.OnSetting(u"gps"), 0);  // no store yet
  menu.SetSettingsStore(&store);
  EXPECT_EQ(menu.OnSetting(u"GPS"), 1);
  EXPECT_EQ(store.Find(u"gps")->switchValue, 0);
  EXPECT_EQ(store.Find(u"gps")->changed, 1);
  EXPECT_EQ(host.applied, (std::vector<std::u16string>{u"gps"}));
  // Names that are not records fall through; a text record is taken and left alone.
  EXPECT_EQ(menu.OnSetting(u"fin_address"), 0);
  EXPECT_EQ(menu.OnSetting(u"subset_login"), 1);
  EXPECT_EQ(std::u16string(store.Find(u"subset_login")->text), u"driver");
  EXPECT_EQ(host.applied.size(), 1u);
}

class SettingsInMenuTest : public SettingItemsTest {
 protected:
  void SetUp() override {
    SettingItemsTest::SetUp();
    FillStore();
    InitMainMenus();
  }
  testsupport::ScreenSizeGuard screen{240, 320};
  testsupport::SkinDialogRunner runner{{240, 320}};
};

TEST_F(SettingsInMenuTest, ASwitchItemClosesTheMenuWithItsName) {
  CMainMenuDlg menu(0, u"settings1");
  menu.SetSettingsStore(&store);
  const auto run = testsupport::RunMenu(runner, menu, "wait 100\ntap item north_up\nwait 100");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.endCode, kMainMenuCommand);
  EXPECT_EQ(menu.GetCommand(), u"north_up");
  EXPECT_EQ(store.Find(u"north_up")->switchValue, 1);
  EXPECT_EQ(host.applied, (std::vector<std::u16string>{u"north_up"}));
  // The next menu shows the switch's new state on its item.
  CMainMenuDlg next(0, u"settings1");
  next.SetSettingsStore(&store);
  testsupport::RunMenu(runner, next, "wait 50");
  EXPECT_EQ(ItemAttribute(u"settings1", u"north_up", u"image"), u"@settings1_north_up_off");
}

TEST_F(SettingsInMenuTest, AChoiceIsMadeOnTheListAndKeptWhenTheListIsClosed) {
  CMainMenuDlg menu(0, u"settings2");
  menu.SetSettingsStore(&store);
  // Shortest -> On foot, then the list closed without a choice: the menu stays open.
  const auto run = testsupport::RunMenu(
      runner, menu,
      "wait 100\ntap item route_type\nwait 100\nkey down\ntap item select\nwait 100\n"
      "tap item route_type\nwait 100\nkey up\ntap item StdButtonClose\nwait 100");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
  const OASettingRecord* route = store.Find(u"route_type");
  EXPECT_EQ(OAChoiceList(route->choices, route->choiceCount).FirstSelectedIndex(), 2);
  EXPECT_EQ(host.applied, (std::vector<std::u16string>{u"route_type"}));
  EXPECT_EQ(menu.GetParam(), u"settings2");

  // A check list takes exactly the ticked rows.
  CMainMenuDlg languages(0, u"settings2");
  languages.SetSettingsStore(&store);
  testsupport::RunMenu(runner, languages,
                       "wait 100\ntap item subset_language\nwait 100\nkey down\nkey enter\n"
                       "tap item select\nwait 100");
  const OASettingRecord* language = store.Find(u"subset_language");
  EXPECT_EQ(language->choices[0].selected, 0);
  EXPECT_EQ(language->choices[1].selected, 1);
}

TEST_F(SettingsInMenuTest, AnOptionsPageOpensOnACopyThatGoesBackWhenChanged) {
  OptionsPageMap()[u"opt_gps"] = {u"north_up", u"gps"};
  std::vector<std::u16string> menus;
  CMainMenuDlg menu(0, u"settings3");
  menu.SetSettingsStore(&store);
  menu.optionsRunner = [&](COptionsDlg& options) {
    menus.push_back(options.MenuName());
    return options.DoModal();
  };
  const auto run = testsupport::RunMenu(
      runner, menu,
      "wait 100\ntap item opt_gps\nwait 100\ntap item setcheck\nwait 50\n"
      "tap item StdButtonClose\nwait 100");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
  EXPECT_EQ(store.Find(u"north_up")->switchValue, 1);
  EXPECT_EQ(host.applied, (std::vector<std::u16string>{u"north_up"}));

  // A page with a choice among its records uses the full options menu; unchanged, nothing
  // goes back.
  OptionsPageMap()[u"opt_gps"] = {u"gps", u"route_type"};
  CMainMenuDlg second(0, u"settings3");
  second.SetSettingsStore(&store);
  second.optionsRunner = menu.optionsRunner;
  testsupport::RunMenu(runner, second, "wait 100\ntap item opt_gps\nwait 100\n"
                                       "tap item StdButtonClose\nwait 100");
  EXPECT_EQ(menus, (std::vector<std::u16string>{u"options_checkonly", u"options"}));
  EXPECT_EQ(host.applied.size(), 1u);
}

}  // namespace setting_items_test
}  // namespace screens
