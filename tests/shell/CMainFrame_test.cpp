// The main frame on the headless display: its command bar along the bottom, the full-screen
// switch, activation, the tray icon and its sign, the jam-report question, the GPS restart, a
// removed card and the low-memory request, injected and from the system's watches.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/text/jErrorLog.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/Path.h"
#include "platform/serial/PseudoTerminal.h"
#include "platform/serial/SerialPortTable.h"
#include "platform/ShellServices.h"
#include "platform/Text.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "shell/OrtaviaApp.h"
#include "shell/frame/CMainFrame.h"
#include "shell/frame/CMainFrameCommandBar.h"
#include "shell/frame/SystemWatches.h"
#include "shell/context/ContextHost.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "host/DeviceDependent.h"
#include "host/InterfaceColors.h"
#include "host/MessageBoxes.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/fakes/FakeContextHost.h"
#include "tests/support/program/FwTestKit.h"
#include "tests/support/images/GoldenImage.h"
#include "tests/support/program/ShellDocument.h"

namespace shell {
namespace {

using platform::gdi::Rect;

// The program's context with GPS starts counted and the port's opening pauses skipped.
class FrameContext : public OrtaviaContext {
 public:
  using OrtaviaContext::OrtaviaContext;
  ~FrameContext() override {
    StopGps();
    StopPowerThread();
  }
  int StartGps() override {
    ++starts;
    return OrtaviaContext::StartGps();
  }
  int starts = 0;

 protected:
  void OpeningPause(uint32_t) override {}
};

struct MainFrameFixture : ::testing::Test {
  testsupport::FakeClock clock;
  platform::fw::HeadlessDisplay display;
  testsupport::ScriptedApplication app{display, clock};
  testsupport::ShellDocument<FrameContext> shell;
  testsupport::FakeContextHost host;
  platform::fw::View view;
  std::unique_ptr<CMainFrame> frame;
  // The message boxes asked, and what they answer.
  std::vector<std::u16string> boxes;
  int boxAnswer = shellbase::kIdNo;
  std::function<void()> duringBox;

  explicit MainFrameFixture(int32_t width = 240, int32_t height = 320)
      : display(platform::fw::DisplayConfig{width, height}) {
    platform::ResetShellServices();
    platform::ShellServices().runOpenCommand = false;
    shellbase::SetUiCodePage(1252);
    shellbase::SetMessageBoxAnswerer([this](std::u16string_view text, uint32_t) -> std::optional<int> {
      boxes.emplace_back(text);
      if (duringBox) duringBox();
      return boxAnswer;
    });
    shell.context.SetHost(&host);
  }
  ~MainFrameFixture() override {
    shellbase::SetMessageBoxAnswerer(nullptr);
    shellbase::SetUiCodePage(1252);
    shell.context.SetHost(nullptr);
    app.SetMainWindow(nullptr);
    frame.reset();
    platform::ResetShellServices();
  }

  void Make() {
    frame = std::make_unique<CMainFrame>();
    const Rect screen{0, 0, display.ScreenWidth(), display.ScreenHeight()};
    ASSERT_TRUE(frame->Create(nullptr, screen));
    ASSERT_TRUE(view.Create(frame.get(), screen));
    view.SetDocument(&shell.doc);
    frame->SetActiveView(&view);
    app.SetMainWindow(frame.get());
  }

  std::u16string Sign() { return shell.store->GetString("SysIconSign", u"<none>"); }

