// The document: its start-up load over the maps found by searching, the start menu and the
// starter thread, the close work (once, joining every thread it started), the message box and
// notifications, the map-update thread and the jam refresh.
#include "shell/doc/OrtaviaDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jTime.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/ShellServices.h"
#include "platform/net/TcpSocket.h"
#include "platform/Text.h"
#include "platform/fw/Dialog.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "platform/files/File.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaTrafficWorker.h"
#include "shell/startup/StartupMap.h"
#include "host/DeviceDependent.h"
#include "tests/support/fakes/FakeClock.h"
#include "shell/context/ContextHost.h"
#include "tests/support/fakes/FakeContextHost.h"
#include "tests/support/fakes/FakeTrafficServer.h"
#include "tests/support/program/FwTestKit.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/ShellDocument.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapwriter/JamFileWriter.h"

namespace shell {
namespace ortavia_doc_test {

using testsupport::TrafficStep;

constexpr uint32_t kWaitMs = 20000;

// A download without a current map: logged in, the empty names block, then steps.
testsupport::TrafficScript UpdateScript(std::vector<TrafficStep> then) {
  testsupport::TrafficScript script{TrafficStep::Expect({'D', 'K', '0', '3'}), TrafficStep::SendByte(7),
                                    TrafficStep::ReadFramed(7), TrafficStep::SendU16(1),
                                    TrafficStep::Expect(testsupport::WireU32(0xFFFFFFFF))};
  script.insert(script.end(), then.begin(), then.end());
  return script;
}

struct OrtaviaDocTest : ::testing::Test, testsupport::ShellDocument<> {
  OrtaviaDocTest() { platform::ResetShellServices(); }
  ~OrtaviaDocTest() override { platform::ResetShellServices(); }

