// The GPS context's own rules, without running the threads for long: opening the port (and the
// failures it logs), the Bluetooth radio switched on and off around it, the system clock set
// from the receiver's time, the automatic re-route event and the position log.
#include "engine/gps/context/jGPSContext.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/text/jErrorLog.h"
#include "platform/serial/BluetoothRadio.h"
#include "platform/files/File.h"
#include "platform/serial/PseudoTerminal.h"
#include "platform/serial/RfkillBluetoothRadio.h"
#include "platform/serial/SerialPortTable.h"
#include "platform/SystemClock.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/fakes/FakeRfkillDevice.h"
#include "tests/support/program/TempFolder.h"

namespace gps_context_test {

using testsupport::GpsTestContext;
using testsupport::SharedFakeClock;

// Port numbers kPort + 1 to kPort + 3 are given other devices by the first test; kPort + 2 is 45,
// which is why its expected log line names "COM45".
constexpr int kPort = 43;

// The opening's waits recorded instead of made.
class PortTestContext : public GpsTestContext {
 public:
  using GpsTestContext::GpsTestContext;
  // Every wait the opening asked for, in milliseconds and in call order; the tests compare the
  // whole sequence, so one extra or missing wait fails them.
  std::vector<uint32_t> pauses;

 protected:
  // Records instead of sleeping, so the settle and retry waits cost no time and can be checked
  // exactly.
  void OpeningPause(uint32_t ms) override { pauses.push_back(ms); }
};

// Each test gets a fresh pseudo-terminal registered as port kPort's device; TearDown clears the
// port table and the radio so that a scripted radio living on a finished test's stack is not left
// registered.
class GpsPort : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.Open());
    ASSERT_TRUE(platform::SetSerialPortDevice(kPort, pty.SlavePath()));
  }
  void TearDown() override {
    platform::ResetSerialPortTable();
    platform::SetBluetoothRadio(nullptr);
  }
  // Reads the whole log file each call; the tests search it with find, so earlier lines from the
  // same test do not disturb a check.
  std::string ErrorLog() { return testsupport::ReadFileText(jErrorLogPath()); }

  testsupport::QuietDebugOutput quiet;
  testsupport::ScopedProgramFolder folder;
  platform::PseudoTerminal pty;
};

TEST_F(GpsPort, OpensOnlyAPortWithATerminalBehindIt) {
  // The file exists and holds text but is not a terminal, so opening it gets past the device
  // lookup and fails later, at reading the port state.
  const std::u16string plainFile = folder.File(u"not-a-port");
  ASSERT_TRUE(platform::WriteFileAtomically(plainFile, "$GPRMC"));
  ASSERT_TRUE(platform::SetSerialPortDevice(kPort + 1, ""));
  ASSERT_TRUE(platform::SetSerialPortDevice(kPort + 2, folder.NativePath() + "not-a-port"));
  ASSERT_TRUE(platform::SetSerialPortDevice(kPort + 3, folder.NativePath() + "missing"));
  struct Case {
    const char* label;
    int port;
    int baudIndex;
    int opened;
    const char* logged;  // a line of the error log, or null
  };
  // Per the labels, baud index 3 is 4800, 6 is 38400 and 0 keeps the device's speed. A null logged
  // field means the log is not checked for that case, not that nothing is logged.
  const Case cases[] = {
      {"the pseudo-terminal at 4800", kPort, 3, 1, nullptr},
      {"the device's own speed", kPort, 0, 1, nullptr},
      {"38400", kPort, 6, 1, nullptr},
      {"no port configured", 0, 3, 0, nullptr},
      {"a port without a device", kPort + 1, 3, 0, nullptr},
      {"a file, not a terminal", kPort + 2, 3, 0, "cannot get COM45 state"},
      {"a missing device", kPort + 3, 3, 0, nullptr},
  };
  for (const Case& c : cases) {
    PortTestContext context;
    context.SetPort(c.port, static_cast<uint8_t>(c.baudIndex));
    EXPECT_EQ(context.OpenPort(), c.opened) << c.label;
    // A plain open never waits, and ClosePort answers 1 even when the open failed, after which the
    // state reads closed.
    EXPECT_EQ(context.GetPortState(), c.opened) << c.label;
    EXPECT_TRUE(context.pauses.empty()) << c.label;
    EXPECT_EQ(context.ClosePort(), 1) << c.label;
    EXPECT_EQ(context.GetPortState(), 0) << c.label;
    if (c.logged != nullptr) {
      EXPECT_NE(ErrorLog().find(c.logged), std::string::npos) << c.label << ": " << ErrorLog();
    }
  }
  // A negative port number is no port.
  PortTestContext context;
  // SetPort turns a negative number into 0, so StartGps fails exactly as with no port configured.
  context.SetPort(-4, 3);
  EXPECT_EQ(context.PortNumber(), 0);
  EXPECT_EQ(context.StartGps(), 0);
}

