// The login manager's sleep signal, sent on a private bus started by the test, reaches the power
// notification queues; the same signal from anyone else does not.
#include "platform/sleep/SleepSignalWatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/Power.h"
#include "tests/support/program/PrivateBus.h"
#include "tests/support/program/TempFolder.h"

namespace sleep_signal_watcher_test {

using namespace platform;
using testsupport::BusPeer;
using testsupport::PrivateBus;

namespace {

// The watcher believes a sleep signal only from the connection that currently owns this bus name.
constexpr const char* kLogin = "org.freedesktop.login1";
// Generous: nothing here should take more than a moment, but a loaded machine under a sanitizer
// may.
constexpr uint32_t kArrivalMs = 20000;

enum class Got { Suspend, Resume, OtherNotification, Nothing };

std::ostream& operator<<(std::ostream& out, Got got) {
  // The names follow the order of Got, so a failed comparison prints a readable value.
  static const char* const kNames[] = {"suspend", "resume", "another notification", "nothing"};
  return out << kNames[static_cast<int>(got)];
}

// Turns one Wait into a Got. A timeout or a stop becomes Nothing, and suspend is checked before
// the kind. The default wait allows kArrivalMs, while 0 only looks without waiting.
Got Next(PowerNotificationQueue& queue, uint32_t timeoutMs = kArrivalMs) {
  PowerNotification notification;
  if (queue.Wait(notification, timeoutMs) != PowerNotificationQueue::WaitResult::Notification) {
    return Got::Nothing;
  }
  if (IsSuspendNotification(notification)) return Got::Suspend;
  if (notification.kind == PowerNotificationKind::Resume) return Got::Resume;
  return Got::OtherNotification;
}

// The unique name of the connection that is neither of the peers: the watcher's.
std::string WatcherName(BusPeer& peer, const std::vector<std::string>& peers) {
  // Returns the first connection on the bus that is not one of the given peers, or an empty name
  // when there is none.
  for (const std::string& name : peer.UniqueNames()) {
    if (std::find(peers.begin(), peers.end(), name) == peers.end()) return name;
  }
  return {};
}

// Collects the debug output, from whichever thread writes it.
struct DebugLines {
  DebugLines() {
    // The sink is replaced for the life of this object and cleared with an empty function in the
    // destructor. Lines are added under the mutex because the watcher's thread writes them.
    SetDebugOutputSink([this](std::string_view text) {
      std::lock_guard lock(mutex);
      lines.emplace_back(text);
    });
  }
  ~DebugLines() { SetDebugOutputSink({}); }
  std::vector<std::string> Lines() {
    std::lock_guard lock(mutex);
    return lines;
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

}  // namespace

TEST(SleepSignalWatcher, SuspendAndResumeArriveFromTheLoginManagerWhicheverStartsFirst) {
  for (const bool loginManagerFirst : {true, false}) {
    SCOPED_TRACE(loginManagerFirst ? "login manager first" : "watcher first");
    PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    // Makes the watcher find this private bus as the system bus.
    bus.UseAsSystemBus();
    BusPeer login(bus.Address());
    ASSERT_TRUE(login.Connected());
    if (loginManagerFirst) {
      ASSERT_TRUE(login.OwnName(kLogin));
    }

    // The queue is requested before the watcher starts, so no notification the watcher hands on
    // can come before it.
    auto queue = RequestPowerNotifications(kPowerNotifyTransitionAndResume);
    SleepSignalWatcher watcher;
    std::string why;
    ASSERT_TRUE(watcher.Start(why)) << why;
    EXPECT_TRUE(watcher.Running());
    if (!loginManagerFirst) {
      ASSERT_TRUE(login.OwnName(kLogin));
    }

    // PrepareForSleep(true) arrives as a suspend and PrepareForSleep(false) as a resume.
    ASSERT_TRUE(login.SendPrepareForSleep(true));
    EXPECT_EQ(Next(*queue), Got::Suspend);
    ASSERT_TRUE(login.SendPrepareForSleep(false));
    EXPECT_EQ(Next(*queue), Got::Resume);

    watcher.Stop();
    EXPECT_FALSE(watcher.Running());
    // Stopped, it hands nothing on.
    ASSERT_TRUE(login.SendPrepareForSleep(true));
    EXPECT_EQ(Next(*queue, 0), Got::Nothing);
  }
}

TEST(SleepSignalWatcher, TheSignalFromAnyoneButTheNameOwnerIsIgnored) {
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
  bus.UseAsSystemBus();
  BusPeer login(bus.Address());
  BusPeer impostor(bus.Address());
  ASSERT_TRUE(login.Connected() && impostor.Connected());
  ASSERT_TRUE(login.OwnName(kLogin));
  auto queue = RequestPowerNotifications(kPowerNotifyTransitionAndResume);
  SleepSignalWatcher watcher;
  std::string why;
  ASSERT_TRUE(watcher.Start(why)) << why;
  // The watcher's connection is the one that is neither the login manager nor the impostor, so the
  // impostor can address it directly.
  const std::string watcherName = WatcherName(login, {login.UniqueName(), impostor.UniqueName()});
  ASSERT_FALSE(watcherName.empty());

  // Each attempt is routed before the login manager's resume that follows it, so a suspend
  // taken would come first.
  struct Attempt {
    const char* label;
    bool (*send)(BusPeer& impostor, const std::string& watcher);
  };
  const Attempt attempts[] = {
      {"to everyone",
       [](BusPeer& peer, const std::string&) { return peer.SendPrepareForSleep(true); }},
      {"to the watcher alone",
       [](BusPeer& peer, const std::string& to) {
         return peer.SendPrepareForSleep(true, to.c_str());
       }},
      {"after a forged change of the name's owner",
       [](BusPeer& peer, const std::string& to) {
         // The impostor sends a NameOwnerChanged of its own, straight to the watcher, naming
         // itself as the new owner. It then tries the signal both directly and to everyone.
         return peer.SendNameOwnerChanged(to.c_str(), kLogin, peer.UniqueName().c_str()) &&
                peer.SendPrepareForSleep(true, to.c_str()) && peer.SendPrepareForSleep(true);
       }},
  };
  for (const Attempt& attempt : attempts) {
    SCOPED_TRACE(attempt.label);
    ASSERT_TRUE(attempt.send(impostor, watcherName));
    // The real owner's resume marks the end of each attempt, so a suspend taken from the impostor
    // would come out of Next first.
    ASSERT_TRUE(login.SendPrepareForSleep(false));
    EXPECT_EQ(Next(*queue), Got::Resume);
  }

  // A former owner is not believed either once the name has gone.
  ASSERT_TRUE(login.ReleaseName(kLogin));
  // Now the impostor owns the name, so its resume is believed while the former owner's suspend is
  // not, and nothing else is queued.
  ASSERT_TRUE(impostor.OwnName(kLogin));
  ASSERT_TRUE(login.SendPrepareForSleep(true));
  ASSERT_TRUE(impostor.SendPrepareForSleep(false));
  EXPECT_EQ(Next(*queue), Got::Resume);
  EXPECT_EQ(Next(*queue, 0), Got::Nothing);
}

TEST(SleepSignalWatcher, WithoutABusStartSaysWhyAndStopsCleanly) {
  testsupport::TempFolder folder;
  // The address names a socket path that does not exist inside the temporary folder, so no bus can
  // be reached.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + folder.NativePath() + "none").c_str(), 1);
  SleepSignalWatcher watcher;
  std::string why;
  EXPECT_FALSE(watcher.Start(why));
  EXPECT_NE(why.find("no system bus"), std::string::npos) << why;
  EXPECT_FALSE(watcher.Running());
  // Stop on a watcher that never started returns, and does so again on a second call.
  watcher.Stop();
  watcher.Stop();
  // One start a watcher.
  EXPECT_FALSE(watcher.Start(why));
  // Cleared so that this address does not stay in the process for the tests that follow.
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

TEST(SleepSignalWatcher, ABusThatGoesAwayEndsTheThreadWithOneLine) {
  DebugLines debug;
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
  bus.UseAsSystemBus();
  SleepSignalWatcher watcher;
  std::string why;
  ASSERT_TRUE(watcher.Start(why)) << why;
  // The bus goes away under a running watcher. The loop then polls Running every 5 ms for at most
  // kArrivalMs.
  bus.Stop();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kArrivalMs);
  while (watcher.Running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(watcher.Running());
  watcher.Stop();
  const std::vector<std::string> lines = debug.Lines();
  // The lost bus is told in exactly one debug line, and the Stop that follows adds none.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("lost the system bus"), std::string::npos) << lines[0];
}

}  // namespace sleep_signal_watcher_test