  // The demo city copied under the given names into the program folder.
  void CopyDemoMap(std::initializer_list<const char*> names) {
    const std::filesystem::path source = std::filesystem::path(ORTNAV_PROGRAM_FOLDER_DIR) / "democity.dcm";
    for (const char* name : names) {
      const std::filesystem::path target = std::filesystem::path(folder.NativePath()) / name;
      std::filesystem::create_directories(target.parent_path());
      std::filesystem::copy_file(source, target);
    }
  }
  // The geographic point at the view's middle, degrees.
  void ViewCentre(double& lat, double& lon) {
    const jBox view = context.GetViewRect();
    ASSERT_TRUE(context.ScreenToGeo((view.left + view.right + 1) / 2, (view.top + view.bottom + 1) / 2,
                                    lat, lon));
    lat /= kRadiansPerDegree;
    lon /= kRadiansPerDegree;
  }
  void UseServer(uint16_t port) {
    doc.updateServer = u"127.0.0.1";
    doc.updatePort = port;
    doc.login = u"user";
    doc.password = u"secret";
    doc.connectAttempts = 0;
    doc.connectWaitS = 0;
    doc.updateStepTimeoutMs = 5000;
  }

};

TEST_F(OrtaviaDocTest, TheDocumentIsTheShellsHost) {
  EXPECT_EQ(GetDocument(), &doc);
  EXPECT_EQ(GetContext(), &context);
  EXPECT_EQ(shellbase::Host().GetContext(), &context);
  // The switches the document turns on when it is made.
  EXPECT_EQ(context.reportInterval.load(), 1);
  EXPECT_EQ(context.confirmation, 1);
  EXPECT_TRUE(doc.holdConnection);
  EXPECT_TRUE(doc.TrafficWorker().holdConnection.load());
  EXPECT_EQ(context.jamRefreshMinutes, kDefaultJamRefreshMinutes);
}

TEST_F(OrtaviaDocTest, TheLaterOfTwoNamedMapsOpensAtItsCity) {
  CopyDemoMap({"one/78spb.dcm", "other.dcm", "two/78spb.dcm"});
  doc.showStartMenu = false;
  doc.LoadMaps();
  const jMapTable& table = context.MapTable();
  ASSERT_EQ(table.count, 1);
  EXPECT_EQ(std::u16string(table.Entry(0)->Path()), folder.File(u"two/78spb.dcm"));
  EXPECT_EQ(table.current, 0);
  EXPECT_NEAR(context.Scale(), 200000.0, 1e-6);
  double lat = 0, lon = 0;
  ViewCentre(lat, lon);
  EXPECT_NEAR(lat, 59.94, 0.01);
  EXPECT_NEAR(lon, 30.32, 0.01);
  EXPECT_EQ(doc.mainScreenMenu, kMainScreensMenu);
}

TEST_F(OrtaviaDocTest, WithoutANamedMapEveryFoundMapOpensAtTheFirstOnesView) {
  CopyDemoMap({"a.dcm", "b/c.dcm"});
  doc.showStartMenu = false;
  doc.LoadMaps();
  const jMapTable& table = context.MapTable();
  ASSERT_EQ(table.count, 2);
  EXPECT_EQ(std::u16string(table.Entry(table.current)->Path()), folder.File(u"a.dcm"));
  // The first map's own centre and scale: its chart's centre point at the smaller scale.
  jChartSet* mapSet = jChartSet::Of(context.CurrentChartSet());
  ASSERT_NE(mapSet, nullptr);
  ASSERT_NE(mapSet->BaseChart(), nullptr);
  const jMercatorProjection* projection = mapSet->BaseChart()->Projection();
  double anchorLat = 0, anchorLon = 0;
  projection->GetAnchorPoint(anchorLat, anchorLon);
  double lat = 0, lon = 0;
  ViewCentre(lat, lon);
  EXPECT_NEAR(lat, anchorLat / kRadiansPerDegree, 1e-5);
  EXPECT_NEAR(lon, anchorLon / kRadiansPerDegree, 1e-5);
  EXPECT_NEAR(context.Scale(), std::min<double>(mapSet->scale, projection->Scale()), 1e-6);
  // Without the start menu no start-up drawing ran: the buttons and the scale bar are drawn
  // all the same.
  EXPECT_EQ(context.drawingHold.load(), 0);
}

// A map named on the command line, outside every searched folder, joins the table the search
// builds: it keeps the map set it was opened with and stays current.
TEST_F(OrtaviaDocTest, ANamedMapJoinsTheFoundMapsWithoutBeingOpenedAgain) {
  CopyDemoMap({"a.dcm"});
  testsupport::TempFolder elsewhere;
  const std::u16string named = elsewhere.File(u"named.dcm");
  std::filesystem::copy_file(std::filesystem::path(ORTNAV_PROGRAM_FOLDER_DIR) / "democity.dcm",
                             std::filesystem::path(elsewhere.NativePath()) / "named.dcm");
  std::string error;
  ASSERT_TRUE(OpenMapFile(context, named, error)) << error;
  // A mark on the open map set that a second opening would not have.
  jChartSet* opened = jChartSet::Of(context.CurrentChartSet());
  ASSERT_NE(opened, nullptr);
  constexpr int32_t kMark = 424242;
  opened->extentValue = kMark;
  doc.showStartMenu = false;
  doc.LoadMaps();
  const jMapTable& table = context.MapTable();
  ASSERT_EQ(table.count, 2);
  EXPECT_EQ(std::u16string(table.Entry(0)->Path()), folder.File(u"a.dcm"));
  ASSERT_EQ(std::u16string(table.Entry(1)->Path()), named);
  EXPECT_EQ(table.current, 1);
  const jChartSet* kept = jChartSet::Of(table.Entry(1)->MapSet());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->extentValue, kMark);
}

TEST_F(OrtaviaDocTest, TheStartMenuRunsWithTheFirstDrawingBehindIt) {
  std::vector<std::u16string> menus;
  bool openDuringMenu = false;
  std::atomic<bool> drew{false};
  doc.mainMenuRunner = [&](std::u16string_view name, OASettings&, std::u16string&) {
    menus.emplace_back(name);
    openDuringMenu = doc.startMenuOpen;
    return 0;
  };
  doc.starterBody = [&](OrtaviaContext& ctx) { drew = &ctx == &context; };
  doc.LoadMaps();
  doc.JoinStarterThread();
  EXPECT_EQ(menus, std::vector<std::u16string>{kStartMenuName});
  EXPECT_TRUE(openDuringMenu);
  EXPECT_FALSE(doc.startMenuOpen);
  EXPECT_TRUE(drew.load());
  EXPECT_EQ(doc.mainScreenMenu, kMainScreensMenu);
}

TEST_F(OrtaviaDocTest, ClosingFromTheStartMenuEndsTheLoadAndKeepsNoRecentFile) {
  CopyDemoMap({"a.dcm"});
  doc.mainMenuRunner = [&](std::u16string_view, OASettings&, std::u16string&) {
    doc.SaveOnClose();
    return 0;
  };
  doc.LoadMaps();
  EXPECT_TRUE(doc.Closed());
  EXPECT_TRUE(doc.mainScreenMenu.empty());
  EXPECT_FALSE(profile.Open()->Has("RecentFile"));
}

// The one game-input state: opened when wanted and closed, closed when open, and switched off
// whole (an open one given back first); the screens' own opening answers to the same state.
TEST_F(OrtaviaDocTest, TheGameInputOpensWhenWantedClosesWhenOpenAndSwitchesOffWhole) {
  const auto holds = [] { return platform::ShellServices().gameKeyHolds; };
  doc.CloseGameInput();
  doc.OpenGameInput();
  EXPECT_EQ(holds(), 0);
  doc.SetGameInputWanted(true);
  EXPECT_EQ(doc.useButtons, 2);
  EXPECT_EQ(holds(), 1);
  doc.OpenGameInput();
  EXPECT_FALSE(shellbase::OpenGameInput());
  EXPECT_EQ(holds(), 1);
  doc.CloseGameInput();
  EXPECT_EQ(doc.useButtons, 1);
  EXPECT_EQ(holds(), 0);
  EXPECT_TRUE(shellbase::OpenGameInput());
  shellbase::CloseGameInput();
  EXPECT_EQ(holds(), 0);

  // Refused by the device: wanted but closed.
  platform::ShellServices().gameKeysResult = false;
  doc.OpenGameInput();
  EXPECT_EQ(doc.useButtons, 1);
  platform::ShellServices().gameKeysResult = true;

  doc.SetGameInputWanted(true);
  ASSERT_EQ(holds(), 1);
  doc.SetGameInputWanted(false);
  EXPECT_EQ(doc.useButtons, 0);
  EXPECT_EQ(holds(), 0);
}

TEST_F(OrtaviaDocTest, TheCloseWorkRunsOnce) {
  CopyDemoMap({"a.dcm"});
  doc.showStartMenu = false;
  doc.LoadMaps();
  doc.SaveOnClose();
  EXPECT_TRUE(doc.Closed());
  EXPECT_EQ(context.MapTable().count, 0);
  EXPECT_EQ(profile.Open()->GetString("RecentFile", u""), folder.File(u"a.dcm"));
  store->SetInt("StartScale", 5);
  doc.SaveOnClose();
  EXPECT_EQ(store->GetInt("StartScale", 0), 5);
  EXPECT_EQ(platform::ShellServices().fullScreenCalls.back(), platform::kShellFullScreenOff);
}

TEST_F(OrtaviaDocTest, ResourceMessagesAndTheBox) {
  std::vector<std::pair<std::u16string, uint32_t>> shown;
  doc.messageAnswer = [&](std::u16string_view text, uint32_t flags) {
    shown.emplace_back(text, flags);
    return 6;
  };
  EXPECT_EQ(doc.ShowResourceMessage(12345, 16), -1);
  EXPECT_EQ(doc.ShowResourceMessage(143, 16), 6);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, u"Cannot open COM-port");
  EXPECT_EQ(shown[0].second, 16u);
}

