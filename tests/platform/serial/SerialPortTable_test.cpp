/*
 * Tests the shared table that maps serial port numbers 1 to 99 to device paths. It covers default
 * paths, overrides parsed from a string, setting a single port, reset, and the environment
 * variable applied at reset. Defaults cycle through ttyUSB, ttyACM and rfcomm devices. Overrides
 * replace or clear entries and leave the others alone, and a malformed override string changes
 * nothing. The fixture unsets the variable and resets the table around each test because the table
 * is global state.
 */
#include "platform/serial/SerialPortTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace serial_port_table_test {

using namespace platform;

namespace {

class SerialPortTableTest : public ::testing::Test {
 protected:
  // Cleared before and after each test, so neither an inherited variable nor a previous test's
  // overrides reach the table.
  void SetUp() override {
    unsetenv(kSerialPortOverrideVariable);
    ResetSerialPortTable();
  }
  void TearDown() override {
    unsetenv(kSerialPortOverrideVariable);
    ResetSerialPortTable();
  }
};

}  // namespace

TEST_F(SerialPortTableTest, DefaultTableCyclesUsbModemAndBluetoothDevices) {
  struct Case {
    int port;
    const char* device;
  };
  // Port p takes family (p-1)%3 with index (p-1)/3. Port 9 gives rfcomm2, port 10 ttyUSB3 and port
  // 99 rfcomm32; ports outside 1 to 99 map to an empty path.
  const Case cases[] = {
      {1, "/dev/ttyUSB0"}, {2, "/dev/ttyACM0"},  {3, "/dev/rfcomm0"},
      {4, "/dev/ttyUSB1"}, {9, "/dev/rfcomm2"},  {10, "/dev/ttyUSB3"},
      {99, "/dev/rfcomm32"}, {0, ""},           {-1, ""},
      {100, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultSerialPortDevice(c.port), c.device) << "port " << c.port;
    // With no overrides, the live table agrees with the defaults.
    EXPECT_EQ(SerialPortDevice(c.port), c.device) << "port " << c.port;
  }
}

TEST_F(SerialPortTableTest, OverridesReplaceClearAndLeaveTheRestAlone) {
  std::string error;
  // Entries split on ";" or line breaks, and surrounding spaces and a trailing carriage return are
  // ignored. An empty path, as in "9=", clears a port.
  ASSERT_TRUE(ApplySerialPortOverrides(" 1=/dev/pts/7 ; 5=/dev/gnss0\n9=\r\n", &error)) << error;
  EXPECT_EQ(SerialPortDevice(1), "/dev/pts/7");
  EXPECT_EQ(SerialPortDevice(5), "/dev/gnss0");
  EXPECT_EQ(SerialPortDevice(9), "");
  // Port 2 was not named, so it keeps its default.
  EXPECT_EQ(SerialPortDevice(2), "/dev/ttyACM0");

  EXPECT_TRUE(SetSerialPortDevice(2, "/dev/ttyS0"));
  EXPECT_EQ(SerialPortDevice(2), "/dev/ttyS0");
  // Ports 0 and 100 are rejected.
  EXPECT_FALSE(SetSerialPortDevice(0, "/dev/ttyS0"));
  EXPECT_FALSE(SetSerialPortDevice(100, "/dev/ttyS0"));

  // Reset drops every override and restores the defaults.
  ResetSerialPortTable();
  EXPECT_EQ(SerialPortDevice(1), "/dev/ttyUSB0");
  EXPECT_EQ(SerialPortDevice(9), "/dev/rfcomm2");
}

TEST_F(SerialPortTableTest, AMalformedOverrideChangesNothing) {
  // A non-numeric or out-of-range number, a missing number or "=", and a dangling entry each make
  // the whole string fail with a "bad serial port entry" error.
  const char* cases[] = {
      "x=/dev/a", "0=/dev/a", "100=/dev/a", "=/dev/a", "1/dev/a", "-1=/dev/a",
      // The good entry before the bad one is not applied either.
      "1=/dev/ok;2",
  };
  for (const char* overrides : cases) {
    std::string error;
    EXPECT_FALSE(ApplySerialPortOverrides(overrides, &error)) << overrides;
    EXPECT_NE(error.find("bad serial port entry"), std::string::npos) << overrides;
    EXPECT_EQ(SerialPortDevice(1), "/dev/ttyUSB0") << overrides;
  }
}

TEST_F(SerialPortTableTest, TheEnvironmentOverridesTheDefaultsUnlessMalformed) {
  setenv(kSerialPortOverrideVariable, "4=/dev/ttyS0;12=/dev/pts/3", 1);
  // The variable takes effect through ResetSerialPortTable, which rebuilds the table with it.
  ResetSerialPortTable();
  EXPECT_EQ(SerialPortDevice(4), "/dev/ttyS0");
  EXPECT_EQ(SerialPortDevice(12), "/dev/pts/3");
  EXPECT_EQ(SerialPortDevice(1), "/dev/ttyUSB0");

  setenv(kSerialPortOverrideVariable, "4=/dev/ttyS0;junk", 1);
  ResetSerialPortTable();
  // A malformed variable is ignored as a whole, so port 4 falls back to its default ttyUSB1.
  EXPECT_EQ(SerialPortDevice(4), "/dev/ttyUSB1");
}

// A port is present when something is at its device's path.
TEST_F(SerialPortTableTest, APortIsPresentOnlyWithSomethingAtItsPath) {
  const struct {
    const char* label;
    const char* path;
    bool present;
  } kCases[] = {{"no device", "", false},
                {"nothing there", "/dev/ortnav-no-such-receiver", false},
                {"a device node", "/dev/null", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // Each row repoints port 5, so the rows differ only in the path.
    ASSERT_TRUE(SetSerialPortDevice(5, c.path));
    EXPECT_EQ(SerialPortDevicePresent(5), c.present);
  }
  // Ports outside the table are reported as not present.
  EXPECT_FALSE(SerialPortDevicePresent(0));
  EXPECT_FALSE(SerialPortDevicePresent(kMaxSerialPortNumber + 1));
}

}  // namespace serial_port_table_test
