// The search for a GPS receiver over the serial ports: a receiver on port 3 at 4800 baud is
// found on the search's third candidate, a port that stays silent is given its ten steps, a
// receiver that appears seconds after the search began is found by a later round, one that
// speaks at a turn's last step while the view is held is found in that turn, one whose bytes
// wait for a starved reader at the turn's end keeps its turn until they are taken, and a search
// with no receiver anywhere repeats its rounds for the search time, then tells the user in the
// interface language and ends with no port set; only a port with something at its path shows
// its caption while it is tried.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/jContextLock.h"
#include "platform/serial/PseudoTerminal.h"
#include "platform/serial/SerialPortTable.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/fakes/FakeContextHost.h"
#include "tests/support/program/ShellDocument.h"
#include "tests/support/builders/NmeaBuilder.h"
#include "tests/support/program/PluggableReceiver.h"
#include "tests/support/skin/DefaultSkinSession.h"

namespace shell {
namespace {

constexpr uint32_t kWaitMs = 20000;
constexpr int kReceiverPort = 3;

// Read passes are counted and waitable; the opening's pauses take no time.
class PortContext : public OrtaviaContext {
 public:
  using OrtaviaContext::OrtaviaContext;
  ~PortContext() override {
    StopGps();
    StopPowerThread();
  }
  int ReadNmea() override {
    {
      // A held reader stands as a thread the machine gives no time, until let go or stopped.
      std::unique_lock<std::mutex> lock(m_mutex);
      while (m_readerHeld && gpsRunning.load() != 0) {
        m_cv.wait_for(lock, std::chrono::milliseconds(10));
      }
    }
    const int result = OrtaviaContext::ReadNmea();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_passes;
    }
    m_cv.notify_all();
    return result;
  }
  void ShowStatusText(DeviceContext dc, const char16_t* text) override {
    if (text != nullptr) {
      std::lock_guard<std::mutex> lock(m_mutex);
      captions.emplace_back(text);
    }
    OrtaviaContext::ShowStatusText(dc, text);
  }
  std::vector<std::u16string> Captions() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return captions;
  }
  void HoldReader(bool held) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_readerHeld = held;
    }
    m_cv.notify_all();
  }
  // Waits until predicate holds, re-testing it after each read pass.
  template <class Predicate>
  bool WaitFor(Predicate predicate) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(kWaitMs), predicate);
  }

 protected:
  void OpeningPause(uint32_t) override {}

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  int m_passes = 0;
  bool m_readerHeld = false;
  std::vector<std::u16string> captions;
};

struct OrtaviaContextPortTest : ::testing::Test, testsupport::ShellDocument<PortContext> {
  void SetUp() override {
    ASSERT_TRUE(pty.Open());
    ASSERT_TRUE(pty.HoldSlaveOpen());
    for (int port = 1; port <= kLastSearchPort; ++port) {
      ASSERT_TRUE(platform::SetSerialPortDevice(port, port == kReceiverPort ? pty.SlavePath() : ""));
    }
  }
  void TearDown() override { platform::ResetSerialPortTable(); }

  // The messages the document shows, answered with OK.
  void RecordMessages() {
    doc.messageAnswer = [this](std::u16string_view text, uint32_t) {
      messages.emplace_back(text);
      return 1;
    };
    doc.noticeSink = [this](std::u16string_view text) { notices.emplace_back(text); };
  }
  // One step of the search timer, the clock moved on by its period.
  int TimerStep(testsupport::SharedFakeClock& clock) {
    clock.Advance(kPortSearchStepMs);
    return context.SearchGpsPort(1);
  }

  platform::PseudoTerminal pty;
  std::vector<std::u16string> messages;
  std::vector<std::u16string> notices;
};