TEST_F(OrtaviaDocTest, TheBoxUnansweredClosesAsCancelAndFullScreenComesBack) {
  testsupport::FakeClock clock;
  platform::fw::HeadlessDisplay display{platform::fw::DisplayConfig{240, 320}};
  testsupport::ScriptedApplication app{display, clock};
  app.stepMs = 500;
  doc.fullScreen = true;
  EXPECT_EQ(doc.ShowMessage(u"Hello", 48), platform::fw::kIdCancel);
  const auto& calls = platform::ShellServices().fullScreenCalls;
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front(), platform::kShellFullScreenOff);
  EXPECT_EQ(calls.back(), platform::kShellFullScreenOn);
}

TEST_F(OrtaviaDocTest, NotificationsEscapeOutsideTextAndKeepTheLink) {
  doc.PostNotification(u"Version:\r\n1.5 <b>\r\n<a href=\"cmd:32910\">http://x/?a=1&b=2</a>");
  ASSERT_EQ(doc.Notifications().size(), 1u);
  const Notification note = doc.Notifications()[0];
  EXPECT_EQ(doc.LinkAddress(), u"http://x/?a=1&b=2");
  EXPECT_EQ(note.text,
            u"Version:<br>1.5 &lt;b&gt;<br><a href=\"cmd:32910\">http://x/?a=1&amp;b=2</a>");
  EXPECT_EQ(note.page,
            u"<html><body><p><form method=\"POST\" action=><p align=right><input type=button "
            u"name='cmd:225' value='Close'></p><p>" +
                note.text + u"</p></body></html>");
  EXPECT_EQ(note.title, u"Notification");
  EXPECT_EQ(note.durationMs, kPostedNotificationMs);
  EXPECT_FALSE(note.forcedOnScreen);

  // A text without the link keeps the address; the counter is the identity's first field.
  std::vector<Notification> sunk;
  doc.notificationSink = [&](const Notification& n) { sunk.push_back(n); };
  doc.PostStartupNotification(u"<a href=\"cmd:1\">x</a>");
  ASSERT_EQ(sunk.size(), 1u);
  EXPECT_EQ(doc.LinkAddress(), u"http://x/?a=1&b=2");
  EXPECT_EQ(sunk[0].text, u"&lt;a href=&quot;cmd:1&quot;&gt;x&lt;/a&gt;");
  EXPECT_TRUE(sunk[0].forcedOnScreen);
  EXPECT_EQ(sunk[0].durationMs, 0u);
  const auto counter = [](const std::u16string& id) {
    return std::stoul(platform::Utf16ToUtf8(id.substr(1, 8)), nullptr, 16);
  };
  EXPECT_EQ(counter(sunk[0].identity), counter(note.identity) + 1);
  EXPECT_EQ(sunk[0].identity.substr(9), u"-3C1E-4C25-A7AD-91F6291BA6B8}");
}