  // A map file in folder, in the map table with its base chart loaded; its map set.
  jChartSet* LoadedMap(const std::u16string& folder, const std::u16string& name) {
    std::filesystem::create_directories(platform::ToNativePath(folder));
    const std::u16string path = platform::PathJoin(folder, name);
    testsupport::TestMapSpec spec;
    spec.layers = {"roads"};
    if (!testsupport::WriteTestMap(path, spec) || !testsupport::AddUnopenedMap(shell.context, path)) {
      return nullptr;
    }
    const int32_t index = shell.context.MapTable().count - 1;
    if (BaseChartOf(shell.context.MapHost(), index) == nullptr) return nullptr;
    return jChartSet::Of(shell.context.MapTable().Entry(index)->MapSet());
  }
};

int LoadedCharts(const jChartSet& mapSet) {
  int loaded = 0;
  for (int32_t i = 0; i < mapSet.chartCount; ++i) loaded += mapSet.entries[i].chart != nullptr ? 1 : 0;
  return loaded;
}

// Gives the map set's first ordinary entry a chart, as the drawing loads them.
bool LoadOrdinaryChart(jChartSet& mapSet) {
  for (int32_t i = 0; i < mapSet.chartCount; ++i) {
    jChartEntry& entry = mapSet.entries[i];
    if (!entry.IsFlagged() && entry.chart == nullptr) {
      entry.chart = new jUpdatableChart();
      return true;
    }
  }
  return false;
}

using MainFrameTest = MainFrameFixture;

TEST_F(MainFrameTest, TheCommandBarRunsAlongTheBottomAndTheWindowAboveIt) {
  Make();
  frame->PlaceNormal();
  CCommandBar* bar = frame->CommandBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->WindowRect(), (Rect{0, 294, 240, 320}));
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(frame->WindowRect(), (Rect{0, 0, 240, 294}));
  EXPECT_EQ(view.WindowRect(), (Rect{0, 0, 240, 294}));
  // The menu button, then the six commands, side by side over the whole width.
  const auto& buttons = bar->Buttons();
  ASSERT_EQ(buttons.size(), 1 + kCommandBarButtonCount);
  EXPECT_EQ(buttons[0].command, 0u);
  int32_t left = 0;
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(buttons[i].command, kCommandBarCommands[i - 1]) << i;
    }
    EXPECT_EQ(buttons[i].rect.left, left) << i;
    EXPECT_GT(buttons[i].rect.Width(), 0) << i;
    left = buttons[i].rect.right;
  }
  EXPECT_EQ(left, 240);
  EXPECT_EQ(buttons[4].text, u"Show\nPosition");
}

TEST_F(MainFrameTest, ButtonTextsAndTheMainMenuFollowTheInterfaceLanguage) {
  struct Case {
    int codePage;
    uint32_t menu;
    std::u16string firstText;
  };
  for (const Case& c : {Case{1252, kMainMenuEnglish, u"Zoom In"}, Case{1251, kMainMenuRussian, u"Крупнее"}}) {
    SCOPED_TRACE(c.codePage);
    shellbase::SetUiCodePage(c.codePage);
    EXPECT_EQ(CommandBarButtonTexts(c.codePage).front(), c.firstText);
    Make();
    std::vector<uint32_t> asked;
    frame->menuSource = [&](uint32_t id) {
      asked.push_back(id);
      platform::fw::Menu menu;
      menu.AppendItem(32776, u"Overview");
      return menu;
    };
    EXPECT_EQ(frame->MainMenu().Count(), 1u);
    EXPECT_EQ(asked, std::vector<uint32_t>{c.menu});
    std::u16string label = frame->CommandBar()->Buttons()[1].text;
    std::replace(label.begin(), label.end(), u'\n', u' ');
    EXPECT_EQ(label, c.firstText);
    app.SetMainWindow(nullptr);
    frame.reset();
  }
  // Without the command set's menus the button opens nothing.
  Make();
  EXPECT_EQ(frame->MainMenu().Count(), 0u);
}

TEST_F(MainFrameTest, AButtonSendsItsCommandAndIsGreyWhileNobodyHandlesIt) {
  Make();
  frame->PlaceNormal();
  std::vector<uint32_t> ran;
  shell.doc.OnCommandId(32777, [&] { ran.push_back(32777); });
  const Rect zoomIn = frame->CommandBar()->Buttons()[1].rect;
  CCommandBar& bar = *frame->CommandBar();
  bar.OnPointerDown(zoomIn.left + 2, 5);
  bar.OnPointerUp(zoomIn.left + 2, 5);
  // A press that leaves its button before the release does nothing.
  bar.OnPointerDown(zoomIn.left + 2, 5);
  bar.OnPointerUp(zoomIn.right + 2, 5);
  EXPECT_EQ(ran, std::vector<uint32_t>{32777});

  // The idle update: a command nobody handles is grey (the zoom-out's handler taken away from
  // the command set); an update rule's check shows; an unchanged state repaints nothing.
  shell.doc.OnCommandId(32778, nullptr);
  bool following = true;
  shell.doc.OnCommandId(32801, [] {}, [&](platform::fw::CmdUI& ui) { ui.SetCheck(following ? 1 : 0); });
  EXPECT_TRUE(bar.UpdateStates());
  EXPECT_TRUE(bar.ButtonEnabled(1));
  EXPECT_FALSE(bar.ButtonEnabled(2));
  EXPECT_TRUE(bar.ButtonChecked(4));
  EXPECT_FALSE(bar.ButtonChecked(1));
  EXPECT_FALSE(bar.UpdateStates());
  following = false;
  EXPECT_TRUE(bar.UpdateStates());
  EXPECT_FALSE(bar.ButtonChecked(4));
}

