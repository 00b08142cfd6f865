#include "platform/serial/RfkillBluetoothRadio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <linux/rfkill.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/DebugOutput.h"

namespace platform {
namespace rfkill {

static_assert(RFKILL_EVENT_SIZE_V1 == 8, "the first rfkill event is 8 bytes");

// Larger than any event the kernel sends unless asked for a larger size, which this never asks.
constexpr size_t kEventBufferBytes = 64;
// A regular file standing in for the device has no event boundaries to keep: it holds
// first-version events back to back.
constexpr size_t kFileEventBytes = RFKILL_EVENT_SIZE_V1;
// A device that never runs dry is not the kernel's (a character device of zeros, say).
constexpr int kMaxEvents = 4096;

struct Device {
  uint32_t index = 0;
  bool blocked = false;  // soft- or hard-blocked
  bool hardBlocked = false;
};

// Owns one opened descriptor of the device.
class OpenDevice {
 public:
  OpenDevice(const std::string& path, int flags)
      : m_fd(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC)), m_error(m_fd < 0 ? errno : 0) {}
  ~OpenDevice() {
    if (m_fd >= 0) ::close(m_fd);
  }
  OpenDevice(const OpenDevice&) = delete;
  OpenDevice& operator=(const OpenDevice&) = delete;

  int fd() const { return m_fd; }
  int error() const { return m_error; }

 private:
  int m_fd;
  int m_error;
};

void Apply(const rfkill_event& event, std::vector<Device>& devices) {
  if (event.type != RFKILL_TYPE_BLUETOOTH) return;
  auto known = std::find_if(devices.begin(), devices.end(),
                            [&](const Device& d) { return d.index == event.idx; });
  switch (event.op) {
    case RFKILL_OP_ADD:
    case RFKILL_OP_CHANGE:
      if (known == devices.end()) known = devices.insert(devices.end(), Device{event.idx});
      known->hardBlocked = event.hard != 0;
      known->blocked = event.soft != 0 || known->hardBlocked;
      break;
    case RFKILL_OP_DEL:
      if (known != devices.end()) devices.erase(known);
      break;
    default: break;
  }
}

// The Bluetooth devices the opened device describes, read until it runs dry; 0 or an errno.
int ReadBluetoothDevices(const OpenDevice& device, const std::string& path,
                         std::vector<Device>& devices) {
  struct stat status;
  const bool file = ::fstat(device.fd(), &status) == 0 && S_ISREG(status.st_mode);
  const size_t readBytes = file ? kFileEventBytes : kEventBufferBytes;
  for (int events = 0; events < kMaxEvents;) {
    unsigned char buffer[kEventBufferBytes];
    const ssize_t size = ::read(device.fd(), buffer, readBytes);
    if (size < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
      return errno;
    }
    if (size == 0) return 0;
    if (static_cast<size_t>(size) < RFKILL_EVENT_SIZE_V1) {
      DebugOutput(path + ": rfkill event of " + std::to_string(size) +
                  " bytes, expected at least " + std::to_string(RFKILL_EVENT_SIZE_V1));
      return EIO;
    }
    // Later kernels append fields to the first version's; only those are needed.
    rfkill_event event;
    std::memcpy(&event, buffer, RFKILL_EVENT_SIZE_V1);
    Apply(event, devices);
    ++events;
  }
  DebugOutput(path + ": more than " + std::to_string(kMaxEvents) +
              " rfkill events, not a device list");
  return EIO;
}

}  // namespace rfkill

RfkillBluetoothRadio::RfkillBluetoothRadio(std::string devicePath)
    : m_devicePath(std::move(devicePath)) {}

int RfkillBluetoothRadio::GetMode(BluetoothRadioMode* mode) {
  const rfkill::OpenDevice device(m_devicePath, O_RDONLY);
  if (device.fd() < 0) return device.error();
  std::vector<rfkill::Device> devices;
  if (const int error = rfkill::ReadBluetoothDevices(device, m_devicePath, devices); error != 0) {
    return error;
  }
  if (devices.empty()) return ENODEV;
  const bool off = std::all_of(devices.begin(), devices.end(),
                               [](const rfkill::Device& d) { return d.blocked; });
  *mode = off ? BluetoothRadioMode::kOff : BluetoothRadioMode::kConnectable;
  return 0;
}

int RfkillBluetoothRadio::SetMode(BluetoothRadioMode mode) {
  // Read and write through one descriptor: the devices seen are those the change reaches. The
  // change is written even when none is seen: the kernel keeps it for Bluetooth devices to come.
  const rfkill::OpenDevice device(m_devicePath, O_RDWR);
  if (device.fd() < 0) return device.error();
  std::vector<rfkill::Device> devices;
  if (const int error = rfkill::ReadBluetoothDevices(device, m_devicePath, devices); error != 0) {
    return error;
  }

  const bool block = mode == BluetoothRadioMode::kOff;
  rfkill_event change{};
  change.type = RFKILL_TYPE_BLUETOOTH;
  change.op = RFKILL_OP_CHANGE_ALL;
  change.soft = block ? 1 : 0;
  ssize_t written = -1;
  do {
    written = ::write(device.fd(), &change, RFKILL_EVENT_SIZE_V1);
  } while (written < 0 && errno == EINTR);
  if (written < 0) return errno;
  if (static_cast<size_t>(written) != RFKILL_EVENT_SIZE_V1) return EIO;

  // A switch holding every device off wins over the soft block: the radio stays off.
  if (!block && !devices.empty() &&
      std::all_of(devices.begin(), devices.end(),
                  [](const rfkill::Device& d) { return d.hardBlocked; })) {
    return ERFKILL;
  }
  return 0;
}

}  // namespace platform
