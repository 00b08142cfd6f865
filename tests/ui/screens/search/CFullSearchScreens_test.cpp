// The address search's screens and frame on the program's own skin and the demo city, driven by
// input scripts: the road from a street to its house and the action, the direct finish, the
// radius typed or chosen, the kinds of object, the way back, the list states, the bookmark
// screens' end codes, and the keys and sizes the frame takes.
#include "ui/screens/search/CFullSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/jContext.h"
#include "engine/core/points/jPointList.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/files/File.h"
#include "platform/gdi/TextTrace.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "host/ShellHost.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "tests/support/program/TempFolder.h"
#include "ui/screens/address/ContentEnumerator.h"
#include "ui/screens/address/ListedName.h"
#include "ui/screens/address/StreetGeometry.h"
#include "ui/screens/search/ChartFeatureScan.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/TimingLog.h"

namespace {

using screens::CFullSearch;

// Records the main-menu screens the search opens when the user backs out of it.
class MenuHost : public shellbase::ShellHost {
 public:
  // Records each menu name the search asks the shell to open, so a test can check which purpose
  // screen was opened on backing out.
  void OpenNamedMenu(std::u16string_view name) override { menus.emplace_back(name); }
  std::vector<std::u16string> menus;
};

// Returns a group's item texts in engine order, or an empty vector when the engine has no such
// group.
std::vector<std::u16string> ItemTexts(toolkit::CSearchEngine& engine, std::u16string_view group) {
  std::vector<std::u16string> texts;
  if (const toolkit::SearchGroup* items = engine.GetGroup(group, false)) {
    for (int32_t n : *items) texts.emplace_back(engine.GetItem(n)->Text());
  }
  return texts;
}

class SearchScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT in SetUp ends the test at once if the skin session couldn't write its files.
    ASSERT_TRUE(skin.Written());
    m_source.context = &m_host.context;
    screens::SetContentSource(&m_source);
    // The search opens menus through the shell host, so installing MenuHost is what lets menus
    // record them.
    shellbase::SetShellHost(&m_menuHost);
  }
  void TearDown() override {
    shellbase::SetShellHost(nullptr);
    screens::CContentEnumerator& index = screens::GetContentEnumerator();
    // The radius is global to the enumerator, and the Distance test leaves it at 2500. It is reset
    // before the source is dropped and the index rebuilt empty.
    index.SetDistance(0);
    screens::SetContentSource(nullptr);
    index.Refresh(screens::kRefreshRebuild);
    screens::ForgetHouseBlock();
    // Key navigation is also global; the arrow-key test turns it on.
    toolkit::SetKeyNavigation(false);
  }

  bool OpenDemoCity() {
    if (!testsupport::WriteDemoCityMap(m_folder)) return false;
    if (testsupport::OpenRoadMap(m_host, m_folder.File(u"democity.dcm")) == nullptr) return false;
    m_host.context.MapTable().current = m_host.context.MapTable().count - 1;
    // Only a rebuild is done here, with no full refresh. Groups are filled as the screens open
    // them.
    screens::GetContentEnumerator().Refresh(screens::kRefreshRebuild);
    return screens::GetContentEnumerator().GetCurrentChart() != nullptr;
  }

  // Members are built in this order and destroyed in reverse: the 1251 skin, then the 240×320
  // screen size and the runner of that size, then the map host.
  testsupport::DefaultSkinSession skin{1251};
  testsupport::ScreenSizeGuard screen{240, 320};
  testsupport::SkinDialogRunner runner{{240, 320}};
  testsupport::MapFixtureHost m_host;
  testsupport::TempFolder m_folder;
  screens::CFixedContentSource m_source;
  MenuHost m_menuHost;
};

// Typing a street's first letters, its house and the finish.
constexpr char kStreetHouseScript[] =
    "wait 100\ntype РЕЧ\nwait 1000\ntap item Button_Done\nwait 100\n"
    "type 12\nwait 1000\ntap item Button_Done\nwait 100\n";

