/*
 * Keeps the process-wide map from port number to device path: an array under one mutex, filled on
 * first use from the default rule and then the environment override, and changed later by single
 * entries or by parsed override strings. Each public lookup or change of a valid number takes the
 * lock and fills the table first if needed, so the environment is read once until
 * ResetSerialPortTable reads it again. Override text is parsed in full before the lock is taken
 * and applied only when every entry is good.
 */
#include "platform/serial/SerialPortTable.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/DebugOutput.h"

namespace platform {
namespace port_table {

// The order sets the default rule's cycle, and kDeviceKindCount must match its length.
constexpr const char* kDeviceKinds[] = {"/dev/ttyUSB", "/dev/ttyACM", "/dev/rfcomm"};
constexpr int kDeviceKindCount = 3;
// A device path longer than this in an override is a mistake, not a device.
constexpr size_t kMaxDevicePathLength = 4096;

using Table = std::array<std::string, kMaxSerialPortNumber + 1>;

std::mutex g_mutex;
Table g_table;
// False until the first use fills g_table; slot 0 stays empty so a port number indexes the array
// directly.
bool g_ready = false;

bool ValidPortNumber(int portNumber) { return portNumber >= 1 && portNumber <= kMaxSerialPortNumber; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

bool ParseOverrides(std::string_view overrides, std::vector<std::pair<int, std::string>>& out,
                    std::string* error) {
  size_t start = 0;
  // Runs while start is at most the size, so an empty text or one ending in a separator ends with
  // an empty entry, which is skipped.
  while (start <= overrides.size()) {
    size_t end = overrides.find_first_of(";\n", start);
    if (end == std::string_view::npos) end = overrides.size();
    const std::string_view entry = Trim(overrides.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    const size_t equals = entry.find('=');
    int number = 0;
    // The number is one or two digits before '=', so it cannot overflow: "7=/dev/x" gives 7, while
    // "=x", "100=x" and "a=x" fail.
    bool numberOk = equals != std::string_view::npos && equals > 0 && equals <= 2;
    for (size_t i = 0; numberOk && i < equals; ++i) {
      const char c = entry[i];
      if (c < '0' || c > '9') {
        numberOk = false;
      } else {
        number = number * 10 + (c - '0');
      }
    }
    // A path of only blanks trims to empty, which leaves the port without a device; a path holding
    // a NUL byte is refused.
    const std::string_view path =
        numberOk ? Trim(entry.substr(equals + 1)) : std::string_view();
    if (!numberOk || !ValidPortNumber(number) || path.size() > kMaxDevicePathLength ||
        path.find('\0') != std::string_view::npos) {
      if (error != nullptr) *error = "bad serial port entry \"" + std::string(entry) + "\"";
      return false;
    }
    // Repeated numbers are all kept; they are applied in order, so the last one wins.
    out.emplace_back(number, std::string(path));
  }
  return true;
}

void FillDefaults(Table& table) {
  table[0].clear();
  for (int n = 1; n <= kMaxSerialPortNumber; ++n) table[n] = DefaultSerialPortDevice(n);
}

// Caller holds g_mutex.
void ResetLocked() {
  FillDefaults(g_table);
  g_ready = true;
  const char* variable = std::getenv(kSerialPortOverrideVariable);
  if (variable == nullptr) return;
  std::vector<std::pair<int, std::string>> entries;
  std::string error;
  // A malformed variable leaves the whole default table in place, not a partial override.
  if (!ParseOverrides(variable, entries, &error)) {
    DebugOutput(std::string(kSerialPortOverrideVariable) + ": " + error + ", ignored");
    return;
  }
  for (auto& [number, path] : entries) g_table[number] = std::move(path);
}

void EnsureReadyLocked() {
  if (!g_ready) ResetLocked();
}

}  // namespace port_table

std::string DefaultSerialPortDevice(int portNumber) {
  if (!port_table::ValidPortNumber(portNumber)) return {};
  // Port 5 is slot 4: kind 4 % 3 = 1 gives "/dev/ttyACM" and 4 / 3 = 1 gives "/dev/ttyACM1"; port
  // 99 is slot 98, kind 2, number 32.
  const int slot = portNumber - 1;
  return std::string(port_table::kDeviceKinds[slot % port_table::kDeviceKindCount]) +
         std::to_string(slot / port_table::kDeviceKindCount);
}

std::string SerialPortDevice(int portNumber) {
  // An invalid number returns before the lock, so it never fills the table.
  if (!port_table::ValidPortNumber(portNumber)) return {};
  std::lock_guard lock(port_table::g_mutex);
  port_table::EnsureReadyLocked();
  return port_table::g_table[portNumber];
}

bool SerialPortDevicePresent(int portNumber) {
  const std::string path = SerialPortDevice(portNumber);
  // Only existence is checked: the device may still refuse to open for lack of permission.
  return !path.empty() && access(path.c_str(), F_OK) == 0;
}

bool SetSerialPortDevice(int portNumber, std::string_view path) {
  if (!port_table::ValidPortNumber(portNumber)) return false;
  std::lock_guard lock(port_table::g_mutex);
  port_table::EnsureReadyLocked();
  port_table::g_table[portNumber] = std::string(path);
  return true;
}

bool ApplySerialPortOverrides(std::string_view overrides, std::string* error) {
  std::vector<std::pair<int, std::string>> entries;
  if (!port_table::ParseOverrides(overrides, entries, error)) return false;
  std::lock_guard lock(port_table::g_mutex);
  port_table::EnsureReadyLocked();
  for (auto& [number, path] : entries) port_table::g_table[number] = std::move(path);
  return true;
}

void ResetSerialPortTable() {
  std::lock_guard lock(port_table::g_mutex);
  port_table::ResetLocked();
}

}  // namespace platform
