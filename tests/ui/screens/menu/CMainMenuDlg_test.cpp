// The main menu on the default pack, run through its scripts: the "@GO" command, stepping back,
// closing, moving between screens, the favourites, the slots that open their editors, a turn of
// the screen, the click and the script answers.
#include "ui/screens/menu/CMainMenuDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/OASettings.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/points/jPointList.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/SoundFile.h"
#include "platform/Text.h"
#include "platform/fw/VirtualKeys.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/skin/MenuSlotsHost.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/screens/CAtlasDlg.h"
#include "ui/screens/bookmarks/CBMarksDlg.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/screens/menu/OpenMenu.h"
#include "ui/screens/menu/QuickMenu.h"
#include "ui/toolkit/menus/CLayoutDialog.h"
#include "ui/toolkit/skin/LangManager.h"

namespace screens {
namespace {

// The key TestMenu takes for itself; while a hook is set, the base menu never receives it.
constexpr uint32_t kKeyHook = platform::fw::kVkF12;

// One recorded DoPointAction call: the action type, the point's latitude in radians, and the name,
// which is empty when the host was given a null name.
struct PointAction {
  int type;
  double latitude;
  std::u16string name;
};

// A shell host that records instead of acting. Point actions, applied setting names and named
// commands each go into a public vector the tests compare in call order. ApplySettingsSubset and
// ExecuteNamedCommand both report success with 1.
class MenuHost final : public shellbase::ShellHost {
 public:
  explicit MenuHost(jGPSContext* context) : m_context(context) {}
  jGPSContext* GetContext() override { return m_context; }
  // Only the point and the name arguments are kept. The point is read without a check, so a call
  // must pass one.
  void DoPointAction(int type, const void* point, const void*, void* name, void*, int) override {
    const auto* p = static_cast<const jGeoPoint*>(point);
    const auto* text = static_cast<const char16_t*>(name);
    actions.push_back({type, p->latitude, text != nullptr ? std::u16string(text) : u""});
  }
  // Keeps only the record names, in record order; a count of zero records nothing.
  int ApplySettingsSubset(OASettingRecord* records, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) applied.emplace_back(records[i].name);
    return 1;
  }
  int ExecuteNamedCommand(std::u16string_view command) override {
    commands.emplace_back(command);
    return 1;
  }

  std::vector<PointAction> actions;
  std::vector<std::u16string> applied;
  std::vector<std::u16string> commands;

 private:
  jGPSContext* m_context;
};

// The menu with a key that runs the test's code while it is shown.
class TestMenu : public CMainMenuDlg {
 public:
  using CMainMenuDlg::CMainMenuDlg;
  // Only kKeyHook with a hook set is intercepted, and it then returns before the base class sees
  // it. Any other key, and F12 without a hook, goes on to CMainMenuDlg.
  void OnKeyDown(uint32_t key, uint32_t flags) override {
    if (key == kKeyHook && hook) {
      hook(*this);
      return;
    }
    CMainMenuDlg::OnKeyDown(key, flags);
  }
  std::function<void(TestMenu&)> hook;
};

// Builds a script step that taps the named item and gives the menu 50 ms to act. For example,
// Tap("help") gives "tap item help\nwait 50\n".
std::string Tap(const char* item) { return std::string("tap item ") + item + "\nwait 50\n"; }
// Sends kKeyHook as a script key, so the hook runs at exactly this point, between the taps around
// it.
std::string Hook() { return "key " + std::to_string(kKeyHook) + "\nwait 50\n"; }

class MainMenuTest : public ::testing::Test {
 protected:
  // The skin must already be written, and the host installed before InitMainMenus builds the
  // screens. The click path and the recorded sounds are cleared so each test counts sound attempts
  // from zero.
  void SetUp() override {
    ASSERT_TRUE(skin.Written());
    testsupport::ResetMenuState();
    shellbase::SetShellHost(&host);
    InitMainMenus();
    ClickSoundPath().clear();
    platform::ResetRecordedSounds();
  }
  // Uninstalls the host before the fixture, which owns it, is destroyed. It also clears the click
  // path so the next test looks for the click file afresh.
  void TearDown() override {
    shellbase::SetShellHost(nullptr);
    ClickSoundPath().clear();
  }