TEST_F(MainFrameTest, TheDocumentsFullScreenAndMinimizeAreTheFramesUntilItGoes) {
  Make();
  frame->PlaceNormal();
  ASSERT_TRUE(shell.doc.frameFullScreen);
  // The Full Screen command of the command set switches the frame.
  EXPECT_TRUE(frame->OnCommand(kCmdFullScreen));
  EXPECT_TRUE(frame->FullScreen());
  EXPECT_TRUE(shell.doc.frameFullScreen());
  EXPECT_FALSE(frame->CommandBar()->IsVisible());
  EXPECT_TRUE(frame->OnCommand(kCmdFullScreen));
  EXPECT_FALSE(frame->FullScreen());
  shell.doc.minimizeFrame();
  EXPECT_TRUE(frame->IsMinimised());
  // A document that outlives its frame calls no frame that is gone.
  app.SetMainWindow(nullptr);
  frame.reset();
  EXPECT_FALSE(shell.doc.frameFullScreen);
  EXPECT_FALSE(shell.doc.setFrameFullScreen);
  EXPECT_FALSE(shell.doc.minimizeFrame);
}

TEST_F(MainFrameTest, FullScreenSwitchesTheBarTheWindowAndTheShellsBars) {
  Make();
  frame->PlaceNormal();
  auto& shellRecord = platform::ShellServices();

  frame->SetFullScreen(true, false);
  EXPECT_TRUE(frame->FullScreen());
  EXPECT_TRUE(shell.doc.fullScreen);
  EXPECT_EQ(frame->WindowRect(), (Rect{0, 0, 240, 320}));
  EXPECT_EQ(view.WindowRect(), (Rect{0, 0, 240, 320}));
  EXPECT_FALSE(frame->CommandBar()->IsVisible());
  EXPECT_EQ(shellRecord.fullScreenCalls, std::vector<uint32_t>{platform::kShellFullScreenOn});
  EXPECT_EQ(shellRecord.lastFullScreenWindow, frame->Handle());
  // The same state again changes nothing.
  frame->SetFullScreen(true, true);
  EXPECT_EQ(shellRecord.fullScreenCalls.size(), 1u);

  // Off with repaint redraws the whole map; without repaint nothing is asked.
  const int before = host.invalidations;
  frame->SetFullScreen(false, true);
  EXPECT_EQ(host.invalidations, before + 1);
  EXPECT_FALSE(shell.doc.fullScreen);
  EXPECT_TRUE(frame->CommandBar()->IsVisible());
  EXPECT_EQ(frame->CommandBar()->WindowRect(), (Rect{0, 294, 240, 320}));
  EXPECT_EQ(frame->WindowRect(), (Rect{0, 0, 240, 294}));
  EXPECT_EQ(shellRecord.fullScreenCalls,
            (std::vector<uint32_t>{platform::kShellFullScreenOn, platform::kShellFullScreenOff}));
  frame->SetFullScreen(true, false);
  frame->SetFullScreen(false, false);
  EXPECT_EQ(host.invalidations, before + 1);
}

// A new screen size puts the bar, sized for it, along the new bottom and the window above it;
// in full screen the window fills the new screen and the bar comes back at its new place.
TEST_F(MainFrameTest, ANewScreenSizeMovesTheBarAndTheWindow) {
  Make();
  frame->PlaceNormal();
  ASSERT_TRUE(display.InjectSizeChange(480, 640));
  app.PumpPending();
  const int32_t tall = CCommandBar::HeightFor(480, 640);
  ASSERT_GT(tall, 26);
  CCommandBar& bar = *frame->CommandBar();
  EXPECT_EQ(bar.WindowRect(), (Rect{0, 640 - tall, 480, 640}));
  EXPECT_TRUE(bar.IsVisible());
  EXPECT_EQ(frame->WindowRect(), (Rect{0, 0, 480, 640 - tall}));
  EXPECT_EQ(view.WindowRect(), (Rect{0, 0, 480, 640 - tall}));
  EXPECT_EQ(bar.Buttons().back().rect.right, 480);

  frame->SetFullScreen(true, false);
  ASSERT_TRUE(display.InjectSizeChange(240, 320));
  app.PumpPending();
  EXPECT_EQ(frame->WindowRect(), (Rect{0, 0, 240, 320}));
  EXPECT_FALSE(bar.IsVisible());
  frame->SetFullScreen(false, false);
  EXPECT_EQ(bar.WindowRect(), (Rect{0, 294, 240, 320}));
  EXPECT_EQ(frame->WindowRect(), (Rect{0, 0, 240, 294}));
  EXPECT_EQ(bar.Buttons().back().rect.right, 240);
}

