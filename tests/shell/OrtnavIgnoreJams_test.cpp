// "Ignore jams" holds across a jam download: the demo city with its jam file (the avenue jammed
// both ways), a route held across the jammed avenue, and the update service of the loopback
// traffic server serving the same jams. The user switches the jams on ("Avoid jams", main menu,
// "Settings: map and route"): the route detours; off again ("Ignore jams"): the route takes the
// avenue. Then "Refresh jams" (main menu, "Information") downloads the jam file while the jams
// are ignored: it is stored, and the jams stay off and the route on the avenue. Switched on
// again, the detour comes back.
//
// The route is seen in the frames: the day palette's route line is pure yellow, drawn over the
// map, and the view does not move between the frames (no GPS).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "tests/support/program/OrtnavHeadlessRun.h"
#include "tools/traffic-server/UpdateService.h"
#include "traffic/LoginScramble.h"

namespace shell {
namespace ignore_jams_test {
namespace {

namespace fs = std::filesystem;
using testsupport::OrtnavHeadlessRun;

constexpr uint32_t kDayRouteColour = 0xFFFF00;
// Between two looks of the serving thread at its stop flag.
constexpr uint32_t kAcceptSliceMs = 100;

// The start menu closed ("Map"), then a route from the map: a tap on King Street north-east of
// the roundabout and the marker's "Start here"; the finish is the profile's, on the avenue
// south-west of the roundabout. Without jams the route goes round the roundabout and down the
// avenue.
constexpr char kRoute[] =
    "await idle 20000\n"
    "tap item closedlg\n"
    "await idle 20000\n"
    "tap 215 75\n"
    "await idle 1000\n"
    "tap 40 200\n"
    "await route 20000\n"
    "frame plain\n";
// The jam switch as a user reaches it: the menu button, "Menu", the pages from "Destination" to
// "Settings: map and route", its "Avoid jams" / "Ignore jams" item (a switch: it closes the menu).
constexpr char kJamSwitch[] =
    "tap 20 295\n"
    "tap item allscreens\n"
    "tap item finish\n"
    "tap item NextPage\n"
    "tap item NextPage\n"
    "tap item NextPage\n"
    "tap item NextPage\n"
    "tap item rs_jams\n"
    "await route 20000\n";
// "Refresh jams" on the main menu's "Information" screen, and the download it starts.
constexpr char kRefreshJams[] =
    "tap 20 295\n"
    "tap item allscreens\n"
    "tap item tel_info\n"
    "tap item rs_refresh\n"
    "await downloads 1 60000\n"
    "await route 20000\n";

// The pixel positions of the route line.
std::vector<size_t> RoutePixels(const std::vector<uint32_t>& frame) {
  std::vector<size_t> at;
  for (size_t i = 0; i < frame.size(); ++i) {
    if (frame[i] == kDayRouteColour) at.push_back(i);
  }
  return at;
}

// The share (0..1) of the two route lines' pixels that both have.
double RouteOverlap(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  const std::vector<size_t> pa = RoutePixels(a);
  const std::vector<size_t> pb = RoutePixels(b);
  std::vector<size_t> both;
  std::set_intersection(pa.begin(), pa.end(), pb.begin(), pb.end(), std::back_inserter(both));
  const size_t either = pa.size() + pb.size() - both.size();
  return either == 0 ? 1.0 : static_cast<double>(both.size()) / static_cast<double>(either);
}

TEST(OrtnavIgnoreJamsTest, IgnoredJamsStayIgnoredAcrossADownloadAndComeBackWhenSwitchedOn) {
  OrtnavHeadlessRun run(ORTNAV_PROGRAM_FOLDER_DIR);
  ASSERT_FALSE(run.ReadProgramFile("democity.jam").empty()) << "no demo jam file";

  // The update service on loopback, serving the demo city's jams to one login.
  const fs::path served = fs::path(run.Base()) / "served";
  fs::create_directories(served);
  fs::copy_file(fs::path(ORTNAV_PROGRAM_FOLDER_DIR) / "traffic" / "democity.jam",
                served / "democity.jam");
  trafficserver::UpdateServiceOptions options;
  options.folder = platform::Utf8ToUtf16(served.string() + "/");
  options.login = u"driver";
  options.password = u"secret";
  trafficserver::UpdateService service(options);
  ASSERT_TRUE(service.Listen(0));
  const uint16_t port = service.Port();
  std::atomic<bool> stop{false};
  std::mutex servedMutex;
  std::vector<trafficserver::UpdateConversationReport> conversations;
  std::thread serving([&] {
    while (!stop.load()) {
      trafficserver::UpdateConversationReport report;
      if (!service.ServeOne(kAcceptSliceMs, &report)) continue;
      std::lock_guard<std::mutex> lock(servedMutex);
      conversations.push_back(std::move(report));
    }
  });

  {
    platform::SettingsStore profile(platform::Utf8ToUtf16(run.options.profile));
    profile.SetString("UpdServer", u"127.0.0.1");
    profile.SetInt("UpdPort", port);
    profile.SetString("UpdLogin",
                      traffic::ScrambleLogin(u"driver", u"secret", traffic::kDefaultLoginKey));
    // The finish on the avenue south-west of the roundabout (radians times 10^8).
    profile.SetInt("FinishLat", 97300360);
    profile.SetInt("FinishLon", 65656319);
    ASSERT_TRUE(profile.Flush());
  }
  const int status =
      run.Run(std::string(kRoute) + kJamSwitch + "frame detour\n" + kJamSwitch + "frame ignored\n" +
              kRefreshJams + "frame downloaded\n" + kJamSwitch + "frame again\nclose\n");
  stop.store(true);
  serving.join();
  ASSERT_EQ(status, kExitOk);

  // One download, of the jam file, which the program took (its confirmation).
  {
    std::lock_guard<std::mutex> lock(servedMutex);
    ASSERT_EQ(conversations.size(), 1u);
    EXPECT_EQ(conversations[0].failure, "");
    EXPECT_GE(conversations[0].taken, 1);
    EXPECT_NE(
        std::find(conversations[0].files.begin(), conversations[0].files.end(), u"democity.jam"),
        conversations[0].files.end());
  }

  const std::vector<uint32_t> plain = run.Frame("plain");
  const std::vector<uint32_t> detour = run.Frame("detour");
  const std::vector<uint32_t> ignored = run.Frame("ignored");
  const std::vector<uint32_t> downloaded = run.Frame("downloaded");
  const std::vector<uint32_t> again = run.Frame("again");
  for (const auto* frame : {&plain, &detour, &ignored, &downloaded, &again}) {
    ASSERT_GT(RoutePixels(*frame).size(), 200u);
  }
  // The jams change the route; ignored, it is the plain one again, and stays so after the
  // download; switched on, the detour is back.
  EXPECT_LT(RouteOverlap(plain, detour), 0.6);
  EXPECT_GT(RouteOverlap(plain, ignored), 0.9);
  EXPECT_GT(RouteOverlap(ignored, downloaded), 0.9);
  EXPECT_LT(RouteOverlap(downloaded, detour), 0.6);
  EXPECT_GT(RouteOverlap(detour, again), 0.9);
  // The switch the close kept: on.
  platform::SettingsStore stored(platform::Utf8ToUtf16(run.options.profile));
  EXPECT_EQ(stored.GetInt("JamsApplyed", 0), 1);
}

}  // namespace
}  // namespace ignore_jams_test
}  // namespace shell
