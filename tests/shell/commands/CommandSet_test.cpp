// The command set: the main menus' items, the prompts, the scale presets, "Orient to North",
// "Remove Point", and the update rules as the menu pass reads them.
#include "shell/commands/CommandSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/draw/route/jRouteLineEdit.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/files/Path.h"
#include "platform/ShellServices.h"
#include "platform/Text.h"
#include "platform/fw/controls/Menu.h"
#include "platform/fw/Window.h"
#include "shell/commands/CommandIds.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/startup/StartupMap.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/program/ShellDocument.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/screens/CLegendDlg.h"
#include "ui/screens/routes/CRPointsDlg.h"
#include "ui/toolkit/skin/SkinStyle.h"

namespace shell {
namespace {

using platform::fw::Menu;

// Counts the redraws and the follow refreshes the commands ask for.
class CountingContext : public OrtaviaContext {
 public:
  using OrtaviaContext::OrtaviaContext;
  // Counts before forwarding, so the base redraw still happens.
  void Invalidate(int full) override {
    ++invalidates;
    OrtaviaContext::Invalidate(full);
  }
  // Counts each follow request and then passes it on unchanged.
  void SetFollowPosition(int on, int argument) override {
    ++followCalls;
    OrtaviaContext::SetFollowPosition(on, argument);
  }
  int invalidates = 0;
  int followCalls = 0;
};

// The window a menu is shown for: its commands go to the document.
class DocumentOwner : public platform::fw::Window {
 public:
  // Keeps a reference, so the document must outlive this window; the fixture declares the window
  // after its document base.
  explicit DocumentOwner(OrtaviaDoc& doc) : m_doc(doc) {}
  // The menu's update pass asks this window about each item, and the window answers through the
  // document's command routing.
  bool RouteCommand(uint32_t id, platform::fw::CmdUI* ui) override { return m_doc.RouteCommand(id, ui); }

 private:
  OrtaviaDoc& m_doc;
};

// CountingContext as the document's context lets the tests read redraw and follow counts off the
// same object the commands act on.
struct CommandSetTest : ::testing::Test, testsupport::ShellDocument<CountingContext> {
  // The shell services are reset on both ends so that opened addresses recorded by one test never
  // reach the next.
  CommandSetTest() { platform::ResetShellServices(); }
  ~CommandSetTest() override { platform::ResetShellServices(); }

  // The menu with the update pass run over every level, as the menu shows them.
  Menu Shown(uint32_t menuId) {
    // A fresh menu each time, so the states read reflect only the current context, never an
    // earlier pass.
    Menu menu = MainMenu(menuId);
    UpdateAll(menu);
    return menu;
  }
  void UpdateAll(Menu& menu) {
    // Updates this level and then recurses into each sub-menu, so items nested under File and
    // Route get their states too.
    menu.UpdateItems(owner);
    for (size_t i = 0; i < menu.Count(); ++i) {
      if (Menu* sub = menu.SubMenu(i)) UpdateAll(*sub);
    }
  }
  // Passes no CmdUI, so the document runs the command instead of updating an item; the result is
  // whether the document handled the id.
  bool Run(uint32_t id) { return doc.RouteCommand(id, nullptr); }