TEST_F(SearchScreensTest, AStreetItsHouseAndTheFinishGiveTheHouseNamedStreetCommaHouse) {
  ASSERT_TRUE(OpenDemoCity());
  CFullSearch search;
  // "addr" starts on the Street screen, and the purpose "search" is what Back on the first screen
  // would open.
  search.SetStartScreen(u"addr");
  search.SetPurpose(u"search");
  // The script types РЕЧ and confirms the selected street, then types 12 and confirms the house.
  // It finally taps SetFinish on the action screen, which ends the dialog with OK.
  const auto run = runner.Run(search, std::string(kStreetHouseScript) + "tap item SetFinish\nwait 100");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.endCode, platform::fw::kIdOk);
  EXPECT_EQ(std::u16string(search.ChosenItem().Text()), u"Речная");
  EXPECT_EQ(std::u16string(search.ChosenHouse().Text()), u"12");
  jGeoPoint a;
  jGeoPoint b;
  std::u16string name;
  // GetResult fills both points and the name, and returns the action the user chose.
  EXPECT_EQ(search.GetResult(a, b, name), screens::kSearchSetFinish);
  EXPECT_EQ(name, u"Речная, 12");
  EXPECT_NE(a.latitude, 0.0);
  EXPECT_EQ(a.latitude, b.latitude);
  EXPECT_EQ(a.longitude, b.longitude);
  EXPECT_EQ(search.recordDestination, 1);
  // The house is the one of the street's house block that the list showed.
  std::u16string house;
  double point[2] = {0.0, 0.0};
  // The house value the list stored, looked up in the street's block, gives "12" and the same
  // latitude as the result.
  screens::GetHouse(house, jChartSet::Of(m_host.context.CurrentChartSet()),
                    search.ChosenItem().Value(), search.ChosenHouse().Value(), point);
  EXPECT_EQ(house, u"12");
  EXPECT_EQ(a.latitude, point[0]);
}

TEST_F(SearchScreensTest, ACrossroadIsChosenFromTheStreetsThatCrossInBothCodePages) {
  ASSERT_TRUE(OpenDemoCity());
  for (const int codePage : {1251, 1252}) {
    SCOPED_TRACE(codePage);
    // SetLanguage switches the skin's texts and code page. The rebuild then lists names in that
    // language's form.
    testsupport::DefaultSkinSession::SetLanguage(codePage);
    screens::GetContentEnumerator().Refresh(screens::kRefreshRebuild);
    // The street as the list shows it: transliterated under 1252.
    const std::u16string street = screens::ListedName(u"Речная");
    const std::string typed = platform::Utf16ToUtf8(street.substr(0, 3));
    CFullSearch search;
    search.SetStartScreen(u"cross");
    // After the street, the second Done confirms the selected crossing street, and Show resolves
    // the crossing and ends with OK.
    const auto run = runner.Run(search, "wait 100\ntype " + typed +
                                            "\nwait 1000\ntap item Button_Done\nwait 100\n"
                                            "tap item Button_Done\nwait 100\ntap item Show\nwait 100");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(std::u16string(search.ChosenItem().Text()), street);
    EXPECT_FALSE(search.Crossings().empty());
    EXPECT_NE(search.ChosenCrossStreet().Value(), 0);
    EXPECT_EQ(run.endCode, platform::fw::kIdOk);
    EXPECT_EQ(search.ActionCode(), screens::kSearchShow);
    EXPECT_EQ(search.PointA().latitude, search.PointB().latitude);
    EXPECT_NE(search.PointA().latitude, 0.0);
    // Marks from the 1251 pass are cleared so the 1252 pass starts with none.
    m_host.context.ClearMarks();
  }
  testsupport::DefaultSkinSession::SetLanguage(1251);
}

TEST_F(SearchScreensTest, TheDirectFinishSkipsTheActionScreen) {
  ASSERT_TRUE(OpenDemoCity());
  CFullSearch search;
  search.SetStartScreen(u"addr");
  search.SetPurpose(u"finish");
  // With directFinish set, Done on the House screen ends the search as a finish at once. The
  // script therefore never taps SetFinish.
  search.directFinish = 1;
  const auto run = runner.Run(search, kStreetHouseScript);
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.endCode, platform::fw::kIdOk);
  EXPECT_EQ(search.ActionCode(), screens::kSearchSetFinish);
  EXPECT_EQ(search.ResultName(), u"Речная, 12");
}