  // Prefixes a 100 ms wait so the menu is up before the first step, and runs DoModal under the
  // runner. A script error fails the test without stopping it, and the run is still returned for
  // its end code.
  testsupport::SkinDialogRun Run(CMainMenuDlg& menu, const std::string& script) {
    testsupport::SkinDialogRun run =
        runner.Run(menu, "wait 100\n" + script, [&menu] { return menu.DoModal(); });
    EXPECT_EQ(run.error, "");
    return run;
  }
  static std::u16string Text(std::u16string_view key) {
    return toolkit::CLangManager::Instance()->GetText(key);
  }
  // The favourites list, first node first.
  void SetFavorites(const std::vector<std::pair<double, std::u16string>>& points) {
    // Pushes in reverse so that the first pair ends up at the head. For example,
    // {{10,"Home"},{20,"Work"}} pushes Work and then Home, making Home fav1 and Work fav2. The
    // longitude is always 1 degree, and both values are converted to radians.
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
      context.Favorites()
          .Push(it->first * kRadiansPerDegree, 1.0 * kRadiansPerDegree)
          ->SetName(it->second.c_str());
    }
  }

  testsupport::QuietDebugOutput quiet;
  testsupport::ScreenSizeGuard screen{240, 320};
  testsupport::DefaultSkinSession skin{1252};
  testsupport::GpsTestContext context;
  MenuHost host{&context};
  testsupport::SkinDialogRunner runner{{240, 320}};
};

// A quick slot holding the "@GO" text closes with kMainMenuGo and keeps that text as the command.
// IsGoCommand is case-sensitive. RunCommand answers go without reaching the host, while any other
// command goes to ExecuteNamedCommand and returns its 1.
TEST_F(MainMenuTest, GoEndsWithThreeAlsoThroughAQuickSlot) {
  QuickSlotMap()[u"quick1"] = Text(u"@GO");
  CMainMenuDlg menu(0, u"QuickMenu");
  EXPECT_EQ(Run(menu, Tap("quick1")).endCode, kMainMenuGo);
  EXPECT_EQ(menu.GetCommand(), Text(u"@GO"));
  EXPECT_TRUE(CMainMenuDlg::IsGoCommand(u"Go!"));
  EXPECT_FALSE(CMainMenuDlg::IsGoCommand(u"go!"));
  EXPECT_EQ(CMainMenuDlg::RunCommand(u"Go!"), kMainMenuGo);
  EXPECT_TRUE(host.commands.empty());
  EXPECT_EQ(CMainMenuDlg::RunCommand(u"screenshot"), 1);
  EXPECT_EQ(host.commands, std::vector<std::u16string>{u"screenshot"});
}

// With no history, menu_back on the first screen closes the menu with kMainMenuCommand and keeps
// "menu_back" as the command. closedlg closes it the same way but leaves an empty command.
TEST_F(MainMenuTest, BackOnTheFirstScreenClosesAndCloseDlgEmptiesTheCommand) {
  CMainMenuDlg back(0, u"StartUp1");
  EXPECT_EQ(Run(back, Tap("menu_back")).endCode, kMainMenuCommand);
  EXPECT_EQ(back.GetCommand(), u"menu_back");
  CMainMenuDlg close(0, u"StartUp1");
  EXPECT_EQ(Run(close, Tap("closedlg")).endCode, kMainMenuCommand);
  EXPECT_EQ(close.GetCommand(), u"");
  // A value other than 0 answers 1 whatever was chosen.
  QuickSlotMap()[u"quick1"] = Text(u"@GO");
  CMainMenuDlg valued(7, u"QuickMenu");
  EXPECT_EQ(Run(valued, Tap("quick1")).endCode, kMainMenuCommand);
}

TEST_F(MainMenuTest, ScreensAreShownBackStepsAndOtherCommandsClose) {
  TestMenu menu(0, u"StartUp1");
  std::vector<std::u16string> pages;
  // Records the shown screen at each Hook. The expected trace is: allscreens shows mainscreens,
  // settings1 shows settings1, back returns to mainscreens, and tapping StartUp1 shows it. Finally
  // help, which is not a screen, closes the menu.
  menu.hook = [&](TestMenu& m) { pages.push_back(m.GetParam()); };
  const auto run = Run(menu, Tap("allscreens") + Hook() + Tap("settings1") + Hook() +
                                 Tap("menu_back") + Hook() + Tap("StartUp1") + Hook() +
                                 Tap("allscreens") + Tap("help"));
  EXPECT_EQ(run.endCode, kMainMenuCommand);
  EXPECT_EQ(pages, (std::vector<std::u16string>{u"mainscreens", u"settings1", u"mainscreens",
                                                 u"StartUp1"}));
  EXPECT_EQ(menu.GetCommand(), u"help");
  // Every screen change pushed the screen it left.
  EXPECT_EQ(menu.PageHistory().back(), u"StartUp1");
}

