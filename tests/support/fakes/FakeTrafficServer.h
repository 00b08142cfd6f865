// A traffic server on 127.0.0.1 (a free port) for tests: one thread that accepts one connection
// per script, in order, and plays the script's steps on it; with no scripts it accepts nothing
// (connections wait in the backlog). Every read has a deadline, every wait ends at teardown, and
// what each connection received is recorded. Its wire encoder is its own, written from the
// protocol's table rather than shared with traffic/, so a fault in the client's encoder shows.
#pragma once

#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/CancelSignal.h"
#include "platform/net/TcpSocket.h"

namespace testsupport {

// Wire encodings (little-endian; strings always in the UTF-16 form).
std::vector<uint8_t> WireU16(uint16_t value);
std::vector<uint8_t> WireU32(uint32_t value);
std::vector<uint8_t> WireI64(int64_t value);
std::vector<uint8_t> WireString(std::u16string_view text);
// The characters alone, two bytes each (a notice's data, a map name of the names block).
std::vector<uint8_t> Utf16LeBytes(std::u16string_view text);
std::vector<uint8_t> WireFilePackageBody(std::u16string_view name, int64_t timeUtc,
                                         const std::vector<uint8_t>& data);
std::vector<uint8_t> WireRequestBody(std::u16string_view login, std::u16string_view password,
                                     int32_t code);
// u32 length, then the body.
std::vector<uint8_t> WireFrame(const std::vector<uint8_t>& body);
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts);

struct TrafficStep {
  enum class Kind {
    kExpect,            // read bytes.size() bytes; they must equal bytes
    kReadU16,           // record a u16
    kReadByte,          // record a byte
    kReadFramed,        // read u32 L and L bytes, un-XOR them with key, record the body
    kSendRaw,           // send bytes (u16, byte and framed packages are raw bytes too)
    kAnnounceAndClose,  // send u32 value and bytes (a short body), then close
    kStall,             // wait, reading nothing, until teardown
    kDrip,              // send bytes one at a time, value ms apart (ends when the client leaves)
    kClose,
  };
  Kind kind = Kind::kClose;
  std::vector<uint8_t> bytes;
  uint32_t value = 0;
  uint8_t key = 0;

  static TrafficStep Expect(std::vector<uint8_t> bytes);
  static TrafficStep ReadU16();
  static TrafficStep ReadByte();
  static TrafficStep ReadFramed(uint8_t key);
  static TrafficStep SendU16(uint16_t value);
  static TrafficStep SendByte(uint8_t value);
  static TrafficStep SendRaw(std::vector<uint8_t> bytes);
  static TrafficStep SendFramedPackage(std::u16string_view name, int64_t timeUtc,
                                       const std::vector<uint8_t>& data);
  static TrafficStep AnnounceAndClose(uint32_t length, std::vector<uint8_t> bodyStart = {});
  static TrafficStep Stall();
  static TrafficStep Drip(std::vector<uint8_t> bytes, uint32_t gapMs);
  static TrafficStep Close();
};
using TrafficScript = std::vector<TrafficStep>;

// What one accepted connection did.
struct TrafficRecord {
  std::vector<uint16_t> u16s;
  std::vector<uint8_t> bytes;
  std::vector<std::vector<uint8_t>> bodies;  // framed bodies, un-XORed
  size_t stepsDone = 0;
  size_t dripped = 0;  // bytes a drip step has sent
  std::string failure;  // the first failed step and why; empty when all went well
};

class FakeTrafficServer {
 public:
  explicit FakeTrafficServer(std::vector<TrafficScript> scripts, uint32_t readTimeoutMs = 5000);
  ~FakeTrafficServer();
  FakeTrafficServer(const FakeTrafficServer&) = delete;
  FakeTrafficServer& operator=(const FakeTrafficServer&) = delete;

  uint16_t Port() const { return m_listener.Port(); }
  // Waits until every script has ended (or the server gave up); false on time-out.
  bool WaitDone(uint32_t timeoutMs = 5000);
  // Waits until the current connection has recorded at least byteCount bytes.
  bool WaitBytes(size_t byteCount, uint32_t timeoutMs = 5000);
  // Waits until the current connection's drip has sent at least byteCount bytes.
  bool WaitDripped(size_t byteCount, uint32_t timeoutMs = 5000);
  std::vector<TrafficRecord> Records() const;

 private:
  void Run();
  // Plays one script on the connection whose record is m_records[index].
  void Play(platform::TcpSocket& socket, const TrafficScript& script, size_t index);
  // Changes the records under the lock and tells the waiters.
  void Update(const std::function<void()>& change);

  platform::TcpListener m_listener;
  platform::CancelSignal m_stop;
  std::vector<TrafficScript> m_scripts;
  uint32_t m_readTimeoutMs;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<TrafficRecord> m_records;
  bool m_done = false;
  std::thread m_thread;
};

}  // namespace testsupport