// The bar follows the palette: at night it takes the interface's night colours at once.
TEST_F(MainFrameTest, TheBarTakesTheNightColours) {
  Make();
  frame->PlaceNormal();
  app.PumpPending();
  const auto barPixel = [&] {
    platform::fw::Frame565 shown;
    EXPECT_TRUE(display.ReadFrame(shown));
    // The bar's bottom row, left of every label.
    return shown.pixels[static_cast<size_t>(319 * 240 + 1)];
  };
  EXPECT_EQ(barPixel(), platform::gdi::ToRgb565(0xD8D0C8));
  EXPECT_FALSE(frame->CommandBar()->UpdateStates());
  shell.context.SetNightPalette(1);
  EXPECT_TRUE(frame->CommandBar()->UpdateStates());
  app.PumpPending();
  EXPECT_EQ(barPixel(), platform::gdi::ToRgb565(shellbase::Colors().nightFrame));
  shell.context.SetNightPalette(0);
  EXPECT_TRUE(frame->CommandBar()->UpdateStates());
  app.PumpPending();
  EXPECT_EQ(barPixel(), platform::gdi::ToRgb565(0xD8D0C8));
}

TEST_F(MainFrameTest, DialogsLeaveFullScreenAndGiveItBack) {
  Make();
  frame->PlaceNormal();
  // Not in full screen: nothing to give back.
  EXPECT_FALSE(shell.doc.LeaveFullScreenForDialog());
  shell.doc.RestoreFullScreen(false);
  EXPECT_FALSE(frame->FullScreen());

  frame->SetFullScreen(true, false);
  EXPECT_TRUE(shell.doc.LeaveFullScreenForDialog());
  EXPECT_FALSE(frame->FullScreen());
  shell.doc.RestoreFullScreen(true);
  EXPECT_TRUE(frame->FullScreen());
  // Without an argument the last answer is taken back.
  shell.doc.LeaveFullScreenForDialog();
  EXPECT_FALSE(frame->FullScreen());
  shellbase::Host().RestoreFullScreen();
  EXPECT_TRUE(frame->FullScreen());

  // The document's message box does the same around itself.
  EXPECT_EQ(shell.doc.ShowMessage(u"Hello", shellbase::kMbOk), shellbase::kIdNo);
  EXPECT_TRUE(frame->FullScreen());
  const auto& calls = platform::ShellServices().fullScreenCalls;
  EXPECT_EQ(calls.back(), platform::kShellFullScreenOn);
  EXPECT_EQ(calls[calls.size() - 2], platform::kShellFullScreenOff);
}

TEST_F(MainFrameTest, ActivationTakesTheKeysResumesTheGpsAndHidesTheShellsBarsAgain) {
  Make();
  shell.doc.SetGameInputWanted(true);
  ASSERT_EQ(shell.doc.useButtons, 2);
  frame->OnActivate(false);
  EXPECT_EQ(shell.doc.useButtons, 1);
  EXPECT_EQ(platform::ShellServices().gameKeyHolds, 0);
  // Going away twice gives back nothing more.
  frame->OnActivate(false);
  EXPECT_EQ(platform::ShellServices().gameKeyHolds, 0);

  frame->SetFullScreen(true, false);
  shell.context.gpsPauseState = kGpsPaused;
  const size_t calls = platform::ShellServices().fullScreenCalls.size();
  frame->OnActivate(true);
  EXPECT_EQ(shell.doc.useButtons, 2);
  EXPECT_EQ(platform::ShellServices().gameKeyHolds, 1);
  EXPECT_EQ(shell.context.gpsPauseState, kGpsOn);
  EXPECT_EQ(shell.context.starts, 1);
  EXPECT_TRUE(frame->FullScreen());
  const auto& record = platform::ShellServices().fullScreenCalls;
  ASSERT_EQ(record.size(), calls + 2);
  EXPECT_EQ(record[calls], platform::kShellFullScreenOff);
  EXPECT_EQ(record[calls + 1], platform::kShellFullScreenOn);
}