// Back steps through the screens shown, most recent first, and closes the menu once the history
// is used up; also after a slot editor has shown its own screen again after a pick.
TEST_F(MainMenuTest, BackWalksTheHistoryDownAndThenCloses) {
  TestMenu screens(0, u"StartUp1");
  std::vector<std::u16string> pages;
  screens.hook = [&](TestMenu& m) { pages.push_back(m.GetParam()); };
  // The history grows StartUp1, then mainscreens, then settings1. The first back shows mainscreens
  // and the second shows StartUp1. The third finds the history empty and closes with menu_back as
  // the command.
  const auto run = Run(screens, Tap("allscreens") + Tap("settings1") + Tap("menu_back") + Hook() +
                                    Tap("menu_back") + Hook() + Tap("menu_back"));
  EXPECT_EQ(pages, (std::vector<std::u16string>{u"mainscreens", u"StartUp1"}));
  EXPECT_EQ(run.endCode, kMainMenuCommand);
  EXPECT_EQ(screens.GetCommand(), u"menu_back");

  TestMenu quick(0, u"QuickMenu");
  quick.atlasRunner = [](CAtlasDlg&) { return kAtlasClosed; };
  pages.clear();
  quick.hook = [&](TestMenu& m) { pages.push_back(m.GetParam()); };
  // quick2 is unassigned, so it opens the atlas, which closes at once, and the slot editor
  // QuickMenuSet is shown. The first back still shows QuickMenuSet, and the second closes the
  // menu.
  const auto edited = Run(quick, Tap("quick2") + Tap("menu_back") + Hook() + Tap("menu_back"));
  EXPECT_EQ(pages, (std::vector<std::u16string>{u"QuickMenuSet"}));
  EXPECT_EQ(edited.endCode, kMainMenuCommand);
  EXPECT_EQ(quick.GetCommand(), u"menu_back");
}

TEST_F(MainMenuTest, FirstScreenWithoutALayoutShowsNothing) {
  CMainMenuDlg none(0, u"NoSuchScreen");
  // DoModal answers kMainMenuNoScreen on an empty script and again when called outside the runner.
  EXPECT_EQ(Run(none, "").endCode, kMainMenuNoScreen);
  EXPECT_EQ(none.DoModal(), kMainMenuNoScreen);
}

TEST_F(MainMenuTest, AFavouriteAfterFinFavoritesBecomesTheFinish) {
  SetFavorites({{10, u"Home"}, {20, u"Work"}});
  CMainMenuDlg menu(0, u"StartUp1");
  // fin_favorites sets the finish mode, and fav2 then picks the second node, Work. The result is
  // one point action of type 4 carrying Work's name and 20 degrees in radians.
  EXPECT_EQ(Run(menu, Tap("fin_favorites") + Tap("fav2")).endCode, kMainMenuCommand);
  EXPECT_EQ(menu.FavoritesMode(), kFavoritesModeFinish);
  ASSERT_EQ(host.actions.size(), 1u);
  EXPECT_EQ(host.actions[0].type, 4);
  EXPECT_EQ(host.actions[0].name, u"Work");
  EXPECT_DOUBLE_EQ(host.actions[0].latitude, 20 * kRadiansPerDegree);
}