TEST_F(SearchScreensTest, EnterConfirmsAListAsItsDoneButtonAndBackRestoresTheList) {
  ASSERT_TRUE(OpenDemoCity());
  CFullSearch search;
  search.SetStartScreen(u"addr");
  // Enter on the Street list acts as its Done button. Button1 then goes back from the House
  // screen.
  const auto run = runner.Run(search, "wait 100\ntype РЕЧ\nwait 1000\nkey enter\nwait 100\n"
                                      "tap item Button1\nwait 100");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
  EXPECT_EQ(std::u16string(search.ChosenItem().Text()), u"Речная");
  // Back on the Street screen: the typed text and the chosen row again.
  EXPECT_EQ(search.Screen(), screens::kSearchStreet);
  // Going back pops the House screen, leaving only Street. Its typed text and selected row come
  // back from ListStates, keyed "street".
  EXPECT_EQ(search.ScreenStack().size(), 1u);
  EXPECT_EQ(search.ListControl().GetText(), u"РЕЧ");
  EXPECT_EQ(std::u16string(search.ListControl().GetSelectedItem().Text()), u"Речная");
  EXPECT_EQ(search.ListStates().count(u"street"), 1u);
}

// Every list screen that filters by typed text keeps that text in its box once the list has
// followed it, in both languages; the box's hint is only for an empty text.
TEST_F(SearchScreensTest, EveryListScreenKeepsTheTypedTextInItsBoxWhileTheListFilters) {
  ASSERT_TRUE(OpenDemoCity());
  for (const int codePage : {1251, 1252}) {
    testsupport::DefaultSkinSession::SetLanguage(codePage);
    screens::GetContentEnumerator().Refresh(screens::kRefreshRebuild);
    // A kind's group, named in the language's words.
    std::string kind;
    // The loop overwrites kind on every pass, so it ends as the last category in map order that
    // isn't the street word.
    for (const auto& [name, content] : screens::GetContentEnumerator().GetCategoryMap()) {
      if (name != screens::GetStreetWord()) kind = platform::Utf16ToUtf8(name);
    }
    ASSERT_FALSE(kind.empty());
    // The street's first three letters, upper-cased and in the language's listed form, so typing
    // them selects Речная in either code page.
    const std::string street =
        platform::Utf16ToUtf8(platform::ToUpper(screens::ListedName(u"Речная").substr(0, 3)));
    const std::string toHouses = "type " + street + "\nwait 1000\ntap item Button_Done\nwait 100\n";
    struct Case {
      const char* label;
      const char16_t* start;
      std::string reach;  // the steps from the start screen to the list
      int32_t screen;
    };
    // Each case's reach leads from its start screen to the list under test. The House and
    // Crossroad lists need the street confirmed first, and the Object list needs a kind and the
    // first radius row.
    const Case cases[] = {
        {"street", u"addr", "", screens::kSearchStreet},
        {"house", u"addr", toHouses, screens::kSearchHouse},
        {"crossroad", u"cross", toHouses, screens::kSearchCrossroad},
        {"all", u"all", "", screens::kSearchAll},
        {"object", u"place", "tap item " + kind + "\nwait 100\ntap item Button_Done\nwait 100\n",
         screens::kSearchObject},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " " + std::to_string(codePage));
      // The list as it opens: what to type is the start of its last row, so the filter shows.
      CFullSearch before;
      // A first run opens the list without typing, to learn its unfiltered size and the text of
      // its last row.
      before.SetStartScreen(c.start);
      runner.Run(before, "wait 100\n" + c.reach);
      ASSERT_EQ(before.Screen(), c.screen);
      toolkit::CVirtKeyboard& opened = before.ListControl();
      ASSERT_FALSE(opened.Results().empty());
      // Before anything is typed, the box shows something other than typed text.
      EXPECT_NE(opened.EditLineContent(), toolkit::CVirtKeyboard::EditLineShows::Typed);
      const size_t unfiltered = opened.Results().size();
      const std::u16string last = opened.Engine()->GetItem(opened.Results().back())->Text();
      // Up to three letters of the last row, upper-cased and with trailing blanks dropped, so a
      // row such as "Al Bar" is typed as "AL". The min guards rows shorter than three.
      std::u16string typed = platform::ToUpper(last.substr(0, std::min<size_t>(3, last.size())));
      while (!typed.empty() && typed.back() == u' ') typed.pop_back();
      ASSERT_FALSE(typed.empty());

      // A fresh search repeats the same reach and then types the letters, so the only difference
      // from "before" is the typed text.
      CFullSearch search;
      search.SetStartScreen(c.start);
      const auto run = runner.Run(search, "wait 100\n" + c.reach + "type " +
                                              platform::Utf16ToUtf8(typed) + "\nwait 1000");
      EXPECT_EQ(run.error, "");
      ASSERT_EQ(search.Screen(), c.screen);
      toolkit::CVirtKeyboard& list = search.ListControl();
      // The list followed the text: the typed row is there and selected...
      ASSERT_FALSE(list.Results().empty());
      EXPECT_LE(list.Results().size(), unfiltered);
      EXPECT_GE(list.GetSelection(), 0);
      // ...and the box still shows what was typed.
      EXPECT_EQ(platform::ToUpper(list.GetText()), typed);
      EXPECT_EQ(list.EditLineContent(), toolkit::CVirtKeyboard::EditLineShows::Typed);
      EXPECT_EQ(list.EditLineText(), list.GetText());
      // What the painter sends into the box's frame is that text with the caret after it, and
      // nothing else.
      testsupport::TestCanvas painted(240, 320);
      // The trace collects the text drawn while it lives. Only text inside the edit box's
      // rectangle is compared, with "|" standing for the caret.
      platform::gdi::TextTrace trace;
      list.DrawBackground(painted.dc, {0, 0, 240, 320}, painted.canvas);
      const platform::gdi::Rect box = list.EditLineRect();
      ASSERT_FALSE(box.IsEmpty());
      EXPECT_EQ(platform::Utf16ToUtf8(platform::ToUpper(trace.TextWithin(box))),
                platform::Utf16ToUtf8(typed) + "|");
    }
  }
  testsupport::DefaultSkinSession::SetLanguage(1251);
}

