// Suspend and resume reach the running program from the system bus: ortnav runs against a
// private bus on which the test plays the login manager, whose PrepareForSleep(true) and
// PrepareForSleep(false) the program turns into its own suspend and resume; the script waits
// until the main frame has handled a resume, then closes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/program/ErrorLogLines.h"
#include "tests/support/program/OrtnavHeadlessRun.h"
#include "tests/support/program/PrivateBus.h"

namespace shell {
namespace suspend_resume_test {
namespace {

using testsupport::BusPeer;
using testsupport::PrivateBus;

constexpr const char* kLogin = "org.freedesktop.login1";
// Between two sleep-and-wake pairs: the program's subscription is made at a moment the test
// cannot see, so the pair is sent again until the run has seen one.
constexpr auto kPairInterval = std::chrono::milliseconds(500);

bool Logged(const char* text) {
  for (const std::string& line : testsupport::ErrorLogLines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(OrtnavSuspendResumeTest, TheLoginManagersSleepAndWakeAreHandledByTheRunningProgram) {
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
  bus.UseAsSystemBus();
  testsupport::OrtnavHeadlessRun run(ORTNAV_PROGRAM_FOLDER_DIR);

  // The login manager, on a thread of its own for as long as the run lasts.
  std::atomic<bool> runEnded{false};
  std::atomic<bool> owned{false};
  std::atomic<int> pairs{0};
  std::thread login([&] {
    BusPeer peer(bus.Address());
    if (!peer.Connected() || !peer.OwnName(kLogin)) return;
    owned.store(true);
    while (!runEnded.load()) {
      if (peer.SendPrepareForSleep(true) && peer.SendPrepareForSleep(false)) pairs.fetch_add(1);
      const auto next = std::chrono::steady_clock::now() + kPairInterval;
      while (!runEnded.load() && std::chrono::steady_clock::now() < next) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  });

  // The resume is awaited while the start menu is still up, before the map view's first paint:
  // the frame must hear it then too.
  const int status = run.Run(
      "await idle 20000\nawait resumed 60000\ntap item closedlg\nawait idle 20000\nclose\n");
  runEnded.store(true);
  login.join();
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");

  EXPECT_TRUE(owned.load());
  EXPECT_GT(pairs.load(), 0);
  ASSERT_EQ(status, kExitOk);
  // The run found the bus, and the resume re-opened what it had to without failing.
  EXPECT_FALSE(Logged("suspend and resume go unnoticed")) << testsupport::ErrorLogText();
  EXPECT_FALSE(Logged("power resume failure")) << testsupport::ErrorLogText();
}

}  // namespace
}  // namespace suspend_resume_test
}  // namespace shell
