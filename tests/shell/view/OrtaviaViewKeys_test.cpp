// The map view's keys, the crosshair of context-menu mode 2, the double click, the paint's due
// work and the rebuild on a turned screen, on the headless display and the fake clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/core/jTime.h"
#include "engine/core/points/jPointListFile.h"
#include "platform/files/File.h"
#include "platform/ShellServices.h"
#include "engine/map/jMapTableOps.h"
#include "engine/route/graph/jRoutingIndex.h"
#include "platform/files/Path.h"
#include "platform/fw/VirtualKeys.h"
#include "platform/net/TcpSocket.h"
#include "shell/commands/CommandSet.h"
#include "shell/context/ContextHost.h"
#include "shell/frame/CMainFrame.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/view/OrtaviaView.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/program/FwTestKit.h"
#include "tests/support/program/ShellDocument.h"
#include "ui/screens/CLegendDlg.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/toolkit/menus/CLayoutManager.h"

namespace shell {
namespace {

// Counts redraw requests and jam loads instead of loading. The traffic worker asks for redraws
// too, from its own thread.
class CountingContext : public OrtaviaContext {
 public:
  using OrtaviaContext::OrtaviaContext;
  std::atomic<int> redraws = 0;
  std::atomic<int> jamLoads = 0;
  void Invalidate(int full) override {
    ++redraws;
    OrtaviaContext::Invalidate(full);
  }

 protected:
  int LoadMapJams(int) override {
    ++jamLoads;
    return 0;
  }
};

struct OrtaviaViewKeysTest : testsupport::FwFixture {
  OrtaviaViewKeysTest() {
    EXPECT_TRUE(frame.Create(nullptr, platform::gdi::Rect{0, 0, 240, 320}));
    EXPECT_TRUE(view.Create(&frame, platform::gdi::Rect{0, 0, 240, 320}));
    view.SetDocument(&shell.doc);
    view.InstallHost();
    shell.context.SetViewSize(240, 320);
    // The defaults: app keys 1-4 zoom in, zoom out, step back, position; Enter and the arrows
    // are the cursor and the scroll keys.
    shell.doc.buttons = {};
    shell.doc.buttons[0] = 0xC1;
    shell.doc.buttons[1] = 0xC2;
    shell.doc.buttons[2] = 0xC3;
    shell.doc.joystick = {0x0D, 0x25, 0x26, 0x27, 0x28};
  }

  void RunFor(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) {
      clock.Advance(10);
      app.PumpPending();
    }
  }
  void Press(uint32_t key, int repeats = 1) {
    for (int i = 0; i < repeats; ++i) view.OnKeyDown(key, 1);
    view.OnKeyUp(key);
  }
  // The updates go to a loopback port that no longer listens, so each download fails at once.
  void UpdatesFromARefusingServer() {
    {
      platform::TcpListener refusing;
      ASSERT_TRUE(refusing.Listen());
      shell.doc.updateServer = u"127.0.0.1";
      shell.doc.updatePort = refusing.Port();
    }
    shell.doc.login = u"user";
    shell.doc.password = u"secret";
    shell.doc.connectAttempts = 0;
    shell.context.reportInterval = 1;
  }

  ~OrtaviaViewKeysTest() override { shell.StopWorkers(); }