TEST_F(MainFrameTest, AStaleTrayIconIsDeletedBeforeTheNewOneIsAdded) {
  shell.store->SetInt("SysIcon", 1);
  shell.store->SetString("SysIconSign", u"10080 2a");
  platform::ShellServices().trayIcons.push_back(platform::TrayIcon{0x2a, kTrayIconId, 3, kMsgTrayNotify, 0x10080});
  Make();
  const auto& record = platform::ShellServices();
  ASSERT_EQ(record.deletedTrayIcons.size(), 1u);
  EXPECT_EQ(record.deletedTrayIcons[0].window, 0x2au);
  EXPECT_EQ(record.deletedTrayIcons[0].id, kTrayIconId);
  ASSERT_EQ(record.trayIcons.size(), 1u);
  const platform::TrayIcon& icon = record.trayIcons[0];
  EXPECT_EQ(icon.window, frame->Handle());
  EXPECT_EQ(icon.id, kTrayIconId);
  EXPECT_EQ(icon.flags, 3u);
  EXPECT_EQ(icon.callbackMessage, kMsgTrayNotify);
  char expected[32];
  std::snprintf(expected, sizeof expected, "%x %x", icon.icon, frame->Handle());
  EXPECT_EQ(Sign(), platform::Utf8ToUtf16(expected));

  frame->SetTrayIcon(false);
  EXPECT_TRUE(record.trayIcons.empty());
  EXPECT_EQ(Sign(), u"");
}

TEST_F(MainFrameTest, AFailedTrayIconLeavesNoIconAndNoSign) {
  shell.store->SetInt("SysIcon", 1);
  platform::ShellServices().trayAddResult = false;
  Make();
  EXPECT_FALSE(frame->HasTrayIcon());
  EXPECT_EQ(Sign(), u"<none>");
  // Without "SysIcon" no icon is asked for.
  platform::ShellServices().trayAddResult = true;
  shell.store->SetInt("SysIcon", 0);
  app.SetMainWindow(nullptr);
  frame.reset();
  Make();
  EXPECT_TRUE(platform::ShellServices().trayIcons.empty());
}

TEST_F(MainFrameTest, ALeftButtonReleaseOnTheTrayIconRestoresTheWindow) {
  Make();
  frame->Minimise();
  frame->OnTrayNotify(kTrayIconId + 1, kTrayLeftButtonUp);
  frame->OnTrayNotify(kTrayIconId, kTrayLeftButtonUp - 1);
  EXPECT_TRUE(frame->IsMinimised());
  frame->SendMessage(kMsgTrayNotify, kTrayIconId, kTrayLeftButtonUp);
  EXPECT_FALSE(frame->IsMinimised());
}

struct JamQuestionTest : MainFrameFixture {
  void SetUp() override {
    Make();
    const std::u16string path = platform::PathJoin(shell.folder.Path(), u"city.zip");
    ASSERT_TRUE(testsupport::WriteTestMap(path));
    ASSERT_TRUE(testsupport::AddUnopenedMap(shell.context, path));
    ASSERT_EQ(shell.context.SelectMapByName(path), 0);
    mapSet = reinterpret_cast<intptr_t>(shell.context.CurrentChartSet());
    ASSERT_NE(mapSet, 0);
    shell.context.reportInterval = 1;
    shell.doc.login = u"driver";
  }
  intptr_t mapSet = 0;
};

TEST_F(JamQuestionTest, ASecondQuestionWhileTheFirstIsOpenIsIgnored) {
  duringBox = [&] { frame->SendMessage(kMsgJamReportQuestion, 7, mapSet); };
  boxAnswer = shellbase::kIdYes;
  frame->SendMessage(kMsgJamReportQuestion, 7, mapSet);
  ASSERT_EQ(boxes.size(), 1u);
  // The dialog asks its own question.
  EXPECT_EQ(boxes[0], u"");
  // The entry was logged and at once taken into a report: the log keeps its header, which
  // carries the entry's value.
  const jPositionLog& log = shell.context.PositionLog();
  ASSERT_EQ(log.EntryCount(), 1);
  EXPECT_EQ(log.Entries()[0].reportValue, 7);

  // The guard is clear again afterwards.
  duringBox = nullptr;
  boxAnswer = shellbase::kIdNo;
  frame->SendMessage(kMsgJamReportQuestion, 7, mapSet);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(log.EntryCount(), 1);
}

