/*
 * Checks SerialPort against a pseudo-terminal whose slave end stands in for the receiver's device.
 * The test writes bytes on the master end for the port to read, and reads on the master what the
 * port writes. The fixture opens a cooked pair and opens the port on the slave path, but leaves it
 * unconfigured, so each test calls Configure itself. The tests cover the baud index table, the raw
 * 8N1 line that Configure leaves, and each Read status: timeout, data, hang-up, woken and not
 * open. They also cover exclusive opening, lookup by port number through the shared table, and
 * failure on missing devices and on devices that are not terminals.
 */
#include "platform/serial/SerialPort.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <string>
#include <string_view>

#include "platform/serial/PseudoTerminal.h"
#include "platform/serial/SerialPortTable.h"
#include "tests/platform/SerialReadAll.h"

namespace serial_port_test {

using platform::BaudRateForIndex;
using platform::kKeepBaudRate;
using platform::PseudoTerminal;
using platform::ResetSerialPortTable;
using platform::SerialLineSettings;
using platform::SerialPort;
using platform::SerialRead;
using platform::SerialReadStatus;
using platform::SerialResult;
using platform::SetSerialPortDevice;

// Bounds that only a broken port reaches; no test waits for them when things work.
constexpr uint32_t kPatienceMs = 10000;
// A short bound for reads that are expected to time out, so the "nothing pending" checks finish
// quickly.
constexpr uint32_t kShortMs = 20;

// A sentence ending in CR LF and compared byte for byte, so any input translation on the line
// would show up as a mismatch.
constexpr std::string_view kRmc =
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

// Fixes the bound at kPatienceMs so tests only say how many bytes they expect.
std::string ReadBytes(SerialPort& port, size_t want) {
  return serialtest::ReadBytes(port, want, kPatienceMs);
}

class SerialPortOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cooked mode starts the slave with line editing on, which lets a test see Configure turn it
    // off.
    ASSERT_TRUE(pty.Open(PseudoTerminal::LineMode::kCooked));
    ASSERT_EQ(port.OpenDevice(pty.SlavePath()), SerialResult::kOk);
  }
  void Send(std::string_view bytes) {
    // Write must report the full length, so a short write fails here instead of leaving a reader
    // waiting for missing bytes.
    ASSERT_EQ(pty.Write(bytes.data(), bytes.size(), kPatienceMs), static_cast<long>(bytes.size()));
  }

  // Declared before port, so port is destroyed first, since members are destroyed in reverse
  // order.
  PseudoTerminal pty;
  SerialPort port;
};

// Indices 1 to 8 map to the listed rates and 0 maps to kKeepBaudRate; every other index passes
// through as the rate itself, so 9 gives 9 and 255 gives 255.
TEST(SerialBaudTable, IndexZeroKeepsTheSpeedAndUnknownIndicesAreRates) {
  struct Case {
    uint8_t index;
    uint32_t rate;
  };
  const Case cases[] = {{0, kKeepBaudRate}, {1, 1200},   {2, 2400},   {3, 4800}, {4, 9600},
                        {5, 14400},         {6, 38400},  {7, 57600},  {8, 115200},
                        {9, 9},             {20, 20},    {255, 255}};
  for (const Case& c : cases) {
    // Cast to int so that a failure message prints the index as a number, not as a character.
    EXPECT_EQ(BaudRateForIndex(c.index), c.rate) << "index " << int(c.index);
  }
}

TEST_F(SerialPortOnPty, BytesWrittenOnTheMasterArriveUnchangedAfterConfiguring) {
  // Configures first so the line is raw; in cooked mode line editing would hold the bytes until a
  // line end.
  ASSERT_EQ(port.Configure(4800), SerialResult::kOk);
  // In two pieces, the way a receiver's bytes come; CR and LF must survive the line.
  Send(kRmc.substr(0, 20));
  // The split at byte 20 falls in the middle of a field.
  Send(kRmc.substr(20));
  EXPECT_EQ(ReadBytes(port, kRmc.size()), kRmc);
}