TEST_F(OrtaviaDocTest, TheUpdateThreadHandsItsNoticesToTheUserInterface) {
  testsupport::FakeTrafficServer server(
      {UpdateScript({TrafficStep::SendU16(4), TrafficStep::ReadU16(),
                     TrafficStep::SendFramedPackage(u"n", 0, testsupport::Utf16LeBytes(u"Maps\r\nupdated")),
                     TrafficStep::ReadU16(), TrafficStep::SendU16(5)}),
       UpdateScript({TrafficStep::SendU16(5)})});
  UseServer(server.Port());
  context.updateResult = 77;
  // The first request also makes the thread: it is served though the thread was not yet waiting.
  doc.StartMapUpdate();
  ASSERT_TRUE(doc.WaitForUpdates(1, kWaitMs));
  EXPECT_FALSE(doc.UpdateBusy());
  EXPECT_EQ(context.updateResult.load(), 0u);
  EXPECT_TRUE(doc.Notifications().empty());
  doc.RunPostedWork();
  ASSERT_EQ(doc.Notifications().size(), 1u);
  EXPECT_EQ(doc.Notifications()[0].text, u"Maps<br>updated");
  // The thread waits for the next request.
  doc.StartMapUpdate();
  ASSERT_TRUE(doc.WaitForUpdates(2, kWaitMs));
  EXPECT_TRUE(server.WaitDone());
  EXPECT_EQ(context.DrawingBusy(), kDrawingBusyDone);
}

