/*
 * Checks PseudoTerminal against a SerialPort opened on its slave device. It covers the line
 * settings each open mode applies, bytes the master writes staying queued until a late reader
 * opens the slave, and the master reading what the slave side writes. PendingInput reports -1
 * until the slave is held open and the queued byte count after. Close clears the slave path, makes
 * writes fail and hangs up readers.
 */
#include "platform/serial/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/serial/SerialPort.h"
#include "tests/platform/SerialReadAll.h"

namespace pseudo_terminal_test {

using namespace platform;

namespace {

// Upper bound in milliseconds for each wait and read in this file.
constexpr uint32_t kPatienceMs = 10000;

// Passes want and the patience to the shared helper and returns what it collected.
std::string ReadAll(SerialPort& port, size_t want) {
  return serialtest::ReadBytes(port, want, kPatienceMs);
}

}  // namespace

TEST(PseudoTerminal, OpensRawUnlessAskedForTheCookedDefaults) {
  struct Case {
    const char* label;
    PseudoTerminal::LineMode mode;
    bool canonical;
  };
  const Case cases[] = {{"raw", PseudoTerminal::LineMode::kRaw, false},
                        {"cooked", PseudoTerminal::LineMode::kCooked, true}};
  for (const Case& c : cases) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Open(c.mode)) << c.label;
    // rfind at position 0 checks that the slave path starts with /dev/.
    EXPECT_EQ(pty.SlavePath().rfind("/dev/", 0), 0u) << pty.SlavePath();
    SerialPort port;
    ASSERT_EQ(port.OpenDevice(pty.SlavePath()), SerialResult::kOk) << c.label;
    SerialLineSettings s;
    ASSERT_EQ(port.ReadLineSettings(&s), SerialResult::kOk) << c.label;
    EXPECT_EQ(s.canonical, c.canonical) << c.label;
    // Raw mode turns canonical input, echo and input translation all off; cooked mode leaves all
    // three on.
    EXPECT_EQ(s.echo, c.canonical) << c.label;
    EXPECT_EQ(s.inputTranslation, c.canonical) << c.label;
  }
}

TEST(PseudoTerminal, AHeldSlaveKeepsBytesForALateReaderUntilItTakesThem) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Open());
  // -1 before any slave descriptor is held; 0 once one is held and nothing is queued.
  EXPECT_EQ(pty.PendingInput(), -1);
  ASSERT_TRUE(pty.HoldSlaveOpen());
  EXPECT_EQ(pty.PendingInput(), 0);

  constexpr std::string_view kGga =
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
  // Written before any reader exists; the held slave keeps these bytes queued.
  ASSERT_EQ(pty.Write(kGga.data(), kGga.size(), kPatienceMs), static_cast<long>(kGga.size()));

  SerialPort late;
  ASSERT_EQ(late.OpenDevice(pty.SlavePath()), SerialResult::kOk);
  ASSERT_EQ(late.WaitReadable(kPatienceMs), SerialReadStatus::kData);
  // The whole sentence is still queued after the wait, since waiting does not consume it.
  EXPECT_EQ(pty.PendingInput(), static_cast<long>(kGga.size()));
  EXPECT_EQ(ReadAll(late, kGga.size()), kGga);
  // Reading drains the queue back to 0.
  EXPECT_EQ(pty.PendingInput(), 0);

  pty.Close();
  EXPECT_FALSE(pty.IsOpen());
  EXPECT_TRUE(pty.SlavePath().empty());
  // After Close, Write fails with -1.
  EXPECT_EQ(pty.Write("x", 1, 0), -1);
  char buffer[8];
  // The late reader sees the master's close as a hang-up.
  EXPECT_EQ(late.Read(buffer, sizeof buffer, kPatienceMs).status, SerialReadStatus::kHangUp);
}

TEST(PseudoTerminal, TheMasterReadsWhatTheSlaveSideWrites) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.Open());
  char buffer[16];
  EXPECT_EQ(pty.Read(buffer, sizeof buffer, 0), 0);  // nothing yet, and no slave opened

  {
    SerialPort port;
    ASSERT_EQ(port.OpenDevice(pty.SlavePath()), SerialResult::kOk);
    ASSERT_EQ(port.Write("ok\r\n", 4, kPatienceMs), 4);
    std::string got;
    // The master may hand the line over in pieces, so reads repeat until all four bytes arrive or
    // a read returns nothing or an error.
    while (got.size() < 4) {
      const long n = pty.Read(buffer, sizeof buffer, kPatienceMs);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, "ok\r\n");
  }
  // The only slave descriptor is gone: the master reports it instead of waiting.
  EXPECT_EQ(pty.Read(buffer, sizeof buffer, kPatienceMs), -1);
}

}  // namespace pseudo_terminal_test