TEST_F(SerialPortOnPty, TheLineIsRaw8N1AtEverySpeedAndWhenTheSpeedIsKept) {
  SerialLineSettings before;
  ASSERT_EQ(port.ReadLineSettings(&before), SerialResult::kOk);
  ASSERT_TRUE(before.canonical);  // the cooked pair starts with line editing on

  struct Case {
    const char* label;
    uint32_t asked;
    uint32_t expected;  // 0: the speed the line had
  };
  const Case cases[] = {
      {"standard 4800", 4800, 4800},
      {"no standard constant", 14400, 14400},
      {"an index used as the rate", 20, 20},
      {"kept", kKeepBaudRate, 0},
  };
  for (const Case& c : cases) {
    // Read before every Configure, so the "kept" case, which runs last, compares against the speed
    // the previous case left, which is 20.
    SerialLineSettings start;
    ASSERT_EQ(port.ReadLineSettings(&start), SerialResult::kOk);
    ASSERT_EQ(port.Configure(c.asked), SerialResult::kOk) << c.label;
    SerialLineSettings s;
    ASSERT_EQ(port.ReadLineSettings(&s), SerialResult::kOk);
    // For example, the kept case has expected 0, so it checks s.baudRate against start.baudRate,
    // which is 20.
    EXPECT_EQ(s.baudRate, c.expected != 0 ? c.expected : start.baudRate) << c.label;
    EXPECT_EQ(s.dataBits, 8) << c.label;
    EXPECT_FALSE(s.parity) << c.label;
    EXPECT_FALSE(s.twoStopBits) << c.label;
    EXPECT_FALSE(s.hardwareFlowControl) << c.label;
    EXPECT_FALSE(s.softwareFlowControl) << c.label;
    EXPECT_FALSE(s.canonical) << c.label;
    EXPECT_FALSE(s.echo) << c.label;
    EXPECT_FALSE(s.signals) << c.label;
    EXPECT_FALSE(s.inputTranslation) << c.label;
    EXPECT_FALSE(s.outputProcessing) << c.label;
    // The line must ignore the modem control lines and keep its receiver enabled, whatever speed
    // was asked for.
    EXPECT_TRUE(s.ignoresModemLines) << c.label;
    EXPECT_TRUE(s.receiverEnabled) << c.label;
    // With both at zero, a read of the device returns at once with whatever is pending, so any
    // waiting has to come from Read's own bound.
    EXPECT_EQ(s.minBytes, 0) << c.label;
    EXPECT_EQ(s.timeTenths, 0) << c.label;
  }
}

TEST_F(SerialPortOnPty, AReadWithNothingPendingReturnsWithinItsBound) {
  ASSERT_EQ(port.Configure(4800), SerialResult::kOk);
  char buffer[16];
  // A timeout of 0 is a poll: with nothing pending it reports kTimedOut at once.
  EXPECT_EQ(port.Read(buffer, sizeof buffer, 0).status, SerialReadStatus::kTimedOut);
  EXPECT_EQ(port.Read(buffer, sizeof buffer, kShortMs).status, SerialReadStatus::kTimedOut);
  EXPECT_EQ(port.WaitReadable(kShortMs), SerialReadStatus::kTimedOut);

  Send("$");
  // WaitReadable reports data without consuming it, so the zero-timeout Read below still gets the
  // byte.
  EXPECT_EQ(port.WaitReadable(kPatienceMs), SerialReadStatus::kData);
  const SerialRead r = port.Read(buffer, sizeof buffer, 0);
  EXPECT_EQ(r.status, SerialReadStatus::kData);
  // A count of 1 shows the raw line hands over a single byte without waiting for a line end.
  EXPECT_EQ(r.count, 1u);
}

