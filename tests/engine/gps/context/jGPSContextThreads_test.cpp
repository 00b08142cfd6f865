// The GPS threads on a real pseudo-terminal: the receiver captures' last fixes arrive through
// the port, the reader and the processing thread, and the guidance stand-in publishes them;
// stopping joins both threads whatever the port does (silent, hung up) and the reader never
// spins; a receiver that is unplugged and plugged in again on the same path is opened again
// while the GPS stays on; the processing thread keeps the silence rule quiet on a healthy
// stream, and silence is noticed once per silence limit; the synthetic sources stand in for the
// port.
//
// Nothing here sleeps: the tests wait for the threads' results (GpsTestContext::WaitFor).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/text/jErrorLog.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/gps/nmea/jNmeaAssembler.h"
#include "engine/gps/nmea/jNmeaParser.h"
#include "platform/serial/PseudoTerminal.h"
#include "platform/serial/SerialPortTable.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/builders/NmeaBuilder.h"
#include "tests/support/program/PluggableReceiver.h"
#include "tests/support/program/TempFolder.h"

namespace gps_context_threads_test {

using testsupport::GpsTestContext;
using testsupport::SharedFakeClock;

constexpr int kPort = 42;
constexpr uint32_t kWriteWaitMs = 10000;
const std::string kDataDir = std::string(ORTNAV_TESTDATA_DIR) + "/nmea/";

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// StopGps on another thread, so that a stop that never returns fails the test instead of
// hanging it; true when it returned within the watchdog's (generous) limit.
bool StopsInTime(GpsTestContext& context) {
  std::future<void> stopped = std::async(std::launch::async, [&] { context.StopGps(); });
  return stopped.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

// Moves the clock by firstMs, to where the reader's next try at a lost receiver is due, and
// waits until the receiver is open again. A just-made pseudo-terminal can take a number that
// another process's reader, trying its own lost device of that number, opens and locks for a
// while: our try then finds the device busy, and the reader tries again a reopen interval later
// as it would on a running clock. The extra intervals stay well inside the silence limit.
bool ReopensAfter(GpsTestContext& context, SharedFakeClock& clock, uint32_t firstMs) {
  constexpr uint32_t kTryWaitMs = 3000;
  constexpr int kBusyTries = 6;
  static_assert(kBusyTries * kPortReopenIntervalMs < kGpsSilenceLimitMs);
  auto reopened = [&] { return !context.ReceiverLost(); };
  clock.Advance(firstMs);
  for (int extra = 0;; ++extra) {
    if (context.WaitFor(reopened, kTryWaitMs)) return true;
    if (extra == kBusyTries) return false;
    clock.Advance(kPortReopenIntervalMs);
  }
}

class GpsOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.Open());
    ASSERT_TRUE(platform::SetSerialPortDevice(kPort, pty.SlavePath()));
  }
  void TearDown() override { platform::ResetSerialPortTable(); }

  bool Start(GpsTestContext& context) {
    context.SetPort(kPort, kDefaultBaudIndex);
    return context.StartGps() == 1;
  }
  bool Write(std::string_view bytes) {
    return pty.Write(bytes.data(), bytes.size(), kWriteWaitMs) ==
           static_cast<long>(bytes.size());
  }

  testsupport::QuietDebugOutput quiet;
  testsupport::ScopedProgramFolder folder;  // the error log goes here
  platform::PseudoTerminal pty;
};

// What the parser alone makes of a whole capture: the record after its last sentence.
class SequentialParse final : public jNmeaSentenceSink {
 public:
  void OnSentence(std::string_view sentence) override {
    ParseSentence(sentence, record, 1);
    if (NmeaSentenceType(sentence) == jNmeaType::kRmc) lastRmc = sentence;
  }
  jGpsFixRecord record;
  std::string lastRmc;
};

// The receiver's time of the record as the reference writes it ("2014-12-31T03:07:43.000Z").
std::string IsoTime(const jGpsFix& fix) {
  const jGpsUtc utc = SplitGpsUtc(fix.utcDate, fix.utcTimeMs);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.year, utc.month,
                utc.day, utc.hour, utc.minute, utc.second, utc.millisecond);
  return text;
}