// A radio the test scripts: its mode, and whether setting it fails.
class ScriptedRadio : public platform::BluetoothRadio {
 public:
  // Always reports the scripted mode and succeeds with 0.
  int GetMode(platform::BluetoothRadioMode* out) override {
    *out = mode;
    return 0;
  }
  // Every request is recorded, failing ones included; on failure it returns 5 and leaves the mode
  // as it was, and that 5 is what the log line "cannot set Bluetooth: 5" carries.
  int SetMode(platform::BluetoothRadioMode value) override {
    sets.push_back(value);
    if (setFails) return 5;
    mode = value;
    return 0;
  }
  bool HasTrayWindow() override { return false; }
  intptr_t SendTrayMessage(platform::BluetoothTrayMessage) override { return 0; }

  platform::BluetoothRadioMode mode = platform::BluetoothRadioMode::kOff;
  bool setFails = false;
  std::vector<platform::BluetoothRadioMode> sets;
};

TEST_F(GpsPort, TheRadioIsSwitchedOnForThePortAndOffOnlyWhenSwitchedOnHere) {
  using Mode = platform::BluetoothRadioMode;
  struct Case {
    const char* label;
    bool useBluetooth;
    Mode before;
    bool portThere;
    int started;
    std::vector<Mode> sets;      // what the GPS asked of the radio, in order
    std::vector<uint32_t> pauses;
  };
  // Off: switched to connectable, one settle wait, then off at stop. Already discoverable: never
  // touched. Bluetooth not in use: no radio calls. No device: switched on, settle wait, one retry
  // wait, start fails with 0, and the radio still goes off at stop.
  const Case cases[] = {
      {"off, switched on and off again", true, Mode::kOff, true, 1,
       {Mode::kConnectable, Mode::kOff}, {platform::kBluetoothSettleMs}},
      {"already on: left on", true, Mode::kDiscoverable, true, 1, {}, {}},
      {"not a Bluetooth port", false, Mode::kOff, true, 1, {}, {}},
      {"switched on, the port retried, then off", true, Mode::kOff, false, 0,
       {Mode::kConnectable, Mode::kOff}, {platform::kBluetoothSettleMs, kPortRetryWaitMs}},
  };
  for (const Case& c : cases) {
    ScriptedRadio radio;
    radio.mode = c.before;
    platform::SetBluetoothRadio(&radio);
    // An empty device path gives the port without a device, which makes StartGps fail in the last
    // case.
    ASSERT_TRUE(platform::SetSerialPortDevice(kPort, c.portThere ? pty.SlavePath() : ""));
    PortTestContext context;
    context.useBluetooth.store(c.useBluetooth ? 1 : 0);
    context.SetPort(kPort, 3);
    EXPECT_EQ(context.StartGps(), c.started) << c.label;
    // Called even after a failed start, because switching the radio off is expected to happen
    // here.
    context.StopGps();
    EXPECT_EQ(radio.sets, c.sets) << c.label;
    EXPECT_EQ(context.pauses, c.pauses) << c.label;
    // Unregistered before the loop's radio goes out of scope.
    platform::SetBluetoothRadio(nullptr);
  }

  ScriptedRadio failing;
  failing.setFails = true;
  platform::SetBluetoothRadio(&failing);
  PortTestContext context;
  context.useBluetooth.store(1);
  // The failed switch-on returns 0 and logs the radio's code; because the radio was not switched
  // on here, BluetoothRadioOff has nothing to undo and answers 1.
  EXPECT_EQ(context.BluetoothRadioOn(), 0);
  EXPECT_NE(ErrorLog().find("cannot set Bluetooth: 5"), std::string::npos) << ErrorLog();
  EXPECT_EQ(context.BluetoothRadioOff(), 1);  // not switched on here: nothing to do
}