TEST_F(SerialPortOnPty, ClosingTheMasterIsAHangUpOnEveryLaterRead) {
  ASSERT_EQ(port.Configure(4800), SerialResult::kOk);
  // Closing the master end hangs up the slave that the port holds.
  pty.Close();
  char buffer[16];
  // Three reads check that the hang-up is reported each time and never turns into a timeout.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(port.Read(buffer, sizeof buffer, kPatienceMs).status, SerialReadStatus::kHangUp)
        << "read " << i;
  }
  EXPECT_EQ(port.WaitReadable(kPatienceMs), SerialReadStatus::kHangUp);
}

TEST_F(SerialPortOnPty, WakeReleasesAWaitingReadAndIsUsedUpOnce) {
  ASSERT_EQ(port.Configure(4800), SerialResult::kOk);
  // The reader may wait up to 60 seconds, so only Wake can make it return promptly.
  auto reader = std::async(std::launch::async, [this] {
    char buffer[16];
    return port.Read(buffer, sizeof buffer, kPatienceMs * 6).status;
  });
  // Wake may land before or after the reader starts waiting; both orders must give kWoken.
  port.Wake();
  EXPECT_EQ(reader.get(), SerialReadStatus::kWoken);

  char buffer[16];
  // The wake was used up by the first read, so a poll now times out.
  EXPECT_EQ(port.Read(buffer, sizeof buffer, 0).status, SerialReadStatus::kTimedOut);
  port.Wake();  // before any read waits: the next read sees it at once
  EXPECT_EQ(port.Read(buffer, sizeof buffer, kPatienceMs * 6).status, SerialReadStatus::kWoken);
}

TEST_F(SerialPortOnPty, CloseWhileAReadWaitsEndsTheRead) {
  ASSERT_EQ(port.Configure(4800), SerialResult::kOk);
  auto reader = std::async(std::launch::async, [this] {
    char buffer[16];
    return port.Read(buffer, sizeof buffer, kPatienceMs * 6).status;
  });
  port.Close();
  const SerialReadStatus status = reader.get();
  // The read sees kWoken if it was already waiting when Close ran, or kNotOpen if it had not yet
  // started.
  EXPECT_TRUE(status == SerialReadStatus::kWoken || status == SerialReadStatus::kNotOpen);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(port.DevicePath().empty());
  char buffer[16];
  // After Close, Read reports kNotOpen, not a timeout.
  EXPECT_EQ(port.Read(buffer, sizeof buffer, kShortMs).status, SerialReadStatus::kNotOpen);
}

TEST_F(SerialPortOnPty, ThePortIsExclusiveUntilClosed) {
  SerialPort second;
  // While the fixture's port holds the device, a second SerialPort on the same path gets kBusy and
  // stays closed.
  EXPECT_EQ(second.OpenDevice(pty.SlavePath()), SerialResult::kBusy);
  EXPECT_FALSE(second.IsOpen());
  port.Close();
  EXPECT_EQ(second.OpenDevice(pty.SlavePath()), SerialResult::kOk);
  // Exclusivity belongs to whichever object opened most recently, so the first object is now the
  // one refused.
  EXPECT_EQ(port.OpenDevice(pty.SlavePath()), SerialResult::kBusy);
}