TEST_F(SearchScreensTest, AHouseIsTheSelectedRowTheExactTypedTextOrNone) {
  ASSERT_TRUE(OpenDemoCity());
  struct Case {
    const char* house;  // the House screen's input
    int32_t screen;
    const char16_t* chosen;
  };
  // The House screen's Done takes the selected row, or else a row matching the typed text exactly.
  const Case cases[] = {
      // Nothing selected, nothing typed: no house, the street itself.
      {"", screens::kSearchAction, u""},
      {"type 12\nwait 1000\n", screens::kSearchAction, u"12"},
      // A number no house has keeps the user on the screen.
      {"type 9999\nwait 1000\n", screens::kSearchHouse, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.house);
    CFullSearch search;
    search.SetStartScreen(u"addr");
    const auto run = runner.Run(search, std::string("wait 100\ntype РЕЧ\nwait 1000\ntap item Button_Done\nwait 100\n") +
                                            c.house + "tap item Button_Done\nwait 100");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(search.Screen(), c.screen);
    EXPECT_EQ(std::u16string(search.ChosenHouse().Text()), c.chosen);
    // The house value is non-zero exactly when a house text was chosen.
    EXPECT_EQ(search.ChosenHouse().Value() != 0, c.chosen[0] != u'\0');
  }
}