  testsupport::ShellDocument<CountingContext> shell;
  ViewTarget target{display};
  CMainFrame frame;
  OrtaviaView view{target};
};

TEST_F(OrtaviaViewKeysTest, KeysFindTheirActionsInTheDocumentsCodes) {
  shell.doc.buttons2[0] = 0x70;  // F1: Jams
  shell.doc.buttons2[7] = 0x71;  // the eighth serves nothing
  struct Case {
    uint32_t key;
    int action;
  } const cases[] = {{0xC1, 0}, {0xC3, 2}, {0x70, 17}, {0x71, -1}, {0x25, 24},
                     {0x28, 27}, {0x0D, 28}, {0x41, -1}, {0, -1}};
  for (const Case& c : cases) EXPECT_EQ(view.KeyAction(c.key), c.action) << "key " << c.key;
}

TEST_F(OrtaviaViewKeysTest, AnUnassignedKeyPassesOnWithoutARedraw) {
  const double scale = shell.context.Scale();
  const int redraws = shell.context.redraws;
  Press('A');
  EXPECT_EQ(view.KeyDownCount(), 0);
  EXPECT_EQ(shell.context.redraws.load(), redraws);
  EXPECT_DOUBLE_EQ(shell.context.Scale(), scale);
  // A release whose press was not handled does nothing either.
  view.OnKeyUp(0xC1);
  EXPECT_DOUBLE_EQ(shell.context.Scale(), scale);
}

TEST_F(OrtaviaViewKeysTest, AssignedKeysActAtTheirRelease) {
  const double scale = shell.context.Scale();
  view.OnKeyDown(0xC1, 1);
  EXPECT_EQ(view.KeyDownCount(), 1);
  EXPECT_DOUBLE_EQ(shell.context.Scale(), scale);
  view.OnKeyUp(0xC1);
  EXPECT_EQ(view.KeyDownCount(), 0);
  EXPECT_LT(shell.context.Scale(), scale);
  Press(0xC3);  // step back
  EXPECT_DOUBLE_EQ(shell.context.Scale(), scale);
  // Parking is the command set's switch: the parked count starts again.
  shell.doc.buttons[15] = 0xC6;
  shell.context.parkingCount = 7;
  Press(0xC6);
  EXPECT_EQ(shell.context.parking, 1);
  EXPECT_EQ(shell.context.parkingCount, 0);
}

TEST_F(OrtaviaViewKeysTest, TheBookmarkKeyKeepsTheViewCentreWithoutAFixSavesAndBeeps) {
  platform::ResetShellServices();
  jGeoPoint centre;
  ASSERT_TRUE(shell.context.ScreenToGeo(120, 160, centre.latitude, centre.longitude));
  const int before = shell.context.Bookmarks().Count();
  shell.doc.buttons[5] = 0xC5;  // Add Bookmark
  Press(0xC5);
  ASSERT_EQ(shell.context.Bookmarks().Count(), before + 1);
  const jPointNode* added = shell.context.Bookmarks().Head();
  EXPECT_NEAR(added->latitude, centre.latitude, 1e-9);
  EXPECT_NEAR(added->longitude, centre.longitude, 1e-9);
  EXPECT_TRUE(platform::FileExists(shell.context.GetModulePath(kBookmarksFileName)));
  EXPECT_EQ(platform::ShellServices().beeps, std::vector<uint32_t>{platform::kBeepExclamation});
}

TEST_F(OrtaviaViewKeysTest, ALeftKeyReleasedAfterOneStepPansTheMap) {
  jGeoPoint before;
  ASSERT_TRUE(shell.context.ScreenToGeo(120, 160, before.latitude, before.longitude));
  Press(platform::fw::kVkLeft);
  jGeoPoint after;
  ASSERT_TRUE(shell.context.ScreenToGeo(120, 160, after.latitude, after.longitude));
  EXPECT_LT(after.longitude, before.longitude);
  EXPECT_FALSE(view.KeyboardCursor());
}

TEST_F(OrtaviaViewKeysTest, AHeldArrowInZoomKeysLeavesTheCursorAndAZoomKeyZoomsAboutIt) {
  shell.context.EnterZoomKeys();
  // Held: the zoom frame moves left and stays there at the release.
  Press(platform::fw::kVkLeft, 6);
  ASSERT_TRUE(view.KeyboardCursor());
  int32_t dx = 0;
  int32_t dy = 0;
  ASSERT_NE(shell.context.GetScrollOffset(dx, dy), 0);
  EXPECT_LT(dx, 0);
  jGeoPoint cursor;
  ASSERT_TRUE(shell.context.ScreenToGeo(120 + dx, 160 + dy, cursor.latitude, cursor.longitude));
  const double scale = shell.context.Scale();
  // The zoom key ends the cursor: the view centres on it and zooms in.
  Press(0xC1);
  EXPECT_FALSE(view.KeyboardCursor());
  EXPECT_LT(shell.context.Scale(), scale);
  EXPECT_EQ(shell.context.GetScrollOffset(dx, dy), 0);
  jGeoPoint centre;
  const jBox rect = shell.context.GetViewRect();
  ASSERT_TRUE(shell.context.ScreenToGeo((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2,
                                        centre.latitude, centre.longitude));
  // Within a pixel or two of the old scale (about 4e-5 radians a pixel here).
  EXPECT_NEAR(centre.longitude, cursor.longitude, 1e-4);
  EXPECT_NEAR(centre.latitude, cursor.latitude, 1e-4);
}

TEST_F(OrtaviaViewKeysTest, AnyOtherKeyEndsTheCursorAndRunsItsAction) {
  shell.context.EnterZoomKeys();
  Press(platform::fw::kVkRight, 6);
  ASSERT_TRUE(view.KeyboardCursor());
  const int redraws = shell.context.redraws;
  shell.doc.buttons[4] = 0xC5;  // Bookmarks: a command nobody answers yet
  Press(0xC5);
  EXPECT_FALSE(view.KeyboardCursor());
  EXPECT_GT(shell.context.redraws.load(), redraws);
}

TEST_F(OrtaviaViewKeysTest, ATapInMode2SetsACrosshairThatGoesAfter3Seconds) {
  shell.doc.contextMenuMode = 2;
  shell.context.SetValue("TouchButtons2", static_cast<int32_t>(kButtonZoom));
  view.OnPointerDown(120, 150);
  view.OnPointerUp(120, 150);
  ASSERT_TRUE(view.Crosshair().has_value());
  EXPECT_NE(shell.context.TouchButtons() & kButtonCompass, 0u);
  jGeoPoint tapped;
  ASSERT_TRUE(shell.context.ScreenToGeo(120, 150, tapped.latitude, tapped.longitude));
  EXPECT_DOUBLE_EQ(view.Crosshair()->latitude, tapped.latitude);
  // Drawn as the screen context's marker position, at the tap.
  const jPoint shown = shell.context.PositionToScreen();
  EXPECT_NEAR(shown.x, 120, 1);
  EXPECT_NEAR(shown.y, 150, 1);
  // No marker: mode 2 shows the crosshair instead.
  EXPECT_EQ(shell.context.markerMode.load(), 0);
  RunFor(2990);
  EXPECT_TRUE(view.Crosshair().has_value());
  RunFor(20);
  EXPECT_FALSE(view.Crosshair().has_value());
  EXPECT_EQ(shell.context.PositionToScreen().x, -1);
  EXPECT_EQ(shell.context.TouchButtons() & (kButtonCompass | kButtonInfo), 0u);
  EXPECT_NE(shell.context.TouchButtons() & kButtonZoom, 0u);

  // The next press takes it away too.
  view.OnPointerDown(100, 100);
  view.OnPointerUp(100, 100);
  ASSERT_TRUE(view.Crosshair().has_value());
  view.OnPointerDown(60, 60);
  EXPECT_FALSE(view.Crosshair().has_value());
  view.OnPointerUp(60, 60);
}

// Button 4 acts at the crosshair, which stands as the position on screen; without any position
// on screen it does nothing.
TEST_F(OrtaviaViewKeysTest, ThePositionButtonActsAtTheCrosshair) {
  shell.doc.contextMenuMode = 2;
  const int32_t s = view.GetButtonSize(nullptr);
  // Button 4, right column, third cell from the bottom.
  const int32_t x = 240 - s / 2;
  const int32_t y = 320 - 2 * s - s / 2;
  const jPoint point{100, 100};
  view.SetCrosshair(&point);
  ASSERT_EQ(view.HitTestButtons(x, y), kHitCompass);
  view.OnPointerDown(x, y);
  EXPECT_TRUE(view.Crosshair().has_value());
  view.OnPointerUp(x, y);
  // The tap menu ran at the crosshair: the marker stands there (within the pixels two
  // truncating conversions lose), the crosshair is gone.
  EXPECT_FALSE(view.Crosshair().has_value());
  EXPECT_EQ(shell.context.markerMode.load(), 2);
  const jPoint marker = shell.context.PositionToScreen();
  EXPECT_NEAR(marker.x, 100, 2);
  EXPECT_NEAR(marker.y, 100, 2);
  view.HideMarker();
  shell.context.markerMode.store(0);

  // A crosshair that lies off the map view gives no position on screen: nothing happens.
  const jPoint outside{-50, -50};
  view.SetCrosshair(&outside);
  ASSERT_LE(shell.context.PositionToScreen().x, 0);
  view.OnPointerDown(x, y);
  view.OnPointerUp(x, y);
  EXPECT_TRUE(view.Crosshair().has_value());
  EXPECT_EQ(shell.context.markerMode.load(), 0);
}

TEST_F(OrtaviaViewKeysTest, TheSecondPressOfADoubleClickIsAPress) {
  shell.context.SetValue("TouchButtons2", static_cast<int32_t>(kButtonZoom));
  const int32_t s = view.GetButtonSize(nullptr);
  const int32_t x = 240 - s / 2;
  const int32_t y = 320 - s - s / 2;  // zoom in
  const double before = shell.context.Scale();
  view.OnPointerDown(x, y);
  view.OnPointerUp(x, y);
  const double once = shell.context.Scale();
  ASSERT_LT(once, before);
  // Through the display, as the window system delivers it.
  display.InjectPointerDoubleClick(x, y);
  display.InjectPointerUp(x, y);
  app.PumpPending();
  EXPECT_LT(shell.context.Scale(), once);
}

TEST_F(OrtaviaViewKeysTest, APaintAppliesAJamReloadOnlyAfter30Seconds) {
  const int64_t now = GetLocalTimeT();
  view.RequestJamReload(now);
  RunFor(20000);
  view.Invalidate();
  view.UpdateWindow();
  EXPECT_EQ(shell.context.jamLoads.load(), 0);
  RunFor(11000);
  view.Invalidate();
  view.UpdateWindow();
  EXPECT_EQ(shell.context.jamLoads, 1);
  EXPECT_EQ(view.JamReloadTime(), 0);
}

// A download that brought a jam file or a map update asks, at the next paint, for the jam
// reload, which runs at the first paint more than 30 s later; one that brought nothing does not.
TEST_F(OrtaviaViewKeysTest, ADownloadThatBroughtFilesAsksForAJamReload) {
  struct Case {
    uint32_t result;
    int loads;
  };
  const Case cases[] = {{0x2, 1}, {0x1, 1}, {0x8, 1}, {0x0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    const int before = shell.context.jamLoads;
    shell.context.updateResult.store(c.result);
    view.Invalidate();
    view.UpdateWindow();
    EXPECT_EQ(shell.context.updateResult.load(), 0u);
    EXPECT_EQ(view.JamReloadTime() != 0, c.loads != 0);
    RunFor(30000);
    view.Invalidate();
    view.UpdateWindow();
    EXPECT_EQ(shell.context.jamLoads, before);
    RunFor(1500);
    view.Invalidate();
    view.UpdateWindow();
    EXPECT_EQ(shell.context.jamLoads, before + c.loads);
    EXPECT_EQ(view.JamReloadTime(), 0);
  }
  // A second download while a reload waits does not put it off.
  shell.context.updateResult.store(0x2);
  view.Invalidate();
  view.UpdateWindow();
  const int64_t asked = view.JamReloadTime();
  ASSERT_NE(asked, 0);
  RunFor(20000);
  shell.context.updateResult.store(0x2);
  view.Invalidate();
  view.UpdateWindow();
  EXPECT_EQ(view.JamReloadTime(), asked);
}

// The user's "Ignore jams" holds: a download that brought the jam file, the expiry timer and the
// user's own refresh apply nothing while the jams are ignored; switched on again, they load.
TEST_F(OrtaviaViewKeysTest, WhileTheUserIgnoresJamsNoDownloadOrExpiryAppliesThem) {
  ASSERT_NO_FATAL_FAILURE(UpdatesFromARefusingServer());
  shell.context.jamsApplied = 1;
  ToggleJams(shell.doc);
  EXPECT_EQ(shell.context.jamsApplied, 0);
  EXPECT_TRUE(shell.context.jamsIgnored);
  const int loads = shell.context.jamLoads;

  shell.context.updateResult.store(0x2);
  view.Invalidate();
  view.UpdateWindow();
  RunFor(31000);
  view.Invalidate();
  view.UpdateWindow();
  EXPECT_EQ(shell.context.jamLoads, loads);
  shell.context.SetViewTimer(kJamTimerId, 1000);
  RunFor(1010);
  EXPECT_EQ(shell.context.jamLoads, loads);
  shell.doc.RefreshJamsNow();
  ASSERT_TRUE(shell.doc.WaitForUpdates(1, 20000));
  EXPECT_EQ(shell.context.jamLoads, loads);

  ToggleJams(shell.doc);
  EXPECT_FALSE(shell.context.jamsIgnored);
  EXPECT_EQ(shell.context.jamLoads, loads + 1);
}

// The GPS start arms the refresh timer for 30 s and the view's own refresh for 45 s, in case the
// timer never fires. The timer's refresh serves both: the paint after 45 s downloads nothing
// more (its refresh would also apply the jams at once, undoing an "Ignore jams" just given).
TEST_F(OrtaviaViewKeysTest, TheGpsStartRefreshesTheJamsOnce) {
  ASSERT_NO_FATAL_FAILURE(UpdatesFromARefusingServer());
  shell.context.StartSimulation({1.0, 0.5}, 10.0, 90.0);
  ASSERT_EQ(shell.context.StartGps(), 1);
  EXPECT_EQ(shell.context.ViewTimerPeriod(kJamRefreshTimerId), 30000u);
  RunFor(30010);
  ASSERT_TRUE(shell.doc.WaitForUpdates(1, 20000));
  EXPECT_EQ(shell.context.ViewTimerPeriod(kJamRefreshTimerId), 3u * 60000u);
  const auto* host = dynamic_cast<const WindowContextHost*>(shell.context.Host());
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->NextJamRefresh(), shell.doc.nextJamRefreshS);
  const int loads = shell.context.jamLoads;
  RunFor(20000);
  view.Invalidate();
  view.UpdateWindow();
  EXPECT_EQ(shell.context.jamLoads, loads);
  EXPECT_NE(shell.doc.nextJamRefreshS, 0);
  shell.context.StopGps();
}

TEST_F(OrtaviaViewKeysTest, WhileWakingUpThePaintShowsOnlyTheStatus) {
  view.ShowMarker();
  view.KillTimer(175);
  shell.context.wakingUp.store(1);
  RunFor(7000);
  view.Invalidate();
  view.UpdateWindow();
  // Nothing of the paint ran: the late marker is still up.
  EXPECT_EQ(shell.context.markerMode.load(), 2);
  shell.context.wakingUp.store(0);
  view.Invalidate();
  view.UpdateWindow();
  EXPECT_NE(shell.context.markerMode.load(), 2);
}

TEST_F(OrtaviaViewKeysTest, OnlyATurnedScreenRebuildsTheMainScreens) {
  shellbase::SetScreenSize(240, 320);
  toolkit::SetBuiltScreenRect(0, 0, 240, 320);
  const int builds = screens::MainScreensBuilds();
  ASSERT_TRUE(display.InjectSizeChange(240, 300));
  view.OnSize(240, 300);
  EXPECT_EQ(screens::MainScreensBuilds(), builds);
  ASSERT_TRUE(display.InjectSizeChange(320, 240));
  app.PumpPending();
  view.OnSize(320, 240);
  EXPECT_EQ(screens::MainScreensBuilds(), builds + 1);
  EXPECT_EQ(shellbase::GetScreenWidth(), 320);
  // Built at the new orientation: the same size again is no turn.
  view.OnSize(320, 240);
  EXPECT_EQ(screens::MainScreensBuilds(), builds + 1);
  shellbase::SetScreenSize(240, 320);
  toolkit::SetBuiltScreenRect(0, 0, 240, 320);
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

std::u16string DemoCity() {
  return platform::Utf8ToUtf16(ORTNAV_PROGRAM_FOLDER_DIR) + u"/democity.dcm";
}

TEST_F(OrtaviaViewKeysTest, KeysReachingTheFrameGoToItsView) {
  frame.SetActiveView(&view);
  const double scale = shell.context.Scale();
  display.InjectKeyDown(0xC1);
  display.InjectKeyUp(0xC1);
  app.PumpPending();
  EXPECT_LT(shell.context.Scale(), scale);
  frame.SetActiveView(nullptr);
}

TEST_F(OrtaviaViewKeysTest, TheZoomAnimationRunsOneStepATickAndStopsItsTimer) {
  jGeoPoint centre;
  ASSERT_TRUE(shell.context.ScreenToGeo(120, 160, centre.latitude, centre.longitude));
  const double stepRad = 0.001;
  std::vector<jAnimationStep> steps(2);
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].latitude = centre.latitude + stepRad * static_cast<double>(i + 1);
    steps[i].longitude = centre.longitude;
  }
  jAnimationStep last = steps.back();
  last.latitude += stepRad;
  shell.context.QueueAnimation(steps, last, false);
  view.SetTimer(kZoomAnimationTimerId, 50);
  RunFor(100);
  EXPECT_EQ(shell.context.AnimationCount(), 1);
  RunFor(100);
  EXPECT_EQ(shell.context.AnimationCount(), 0);
  // The timer went with the last step: a new queue waits for whoever arms it again.
  shell.context.QueueAnimation(steps, last, false);
  RunFor(200);
  EXPECT_EQ(shell.context.AnimationCount(), 3);
}

TEST_F(OrtaviaViewKeysTest, TheFirstPaintShowsTheMapOnShowAtTheLastClose) {
  const std::u16string path = DemoCity();
  ASSERT_TRUE(testsupport::AddUnopenedMap(shell.context, path));
  shell.doc.Settings().SetString("RecentFile", path);
  ASSERT_LT(shell.context.MapTable().current, 0);
  view.Invalidate();
  view.UpdateWindow();
  EXPECT_EQ(shell.context.MapTable().current, 0);
}

TEST_F(OrtaviaViewKeysTest, TheRouteLegendNeedsAMapAndARoute) {
  // What each legend was built with; the start row carries the start only when both ends went
  // in. The screen is closed at once.
  struct Built {
    bool withEnds;
    int codePage;
    bool automatic;
  };
  std::vector<Built> built;
  testsupport::DefaultSkinSession skin{shell.folder};
  ASSERT_TRUE(skin.Written());
  shell.doc.legendDialog = [&](screens::CLegendDlg& dialog) {
    built.push_back({dialog.RowPoint(0).latitude != 0.0, dialog.codePage, dialog.automatic});
    return 2;
  };
  shellbase::SetUiCodePage(1252);
  view.OpenRouteLegend(1);
  EXPECT_TRUE(built.empty());
  // A copy of the demo city, whose graph files stay in the test's folder.
  const std::u16string path = shell.folder.File(u"democity.dcm");
  std::filesystem::copy_file(platform::ToNativePath(DemoCity()), platform::ToNativePath(path));
  ASSERT_TRUE(testsupport::AddUnopenedMap(shell.context, path));
  ASSERT_EQ(shell.context.SelectMapByName(path), 0);
  view.OpenRouteLegend(1);
  EXPECT_TRUE(built.empty());
  // The legend walks the map's road graph.
  jUpdatableChart* chart = BaseChartOf(shell.context.MapHost(), shell.context.MapTable().current);
  ASSERT_NE(chart, nullptr);
  ASSERT_EQ(LoadRoutingIndex(shell.context, *chart, u"*"), 1);
  // A finish alone: a legend without ends.
  shell.context.routeFinish = jGeoPoint{1.04, 0.53};
  view.OpenRouteLegend(0);
  ASSERT_EQ(built.size(), 1u);
  EXPECT_FALSE(built[0].withEnds);
  EXPECT_FALSE(built[0].automatic);
  EXPECT_EQ(built[0].codePage, 1252);
  shell.context.routeStart = jGeoPoint{1.03, 0.53};
  view.OpenRouteLegend(0);
  ASSERT_EQ(built.size(), 2u);
  EXPECT_TRUE(built[1].withEnds);
  // The panel's automatic mode.
  view.OpenRouteLegend(1);
  ASSERT_EQ(built.size(), 3u);
  EXPECT_TRUE(built[2].automatic);
  // Not while the route line is edited.
  shell.context.routeLineActive = 1;
  view.OpenRouteLegend(1);
  EXPECT_EQ(built.size(), 3u);
}

}  // namespace
}  // namespace shell