// A number field of a reference JSON line; NaN when missing.
double JsonNumber(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return std::nan("");
  return std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

std::string JsonText(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":\"");
  if (at == std::string::npos) return {};
  const size_t start = at + key.size() + 4;
  return line.substr(start, line.find('"', start) - start);
}

TEST_F(GpsOnPty, TheLastFixOfEachCaptureArrivesThroughThePort) {
  for (const char* name :
       {"bu353s4.log", "haicom-305N.log", "neo-m8n.log", "nmea-rtk.log", "quectel.log"}) {
    SCOPED_TRACE(name);
    const std::string capture = ReadWholeFile(kDataDir + name);
    ASSERT_FALSE(capture.empty());
    SequentialParse parse;
    jNmeaAssembler assembler;
    assembler.Feed(capture, parse);
    const jGpsFix expected = parse.record.Snapshot();
    ASSERT_TRUE(expected.HasFix());

    GpsTestContext context;
    ASSERT_TRUE(Start(context));
    ASSERT_TRUE(Write(capture));
    const bool arrived = context.WaitFor([&] {
      jGeoPoint position;
      const jGpsFix fix = context.FixRecord().Snapshot();
      return context.GetGpsPosition(&position, nullptr, nullptr) != 0 &&
             fix.utcDate == expected.utcDate && fix.utcTimeMs == expected.utcTimeMs &&
             position.latitude == expected.latitude && position.longitude == expected.longitude;
    });
    ASSERT_TRUE(arrived) << "last RMC " << parse.lastRmc;
    EXPECT_EQ(context.GetFixState(), 0);

    // Against the reference decoder's last report, where it reports the same cycle (one
    // capture's reference ends with an earlier cycle: it reports after a sentence the navigator
    // does not parse).
    const std::string reference = ReadWholeFile(kDataDir + name + ".chk");
    const size_t tpv = reference.rfind("{\"class\":\"TPV\"");
    ASSERT_NE(tpv, std::string::npos);
    const std::string line = reference.substr(tpv, reference.find('\n', tpv) - tpv);
    if (JsonText(line, "time") == IsoTime(expected)) {
      EXPECT_NEAR(expected.latitude / kRadiansPerDegree, JsonNumber(line, "lat"), 1e-6);
      EXPECT_NEAR(expected.longitude / kRadiansPerDegree, JsonNumber(line, "lon"), 1e-6);
    } else {
      EXPECT_STREQ(name, "neo-m8n.log") << JsonText(line, "time") << " " << IsoTime(expected);
    }
    EXPECT_TRUE(StopsInTime(context));
  }
}

TEST_F(GpsOnPty, StoppingJoinsBothThreadsWithASilentOrHungUpPortAndNothingSpins) {
  for (const bool hangUp : {false, true}) {
    SCOPED_TRACE(hangUp ? "hung up" : "silent");
    GpsTestContext context;
    // A minute between reads on a quiet port: only the port's bytes or the stop end the wait.
    context.readIntervalMs.store(60000);
    ASSERT_TRUE(Start(context));
    ASSERT_EQ(context.GetPortState(), 3);
    ASSERT_TRUE(Write(testsupport::RmcSentence({}) + "\r\n"));
    ASSERT_TRUE(context.WaitFor([&] { return context.Steps() >= 1; }));
    if (hangUp) pty.Close();

    // A reader that spun on the quiet or hung-up port would make pass after pass.
    const int passes = context.Passes();
    EXPECT_FALSE(context.WaitFor([&] { return context.Passes() > passes + 2; }, 500));

    ASSERT_TRUE(StopsInTime(context));
    EXPECT_EQ(context.GetPortState(), 0);
    EXPECT_EQ(context.gpsRunning.load(), 0);
    // Stopping again does nothing; starting again works while the device is there.
    context.StopGps();
    if (!hangUp) {
      ASSERT_TRUE(Start(context));
      EXPECT_EQ(context.StartGps(), 1);  // already running: nothing reopened
      EXPECT_TRUE(StopsInTime(context));
    }
  }
}