// The system's radio over a device file the test keeps as the kernel would.
TEST_F(GpsPort, SwitchesTheSystemsRadioThroughTheRfkillDevice) {
  using testsupport::kRfkillBluetooth;
  using testsupport::RfkillAdd;
  using testsupport::RfkillEventFields;
  // The rfkill radio reads the kernel's events from this file and writes its requests to it; the
  // test rewrites it between steps as the kernel would.
  const std::u16string device = folder.File(u"rfkill");
  platform::RfkillBluetoothRadio radio(folder.NativePath() + "rfkill");
  platform::SetBluetoothRadio(&radio);
  // Fields are index, type, operation, soft block and hard block, matching RfkillAdd(0, Bluetooth,
  // soft blocked, not hard blocked).
  const RfkillEventFields added{0, kRfkillBluetooth, testsupport::kRfkillAdd, 1, 0};
  // The radio's request for all Bluetooth devices: soft 0 lifts the block, 1 sets it.
  auto changeAll = [](uint8_t soft) {
    return RfkillEventFields{0, kRfkillBluetooth, testsupport::kRfkillChangeAll, soft, 0};
  };

  ASSERT_TRUE(platform::WriteFileAtomically(device, RfkillAdd(0, kRfkillBluetooth, true, false)));
  {
    PortTestContext context;
    context.useBluetooth.store(1);
    context.SetPort(kPort, 3);
    EXPECT_EQ(context.StartGps(), 1);
    EXPECT_EQ(context.pauses, std::vector<uint32_t>{platform::kBluetoothSettleMs});
    // The radio's change-all request comes after the kernel's add event already in the file.
    EXPECT_EQ(testsupport::RfkillEvents(testsupport::ReadFileText(device)),
              (std::vector{added, changeAll(0)}));
    // The kernel lifted the block; stopping sets it again.
    ASSERT_TRUE(platform::WriteFileAtomically(device, RfkillAdd(0, kRfkillBluetooth, false, false)));
    context.StopGps();
    EXPECT_EQ(testsupport::RfkillEvents(testsupport::ReadFileText(device)),
              (std::vector{RfkillEventFields{0, kRfkillBluetooth, testsupport::kRfkillAdd, 0, 0},
                           changeAll(1)}));
  }

  // Without the radio the port is still tried: a receiver bound by other means may answer.
  struct Case {
    const char* label;
    bool deviceThere;
    std::string events;
    std::string logged;
  };
  // Missing file gives ENOENT and a file with only a WLAN device gives ENODEV, both while reading;
  // a hard block lets the read pass and fails the set with ERFKILL.
  const Case cases[] = {
      {"no rfkill device", false, "", " -- cannot get Bluetooth: " + std::to_string(ENOENT)},
      {"no Bluetooth device", true, RfkillAdd(0, testsupport::kRfkillWlan, false, false),
       " -- cannot get Bluetooth: " + std::to_string(ENODEV)},
      {"held off by a switch", true, RfkillAdd(0, kRfkillBluetooth, false, true),
       " -- cannot set Bluetooth: " + std::to_string(ERFKILL)},
  };
  for (const Case& c : cases) {
    // The first case removes the file, so the later cases must write it again.
    if (c.deviceThere) {
      ASSERT_TRUE(platform::WriteFileAtomically(device, c.events)) << c.label;
    } else {
      ASSERT_TRUE(platform::RemoveFile(device)) << c.label;
    }
    PortTestContext context;
    context.useBluetooth.store(1);
    context.SetPort(kPort, 3);
    EXPECT_EQ(context.BluetoothRadioOn(), 0) << c.label;
    EXPECT_NE(ErrorLog().find(c.logged), std::string::npos) << c.label << ": " << ErrorLog();
    // The radio failed but the pseudo-terminal is still on kPort, so the start succeeds, and with
    // no switch-on there is no settle wait.
    EXPECT_EQ(context.StartGps(), 1) << c.label;
    EXPECT_TRUE(context.pauses.empty()) << c.label;
    context.StopGps();
  }
}