TEST_F(JamQuestionTest, TheQuestionNeedsTheCurrentMapTheServiceAndALogin) {
  struct Case {
    const char* name;
    std::function<void()> change;
    uintptr_t value;
    bool otherMapSet;
  };
  const Case cases[] = {
      {"no value", [] {}, 0, false},
      {"another map", [] {}, 7, true},
      {"service off", [&] { shell.context.reportInterval = 0; }, 7, false},
      {"no login", [&] { shell.doc.login.clear(); }, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell.context.reportInterval = 1;
    shell.doc.login = u"driver";
    c.change();
    frame->OnJamReportQuestion(c.value, c.otherMapSet ? mapSet + 1 : mapSet);
    EXPECT_TRUE(boxes.empty());
  }
}

TEST_F(MainFrameTest, SilenceRestartsTheGpsOnlyWithRestartOn) {
  platform::PseudoTerminal pty;
  ASSERT_TRUE(pty.Open());
  ASSERT_TRUE(pty.HoldSlaveOpen());
  ASSERT_TRUE(platform::SetSerialPortDevice(1, pty.SlavePath()));
  Make();
  shell.context.SetPort(1, kDefaultBaudIndex);
  ASSERT_EQ(shell.context.StartGps(), 1);
  shell.context.SetFollowPosition(1, 0);

  shell.context.restart = 0;
  frame->SendMessage(kMsgGpsSilence);
  EXPECT_EQ(shell.context.starts, 1);

  shell.context.restart = 1;
  frame->SendMessage(kMsgGpsSilence);
  EXPECT_EQ(shell.context.starts, 2);
  EXPECT_NE(shell.context.GetPortState() & 1, 0);
  EXPECT_EQ(shell.context.follow.load(), 1);

  // With the GPS off there is nothing to restart.
  shell.context.StopGps();
  frame->SendMessage(kMsgGpsSilence);
  EXPECT_EQ(shell.context.starts, 2);
  platform::ResetSerialPortTable();
}

// The context tells the frame about arrival and a failed download from any thread; the frame
// tells the driver in a notice that closes itself, in the interface language. The turn words stay
// silent.
TEST_F(MainFrameTest, ArrivalAndAFailedDownloadAreToldInTheInterfaceLanguage) {
  Make();
  shell.context.OnArrival();
  shell.context.OnNamedEvent(u"ErrorUpdate", 0);
  shell.context.OnNamedEvent(u"Left", 1);
  shell.context.OnNamedEvent(u"Finish", 0);
  ASSERT_EQ(host.posted.size(), 2u);
  EXPECT_EQ(host.posted[0].message, kMsgTellDriver);
  EXPECT_EQ(host.posted[0].wParam, kTellArrival);
  EXPECT_EQ(host.posted[1].message, kMsgTellDriver);
  EXPECT_EQ(host.posted[1].wParam, kTellUpdateFailed);

  struct Case {
    int codePage;
    uintptr_t what;
    const char16_t* text;
  };
  const Case cases[] = {
      {1252, kTellArrival, u"You have arrived."},
      {1251, kTellArrival, u"Вы прибыли."},
      {1252, kTellUpdateFailed, u"The download from the server failed. Check the connection."},
      {1251, kTellUpdateFailed, u"Не удалось получить данные с сервера. Проверьте соединение."},
  };
  std::vector<std::u16string> notices;
  shell.doc.noticeSink = [&](std::u16string_view text) { notices.emplace_back(text); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    shellbase::SetUiCodePage(c.codePage);
    notices.clear();
    frame->SendMessage(kMsgTellDriver, c.what);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], c.text);
  }
  // Nothing else is told, and no box asks for a tap.
  notices.clear();
  frame->SendMessage(kMsgTellDriver, 99);
  EXPECT_TRUE(notices.empty());
  EXPECT_TRUE(boxes.empty());
  shell.doc.noticeSink = nullptr;
}

TEST(MainFramePaths, FoldersAreComparedOnWholeNames) {
  struct Case {
    const char16_t* path;
    const char16_t* folder;
    bool under;
  };
  const Case cases[] = {
      {u"/media/card/a.zip", u"/media/card", true},
      {u"/media/card/maps/a.zip", u"/media/card/", true},
      {u"/media/card2/a.zip", u"/media/card", false},
      {u"/media/card", u"/media/card", true},
      {u"/media/car", u"/media/card", false},
      {u"\\media\\card\\a.zip", u"/media/card", true},
      {u"/media/card/a.zip", u"", false},
      {u"/a.zip", u"/", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathUnderFolder(c.path, c.folder), c.under)
        << platform::Utf16ToUtf8(c.path) << " in " << platform::Utf16ToUtf8(c.folder);
  }
}