// The terminal's own exclusive mode, which keeps every other program's opening out (a reader
// that is not ours would split the receiver's sentences): set while the port is open, also when
// a descriptor opened before (as nmea-feed holds its terminal) keeps the terminal alive, and
// lifted at each close, so that the next search round opens the port again.
TEST_F(SerialPortOnPty, TheTerminalIsExclusiveWhileOpenAndForEveryReopening) {
  // Closes the fixture's port so every round starts from a closed port.
  port.Close();
  ASSERT_TRUE(pty.HoldSlaveOpen());
  // Opened before any exclusive mode is set, so this descriptor stays valid and can query
  // TIOCGEXCL in every round.
  const int watcher = open(pty.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(watcher, 0);
  const auto exclusive = [&] {
    int on = -1;
    // Gives -1 when the ioctl fails, so a failure never passes as 0 or 1.
    return ioctl(watcher, TIOCGEXCL, &on) == 0 ? on : -1;
  };
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(port.OpenDevice(pty.SlavePath()), SerialResult::kOk);
    EXPECT_EQ(exclusive(), 1);
    // A privileged process passes exclusive mode, so the refusal is checked only when the test
    // does not run as root.
    if (geteuid() != 0) {
      // Only a privileged opener passes the terminal's exclusive mode.
      const int other = open(pty.SlavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      // EBUSY is the error an open gets while the terminal is exclusive.
      EXPECT_TRUE(other < 0 && errno == EBUSY);
      if (other >= 0) close(other);
    }
    port.Close();
    // Exclusive mode must be off after Close, or the next round's OpenDevice could not reopen the
    // terminal.
    EXPECT_EQ(exclusive(), 0);
  }
  close(watcher);
}

TEST_F(SerialPortOnPty, WritesOnThePortReachTheMaster) {
  // kKeepBaudRate makes the line raw without changing its speed.
  ASSERT_EQ(port.Configure(kKeepBaudRate), SerialResult::kOk);
  constexpr std::string_view kCommand = "$PSRF100,1,4800,8,1,0*0E\r\n";
  ASSERT_EQ(port.Write(kCommand.data(), kCommand.size(), kPatienceMs),
            static_cast<long>(kCommand.size()));
  std::string got;
  char buffer[64];
  // The master may deliver the command over several reads; a timeout or error (n <= 0) ends the
  // loop and the comparison then fails.
  while (got.size() < kCommand.size()) {
    const long n = pty.Read(buffer, sizeof buffer, kPatienceMs);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, kCommand);
}

TEST(SerialPort, OpensByPortNumberThroughTheTable) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Open());
  // The port table is shared state, which is why ResetSerialPortTable runs at the end.
  ASSERT_TRUE(SetSerialPortDevice(7, pty.SlavePath()));
  SerialPort port;
  EXPECT_EQ(port.Open(7), SerialResult::kOk);
  EXPECT_EQ(port.DevicePath(), pty.SlavePath());
  // A failed Open leaves the port closed even though it was open on port 7 just before.
  EXPECT_EQ(port.Open(0), SerialResult::kNoDevice);
  EXPECT_FALSE(port.IsOpen());
  // An empty path removes the entry, so port 7 then has no device.
  ASSERT_TRUE(SetSerialPortDevice(7, ""));
  EXPECT_EQ(port.Open(7), SerialResult::kNoDevice);
  ResetSerialPortTable();
}

TEST(SerialPort, DevicesThatAreMissingOrNoTerminalFailCleanly) {
  SerialPort port;
  EXPECT_EQ(port.OpenDevice("/nonexistent/ttyUSB9"), SerialResult::kOpenFailed);
  // After the failed open, LastError holds the nonzero error code from that open.
  EXPECT_NE(port.LastError(), 0);
  // Every call on a port that is not open fails: Configure and Read report kNotOpen, and Write
  // returns -1.
  EXPECT_EQ(port.Configure(4800), SerialResult::kNotOpen);
  char buffer[8];
  EXPECT_EQ(port.Read(buffer, sizeof buffer, 0).status, SerialReadStatus::kNotOpen);
  EXPECT_EQ(port.Write("x", 1, 0), -1);

  // Not a terminal: it opens, refuses the line settings, and reads as ended, not as a spin.
  ASSERT_EQ(port.OpenDevice("/dev/null"), SerialResult::kOk);
  EXPECT_EQ(port.Configure(4800), SerialResult::kNotATerminal);
  // The read of /dev/null ends with kHangUp within the bound.
  EXPECT_EQ(port.Read(buffer, sizeof buffer, kPatienceMs).status, SerialReadStatus::kHangUp);
}

}  // namespace serial_port_test
