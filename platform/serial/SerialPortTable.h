// Which device a serial port number names. The navigator knows its GPS receiver as port n
// (1..kMaxSerialPortNumber, 0 = none), as the handheld did; here each number stands for a device
// path. The default table follows one rule so the receiver search over ports 1 to 9 meets the
// common receivers: port n is kind (n - 1) mod 3 of USB serial adapter, USB modem-class device and
// Bluetooth serial link, numbered (n - 1) / 3:
//   1 /dev/ttyUSB0   2 /dev/ttyACM0   3 /dev/rfcomm0
//   4 /dev/ttyUSB1   5 /dev/ttyACM1   6 /dev/rfcomm1   ...   99 /dev/rfcomm32
// Other devices (an on-board UART, /dev/gnss0, a pseudo-terminal of nmea-feed) are reached by an
// override: "N=PATH" entries separated by ';' (or line breaks), taken from the environment
// variable ORTNAV_SERIAL_PORTS when the table is first used, or set by the program. "N=" with no
// path leaves port N without a device.
//
// The table is process-wide and guarded by a lock: any thread may look a port up.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr int kMaxSerialPortNumber = 99;
inline constexpr char kSerialPortOverrideVariable[] = "ORTNAV_SERIAL_PORTS";

// The rule above; empty for 0 and numbers outside 1..kMaxSerialPortNumber.
std::string DefaultSerialPortDevice(int portNumber);

// The device for port n as the table stands now; empty when the port has none.
std::string SerialPortDevice(int portNumber);

// Whether port n has a device and something is at its path now (a receiver plugged in, a
// Bluetooth link bound); a port that is not present fails to open at once.
bool SerialPortDevicePresent(int portNumber);

// Sets one entry (an empty path leaves the port without a device); false for a number outside
// 1..kMaxSerialPortNumber.
bool SetSerialPortDevice(int portNumber, std::string_view path);

// Applies "N=PATH;N=PATH..." as a whole: on any malformed entry nothing changes, false is
// returned and error (when given) names the entry.
bool ApplySerialPortOverrides(std::string_view overrides, std::string* error = nullptr);

// Back to the start state: the default table with the environment's overrides (a malformed
// variable is reported on the debug output and ignored).
void ResetSerialPortTable();

}  // namespace platform