TEST_F(OrtaviaContextPortTest, AReceiverOnPort3IsFoundAndFollowed) {
  EXPECT_EQ(context.SearchGpsPort(1), -kReceiverPort);
  EXPECT_TRUE(context.PortSearchRunning());
  EXPECT_EQ(context.BaudIndex(), kDefaultBaudIndex);
  EXPECT_EQ(context.ViewTimerPeriod(kPortSearchTimerId), kPortSearchStepMs);
  EXPECT_EQ(context.PortSearchText(), u"Search GPS on COM3 4800...");

  const std::string fix = testsupport::GgaSentence({}) + "\r\n" + testsupport::RmcSentence({}) + "\r\n";
  ASSERT_EQ(pty.Write(fix.data(), fix.size(), kWaitMs), static_cast<long>(fix.size()));
  ASSERT_TRUE(context.WaitFor([&] { return context.GetFixState() != 2; }));
  // Before the search's next step finds the port, the map drawn shows no search text: the
  // receiver has spoken.
  const auto searchTexts = [&] {
    const std::vector<std::u16string> captions = context.Captions();
    return std::count(captions.begin(), captions.end(), u"Search GPS on COM3 4800...");
  };
  const auto before = searchTexts();
  context.Paint(nullptr, jBox{0, 0, 239, 319});
  EXPECT_EQ(searchTexts(), before);

  EXPECT_EQ(context.SearchGpsPort(1), context.GetPortState());
  EXPECT_NE(context.GetPortState() & 1, 0);
  EXPECT_EQ(context.PortNumber(), kReceiverPort);
  EXPECT_EQ(context.follow.load(), 1);
  EXPECT_FALSE(context.PortSearchRunning());
  EXPECT_EQ(context.searchPort, 0);
  EXPECT_EQ(context.ViewTimerPeriod(kPortSearchTimerId), 0u);
  // A search with the port open does nothing.
  EXPECT_EQ(context.SearchGpsPort(1), 0);
}

// The start menu runs before the map view exists, and its "GPS on" starts the search then: the
// search's timer waits for the view and is armed on it when it comes, so the search takes its
// steps and its text ("Search GPS on COM3 4800...") goes once the port delivers.
TEST_F(OrtaviaContextPortTest, ASearchStartedBeforeTheViewTakesItsStepsOnceTheViewComes) {
  ASSERT_EQ(context.Host(), nullptr);
  EXPECT_EQ(context.SearchGpsPort(1), -kReceiverPort);
  EXPECT_EQ(context.ViewTimerPeriod(kPortSearchTimerId), kPortSearchStepMs);

  testsupport::FakeContextHost host;
  context.SetHost(&host);
  {
    std::lock_guard<std::mutex> lock(host.mutex);
    ASSERT_EQ(host.timers.count(kPortSearchTimerId), 1u);
    EXPECT_EQ(host.timers[kPortSearchTimerId], kPortSearchStepMs);
  }

  const std::string fix =
      testsupport::GgaSentence({}) + "\r\n" + testsupport::RmcSentence({}) + "\r\n";
  ASSERT_EQ(pty.Write(fix.data(), fix.size(), kWaitMs), static_cast<long>(fix.size()));
  ASSERT_TRUE(context.WaitFor([&] { return context.GetFixState() != 2; }));
  // The view's timer step.
  EXPECT_EQ(context.SearchGpsPort(1), context.GetPortState());
  EXPECT_FALSE(context.PortSearchRunning());
  {
    std::lock_guard<std::mutex> lock(host.mutex);
    EXPECT_EQ(host.timers.count(kPortSearchTimerId), 0u);
  }
  context.SetHost(nullptr);
}

TEST_F(OrtaviaContextPortTest, ASilentPortGetsItsStepsThenTheNextSpeedIsTried) {
  ASSERT_EQ(context.SearchGpsPort(1), -kReceiverPort);
  for (int step = 1; step < kPortSearchSteps; ++step) {
    ASSERT_EQ(context.SearchGpsPort(1), -kReceiverPort) << step;
  }
  // The tenth step gives up on 4800 baud; ports 4 to 9 and 1 to 2 have no device, so port 3
  // at 9600 baud is next.
  EXPECT_EQ(context.SearchGpsPort(1), -kReceiverPort);
  EXPECT_EQ(context.BaudIndex(), kLastSearchSpeedIndex);
  EXPECT_EQ(context.PortSearchText(), u"Search GPS on COM3 9600...");

  // Cancelling stops the search and the port.
  EXPECT_EQ(context.SearchGpsPort(0), 0);
  EXPECT_FALSE(context.PortSearchRunning());
  EXPECT_EQ(context.GetPortState(), 0);
  EXPECT_EQ(context.PortNumber(), 0);
  EXPECT_EQ(context.ViewTimerPeriod(kPortSearchTimerId), 0u);
}

