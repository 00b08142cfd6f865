// Fakes of the kernel's rfkill device, speaking its event format: 4 bytes of device index in the
// machine's byte order, then type, operation, soft block and hard block, one byte each; later
// kernels append fields, so an event may be longer than those first 8 bytes.
//
// Two stand-ins serve two needs. A regular file of first-version events shows the same devices
// at every open, as the device does, and collects what the program writes after them. A pipe in
// packet mode keeps each queued event whole and of its own length, as the device's reads do,
// and runs dry (EAGAIN) once read; what the program writes to it the test reads back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct RfkillEventFields {
  uint32_t index = 0;
  uint8_t type = 0;
  uint8_t op = 0;
  uint8_t soft = 0;
  uint8_t hard = 0;
  bool operator==(const RfkillEventFields&) const = default;
};

// The kernel's numbers for the events these fakes send.
inline constexpr uint8_t kRfkillWlan = 1;
inline constexpr uint8_t kRfkillBluetooth = 2;
inline constexpr uint8_t kRfkillAdd = 0;
inline constexpr uint8_t kRfkillDelete = 1;
inline constexpr uint8_t kRfkillChange = 2;
inline constexpr uint8_t kRfkillChangeAll = 3;

// One event of size bytes (at least 8; the appended fields are zero).
std::string RfkillEvent(const RfkillEventFields& fields, size_t size = 8);
// The "add" event the device sends at open for each device it knows.
std::string RfkillAdd(uint32_t index, uint8_t type, bool soft, bool hard, size_t size = 8);
// Bytes cut into 8-byte events; a trailing part is dropped.
std::vector<RfkillEventFields> RfkillEvents(std::string_view bytes);

class RfkillEventPipe {
 public:
  RfkillEventPipe();
  ~RfkillEventPipe();
  RfkillEventPipe(const RfkillEventPipe&) = delete;
  RfkillEventPipe& operator=(const RfkillEventPipe&) = delete;

  bool Ready() const { return m_read >= 0 && m_write >= 0; }
  // A path that opens this pipe, for reading or writing.
  std::string Path() const;
  // Queues bytes as one event, read whole by one read.
  bool Queue(std::string_view event);
  // Everything in the pipe now: events not read, then what was written through Path().
  std::string Take();

 private:
  int m_read = -1;
  int m_write = -1;
};

}  // namespace testsupport