TEST_F(SearchScreensTest, BackOnTheFirstScreenOpensThePurposeOrStays) {
  ASSERT_TRUE(OpenDemoCity());
  struct Case {
    const char16_t* start;
    const char16_t* purpose;
    int endCode;
    std::vector<std::u16string> menus;
  };
  // Button1 on the first screen cancels the search and opens the menu named by the purpose. With
  // an empty purpose nothing opens, and the dialog stays open on its one screen.
  const Case cases[] = {
      {u"addr", u"search", platform::fw::kIdCancel, {u"search"}},
      {u"all", u"finish", platform::fw::kIdCancel, {u"finish"}},
      {u"place", u"search", platform::fw::kIdCancel, {u"search"}},
      // Without a purpose the one screen on the stack stays.
      {u"addr", u"", testsupport::kDialogStillOpen, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.start));
    m_menuHost.menus.clear();
    CFullSearch search;
    search.SetStartScreen(c.start);
    search.SetPurpose(c.purpose);
    const auto run = runner.Run(search, "wait 100\ntap item Button1\nwait 100");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.endCode, c.endCode);
    EXPECT_EQ(m_menuHost.menus, c.menus);
    // Backing out never sets an action.
    EXPECT_EQ(search.ActionCode(), screens::kSearchNone);
  }
}

TEST_F(SearchScreensTest, TheIndexOpensOneScreenPerTapAndItsCloseButtonCancels) {
  ASSERT_TRUE(OpenDemoCity());
  CFullSearch search;
  // No start screen is set, so the search opens on the Index screen.
  const auto run = runner.Run(search, "wait 100\ntap item addr\nwait 100");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(search.Screen(), screens::kSearchStreet);
  // Index, then Street: the tap ran one handler, the Index screen's.
  EXPECT_EQ(search.ScreenStack().size(), 2u);
  // "addr" leaves the crossroad flag at 0, while "cross" sets it to 1. Both open the Street
  // screen.
  EXPECT_EQ(search.CrossroadFlag(), 0);

  CFullSearch cross;
  runner.Run(cross, "wait 100\ntap item cross\nwait 100");
  EXPECT_EQ(cross.CrossroadFlag(), 1);
  EXPECT_EQ(cross.Screen(), screens::kSearchStreet);
}

TEST_F(SearchScreensTest, PlaceListsTheKindsSortedWithoutTheStreetWord) {
  ASSERT_TRUE(OpenDemoCity());
  CFullSearch search;
  search.SetStartScreen(u"place");
  const auto run = runner.Run(search, "wait 100");
  EXPECT_EQ(search.Screen(), screens::kSearchPlace);
  std::vector<std::u16string> expected;
  // The expected kinds are every category except the street word, sorted, which is how the
  // generated menu is expected to list them.
  for (const auto& [name, content] : screens::GetContentEnumerator().GetCategoryMap()) {
    if (name != screens::GetStreetWord()) expected.push_back(name);
  }
  ASSERT_GE(expected.size(), 2u);
  std::sort(expected.begin(), expected.end());
  toolkit::CTinyXMLDocument* doc = toolkit::CLangManager::Instance()->FindNode(u"menu", u"GeneratedTypes");
  ASSERT_NE(doc, nullptr);
  std::vector<std::u16string> listed;
  // The document's cursor is saved before SelectNode moves it and restored after, so the shared
  // language document keeps its own position.
  doc->PushCursor();
  ASSERT_EQ(doc->SelectNode(u"\\\\menu:name=GeneratedTypes\\items", 0), toolkit::S_OK);
  for (TiXmlElement* item = doc->GetNode()->ToElement()->FirstChildElement("item"); item != nullptr;
       item = item->NextSiblingElement("item")) {
    listed.push_back(platform::Utf8ToUtf16(item->Attribute("name")));
  }
  doc->PopCursor();
  EXPECT_EQ(listed, expected);
}

