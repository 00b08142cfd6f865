// The system's own suspend and resume, from a login manager on a private bus started by the
// test, through the program's power handling: guidance paused while asleep and given back on
// waking; and the run's start connecting to the system bus, or saying once that there is none.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/sleep/SleepSignalWatcher.h"
#include "tests/support/program/ErrorLogLines.h"
#include "tests/support/program/OrtnavHeadlessRun.h"
#include "tests/support/program/PrivateBus.h"
#include "tests/support/program/ShellDocument.h"
#include "tests/support/program/TempFolder.h"

namespace sleep_signals_test {

using testsupport::BusPeer;
using testsupport::PrivateBus;

namespace {

constexpr const char* kLogin = "org.freedesktop.login1";
// Waking waits a second for storage to come back; the rest is a generous bound for a loaded
// machine under a sanitizer.
constexpr auto kBound = std::chrono::seconds(30);

template <class Condition>
bool Within(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

size_t UnnoticedLines() {
  size_t n = 0;
  for (const std::string& line : testsupport::ErrorLogLines()) {
    if (line.find("suspend and resume go unnoticed") != std::string::npos) ++n;
  }
  return n;
}

}  // namespace

TEST(SleepSignals, SleepPausesGuidanceAndWakingGivesItBack) {
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
  bus.UseAsSystemBus();
  BusPeer login(bus.Address());
  ASSERT_TRUE(login.Connected());
  ASSERT_TRUE(login.OwnName(kLogin));

  testsupport::ShellDocument<> shell;
  shell::OrtaviaContext& context = shell.context;
  ASSERT_TRUE(context.PowerThreadRunning());
  context.busy = 0;
  platform::SleepSignalWatcher watcher;
  std::string why;
  ASSERT_TRUE(watcher.Start(why)) << why;

  ASSERT_TRUE(login.SendPrepareForSleep(true));
  EXPECT_TRUE(Within([&] { return context.Suspended(); }));
  EXPECT_EQ(context.busy.load(), 1);
  ASSERT_TRUE(login.SendPrepareForSleep(false));
  EXPECT_TRUE(Within([&] { return !context.Suspended(); }));
  EXPECT_EQ(context.busy.load(), 0);
  EXPECT_NE(context.ResumeTick(), 0u);

  watcher.Stop();
  shell.StopWorkers();
}

TEST(SleepSignals, TheRunConnectsToTheSystemBusOrSaysOnceThatThereIsNone) {
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
  testsupport::TempFolder nowhere;
  struct Case {
    const char* label;
    std::string address;
    size_t lines;
  };
  const Case cases[] = {
      {"a private bus", bus.Address(), 0},
      {"no bus", "unix:path=" + nowhere.NativePath() + "none", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", c.address.c_str(), 1);
    testsupport::OrtnavHeadlessRun run(ORTNAV_PROGRAM_FOLDER_DIR);
    const size_t threads = testsupport::ProcessThreadBaseline();
    EXPECT_EQ(run.Run("await idle 10000\nclose\n"), shell::kExitOk);
    EXPECT_EQ(UnnoticedLines(), c.lines) << testsupport::ErrorLogText();
    // The watcher's thread ended with the run.
    EXPECT_TRUE(Within([&] { return testsupport::ProcessThreadCount() <= threads; }));
  }
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace sleep_signals_test
