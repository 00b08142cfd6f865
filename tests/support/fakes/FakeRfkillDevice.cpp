/*
 * Encodes and decodes rfkill events as 8-byte records and provides a pipe that stands in for the
 * device. The pipe is opened non-blocking in packet mode, so each Queue is one read. Take drains
 * it until read reports nothing more. The test gives Path to the program, which opens the pipe's
 * read end.
 */
#include "tests/support/fakes/FakeRfkillDevice.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace testsupport {

std::string RfkillEvent(const RfkillEventFields& fields, size_t size) {
  // Example: size 12 gives 12 bytes, of which bytes 8 to 11 stay zero. A size below 8 still gives
  // 8.
  std::string bytes(std::max<size_t>(size, 8), '\0');
  // Copied as raw memory, so the index is in host byte order.
  std::memcpy(bytes.data(), &fields.index, sizeof fields.index);
  bytes[4] = static_cast<char>(fields.type);
  bytes[5] = static_cast<char>(fields.op);
  bytes[6] = static_cast<char>(fields.soft);
  bytes[7] = static_cast<char>(fields.hard);
  return bytes;
}

std::string RfkillAdd(uint32_t index, uint8_t type, bool soft, bool hard, size_t size) {
  return RfkillEvent({index, type, kRfkillAdd, static_cast<uint8_t>(soft ? 1 : 0),
                      static_cast<uint8_t>(hard ? 1 : 0)},
                     size);
}

std::vector<RfkillEventFields> RfkillEvents(std::string_view bytes) {
  std::vector<RfkillEventFields> events;
  // Steps a fixed 8 bytes. For example, 20 bytes give two events, and the last 4 are dropped.
  for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    RfkillEventFields e;
    std::memcpy(&e.index, bytes.data() + at, sizeof e.index);
    e.type = static_cast<uint8_t>(bytes[at + 4]);
    e.op = static_cast<uint8_t>(bytes[at + 5]);
    e.soft = static_cast<uint8_t>(bytes[at + 6]);
    e.hard = static_cast<uint8_t>(bytes[at + 7]);
    events.push_back(e);
  }
  return events;
}

RfkillEventPipe::RfkillEventPipe() {
  int ends[2];
  // Packet mode: each write is read back by one read, whole, as the device hands out events.
  if (::pipe2(ends, O_DIRECT | O_CLOEXEC | O_NONBLOCK) != 0) return;
  // If pipe2 failed, both ends stay at -1, so Ready reports false and the destructor closes
  // nothing.
  m_read = ends[0];
  m_write = ends[1];
}

RfkillEventPipe::~RfkillEventPipe() {
  if (m_read >= 0) ::close(m_read);
  if (m_write >= 0) ::close(m_write);
}

// Opening this path reaches the same pipe as m_read.
std::string RfkillEventPipe::Path() const { return "/proc/self/fd/" + std::to_string(m_read); }

bool RfkillEventPipe::Queue(std::string_view event) {
  return ::write(m_write, event.data(), event.size()) == static_cast<ssize_t>(event.size());
}

std::string RfkillEventPipe::Take() {
  std::string bytes;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(m_read, buffer, sizeof buffer);
    // Non-blocking: read returns -1 once the pipe is empty, so the loop ends without blocking.
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

}  // namespace testsupport