// Unplugged and plugged in again at once, after 5 s and after a minute (of the context's
// clock): each time the GPS stays on with the fix shown lost, no read pass runs and no silence
// is reported for the gap, the path is tried again every reopen interval, and once the
// receiver is back on its path the fixes flow again.
TEST_F(GpsOnPty, AReceiverUnpluggedAndPluggedInAgainIsOpenedAgainOnItsPath) {
  testsupport::PluggableReceiver receiver(folder.NativePath() + "receiver");
  ASSERT_TRUE(receiver.Plug());
  ASSERT_TRUE(platform::SetSerialPortDevice(kPort, receiver.Path()));
  SharedFakeClock clock;
  GpsTestContext context(nullptr, &clock);
  ASSERT_TRUE(Start(context));
  const std::string fix = testsupport::RmcSentence({}) + "\r\n";
  auto fixShown = [&] { return context.GetFixState() == 0; };
  auto reopened = [&] { return !context.ReceiverLost(); };
  // Long enough for the reader to have made several passes of its read interval.
  constexpr uint32_t kQuietWaitMs = 300;

  for (const uint32_t awayMs : {0u, 5000u, 60000u}) {
    SCOPED_TRACE(awayMs);
    clock.Advance(1000);
    ASSERT_TRUE(receiver.Write(fix));
    ASSERT_TRUE(context.WaitFor(fixShown));

    receiver.Unplug();
    ASSERT_TRUE(context.WaitFor([&] { return context.ReceiverLost(); }));
    ASSERT_TRUE(context.WaitFor([&] { return context.GetFixState() == 2; }));
    EXPECT_EQ(context.GetPortState(), 3);
    const int passes = context.Passes();
    if (awayMs == 0) {
      // Back at once, while the clock stands: the next try comes a reopen interval after the
      // hang-up, not before.
      ASSERT_TRUE(receiver.Plug());
      EXPECT_FALSE(context.WaitFor(reopened, kQuietWaitMs));
      clock.Advance(kPortReopenIntervalMs - 1);
      EXPECT_FALSE(context.WaitFor(reopened, kQuietWaitMs));
      EXPECT_EQ(context.Passes(), passes);
      ASSERT_TRUE(ReopensAfter(context, clock, 1));
    } else {
      // Gone: the reader tries the missing path in vain meanwhile.
      clock.Advance(awayMs);
      EXPECT_FALSE(context.WaitFor(reopened, kQuietWaitMs));
      EXPECT_EQ(context.Passes(), passes);
      ASSERT_TRUE(receiver.Plug());
      ASSERT_TRUE(ReopensAfter(context, clock, kPortReopenIntervalMs));
    }
    ASSERT_TRUE(receiver.Write(fix));
    ASSERT_TRUE(context.WaitFor(fixShown));
    EXPECT_EQ(context.GetPortState(), 3);
    EXPECT_EQ(context.Silences(), 0);
  }
  EXPECT_NE(testsupport::ReadFileText(jErrorLogPath()).find("hung up"), std::string::npos);

  // Stopping while the device is gone returns; starting again opens the path anew.
  receiver.Unplug();
  ASSERT_TRUE(context.WaitFor([&] { return context.ReceiverLost(); }));
  ASSERT_TRUE(StopsInTime(context));
  EXPECT_FALSE(context.ReceiverLost());
  EXPECT_EQ(context.GetPortState(), 0);
  EXPECT_FALSE(Start(context));
  ASSERT_TRUE(receiver.Plug());
  ASSERT_TRUE(Start(context));
  EXPECT_TRUE(StopsInTime(context));
}