// A refresh against a server that refuses the connection: with "Warn about connection errors"
// on, the context is asked to tell the driver; with it off, nothing is told.
TEST_F(OrtaviaDocTest, AFailedDownloadIsToldOnlyWithTheWarningOn) {
  testsupport::FakeContextHost host;
  context.SetHost(&host);
  {
    platform::TcpListener refusing;
    ASSERT_TRUE(refusing.Listen());
    UseServer(refusing.Port());
  }
  struct Case {
    bool warn;
    size_t told;
  };
  const Case cases[] = {{false, 0}, {true, 1}};
  uint32_t done = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warn);
    doc.warnErrorUpdate = c.warn;
    doc.StartMapUpdate();
    ASSERT_TRUE(doc.WaitForUpdates(++done, kWaitMs));
    size_t told = 0;
    for (const auto& posted : host.posted) {
      told += posted.message == kMsgTellDriver && posted.wParam == kTellUpdateFailed;
    }
    EXPECT_EQ(told, c.told);
    host.posted.clear();
  }
  doc.SaveOnClose();
  context.SetHost(nullptr);
}

// A jam file that arrives whole but is not kept is a failed refresh too: refused by the jam
// reader (damaged by the server) or not written (the program folder full). With "Warn about
// connection errors" on the driver is told once; the old jam file stays and no reload is asked.
TEST_F(OrtaviaDocTest, AJamFileNotKeptIsAFailedRefreshAndTheOldJamsStay) {
  testsupport::FakeContextHost host;
  context.SetHost(&host);
  doc.warnErrorUpdate = true;
  constexpr rlim_t kFullAt = 64 * 1024;
  mapwriter::JamFileWriter small;
  small.Kind('M').Version(3).Name("democity").MapVersion(7);
  for (int32_t road = 1; road <= 20; ++road) small.Record({road, 8, 8, 0.0, 0});
  const std::string oldJam = small.Bytes();
  mapwriter::JamFileWriter big;
  big.Kind('M').Version(3).Name("democity").MapVersion(7);
  for (int32_t road = 1; road <= 4000; ++road) big.Record({road, 20, -1, 0.0, 0});
  const std::string bigJam = big.Bytes();
  ASSERT_GT(bigJam.size(), kFullAt);
  const struct {
    const char* label;
    std::string sent;
    bool full;
  } cases[] = {
      {"damaged by the server", oldJam.substr(0, oldJam.size() - 7), false},
      {"the folder full", bigJam, true},
  };
  uint32_t done = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"democity.jam"), oldJam));
    testsupport::FakeTrafficServer server(
        {UpdateScript({TrafficStep::SendU16(3), TrafficStep::ReadU16(),
                       TrafficStep::SendFramedPackage(u"democity.jam", 1700000000,
                                                      {c.sent.begin(), c.sent.end()}),
                       TrafficStep::SendU16(5)})});
    UseServer(server.Port());
    {
      struct rlimit old {};
      getrlimit(RLIMIT_FSIZE, &old);
      const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
      if (c.full) {
        struct rlimit limit = old;
        limit.rlim_cur = kFullAt;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
      }
      doc.StartMapUpdate();
      const bool ended = doc.WaitForUpdates(++done, kWaitMs);
      setrlimit(RLIMIT_FSIZE, &old);
      std::signal(SIGXFSZ, oldHandler);
      ASSERT_TRUE(ended);
    }
    EXPECT_TRUE(server.WaitDone());
    EXPECT_EQ(server.Records().at(0).failure, "");
    size_t told = 0;
    for (const auto& posted : host.posted) {
      told += posted.message == kMsgTellDriver && posted.wParam == kTellUpdateFailed;
    }
    EXPECT_EQ(told, 1u);
    host.posted.clear();
    EXPECT_EQ(testsupport::ReadFileText(folder.File(u"democity.jam")), oldJam);
    EXPECT_EQ(context.updateResult.load(), 0u);
    EXPECT_EQ(context.DrawingBusy(), kDrawingBusyFailed);
  }
  doc.SaveOnClose();
  context.SetHost(nullptr);
}