TEST_F(SearchScreensTest, DistanceListsTenRadiiAndATypedRadiusIsKilometres) {
  ASSERT_TRUE(OpenDemoCity());
  std::vector<std::u16string> kinds;
  for (const auto& [name, content] : screens::GetContentEnumerator().GetCategoryMap()) {
    if (name != screens::GetStreetWord()) kinds.push_back(name);
  }
  ASSERT_FALSE(kinds.empty());
  const std::string kind = platform::Utf16ToUtf8(kinds.front());
  CFullSearch search;
  search.SetStartScreen(u"place");
  // Tapping a kind on the Place screen records it as the chosen type word and opens the Distance
  // screen.
  const auto run = runner.Run(search, "wait 100\ntap item " + kind + "\nwait 100");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(search.ChosenTypeWord(), kinds.front());
  EXPECT_EQ(search.Screen(), screens::kSearchDistance);
  // The radii are in engine 1's group named by the empty string.
  const std::vector<std::u16string> radii = ItemTexts(search.Engine1(), u"");
  ASSERT_EQ(radii.size(), 10u);
  EXPECT_EQ(radii.front(), u"Везде");
  EXPECT_EQ(radii[1], u"В радиусе 0.5 км");
  EXPECT_EQ(radii[7], u"В радиусе 10 км");
  EXPECT_EQ(search.LayoutMode(), screens::kSearchLayoutDistance);
  // The Distance list has no keyboard of its own here: its text is given as typed.
  search.ListControl().SetText(u"2.5");
  search.ListControl().SetSelection(-1, -1);
  search.OnDistanceButton(u"Button_Done");
  EXPECT_EQ(search.Screen(), screens::kSearchObject);
  EXPECT_EQ(screens::GetContentEnumerator().GetDistance(), 2500);
  // Within a radius the objects come from engine 1.
  EXPECT_EQ(search.CurrentEngine(), &search.Engine1());

  // The first row, chosen as it stands, searches everywhere.
  CFullSearch everywhere;
  everywhere.SetStartScreen(u"place");
  // Done with the first row, "Везде", selected sets the radius to 0.
  runner.Run(everywhere, "wait 100\ntap item " + kind + "\nwait 100\ntap item Button_Done\nwait 100");
  EXPECT_EQ(everywhere.Screen(), screens::kSearchObject);
  EXPECT_EQ(screens::GetContentEnumerator().GetDistance(), 0);
  EXPECT_EQ(everywhere.CurrentEngine(), &screens::GetContentEnumerator().GetEngine());
}