  DocumentOwner owner{doc};
};

// The texts of a menu level, "-" for a separator and ">" before a sub-menu's title.
std::vector<std::u16string> Texts(const Menu& menu) {
  std::vector<std::u16string> texts;
  for (size_t i = 0; i < menu.Count(); ++i) {
    const auto& item = menu.Item(i);
    // The conditional binds looser than +, so a separator is only "-", while any other item is its
    // prefix joined to its text.
    texts.push_back(item.separator ? u"-" : (item.subMenu ? u">" : u"") + item.text);
  }
  return texts;
}

TEST_F(CommandSetTest, TheMainMenusHoldEveryItemAndSeparator) {
  Menu menu = MainMenu(kMainMenuEnglish);
  // The top level holds the two sub-menus followed by two plain items.
  EXPECT_EQ(Texts(menu), (std::vector<std::u16string>{u">File", u">View", u"Help", u"Information..."}));
  EXPECT_EQ(Texts(*menu.SubMenu(0)),
            (std::vector<std::u16string>{u"Open maps...", u"Bookmarks...", u"Find...", u"Highlight Off", u"-",
                                         u">Route", u">SMS", u"-", u"GPS", u"Position", u"-", u"Settings...",
                                         u"-", u"Exit"}));
  // Index 5 counts the separator at 4, so it is the Route sub-menu.
  EXPECT_EQ(Texts(*menu.SubMenu(0)->SubMenu(5)),
            (std::vector<std::u16string>{u"Overview", u"Legend...", u"Edit...", u"-", u"Load...", u"Save", u"-",
                                         u"Remove Route", u"Remove Point"}));
  EXPECT_EQ(Texts(*menu.SubMenu(1)),
            (std::vector<std::u16string>{u"Overview", u"Zoom In", u"Zoom Out", u"Step Back", u"-", u"Auto-Zoom",
                                         u"Orient to North", u"-", u">Screen", u">Traffic", u"-", u"Full Screen",
                                         u"Night Palette"}));
  // The Russian menu has the same commands in the same places.
  Menu russian = MainMenu(kMainMenuRussian);
  // Asserted so the index lookups below never run on a shorter menu.
  ASSERT_EQ(russian.Count(), menu.Count());
  EXPECT_EQ(russian.SubMenu(0)->Item(0).id, kCmdOpenMaps);
  EXPECT_EQ(russian.SubMenu(0)->Item(0).text, u"Открыть карты...");
  // An unknown menu id yields an empty menu rather than a failure.
  EXPECT_EQ(MainMenu(200).Count(), 0u);
}

TEST_F(CommandSetTest, TheLastScalePresetIsAQuarterBillion) {
  context.ResizeView(240, 320);
  EXPECT_EQ(CommandPrompt(kCmdLastScale), u"1 : 25 000 000");
  EXPECT_EQ(PresetScale(kCmdLastScale), 250000000.0);
  EXPECT_EQ(PresetScale(kCmdFirstScale), 1000.0);
  // One past the last preset gives 0.0, the out-of-range answer.
  EXPECT_EQ(PresetScale(kCmdLastScale + 1), 0.0);
  EXPECT_EQ(CommandPrompt(kCmdStylusPan), u"Panning by Stylus");
  // Jams has no prompt, so its prompt text is empty.
  EXPECT_TRUE(CommandPrompt(kCmdJams).empty());

  // Command 32786 is a preset that leaves the scale at 50000.
  ASSERT_TRUE(Run(32786));
  EXPECT_EQ(context.Scale(), 50000.0);
  // The count is taken here so the check below sees a redraw caused by the last preset alone.
  const int redraws = context.invalidates;
  ASSERT_TRUE(Run(kCmdLastScale));
  EXPECT_EQ(context.Scale(), 250000000.0);
  EXPECT_GT(context.invalidates, redraws);
}

TEST_F(CommandSetTest, OrientToNorthAtRotationZeroDoesNothing) {
  context.ResizeView(240, 320);
  ASSERT_EQ(context.GetRotation(), 0.0);
  // The counters are zeroed so that the checks below see only what Orient to North itself causes.
  context.invalidates = 0;
  context.followCalls = 0;
  ASSERT_TRUE(Run(kCmdNorthUp));
  // At rotation zero the command neither redraws nor asks for follow.
  EXPECT_EQ(context.invalidates, 0);
  EXPECT_EQ(context.followCalls, 0);

  ASSERT_TRUE(context.SetRotation(120, 160, 0.5));
  Menu view = Shown(kMainMenuEnglish);
  // The item is ticked while the map is rotated.
  EXPECT_TRUE(view.FindItem(kCmdNorthUp)->checked);
  ASSERT_TRUE(Run(kCmdNorthUp));
  EXPECT_EQ(context.GetRotation(), 0.0);
  // Turning back to north asks for follow exactly once.
  EXPECT_EQ(context.followCalls, 1);
  EXPECT_GE(context.invalidates, 1);
  EXPECT_FALSE(Shown(kMainMenuEnglish).FindItem(kCmdNorthUp)->checked);
}

TEST_F(CommandSetTest, RemovePointNeedsThreePointsWhileEditingAndOneOutside) {
  // Outside route editing one intermediate point is enough.
  ASSERT_EQ(context.AddRoutePoint({0.9, 0.5}), 1);
  ASSERT_EQ(context.viaPointCount, 1);
  EXPECT_TRUE(Shown(kMainMenuEnglish).FindItem(kCmdRemovePoint)->enabled);
  // Once the one via point is removed, the count drops to zero and the item greys.
  ASSERT_TRUE(Run(kCmdRemovePoint));
  EXPECT_EQ(context.viaPointCount, 0);
  EXPECT_FALSE(Shown(kMainMenuEnglish).FindItem(kCmdRemovePoint)->enabled);

  // Editing the route line: two points stay.
  context.routeLineActive = 1;
  ASSERT_EQ(InsertRoutePoint(context, -1, {0.9, 0.5}), 1);
  ASSERT_EQ(context.routeLine.pointCount, 2);
  // While the line is edited, two points are not enough to enable removal, and running the command
  // anyway leaves both.
  EXPECT_FALSE(Shown(kMainMenuEnglish).FindItem(kCmdRemovePoint)->enabled);
  ASSERT_TRUE(Run(kCmdRemovePoint));
  EXPECT_EQ(context.routeLine.pointCount, 2);
  ASSERT_EQ(InsertRoutePoint(context, -1, {0.91, 0.51}), 1);  // the second of two equal ones
  ASSERT_EQ(InsertRoutePoint(context, -1, {0.92, 0.52}), 1);
  ASSERT_EQ(context.routeLine.pointCount, 3);
  // Three points enable the item, and one run brings the line back to two.
  EXPECT_TRUE(Shown(kMainMenuEnglish).FindItem(kCmdRemovePoint)->enabled);
  ASSERT_TRUE(Run(kCmdRemovePoint));
  EXPECT_EQ(context.routeLine.pointCount, 2);
}

TEST_F(CommandSetTest, TheMenuPassReadsTheRulesOfTheState) {
  struct Case {
    const char* label;
    std::function<void()> set;
    // Expected enabled states of route commands, then checks.
    bool route;
    bool editing;
    bool jamsEnabled;
    bool jamsChecked;
    bool update;
  };
  // Each row sets one state on a reset fixture and gives the expected enabled and checked states.
  const Case cases[] = {
      {"nothing", [] {}, false, false, true, false, false},
      {"a finish", [this] { context.SetFinishPoint({0.9, 0.5}); }, true, false, true, false, false},
      {"editing, no points", [this] { context.routeLineActive = 1; }, false, true, true, false, false},
      {"editing with points",
       [this] {
         context.routeLineActive = 1;
         InsertRoutePoint(context, -1, {0.9, 0.5});
       },
       true, true, true, false, false},
      {"jams shown", [this] { context.jamsApplied = 1; }, false, false, true, true, false},
      {"login", [this] { doc.login = u"user"; }, false, false, true, false, true},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so route line, editing, jams and login are reset before each
    // row's setter runs.
    context.ClearRouteLine(1);
    context.routeLineActive = 0;
    context.jamsApplied = 0;
    doc.login.clear();
    c.set();
    Menu menu = Shown(kMainMenuEnglish);
    for (uint32_t id : {kCmdRemoveRoute, kCmdRouteOverview, kCmdSaveRoute}) {
      // Remove Route, Route Overview and Save Route follow the route flag together.
      EXPECT_EQ(menu.FindItem(id)->enabled, c.route) << c.label << " " << id;
    }
    // The legend needs a route and is grey while editing; Edit Route is open with either one.
    EXPECT_EQ(menu.FindItem(kCmdLegend)->enabled, c.route && !c.editing) << c.label;
    EXPECT_EQ(menu.FindItem(kCmdEditRoute)->enabled, c.route || c.editing) << c.label;
    EXPECT_EQ(menu.FindItem(kCmdJams)->enabled, c.jamsEnabled) << c.label;
    EXPECT_EQ(menu.FindItem(kCmdJams)->checked, c.jamsChecked) << c.label;
    // Traffic update is enabled only once a login is set.
    EXPECT_EQ(menu.FindItem(kCmdTrafficUpdate)->enabled, c.update) << c.label;
    // Always: load, find and exit open; the SMS items do nothing and "Received..." is grey.
    EXPECT_TRUE(menu.FindItem(kCmdLoadRoute)->enabled) << c.label;
    EXPECT_TRUE(menu.FindItem(kCmdFind)->enabled) << c.label;
    EXPECT_TRUE(menu.FindItem(kCmdExit)->enabled) << c.label;
    EXPECT_TRUE(menu.FindItem(kCmdSmsSend)->enabled) << c.label;
    EXPECT_FALSE(menu.FindItem(kCmdSmsReceived)->enabled) << c.label;
    // Plan view stays checked in every row, since no row changes the view mode.
    EXPECT_TRUE(menu.FindItem(kCmdPlanView)->checked) << c.label;
    EXPECT_FALSE(menu.FindItem(kCmdPerspective)->checked) << c.label;
    // The menu-wide update agrees with the rules.
    Menu direct = MainMenu(kMainMenuEnglish);
    UpdateWholeMenu(doc, direct);
    EXPECT_EQ(direct.FindItem(kCmdRemoveRoute)->enabled, c.route) << c.label;
    EXPECT_EQ(direct.FindItem(kCmdJams)->checked, c.jamsChecked) << c.label;
    EXPECT_FALSE(direct.FindItem(kCmdSmsReceived)->enabled) << c.label;
  }
}

TEST_F(CommandSetTest, AMapMarkedChangedGreysJams) {
  // The new entry gets a path and a chart set so that the set's busy flag can mark the map.
  jMapTableEntry* entry = context.MapTable().AddEntry();
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->SetPath(u"/none.dcm"));
  entry->SetMapSet(new jChartSet(&context));
  // A nonzero busy flag makes AnyMapMarked true, and that greys Jams; storing zero enables it
  // again.
  entry->MapSet()->busy.store(1);
  EXPECT_TRUE(AnyMapMarked(context));
  EXPECT_FALSE(Shown(kMainMenuEnglish).FindItem(kCmdJams)->enabled);
  entry->MapSet()->busy.store(0);
  EXPECT_TRUE(Shown(kMainMenuEnglish).FindItem(kCmdJams)->enabled);
}

// The jams switch goes both ways on a map: the flag the menu ticks, the settings item's label
// reads and the close saves.
TEST_F(CommandSetTest, TheJamsSwitchGoesBothWaysAndTheSavedValueFollowsIt) {
  context.ResizeView(240, 320);
  std::string error;
  // The demo map is opened from the program folder so that the jams command acts on a real map.
  ASSERT_TRUE(OpenMapFile(context, platform::Utf8ToUtf16(std::string(ORTNAV_PROGRAM_FOLDER_DIR) +
                                                         "/democity.dcm"),
                          error))
      << error;
  // Starts from off, so each run flips the flag: on, off, on, off.
  for (const bool on : {true, false, true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    ASSERT_TRUE(Run(kCmdJams));
    EXPECT_EQ(context.jamsApplied != 0, on);
    EXPECT_EQ(Shown(kMainMenuEnglish).FindItem(kCmdJams)->checked, on);
    // Saves each time so the stored value is read back after every flip. The -1 default would show
    // up if the key were missing.
    ASSERT_TRUE(doc.SaveSettings());
    EXPECT_EQ(doc.Settings().GetInt("JamsApplyed", -1), on ? 1 : 0);
  }
}

TEST_F(CommandSetTest, TogglesFollowTheirState) {
  context.ResizeView(240, 320);
  // Full screen through the frame when it answers.
  bool frame = false;
  // The frame hooks stand in for the main frame; the command must ask for a repaint when it
  // switches.
  doc.frameFullScreen = [&] { return frame; };
  doc.setFrameFullScreen = [&](bool on, bool repaint) {
    EXPECT_TRUE(repaint);
    frame = on;
  };
  ASSERT_TRUE(Run(kCmdFullScreen));
  EXPECT_TRUE(frame);
  EXPECT_TRUE(Shown(kMainMenuEnglish).FindItem(kCmdFullScreen)->checked);
  // Night palette: the context and the main menu's palette (the skin's night styles).
  {
    // The skin is written into the test folder for this block only, since the night palette also
    // changes the skin's styles.
    testsupport::DefaultSkinSession skin{folder};
    ASSERT_TRUE(skin.Written());
    ASSERT_TRUE(Run(kCmdNightPalette));
    EXPECT_TRUE(context.IsNight());
    const toolkit::SkinStyle* screen = toolkit::FindSkinStyle(u"screen");
    ASSERT_NE(screen, nullptr);
    // The screen style's background takes the skin's night colour.
    EXPECT_EQ(screen->bgcolor, platform::gdi::ColorRef{0x101010});
  }
  // The Night Palette tick still holds after the skin session has ended.
  EXPECT_TRUE(Shown(kMainMenuEnglish).FindItem(kCmdNightPalette)->checked);
  // Perspective and back.
  ASSERT_TRUE(Run(kCmdPerspective));
  EXPECT_NE(context.viewMode, kViewPlan);
  EXPECT_TRUE(Shown(kMainMenuEnglish).FindItem(kCmdPerspective)->checked);
  // Switching screens from perspective returns to plan view.
  SwitchScreen(doc);
  EXPECT_EQ(context.viewMode, kViewPlan);
  // Parking.
  ToggleParking(doc);
  EXPECT_EQ(context.parking, 1);
  ToggleParking(doc);
  EXPECT_EQ(context.parking, 0);
  // Auto-zoom.
  const uint8_t autoZoom = context.autoZoom;
  ASSERT_TRUE(Run(kCmdAutoZoom));
  EXPECT_NE(context.autoZoom, autoZoom);
}

// The route screens on the program's own skin, run by a script.
struct CommandSetScreensTest : CommandSetTest {
  // Every test here needs the written skin before a script can run.
  void SetUp() override { ASSERT_TRUE(skin.Written()); }
  testsupport::SkinDialogRun RunScript(platform::fw::Dialog& dialog, const std::string& script) {
    testsupport::SkinDialogRun run = runner.Run(dialog, script);
    // An empty error means the script ran every line.
    EXPECT_EQ(run.error, "");
    return run;
  }

  testsupport::DefaultSkinSession skin{folder};
  // The screen size matches the runner's, so scripted taps land on the skin's layout.
  testsupport::ScreenSizeGuard screen{240, 320};
  testsupport::SkinDialogRunner runner{{240, 320}};
};

TEST_F(CommandSetScreensTest, TheLegendMarksTheChosenRow) {
  const std::filesystem::path source = std::filesystem::path(ORTNAV_PROGRAM_FOLDER_DIR) / "democity.dcm";
  const std::filesystem::path target = std::filesystem::path(folder.NativePath()) / "democity.dcm";
  // Opens a copy in the test folder; copy_file throws if the target already exists.
  std::filesystem::copy_file(source, target);
  context.ResizeView(240, 320);
  ASSERT_TRUE(doc.OpenMapFile(platform::FromNativePath(target.string())));
  const jGeoPoint start{0.9, 0.5};
  const jGeoPoint finish{0.91, 0.51};
  std::string script;
  std::vector<bool> automatic;
  // The hook records the automatic flag, checks the code page and answers with the scripted
  // dialog's end code.
  doc.legendDialog = [&](screens::CLegendDlg& dialog) {
    automatic.push_back(dialog.automatic);
    EXPECT_EQ(dialog.codePage, 1252);
    return RunScript(dialog, script).endCode;
  };
  // No route: no legend.
  ShowLegend(doc, 0);
  // With no route the hook is never called.
  EXPECT_TRUE(automatic.empty());
  context.SetStartPoint(start, kNoHeadingDeg);
  context.SetFinishPoint(finish);
  // Closed: nothing marked.
  script = "wait 100\ntap item StdButtonClose\nwait 100";
  ShowLegend(doc, 0);
  ASSERT_EQ(automatic, std::vector<bool>{false});
  // Closing the legend leaves no mark.
  EXPECT_EQ(context.Marks().Head(), nullptr);
  // The first row is the start: marked with one blank and centred.
  script = "wait 100\ntap item show\nwait 100";
  // The menu command reaches the same hook. Tapping show marks the first row, which is the start,
  // with a one-blank name at the start's latitude.
  ASSERT_TRUE(Run(kCmdLegend));
  ASSERT_EQ(automatic.size(), 2u);
  ASSERT_NE(context.Marks().Head(), nullptr);
  EXPECT_EQ(context.Marks().Head()->Name(), u" ");
  EXPECT_DOUBLE_EQ(context.Marks().Head()->latitude, start.latitude);
  // Not while the route line is edited.
  context.routeLineActive = 1;
  ShowLegend(doc, 1);
  // While the route line is edited, the legend does not open even with 1 as the argument.
  EXPECT_EQ(automatic.size(), 2u);
}

TEST_F(CommandSetScreensTest, RouteEditListsTheCurrentRoutesPointsForTheScreensTimeOnly) {
  std::vector<std::u16string> keys;
  // Collects the key of each row the screen lists, and then closes it.
  doc.routePointsDialog = [&](screens::CRPointsDlg& dialog) {
    for (int32_t i = 0; i < dialog.Engine().GetItemCount(); ++i) {
      keys.emplace_back(dialog.Engine().GetItem(i)->Key());
    }
    return RunScript(dialog, "wait 100\ntap item StdButtonClose\nwait 100").endCode;
  };
  // No route: no screen, but a route line to draw on the map; the second time ends the drawing
  // and, the line being empty, gives the planned route back.
  Run(kCmdEditRoute);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(context.routeLineActive, 1);
  EXPECT_EQ(context.routeLineEditing, 1);
  // The second run ends the drawing and clears both flags.
  Run(kCmdEditRoute);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(context.routeLineActive, 0);
  EXPECT_EQ(context.routeLineEditing, 0);
  context.SetStartPoint({0.9, 0.5}, kNoHeadingDeg);
  context.AddRoutePoint({0.905, 0.505});
  context.SetFinishPoint({0.91, 0.51});
  ASSERT_TRUE(Run(kCmdEditRoute));
  toolkit::CLangManager& lang = *toolkit::CLangManager::Instance();
  // The rows are the start, the via point numbered 1 and the finish, with the start and finish
  // labels taken from the language manager.
  EXPECT_EQ(keys, (std::vector<std::u16string>{lang.GetText(u"@start"), u"1",
                                               lang.GetText(u"@finish")}));
  // Closing the screen saves no routes and keeps the finish point.
  EXPECT_EQ(context.savedRoutes, nullptr);
  jGeoPoint kept;
  ASSERT_NE(context.GetFinish(&kept), 0);
  EXPECT_DOUBLE_EQ(kept.latitude, 0.91);
}

TEST_F(CommandSetTest, TheLinkOpensTheDocumentsAddressElseGoesToTheFrame) {
  // Without an address of its own the document hands the command to the main frame (none
  // here, so nothing opens).
  platform::ShellServices().runOpenCommand = false;
  // With no link address, the command still answers handled but opens nothing.
  EXPECT_TRUE(Run(kCmdOpenLink));
  EXPECT_TRUE(platform::ShellServices().opened.empty());
  doc.notificationSink = [](const Notification&) {};
  // The notification's anchor gives the document its link address.
  doc.PostNotification(u"New version <a href=\"cmd:32910\">example.org/get</a>");
  ASSERT_FALSE(doc.LinkAddress().empty());
  EXPECT_TRUE(Run(kCmdOpenLink));
  ASSERT_EQ(platform::ShellServices().opened.size(), 1u);
  // The opened address is the anchor's text with an http scheme added, not the anchor's href.
  EXPECT_EQ(platform::ShellServices().opened[0], "http://example.org/get");
}

}  // namespace
}  // namespace shell