TEST_F(OrtaviaDocTest, ClosingCancelsADownloadAndJoinsEveryThread) {
  testsupport::FakeTrafficServer server({UpdateScript({TrafficStep::Stall()})});
  UseServer(server.Port());
  context.StartSimulation({1.0, 0.5}, 10.0, 90.0);
  ASSERT_EQ(context.StartGps(), 1);
  std::atomic<bool> release{false};
  doc.showStartMenu = true;
  doc.starterBody = [&](OrtaviaContext&) {
    while (!release.load()) std::this_thread::yield();
  };
  doc.mainMenuRunner = [&](std::u16string_view, OASettings&, std::u16string&) {
    release = true;
    return 0;
  };
  doc.LoadMaps();
  doc.StartMapUpdate();
  // The download is under way: the server holds the connection and answers nothing more.
  ASSERT_TRUE(server.WaitBytes(4 + 1));
  doc.SaveOnClose();
  EXPECT_FALSE(doc.UpdateThreadMade());
  EXPECT_FALSE(doc.UpdateBusy());
  EXPECT_EQ(doc.UpdatesDone(), 1u);
  EXPECT_EQ(context.GetPortState(), 0);
  EXPECT_EQ(context.DrawingBusy(), kDrawingBusyFailed);
  // A request after the close starts nothing.
  doc.StartMapUpdate();
  EXPECT_FALSE(doc.UpdateThreadMade());
}

TEST_F(OrtaviaDocTest, TheJamRefresh) {
  // Without a login, or with the jam switch off, the refresh command does nothing.
  doc.RefreshJamsNow();
  EXPECT_FALSE(doc.UpdateThreadMade());
  doc.login = u"user";
  context.reportInterval = 0;
  doc.RefreshJamsNow();
  EXPECT_FALSE(doc.UpdateThreadMade());

  // With the GPS running the refresh timer is armed for the period.
  {
    platform::TcpListener closed;
    ASSERT_TRUE(closed.Listen());
    UseServer(closed.Port());
  }
  context.StartSimulation({1.0, 0.5}, 10.0, 90.0);
  ASSERT_EQ(context.StartGps(), 1);
  doc.RefreshJams();
  EXPECT_TRUE(doc.UpdateThreadMade());
  EXPECT_EQ(context.ViewTimerPeriod(kJamRefreshTimerId), 3u * 60000u);
  const int64_t ahead = doc.nextJamRefreshS - GetLocalTimeT();
  EXPECT_GE(ahead, 3 * 60 + kJamRefreshMarginS - 1);
  EXPECT_LE(ahead, 3 * 60 + kJamRefreshMarginS);
  ASSERT_TRUE(doc.WaitForUpdates(1, kWaitMs));
  // Without the GPS the timer stays off.
  context.StopGps();
  doc.RefreshJams();
  EXPECT_EQ(context.ViewTimerPeriod(kJamRefreshTimerId), 0u);
  ASSERT_TRUE(doc.WaitForUpdates(2, kWaitMs));
}

}  // namespace ortavia_doc_test
}  // namespace shell
