// A drive with every thread of the program at work, for the ThreadSanitizer build to watch (the
// program runs in this test's process): the GPS button's port search finds a receiver that
// sends a fix every tenth of a second, the traffic worker downloads the demo city's jams from
// the update service on loopback and applies them ("Applying jams..." over the map) while the
// view follows the car ("Refresh jams" from the menu applies them on the interface thread too),
// the receiver is unplugged and plugged in again on the same device path, and the view follows
// the car as it drives on after the re-plug. The run waits for conditions
// (a fix, following, a download served, metres driven), never for fixed times.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "tests/support/builders/NmeaBuilder.h"
#include "tests/support/program/OrtnavHeadlessRun.h"
#include "tests/support/program/PluggableReceiver.h"
#include "tools/traffic-server/UpdateService.h"
#include "traffic/LoginScramble.h"

namespace shell {
namespace {

using namespace std::chrono_literals;

constexpr double kLatitude = 55.7495;
constexpr double kWestLongitude = 37.6100;
// Some 940 m east of the drive's start, still in the demo city: reached only after the re-plug,
// in kLegFixes fixes, and driven back and forth from then on.
constexpr double kEastLongitude = 37.6250;
constexpr int kLegFixes = 50;
// Before the unplug the car creeps east (some 2 m a fix) and stops after 50 fixes.
constexpr double kCreepPerFixDeg = 0.00003;
constexpr int kCreepFixes = 50;
// How long the receiver waits for the first download before it is unplugged anyway (the test
// then fails on the count of downloads), and the bound of every other wait.
constexpr auto kPatience = 180s;
constexpr auto kFixInterval = 100ms;
constexpr int kRefreshes = 8;

// One GGA and one RMC at a position; the receiver's clock moves a second a fix.
std::string FixSentences(double longitude, int second) {
  char time[32];
  std::snprintf(time, sizeof time, "%02d%02d%02d.00", 10 + second / 3600 % 12, second / 60 % 60,
                second % 60);
  testsupport::GgaFields gga;
  gga.time = time;
  gga.latitudeDeg = kLatitude;
  gga.longitudeDeg = longitude;
  testsupport::RmcFields rmc;
  rmc.time = time;
  rmc.latitudeDeg = kLatitude;
  rmc.longitudeDeg = longitude;
  rmc.speedKnots = 20.0;
  rmc.courseDeg = 90.0;
  rmc.date = "151226";
  return testsupport::GgaSentence(gga) + "\r\n" + testsupport::RmcSentence(rmc) + "\r\n";
}

// The update service on a free loopback port, serving conversations on a thread of its own.
class LoopbackUpdateServer {
 public:
  explicit LoopbackUpdateServer(trafficserver::UpdateServiceOptions options)
      : m_service(std::move(options)) {
    if (!m_service.Listen(0)) return;
    m_thread = std::thread([this] {
      while (!m_stop.load()) {
        trafficserver::UpdateConversationReport report;
        if (m_service.ServeOne(200, &report) && !report.files.empty()) ++m_downloads;
      }
    });
  }
  ~LoopbackUpdateServer() {
    m_stop.store(true);
    if (m_thread.joinable()) m_thread.join();
  }
  uint16_t Port() const { return m_service.Port(); }
  int Downloads() const { return m_downloads.load(); }

 private:
  trafficserver::UpdateService m_service;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_downloads{0};
  std::thread m_thread;
};

// The receiver's side: fixes every kFixInterval, unplugged once the server has served a
// download, plugged in again at once, then fixes between the two ends until told to stop.
class DrivingReceiver {
 public:
  DrivingReceiver(const std::string& path, const LoopbackUpdateServer& server)
      : m_receiver(path), m_server(server) {}
  ~DrivingReceiver() { Stop(); }

  bool Start() {
    if (!m_receiver.Plug()) return false;
    m_thread = std::thread([this] { Drive(); });
    return true;
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }
  bool Replugged() const { return m_replugged.load(); }

 private:
  // Waits one fix interval; false when told to stop.
  bool Pause() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_cv.wait_for(lock, kFixInterval, [this] { return m_stop; });
  }
  void Drive() {
    const auto unplugBy = std::chrono::steady_clock::now() + kPatience;
    int second = 0;
    int fixes = 0;
    while (m_server.Downloads() == 0 && std::chrono::steady_clock::now() < unplugBy) {
      const double longitude = kWestLongitude + kCreepPerFixDeg * std::min(fixes++, kCreepFixes);
      if (!m_receiver.Write(FixSentences(longitude, second++)) || !Pause()) return;
    }
    m_receiver.Unplug();
    if (!m_receiver.Plug()) return;
    m_replugged.store(true);
    // Then between the two ends and back (some 20 m a fix), so that however late the run
    // begins its last await, the car drives 500 m and more after it.
    const auto endBy = std::chrono::steady_clock::now() + 2 * kPatience;
    for (int fix = 0; std::chrono::steady_clock::now() < endBy; ++fix) {
      const int along = fix % (2 * kLegFixes);
      const int fromWest = along < kLegFixes ? along : 2 * kLegFixes - along;
      const double longitude =
          kWestLongitude + (kEastLongitude - kWestLongitude) * fromWest / kLegFixes;
      if (!m_receiver.Write(FixSentences(longitude, second++)) || !Pause()) return;
    }
  }

  testsupport::PluggableReceiver m_receiver;
  const LoopbackUpdateServer& m_server;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_stop = false;
  std::atomic<bool> m_replugged{false};
};

TEST(OrtnavThreadedDriveTest, JamDownloadsAndAReplugWhileFollowingTheCar) {
  testsupport::OrtnavHeadlessRun run(ORTNAV_PROGRAM_FOLDER_DIR);
  trafficserver::UpdateServiceOptions options;
  options.folder = platform::Utf8ToUtf16(std::string(ORTNAV_PROGRAM_FOLDER_DIR) + "/traffic/");
  options.login = u"driver";
  options.password = u"secret";
  LoopbackUpdateServer server(options);
  ASSERT_NE(server.Port(), 0);
  {
    platform::SettingsStore profile(platform::Utf8ToUtf16(run.options.profile));
    profile.SetString("UpdServer", u"127.0.0.1");
    profile.SetInt("UpdPort", server.Port());
    profile.SetString("UpdLogin", traffic::ScrambleLogin(options.login, options.password,
                                                         traffic::kDefaultLoginKey));
    ASSERT_TRUE(profile.Flush());
  }
  DrivingReceiver receiver(run.Base() + "/gps", server);
  ASSERT_TRUE(receiver.Start());
  run.SetGpsPort(run.Base() + "/gps");

  // The start menu closed, the GPS button (the bottom row's middle cell); while the view follows
  // the car, "Refresh jams" from the menu (its button at the bottom left) a few times, each
  // applying the jams on this thread with the caption over the map; then the car followed over
  // 500 m, which it drives only after the re-plug.
  std::string script =
      "answer menu StartUp1\nawait idle 60000\nawait answered 60000\ntap 120 293\n"
      "await gps-fix 180000\nawait following 180000\n";
  for (int refresh = 0; refresh < kRefreshes; ++refresh) {
    script += "answer menu StartUp1 rs_refresh\ntap 26 293\nawait answered 60000\n";
  }
  script += "await moved 500 360000\nframe east\nclose\n";
  const int status = run.Run(script);
  receiver.Stop();
  ASSERT_EQ(status, kExitOk);
  EXPECT_GE(server.Downloads(), 1);
  EXPECT_TRUE(receiver.Replugged());
  EXPECT_FALSE(run.Frame("east").empty());
}

}  // namespace
}  // namespace shell