TEST_F(OrtaviaContextPortTest, AReceiverThatAppearsAfterTheSearchBeganIsFound) {
  testsupport::SharedFakeClock clock;
  testsupport::PluggableReceiver receiver(folder.NativePath() + "receiver");
  ASSERT_TRUE(platform::SetSerialPortDevice(kReceiverPort, receiver.Path()));
  RecordMessages();

  // No port opens: the round ends at once and the next one waits for the timer's step.
  EXPECT_EQ(context.SearchGpsPort(1), 0);
  EXPECT_TRUE(context.PortSearchRunning());
  EXPECT_EQ(context.ViewTimerPeriod(kPortSearchTimerId), kPortSearchStepMs);
  EXPECT_EQ(context.PortSearchText(), u"Search GPS on COM1 4800...");
  EXPECT_EQ(context.GetPortState(), 0);
  for (int step = 0; step < 6; ++step) ASSERT_EQ(TimerStep(clock), 0) << step;

  // Three seconds in, the receiver's device appears: the next round opens it.
  ASSERT_TRUE(receiver.Plug());
  EXPECT_EQ(TimerStep(clock), -kReceiverPort);
  EXPECT_EQ(context.BaudIndex(), kDefaultBaudIndex);
  const std::string fix = testsupport::GgaSentence({}) + "\r\n" + testsupport::RmcSentence({}) + "\r\n";
  ASSERT_TRUE(receiver.Write(fix));
  ASSERT_TRUE(context.WaitFor([&] { return context.GetFixState() != 2; }));
  EXPECT_EQ(TimerStep(clock), context.GetPortState());
  EXPECT_NE(context.GetPortState() & 1, 0);
  EXPECT_EQ(context.follow.load(), 1);
  EXPECT_FALSE(context.PortSearchRunning());
  EXPECT_EQ(context.ViewTimerPeriod(kPortSearchTimerId), 0u);
  EXPECT_TRUE(messages.empty());
}

// The interface thread holds the view for a candidate's whole turn (a long frame on a busy
// machine), so the guidance thread cannot show the fix: a receiver that speaks only at the
// turn's last step is still found, by the sentence its reader took.
TEST_F(OrtaviaContextPortTest, AReceiverSpeakingLateIsFoundWhileTheViewIsHeld) {
  ASSERT_EQ(context.SearchGpsPort(1), -kReceiverPort);
  {
    jContextLock view(context, &jContext::LockView);
    ASSERT_TRUE(view.Held());
    for (int step = 1; step < kPortSearchSteps - 1; ++step) {
      ASSERT_EQ(context.SearchGpsPort(1), -kReceiverPort) << step;
    }
    const std::string fix =
        testsupport::GgaSentence({}) + "\r\n" + testsupport::RmcSentence({}) + "\r\n";
    ASSERT_EQ(pty.Write(fix.data(), fix.size(), kWaitMs), static_cast<long>(fix.size()));
    ASSERT_TRUE(context.WaitFor([&] { return context.FixRecord().Snapshot().receiverTalks != 0; }));
    // The last step of the turn finds the port.
    EXPECT_EQ(context.SearchGpsPort(1), context.GetPortState());
  }
  EXPECT_NE(context.GetPortState() & 1, 0);
  EXPECT_EQ(context.PortNumber(), kReceiverPort);
  EXPECT_EQ(context.BaudIndex(), kDefaultBaudIndex);
  EXPECT_FALSE(context.PortSearchRunning());
  // Once the view is let go the guidance shows the fix.
  EXPECT_TRUE(context.WaitFor([&] { return context.GetFixState() == 0; }));
}