// A system clock the test reads and scripts.
class ScriptedClock : public platform::SystemClockControl {
 public:
  // Always succeeds with the scripted time.
  bool ReadUtc(platform::UtcDateTime* time) override {
    *time = now;
    return true;
  }
  // Every request is recorded, but only a kOk result moves the clock, so only then does a later
  // reading agree with the receiver.
  platform::SetClockResult SetUtc(const platform::UtcDateTime& time) override {
    sets.push_back(time);
    if (result == platform::SetClockResult::kOk) now = time;
    return result;
  }

  // Starts years away from any receiver time in the tests, so the first reading never agrees.
  platform::UtcDateTime now{2020, 1, 1, 0, 0, 0, 0};
  platform::SetClockResult result = platform::SetClockResult::kOk;
  std::vector<platform::UtcDateTime> sets;
};

class GpsClock : public ::testing::Test {
 protected:
  // The scripted clock stays registered for exactly the fixture's life.
  GpsClock() { platform::SetSystemClockControl(&clock); }
  ~GpsClock() override { platform::SetSystemClockControl(nullptr); }
  std::string ErrorLog() { return testsupport::ReadFileText(jErrorLogPath()); }

  testsupport::QuietDebugOutput quiet;
  testsupport::ScopedProgramFolder folder;
  ScriptedClock clock;
  GpsTestContext context;
};

TEST_F(GpsClock, IsSetFromTheReceiverUntilAReadingAgreesToTheMinute) {
  context.setClock.store(1);
  // The receiver's 2026-03-23 12:35:19.000.
  context.SetSystemClock(230326, 123519000);
  // Date 230326 is day 23, month 3, year 26 read as 2026; time 123519000 is 123519 × 1000 ms, that
  // is 12:35:19.000.
  ASSERT_EQ(clock.sets.size(), 1u);
  const platform::UtcDateTime set = clock.sets[0];
  EXPECT_EQ(set.year, 2026);
  EXPECT_EQ(set.month, 3);
  EXPECT_EQ(set.day, 23);
  EXPECT_EQ(set.hour, 12);
  EXPECT_EQ(set.minute, 35);
  EXPECT_EQ(set.second, 19);
  EXPECT_EQ(set.millisecond, 0);
  // The clock read 2020 before: not confirmed, so the next "RMC" sets it again ...
  EXPECT_EQ(context.LastClockSetting().year, 0);
  context.SetSystemClock(230326, 123520000);
  ASSERT_EQ(clock.sets.size(), 2u);
  // ... and this time the reading agreed: confirmed, and left alone from now on.
  EXPECT_EQ(context.LastClockSetting().year, 2026);
  EXPECT_EQ(context.LastClockSetting().second, 20);
  // Confirmed at 12:35:20, so 12:35:21 sets nothing.
  context.SetSystemClock(230326, 123521000);
  EXPECT_EQ(clock.sets.size(), 2u);
}

TEST_F(GpsClock, IsLeftAloneWhenNotAskedForOrTheDateIsUnusable) {
  struct Case {
    const char* label;
    uint8_t setClock;
    int32_t date;
    int32_t timeMs;
  };
  // Only the first case has setting off; the rest fail on the date: 94 reads as 1994, 0 is no
  // date, 31 December 2008 is before 2009, 31 February does not exist, hour 25 is out of range.
  const Case cases[] = {
      {"setting off", 0, 230326, 123519000},
      {"year 94 is 1994", 1, 230394, 123519000},
      {"no date", 1, 0, 123519000},
      {"before 2009", 1, 311208, 120000000},
      {"a day the month lacks", 1, 310221, 120000000},
      {"hour 25", 1, 230321, 250000000},
  };
  for (const Case& c : cases) {
    context.setClock.store(c.setClock);
    context.SetSystemClock(c.date, c.timeMs);
    // The fixture is shared across cases, so this also proves that no earlier case set the clock.
    EXPECT_TRUE(clock.sets.empty()) << c.label;
  }
}