TEST(MainFramePaths, TheLostAccessLineIsCutOnACharacterBoundary) {
  testsupport::FakeClock clock;
  EXPECT_EQ(LostAccessLine(u"/media/card"), "2026-03-14 09:26:53 -- lost access to /media/card");
  // Two-byte letters from an odd offset: the 255th byte would split one.
  const std::u16string path = u"/" + std::u16string(200, u'ж');
  const std::string line = LostAccessLine(path);
  EXPECT_LE(line.size(), kLostAccessLineBytes);
  EXPECT_GE(line.size(), kLostAccessLineBytes - 1);
  EXPECT_EQ(platform::Utf8ToUtf16(line).back(), u'ж');
  EXPECT_EQ(line.find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(MainFrameTest, ARemovedCardUnloadsOnlyTheMapsReadFromIt) {
  Make();
  const std::u16string card = platform::PathJoin(shell.folder.Path(), u"card");
  const std::u16string card2 = platform::PathJoin(shell.folder.Path(), u"card2");
  jChartSet* onCard = LoadedMap(card, u"a.zip");
  jChartSet* onCard2 = LoadedMap(card2, u"b.zip");
  ASSERT_NE(onCard, nullptr);
  ASSERT_NE(onCard2, nullptr);
  ASSERT_TRUE(LoadOrdinaryChart(*onCard));
  shell.context.MapTable().current = 0;
  shell.context.mappedMemory = 1;

  // Within 3 s of the start, and for other events, nothing happens (the start is the program's,
  // which an earlier test in this process may have set).
  clock.SetTicks(StartTick() + kShellChangeQuietMs);
  frame->OnShellChange(platform::kShellChangeDriveRemoved, card);
  clock.SetTicks(StartTick() + kShellChangeQuietMs + 1);
  frame->OnShellChange(platform::kShellChangeDriveRemoved + 1, card);
  // A card that holds no open map gives neither message nor log line.
  frame->OnShellChange(platform::kShellChangeDriveRemoved,
                       platform::PathJoin(shell.folder.Path(), u"other"));
  EXPECT_EQ(LoadedCharts(*onCard), 2);
  EXPECT_TRUE(boxes.empty());
  std::ifstream none(platform::ToNativePath(jErrorLogPath()));
  EXPECT_FALSE(none.good());

  platform::ShellServices().pendingShellChanges.push_back({platform::kShellChangeDriveRemoved, card});
  frame->SendMessage(kMsgShellChange);
  EXPECT_EQ(LoadedCharts(*onCard), 0);
  EXPECT_EQ(LoadedCharts(*onCard2), 1);
  EXPECT_EQ(shell.context.MapTable().current, -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"No access to " + card);
  std::ifstream log(platform::ToNativePath(jErrorLogPath()));
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find(" -- lost access to " + platform::Utf16ToUtf8(card) + "\n"),
            std::string::npos);

  // Without the memory-mapped maps the card's maps are left alone.
  boxes.clear();
  shell.context.mappedMemory = 0;
  frame->OnShellChange(platform::kShellChangeDriveRemoved, card2);
  EXPECT_EQ(LoadedCharts(*onCard2), 1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MainFrameTest, ALowMemoryNoticeKeepsOnlyEachMapsActiveChart) {
  Make();
  jChartSet* first = LoadedMap(shell.folder.Path(), u"a.zip");
  jChartSet* second = LoadedMap(shell.folder.Path(), u"b.zip");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(LoadOrdinaryChart(*first));
  ASSERT_TRUE(LoadOrdinaryChart(*second));

  // Nothing asked: a message leaves the charts as they are.
  frame->SendMessage(kMsgPowerResumed);
  EXPECT_EQ(LoadedCharts(*first), 2);
  platform::ShellServices().pendingLowMemoryNotices = 1;
  frame->SendMessage(kMsgPowerResumed);
  EXPECT_EQ(platform::ShellServices().pendingLowMemoryNotices, 0);
  for (jChartSet* mapSet : {first, second}) {
    EXPECT_EQ(LoadedCharts(*mapSet), 1);
    EXPECT_NE(mapSet->BaseChart(), nullptr);
  }
}

// The system's own sources through the frame: a fake mount table that loses the card's mount,
// and a pipe standing for the kernel's memory-pressure trigger. Threads: the watches'.
TEST_F(MainFrameTest, TheSystemsRemovedCardAndLowMemoryReachTheFrame) {
  Make();
  const std::u16string card = platform::PathJoin(shell.folder.Path(), u"card");
  const std::u16string home = platform::PathJoin(shell.folder.Path(), u"home");
  jChartSet* onCard = LoadedMap(card, u"a.zip");
  jChartSet* atHome = LoadedMap(home, u"b.zip");
  jChartSet* alsoAtHome = LoadedMap(home, u"c.zip");
  ASSERT_NE(onCard, nullptr);
  ASSERT_NE(atHome, nullptr);
  ASSERT_NE(alsoAtHome, nullptr);
  for (jChartSet* mapSet : {onCard, atHome, alsoAtHome}) ASSERT_TRUE(LoadOrdinaryChart(*mapSet));
  shell.context.MapTable().current = 0;
  shell.context.mappedMemory = 1;
  clock.SetTicks(StartTick() + kShellChangeQuietMs + 1);

  // The card is a mount of its own; the rest lies on the root.
  char* real = realpath(platform::ToNativePath(card).c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string cardMount = real;
  std::free(real);
  const std::string table = platform::ToNativePath(shell.folder.File(u"mountinfo"));
  auto writeTable = [&table](const std::string& text) {
    std::ofstream(table + ".new", std::ios::trunc) << text;
    ASSERT_EQ(std::rename((table + ".new").c_str(), table.c_str()), 0);
  };
  const std::string root = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
  writeTable(root + "40 1 8:17 / " + cardMount + " rw - vfat /dev/sdb1 rw\n");
  int pressure[2];
  ASSERT_EQ(pipe(pressure), 0);
  SystemWatchSources sources;
  sources.mountTable = table;
  sources.memory.eventDescriptor = pressure[0];
  SystemWatches watches(app, sources);
  watches.Start(frame->Handle(), shell.context);

  auto pumpUntil = [this](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < end) app.PumpOne(10);
    return done();
  };
  writeTable(root);
  watches.Mounts().Wake();
  ASSERT_TRUE(pumpUntil([&] { return !boxes.empty(); }));
  EXPECT_EQ(LoadedCharts(*onCard), 0);
  EXPECT_EQ(LoadedCharts(*atHome), 2);
  EXPECT_EQ(shell.context.MapTable().current, -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"No access to " + platform::FromNativePath(cardMount));
  std::ifstream log(platform::ToNativePath(jErrorLogPath()));
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find(" -- lost access to " + cardMount + "\n"), std::string::npos);

  // The kernel asks for memory: every map keeps its active chart only.
  ASSERT_EQ(write(pressure[1], "p", 1), 1);
  ASSERT_TRUE(
      pumpUntil([&] { return LoadedCharts(*atHome) == 1 && LoadedCharts(*alsoAtHome) == 1; }));
  EXPECT_NE(atHome->BaseChart(), nullptr);
  watches.Stop();
  EXPECT_EQ(boxes.size(), 1u);
  close(pressure[0]);
  close(pressure[1]);
}

TEST_F(MainFrameTest, TheWebAddressOpensWhenTheDocumentHoldsNone) {
  Make();
  struct Case {
    std::u16string address;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {u"", {}},
      {u"  example.org/new \r\n", {"http://example.org/new"}},
      {u"http://example.org/x", {"http://example.org/x"}},
  };
  for (const Case& c : cases) {
    platform::ShellServices().opened.clear();
    frame->SetWebAddress(c.address);
    EXPECT_TRUE(frame->OnCommand(kCmdOpenLink));
    EXPECT_EQ(platform::ShellServices().opened, c.opened) << platform::Utf16ToUtf8(c.address);
  }
  // The document's own address is the document's to open.
  platform::ShellServices().opened.clear();
  shell.doc.notificationSink = [](const Notification&) {};
  shell.doc.PostNotification(u"New\r\n<a href=\"cmd:32910\">http://other/</a>");
  frame->OnOpenUrl();
  EXPECT_TRUE(platform::ShellServices().opened.empty());
}

TEST_F(MainFrameTest, ClosingRunsTheDocumentsCloseWork) {
  Make();
  frame->OnClose();
  EXPECT_TRUE(shell.doc.Closed());
  EXPECT_FALSE(frame->IsCreated());
}

// The screen with the command bar under the frame (day), as golden pictures at both sizes.
struct CommandBarPicture : MainFrameFixture, ::testing::WithParamInterface<int32_t> {
  CommandBarPicture() : MainFrameFixture(GetParam(), GetParam() * 4 / 3) {}
};

TEST_P(CommandBarPicture, MatchesTheGolden) {
  Make();
  frame->PlaceNormal();
  app.PumpPending();
  platform::fw::Frame565 shown;
  ASSERT_TRUE(display.ReadFrame(shown));
  const std::string name = "command-bar-" + std::to_string(GetParam()) + ".png";
  EXPECT_TRUE(testsupport::MatchesGolden(
      shown, testsupport::GoldenFolderBeside(__FILE__) + platform::Utf8ToUtf16(name)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CommandBarPicture, ::testing::Values(240, 480));

}  // namespace
}  // namespace shell