// The receiver speaks within its turn, but the reader thread gets no time until the turn is
// over: the bytes waiting on the port keep the candidate, and once the reader takes them the
// port is found at the speed it was tried at.
TEST_F(OrtaviaContextPortTest, AReceiverWhoseBytesWaitForAStarvedReaderIsFound) {
  context.HoldReader(true);
  ASSERT_EQ(context.SearchGpsPort(1), -kReceiverPort);
  for (int step = 1; step < kPortSearchSteps; ++step) {
    ASSERT_EQ(context.SearchGpsPort(1), -kReceiverPort) << step;
  }
  const std::string fix =
      testsupport::GgaSentence({}) + "\r\n" + testsupport::RmcSentence({}) + "\r\n";
  ASSERT_EQ(pty.Write(fix.data(), fix.size(), kWaitMs), static_cast<long>(fix.size()));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!context.PortInputWaiting() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_TRUE(context.PortInputWaiting());

  // The turn's last step: still this port at 4800 baud, not the next speed.
  EXPECT_EQ(context.SearchGpsPort(1), -kReceiverPort);
  EXPECT_EQ(context.BaudIndex(), kDefaultBaudIndex);
  EXPECT_TRUE(context.PortSearchRunning());

  context.HoldReader(false);
  ASSERT_TRUE(context.WaitFor([&] { return context.FixRecord().Snapshot().receiverTalks != 0; }));
  EXPECT_EQ(context.SearchGpsPort(1), context.GetPortState());
  EXPECT_NE(context.GetPortState() & 1, 0);
  EXPECT_EQ(context.PortNumber(), kReceiverPort);
  EXPECT_EQ(context.BaudIndex(), kDefaultBaudIndex);
  EXPECT_FALSE(context.PortSearchRunning());
}

TEST_F(OrtaviaContextPortTest, WithNoReceiverTheRoundsGoOnForTheSearchTimeThenANoticeTells) {
  ASSERT_TRUE(platform::SetSerialPortDevice(kReceiverPort, ""));
  testsupport::SharedFakeClock clock;
  RecordMessages();
  const struct {
    int codePage;
    std::u16string text;
  } kCases[] = {{1252, u"No GPS receiver found"}, {1251, u"GPS-приёмник не найден"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.codePage);
    testsupport::DefaultSkinSession skin(folder, c.codePage);
    ASSERT_TRUE(skin.Written());
    messages.clear();
    notices.clear();

    EXPECT_EQ(context.SearchGpsPort(1), 0);
    for (uint32_t elapsedMs = kPortSearchStepMs; elapsedMs < kPortSearchTimeMs;
         elapsedMs += kPortSearchStepMs) {
      ASSERT_EQ(TimerStep(clock), 0) << elapsedMs;
      ASSERT_TRUE(context.PortSearchRunning()) << elapsedMs;
      ASSERT_TRUE(notices.empty()) << elapsedMs;
    }
    EXPECT_EQ(TimerStep(clock), 0);
    EXPECT_FALSE(context.PortSearchRunning());
    EXPECT_EQ(context.GetPortState(), 0);
    EXPECT_EQ(context.PortNumber(), 0);
    EXPECT_EQ(context.searchPort, 0);
    EXPECT_EQ(context.searchSpeedIndex, kDefaultBaudIndex);
    EXPECT_EQ(context.ViewTimerPeriod(kPortSearchTimerId), 0u);
    // A notice, not a box that asks.
    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], c.text);
  }

  // Cancelled between rounds, a search ends without a word.
  EXPECT_EQ(context.SearchGpsPort(1), 0);
  ASSERT_TRUE(context.PortSearchRunning());
  EXPECT_EQ(context.SearchGpsPort(0), 0);
  EXPECT_FALSE(context.PortSearchRunning());
  EXPECT_EQ(context.ViewTimerPeriod(kPortSearchTimerId), 0u);
  EXPECT_EQ(notices.size(), 1u);
}

// A candidate shows its caption while it opens; a port with no device, or with nothing at its
// device's path, fails at once and shows none, also when no port has a receiver at all.
TEST_F(OrtaviaContextPortTest, OnlyPortsWithSomethingAtTheirPathShowTheirCaption) {
  ASSERT_TRUE(platform::SetSerialPortDevice(2, folder.NativePath() + "unplugged"));
  EXPECT_EQ(context.SearchGpsPort(1), -kReceiverPort);
  EXPECT_EQ(context.Captions(), std::vector<std::u16string>{u"Search GPS on COM3 4800..."});
  EXPECT_EQ(context.SearchGpsPort(0), 0);

  ASSERT_TRUE(platform::SetSerialPortDevice(kReceiverPort, ""));
  const size_t before = context.Captions().size();
  EXPECT_EQ(context.SearchGpsPort(1), 0);
  EXPECT_TRUE(context.PortSearchRunning());
  EXPECT_EQ(context.Captions().size(), before);
  EXPECT_EQ(context.SearchGpsPort(0), 0);
}

}  // namespace
}  // namespace shell