TEST_F(MainMenuTest, AFavouriteAfterSearchFavoritesOpensItsActions) {
  SetFavorites({{10, u"Home"}});
  struct Case {
    int end;
    int action;  // 0: none
    bool closes;
  };
  // The result of the bookmarks dialog, mapped to the host action type expected (0 for none) and
  // to whether the menu closes. kBMarksBack alone keeps the menu open, and kBMarksShow alone
  // leaves a mark.
  const Case cases[] = {{kBMarksClosed, 0, true},  {kBMarksFinish, 4, true},
                        {kBMarksStart, 3, true},   {kBMarksPoint, 6, true},
                        {kBMarksShow, 1, true},    {kBMarksBack, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    // Each case clears the actions and marks, resets the slot and builds a fresh menu, so no case
    // sees the state of the one before it.
    host.actions.clear();
    context.ClearMarks();
    QuickSlotMap()[u"quick1"] = u"search_favorites";
    CMainMenuDlg menu(0, u"QuickMenu");
    int runs = 0;
    menu.bookmarksRunner = [&](CBMarksDlg& dialog) {
      ++runs;
      // Checks that the menu opens the bookmarks dialog with actionFirst set to 1.
      EXPECT_EQ(dialog.actionFirst, 1);
      return c.end;
    };
    const auto run = Run(menu, Tap("quick1") + Tap("fav1"));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(menu.FavoritesMode(), kFavoritesModeSearch);
    EXPECT_EQ(run.endCode, c.closes ? kMainMenuCommand : testsupport::kDialogStillOpen);
    ASSERT_EQ(host.actions.size(), c.action != 0 ? 1u : 0u);
    if (c.action != 0) {
      EXPECT_EQ(host.actions[0].type, c.action);
    }
    const bool marked = context.Marks().Head() != nullptr;
    EXPECT_EQ(marked, c.end == kBMarksShow);
    if (marked) {
      EXPECT_EQ(context.Marks().Head()->Name(), u"Home");
    }
  }
}

TEST_F(MainMenuTest, EmptyAndUnassignedSlotsOpenTheirEditors) {
  // A favourite slot with no node, and one while no favourites mode is on.
  SetFavorites({{10, u"Home"}});
  // fav3 has no node, since only one favourite exists. fav1 has a node, but no favourites mode was
  // chosen. Both open the picker once, leave the menu open on FavoritesSet and run no point
  // action.
  for (const char* slot : {"fav3", "fav1"}) {
    SCOPED_TRACE(slot);
    CMainMenuDlg favorites(0, u"Favorites");
    int picks = 0;
    favorites.bookmarksRunner = [&](CBMarksDlg&) {
      ++picks;
      return kBMarksClosed;
    };
    EXPECT_EQ(Run(favorites, Tap(slot)).endCode, testsupport::kDialogStillOpen);
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(favorites.GetParam(), u"FavoritesSet");
    EXPECT_TRUE(host.actions.empty());
  }
  CMainMenuDlg quick(0, u"QuickMenu");
  int choices = 0;
  quick.atlasRunner = [&](CAtlasDlg&) {
    ++choices;
    return kAtlasClosed;
  };
  EXPECT_EQ(Run(quick, Tap("quick2")).endCode, testsupport::kDialogStillOpen);
  EXPECT_EQ(choices, 1);
  EXPECT_EQ(quick.GetParam(), u"QuickMenuSet");
}

TEST_F(MainMenuTest, ATurnRebuildsTheScreensAndAResizeDoesNot) {
  TestMenu menu(0, u"StartUp1");
  int builds = 0;
  std::u16string layout;
  // Shrinking to 240 x 300 stays portrait, so there is no rebuild. Turning to 320 x 240 rebuilds
  // once and activates grid6_hor. The size is then restored so the rest of the run is back in
  // portrait.
  menu.hook = [&](TestMenu& m) {
    const int before = MainScreensBuilds();
    shellbase::SetScreenSize(240, 300);
    m.OnSize(240, 300);
    EXPECT_EQ(MainScreensBuilds(), before);
    shellbase::SetScreenSize(320, 240);
    m.OnSize(320, 240);
    builds = MainScreensBuilds() - before;
    const toolkit::CLayoutItem* active = m.GetActiveLayout();
    if (active != nullptr) layout = active->GetName();
    shellbase::SetScreenSize(240, 320);
    m.OnSize(240, 320);
  };
  Run(menu, Hook());
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(layout, u"grid6_hor");
}

TEST_F(MainMenuTest, AMissingClickIsTriedOnceAndAPresentOnePlaysEachTap) {
  {
    CMainMenuDlg menu(0, u"StartUp1");
    // The click file is missing. Two taps make only one attempt, and the kept path then starts
    // with '*', after which it is not tried again.
    Run(menu, Tap("allscreens") + Tap("StartUp1"));
    EXPECT_EQ(platform::SoundAttempts(), 1);
    ASSERT_FALSE(ClickSoundPath().empty());
    EXPECT_EQ(ClickSoundPath().front(), u'*');
  }
  ClickSoundPath().clear();
  platform::ResetRecordedSounds();
  std::string wave;
  // Copies tick.wav from the build's program folder into the runtime Voice folder. With the file
  // present, each tap plays it: two taps give two sounds and two attempts.
  ASSERT_TRUE(platform::ReadWholeFile(
      platform::Utf8ToUtf16(std::string(ORTNAV_PROGRAM_FOLDER_DIR) + "/Voice/tick.wav"), wave));
  const std::u16string voice = platform::ProgramFolder() + u"Voice";
  ASSERT_TRUE(platform::CreateFolders(voice));
  ASSERT_TRUE(platform::WriteFileAtomically(voice + u"/tick.wav", wave));
  CMainMenuDlg menu(0, u"StartUp1");
  Run(menu, Tap("allscreens") + Tap("StartUp1"));
  EXPECT_EQ(platform::RecordedSounds().size(), 2u);
  EXPECT_EQ(platform::SoundAttempts(), 2);
  // Without a map there is no click.
  shellbase::SetShellHost(nullptr);
  CMainMenuDlg quiet(0, u"StartUp1");
  Run(quiet, Tap("allscreens"));
  EXPECT_EQ(platform::SoundAttempts(), 2);
}

TEST_F(MainMenuTest, ScriptAnswersTapItemsChooseCommandsAndSetRecords) {
  OASettings records;
  ASSERT_NE(records.AddSwitch(u"gps", false), nullptr);
  const char16_t* choices[] = {u"a", u"b"};
  ASSERT_NE(records.AddChoices(kOASettingSingleChoice, u"scale", choices, 2), nullptr);
  std::u16string command;
  // Taps an item of the screen by its name, then a command no screen shows closes the menu.
  TestMenu menu(0, u"StartUp1");
  menu.SetSettingsStore(&records);
  std::vector<bool> answered;
  menu.hook = [&](TestMenu&) {
    // The first call names a screen that is not open and is refused. "startup1" is accepted in
    // lower case and taps allscreens, so mainscreens becomes the open menu. "scale" set to "b"
    // selects index 1 and is applied through the host, while the unknown record is refused.
    // "screenshot" then closes the menu, after which no menu is open.
    answered.push_back(AnswerOpenMenu(u"mainscreens", u"help"));
    answered.push_back(AnswerOpenMenu(u"startup1", u"allscreens"));
    answered.push_back(OpenMenuName() == u"mainscreens");
    answered.push_back(AnswerOpenMenuRecord(u"scale", u"b"));
    answered.push_back(AnswerOpenMenuRecord(u"nosuch", u"1"));
    answered.push_back(AnswerOpenMenu(u"StartUp1", u"screenshot"));
  };
  EXPECT_EQ(Run(menu, Hook()).endCode, kMainMenuCommand);
  EXPECT_EQ(answered, (std::vector<bool>{false, true, true, true, false, true}));
  EXPECT_EQ(menu.GetCommand(), u"screenshot");
  EXPECT_EQ(host.applied, std::vector<std::u16string>{u"scale"});
  EXPECT_EQ(records.Find(u"scale")->Choices().FirstSelectedIndex(), 1);
  EXPECT_EQ(OpenMenuName(), u"");
  // A switch set by a script closes the menu with its name.
  TestMenu switched(0, u"StartUp1");
  switched.SetSettingsStore(&records);
  // "1" turns the gps switch on, giving switchValue 1, and the menu closes with "gps" as its
  // command.
  switched.hook = [&](TestMenu&) { EXPECT_TRUE(AnswerOpenMenuRecord(u"gps", u"1")); };
  EXPECT_EQ(Run(switched, Hook()).endCode, kMainMenuCommand);
  EXPECT_EQ(switched.GetCommand(), u"gps");
  EXPECT_EQ(records.Find(u"gps")->switchValue, 1);
}

TEST_F(MainMenuTest, TheOpenerRunsTheMenuOnItsRecords) {
  OASettings records;
  ASSERT_NE(records.AddSwitch(u"gps", false), nullptr);
  std::u16string command;
  // An unknown first screen returns kMainMenuNoScreen and leaves the command empty.
  EXPECT_EQ(RunMainMenu(u"NoSuchScreen", &records, command), kMainMenuNoScreen);
  EXPECT_EQ(command, u"");
}

}  // namespace
}  // namespace screens