TEST(SearchRadius, ATypedRadiusIsAFiniteNonNegativeNumberUpToTheLongest) {
  struct Case {
    const char16_t* typed;
    int32_t radiusM;
  };
  // Results are in metres. 0.0019 km is 1.9 m and gives 1, so fractions are dropped. Anything past
  // 20000 km, 1e30 included, is capped at 20000000. Negatives, empty text, trailing letters, "nan"
  // and "inf" give 0; "inf" is rejected rather than capped.
  const Case cases[] = {{u"2.5", 2500}, {u"-1", 0},  {u"1e30", 20000000}, {u"20000", 20000000},
                        {u"0.0019", 1}, {u"", 0},    {u"abc", 0},        {u"nan", 0},
                        {u"inf", 0},    {u"3x", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(screens::TypedRadiusM(c.typed), c.radiusM) << platform::Utf16ToUtf8(c.typed);
  }
}

TEST_F(SearchScreensTest, WithinTextsInBothLanguages) {
  struct Case {
    int codePage;
    int32_t radiusM;
    const char16_t* text;
  };
  // Radii under 1 km show one decimal (0.5), and whole kilometres show none (10).
  const Case cases[] = {{1251, 500, u"В радиусе 0.5 км"}, {1251, 10000, u"В радиусе 10 км"},
                        {1252, 500, u"Within 0.5 km"},    {1252, 10000, u"Within 10 km"}};
  for (const Case& c : cases) {
    testsupport::DefaultSkinSession::SetLanguage(c.codePage);
    EXPECT_EQ(CFullSearch::RadiusText(c.radiusM), c.text);
  }
  // The list prompts, which the required-names file cannot list, exist in both languages.
  for (const int codePage : {1251, 1252}) {
    testsupport::DefaultSkinSession::SetLanguage(codePage);
    // A prompt counts as missing if GetText returns the key without its leading "@".
    for (const char16_t* key :
         {u"@select street", u"@select house", u"@select distance", u"@select object"}) {
      EXPECT_NE(toolkit::CLangManager::Instance()->GetText(key), std::u16string(key + 1))
          << platform::Utf16ToUtf8(key);
    }
  }
  testsupport::DefaultSkinSession::SetLanguage(1251);
}

TEST_F(SearchScreensTest, ThePointListScreensEndCodesSetTheAction) {
  ASSERT_TRUE(OpenDemoCity());
  struct Case {
    const char16_t* start;
    int code;
    int32_t action;
  };
  const Case cases[] = {
      {u"finish", screens::kBMarksFinish, screens::kSearchSetFinish},
      {u"finish", screens::kBMarksStart, screens::kSearchSetStart},
      {u"finish", screens::kBMarksShow, screens::kSearchShow},
      {u"finish", screens::kBMarksPoint, screens::kSearchSetPoint},
      {u"finish", screens::kBMarksClosed, screens::kSearchNone},
      {u"bookmarks", screens::kBMarksFinish, screens::kSearchSetFinish},
      {u"bookmarks", screens::kBMarksShow, screens::kSearchNone},
      {u"bookmarks", screens::kBMarksPoint, screens::kSearchSetPoint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    m_host.context.ClearMarks();
    CFullSearch search;
    search.SetStartScreen(c.start);
    search.directFinish = 1;
    // The hook replaces the point list dialog and returns its end code. The test checks that the
    // dialog was set to finish at once and given recent points for "finish" or bookmarks
    // otherwise, and it sets a chosen position with latitude 0.9.
    search.pointListDialog = [&](screens::CBMarksDlg& dialog) {
      EXPECT_EQ(dialog.finishAtOnce, 1);
      EXPECT_EQ(dialog.ListHead(), c.start == std::u16string_view(u"finish")
                                       ? &m_host.context.RecentPoints()
                                       : &m_host.context.Bookmarks());
      dialog.chosenPosition = {0.9, 0.5};
      return c.code;
    };
    const auto run = runner.Run(search, "wait 100");
    // The search itself ends with Cancel whatever the list's code. The chosen action is read back
    // through ActionCode.
    EXPECT_EQ(run.endCode, platform::fw::kIdCancel);
    EXPECT_EQ(search.ActionCode(), c.action);
    // Only when an action was chosen does PointA carry the list's chosen position.
    if (c.action != screens::kSearchNone) {
      EXPECT_EQ(search.PointA().latitude, 0.9);
    }
    // Only a recent destination shown is marked.
    EXPECT_EQ(m_host.context.HasMarks(), c.action == screens::kSearchShow);
  }

  // Leaving the list by its back button goes to the index without a purpose.
  CFullSearch back;
  // A list closed by its back button doesn't end the search; it returns to the Index screen, and
  // the dialog stays open.
  back.SetStartScreen(u"finish");
  back.pointListDialog = [](screens::CBMarksDlg& dialog) {
    dialog.closedByBack = 1;
    return screens::kBMarksClosed;
  };
  EXPECT_EQ(runner.Run(back, "wait 100").endCode, testsupport::kDialogStillOpen);
  EXPECT_EQ(back.Screen(), screens::kSearchIndex);
}

TEST_F(SearchScreensTest, OfTwoMapsOfOneTitleTheChosenRowBecomesCurrent) {
  ASSERT_TRUE(testsupport::WriteDemoCityMap(m_folder));
  const std::u16string first = m_folder.File(u"first.dcm");
  const std::u16string second = m_folder.File(u"second.dcm");
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(m_folder.File(u"democity.dcm"), bytes));
  // Both copies are byte-identical, so their map titles are the same and only their order in the
  // table tells them apart.
  ASSERT_TRUE(platform::WriteFileAtomically(first, bytes));
  ASSERT_TRUE(platform::WriteFileAtomically(second, bytes));
  ASSERT_NE(testsupport::OpenRoadMap(m_host, first), nullptr);
  ASSERT_NE(testsupport::OpenRoadMap(m_host, second), nullptr);
  jMapTable& table = m_host.context.MapTable();
  ASSERT_EQ(table.count, 2);
  // The second map is current, so it is listed first and ticked. One key down selects the first
  // map, and "select" makes it current.
  table.current = 1;
  // The later map is listed first and starts ticked; the row below it is the first map.
  CFullSearch search;
  search.SetStartScreen(u"addr");
  const auto run = runner.Run(search, "wait 100\nkey down\ntap item select\nwait 100");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(table.current, 0);
  EXPECT_EQ(search.Screen(), screens::kSearchStreet);

  // Closing the map choice closes the search with nothing chosen.
  CFullSearch closed;
  // Start screen "all" with two maps of one title also opens the map choice. Closing it cancels
  // the whole search.
  closed.SetStartScreen(u"all");
  EXPECT_EQ(runner.Run(closed, "wait 100\ntap item StdButtonClose\nwait 100").endCode,
            platform::fw::kIdCancel);
  EXPECT_EQ(closed.ActionCode(), screens::kSearchNone);
}

TEST_F(SearchScreensTest, ArrowKeysMoveTheListOnlyWithoutKeyNavigation) {
  ASSERT_TRUE(OpenDemoCity());
  CFullSearch search;
  search.SetStartScreen(u"addr");
  // Two downs from row 0 select row 2.
  runner.Run(search, "wait 100\nkey down\nkey down\nwait 100");
  EXPECT_EQ(search.ListControl().GetSelection(), 2);
  CFullSearch wrap;
  wrap.SetStartScreen(u"addr");
  // Up from the first row wraps to the last row of the results.
  runner.Run(wrap, "wait 100\nkey up\nwait 100");
  EXPECT_EQ(wrap.ListControl().GetSelection(),
            static_cast<int32_t>(wrap.ListControl().Results().size()) - 1);

  // With key navigation on, the arrows move focus instead of the list, so the selection stays at 0
  // and the screen doesn't change.
  toolkit::SetKeyNavigation(true);
  CFullSearch focus;
  focus.SetStartScreen(u"addr");
  runner.Run(focus, "wait 100\nkey down\nkey down\nwait 100");
  EXPECT_EQ(focus.ListControl().GetSelection(), 0);
  EXPECT_EQ(focus.Screen(), screens::kSearchStreet);
}

TEST_F(SearchScreensTest, AZeroSizeLeavesTheLayoutAlone) {
  ASSERT_TRUE(OpenDemoCity());
  CFullSearch search;
  search.SetStartScreen(u"addr");
  runner.Run(search, "wait 100");
  const platform::gdi::Rect before = search.LayoutRect();
  ASSERT_GT(before.Width(), 0);
  // A zero width or a zero height is ignored, so the previous layout rectangle stays as it was.
  search.OnSize(0, 200);
  search.OnSize(200, 0);
  EXPECT_EQ(search.LayoutRect(), before);
  // A non-zero size lays out from the origin at exactly that size.
  search.OnSize(200, 300);
  EXPECT_EQ(search.LayoutRect(), (platform::gdi::Rect{0, 0, 200, 300}));
}

TEST_F(SearchScreensTest, WithoutAMapTheSearchStillOpensAndTheHouseScreenStaysEmpty) {
  CFullSearch search;
  search.SetStartScreen(u"addr");
  // No map is opened, so the street list is empty and Done has no street to take. The search stays
  // on the Street screen, still open.
  const auto run = runner.Run(search, "wait 100\ntap item Button_Done\nwait 100");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.endCode, testsupport::kDialogStillOpen);
  EXPECT_EQ(search.Screen(), screens::kSearchStreet);
  // The timing log is expected to record "Init dialog done", showing that initialisation finished
  // without a map.
  const auto& log = toolkit::CTimingLog::Instance()->Entries();
  const bool done = std::any_of(log.begin(), log.end(),
                                [](const auto& entry) { return entry.text == u"Init dialog done"; });
  EXPECT_TRUE(done);
}

}  // namespace