// The processing thread waits for the view lock; the thread that holds it stops the GPS.
TEST_F(GpsOnPty, StoppingWhileHoldingTheViewLockReturns) {
  GpsTestContext context;
  ASSERT_TRUE(Start(context));
  std::future<bool> stopped = std::async(std::launch::async, [&] {
    context.LockView(1);
    const bool stepStarted = Write(testsupport::RmcSentence({}) + "\r\n") &&
                             context.WaitFor([&] { return context.StepsStarted() >= 1; });
    context.StopGps();
    context.LockView(0);
    return stepStarted;
  });
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(stopped.get());
  EXPECT_EQ(context.gpsRunning.load(), 0);
  EXPECT_EQ(testsupport::ReadFileText(jErrorLogPath()).find("cannot stop"), std::string::npos);
}

TEST_F(GpsOnPty, AHealthyStreamRaisesNoSilenceNoticeAndSilenceRaisesOnePerLimit) {
  SharedFakeClock clock;
  GpsTestContext context(nullptr, &clock);
  ASSERT_TRUE(Start(context));
  // 20 s of a receiver that talks once a second: longer than the silence limit.
  for (int second = 0; second < 20; ++second) {
    clock.Advance(1000);
    const uint32_t now = clock.TickCountMs();
    char time[16];
    std::snprintf(time, sizeof time, "1200%02d.00", second);
    testsupport::RmcFields rmc;
    rmc.time = time;
    rmc.speedKnots = 0.0;
    testsupport::GgaFields gga;
    gga.time = time;
    ASSERT_TRUE(Write(testsupport::GgaSentence(gga) + "\r\n" + testsupport::RmcSentence(rmc) +
                      "\r\n"));
    // The processing thread took it: the accepted-fix time is this second's.
    ASSERT_TRUE(context.WaitFor(
        [&] { return context.FixRecord().Snapshot().acceptedFixMs == now; }))
        << second;
  }
  EXPECT_EQ(context.Silences(), 0);
  EXPECT_EQ(context.GetFixState(), 0);
  EXPECT_GE(context.FixRecord().Snapshot().fixState, 0.0);

  // Then the receiver falls silent for longer than the limit: one notice, and no signal.
  clock.Advance(kGpsSilenceLimitMs + 1000);
  ASSERT_TRUE(context.WaitFor([&] { return context.Silences() == 1; }));
  ASSERT_TRUE(context.WaitFor([&] { return context.GetFixState() == 2; }));
  const int passes = context.Passes();
  ASSERT_TRUE(context.WaitFor([&] { return context.Passes() >= passes + 3; }));
  EXPECT_EQ(context.Silences(), 1);
  // Another silence limit later, another notice.
  clock.Advance(kGpsSilenceLimitMs + 1000);
  ASSERT_TRUE(context.WaitFor([&] { return context.Silences() == 2; }));
  EXPECT_TRUE(StopsInTime(context));
}

TEST_F(GpsOnPty, SyntheticSourcesStandInForThePort) {
  const jGeoPoint a{55.0 * kRadiansPerDegree, 37.0 * kRadiansPerDegree};
  const jGeoPoint b{55.0005 * kRadiansPerDegree, 37.0 * kRadiansPerDegree};
  {
    GpsTestContext context;
    ASSERT_TRUE(context.StartReplay({a, b}));
    ASSERT_EQ(context.StartGps(), 1);  // no port number: the replay is the port
    EXPECT_EQ(context.GetPortState(), 3);
    ASSERT_TRUE(context.WaitFor([&] {
      jGeoPoint position;
      return context.GetGpsPosition(&position, nullptr, nullptr) != 0 &&
             position.latitude == a.latitude && position.longitude == a.longitude;
    }));
    // The replay's pause between points does not hold the stop up.
    EXPECT_TRUE(StopsInTime(context));
    EXPECT_EQ(context.GetPortState(), 0);
  }
  {
    GpsTestContext context;
    context.StartSimulation(a, 10.0, 0.0);
    ASSERT_EQ(context.StartGps(), 1);
    ASSERT_TRUE(context.WaitFor([&] {
      jGeoPoint position;
      return context.GetGpsPosition(&position, nullptr, nullptr) != 0 &&
             position.latitude >= a.latitude && std::fabs(position.longitude - a.longitude) < 1e-5;
    }));
    EXPECT_TRUE(StopsInTime(context));
  }
}

}  // namespace gps_context_threads_test