// After the first refusal setClock is cleared to 0, so the second reading neither tries again nor
// logs again.
TEST_F(GpsClock, WithoutThePrivilegeItGivesUpAfterOneLogLine) {
  clock.result = platform::SetClockResult::kNoPrivilege;
  context.setClock.store(1);
  context.SetSystemClock(230321, 120000000);
  context.SetSystemClock(230321, 120001000);
  EXPECT_EQ(clock.sets.size(), 1u);
  EXPECT_EQ(context.setClock.load(), 0);
  const std::string log = ErrorLog();
  const std::string line = "cannot set the system clock: no privilege";
  const size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos) << log;
  // Searching from the end of the first hit finds no second copy of the line.
  EXPECT_EQ(log.find(line, first + line.size()), std::string::npos) << log;
}

TEST(GpsAutoReroute, RaisedAtMostOnceInFiveSecondsAndOnlyWithThePortOpen) {
  testsupport::QuietDebugOutput quiet;
  SharedFakeClock clock(100000);
  GpsTestContext context(nullptr, &clock);
  context.autoReroute.store(1);
  // autoReroute is on but the port is closed, so no event is raised.
  context.CheckAutoReroute();  // port closed
  EXPECT_TRUE(context.Events().empty());

  const jGeoPoint a{1.0, 0.5};
  const jGeoPoint b{1.0001, 0.5};
  ASSERT_TRUE(context.StartReplay({a, b}));
  ASSERT_EQ(context.OpenPort(), 1);
  ASSERT_EQ(context.GetPortState(), 1);
  struct Step {
    uint32_t advanceMs;
    size_t events;
  };
  // At tick 100000 the first check raises an event; the same tick raises nothing; at 105000,
  // exactly 5000 ms later, still nothing; at 105001 a second; at 110000, exactly 5000 after that,
  // nothing; at 110002 a third. More than 5000 ms must pass.
  const Step steps[] = {{0, 1}, {0, 1}, {5000, 1}, {1, 2}, {4999, 2}, {2, 3}};
  for (const Step& step : steps) {
    clock.Advance(step.advanceMs);
    context.CheckAutoReroute();
    EXPECT_EQ(context.Events().size(), step.events) << clock.TickCountMs();
  }
  EXPECT_EQ(context.Events()[0], u"NewRoute");
  // Switched off, no event comes even after 10000 ms.
  context.autoReroute.store(0);
  clock.Advance(10000);
  context.CheckAutoReroute();
  EXPECT_EQ(context.Events().size(), 3u);
}

TEST(GpsPositionLog, ClearingKeepsTheHeaderOrFreesTheLogUnderItsLock) {
  testsupport::QuietDebugOutput quiet;
  GpsTestContext context;
  jPositionLog& log = context.PositionLog();
  ASSERT_EQ(log.LogPosition(jPositionLogEntry{100, 0, 7}), 1);
  ASSERT_EQ(log.LogPosition(jPositionLogEntry{101, 0, 7}), 1);
  int32_t count = 0;
  // While the traffic service is marked busy, GetPositionLog hands out nothing.
  context.trafficBusy[0].store(1);
  EXPECT_EQ(log.GetPositionLog(count), nullptr);  // the traffic service is busy with it
  context.trafficBusy[0].store(0);
  ASSERT_NE(log.GetPositionLog(count), nullptr);
  EXPECT_EQ(count, 2);

  // ClearPositionLog(0) keeps one entry, the header, yet the reader then sees no log and a count
  // of 0.
  context.ClearPositionLog(0);
  EXPECT_EQ(log.EntryCount(), 1);
  EXPECT_EQ(log.GetPositionLog(count), nullptr);
  EXPECT_EQ(count, 0);
  // The map layer clears it through the drawing level's host: freed.
  ASSERT_EQ(log.LogPosition(jPositionLogEntry{102, 0, 7}), 1);
  // The map host's clear frees the storage instead: no entries and a null pointer.
  context.MapHost().ClearPositionLog();
  EXPECT_EQ(log.EntryCount(), 0);
  EXPECT_EQ(log.Entries(), nullptr);
}

}  // namespace gps_context_test
