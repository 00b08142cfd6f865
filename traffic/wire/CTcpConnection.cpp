#include "traffic/wire/CTcpConnection.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/PollDeadline.h"
#include "traffic/wire/FramedMessage.h"

namespace {

// The first piece of a message body is read into this much room; the buffer then grows only
// with bytes that arrived (at most kBodyGrowthFactor times them), so a lying length costs
// little.
constexpr size_t kFirstBodyPieceBytes = 64 * 1024;
constexpr size_t kBodyGrowthFactor = 8;
// Under a conversation bound, transfers go in slices of this many bytes, each given the time
// its bytes are due.
constexpr size_t kLimitSliceBytes = 1024;

}  // namespace

CTcpConnection::CTcpConnection(platform::TcpSocket socket, bool connected)
    : m_socket(std::move(socket)), m_connected(connected) {}

CTcpConnection::~CTcpConnection() {
  if (m_connected) Close();
}

uint32_t CTcpConnection::TimeoutMs() const {
  const int64_t ms = static_cast<int64_t>(std::max(m_timeoutSeconds, 0)) * 1000 +
                     (static_cast<int64_t>(std::max(m_timeoutMicroseconds, 0)) + 999) / 1000;
  return static_cast<uint32_t>(std::min<int64_t>(ms, std::numeric_limits<uint32_t>::max() - 1));
}

void CTcpConnection::SetTimeout(int seconds, int microseconds) {
  m_timeoutSeconds = seconds;
  m_timeoutMicroseconds = microseconds;
}

bool CTcpConnection::Connect(const std::string& host, int port) {
  Close();
  std::vector<platform::Ipv4Endpoint> endpoints;
  if (platform::ResolveIpv4(host, port, TimeoutMs(), m_cancel, &endpoints) !=
      platform::NetResult::kOk) {
    return false;
  }
  // All attempts together are one step, bounded by one time-out.
  const platform::PollDeadline deadline(TimeoutMs());
  for (const platform::Ipv4Endpoint& endpoint : endpoints) {
    const platform::NetResult result =
        m_socket.Connect(endpoint, static_cast<uint32_t>(deadline.RemainingMs()), m_cancel);
    if (result == platform::NetResult::kOk) {
      m_connected = true;
      return true;
    }
    if (result == platform::NetResult::kCancelled || result == platform::NetResult::kTimedOut) {
      break;
    }
  }
  return false;
}

bool CTcpConnection::Close() {
  m_socket.Close();
  m_connected = false;
  return true;
}

bool CTcpConnection::WaitReady(bool forWriting) {
  return m_socket.WaitReady(forWriting, TimeoutMs(), m_cancel) == platform::NetResult::kOk;
}

void CTcpConnection::LimitConversation(uint32_t baseMs, uint32_t minBytesPerSecond) {
  m_limitStart = std::chrono::steady_clock::now();
  m_limitBaseMs = baseMs;
  m_limitBytesPerSecond = minBytesPerSecond;
  m_limitBytes = 0;
  m_limitPassed = false;
}

bool CTcpConnection::Transfer(bool sending, uint8_t* bytes, size_t count) {
  const bool limited = m_limitBytesPerSecond != 0;
  size_t done = 0;
  do {
    const size_t slice = limited ? std::min(count - done, kLimitSliceBytes) : count - done;
    // The bound's end for this slice: the base time plus the time every byte up to the end of
    // the slice is due at the slowest rate allowed.
    uint64_t leftMs = 0;
    if (limited) {
      const uint64_t dueMs = m_limitBaseMs + (m_limitBytes + slice) * 1000 / m_limitBytesPerSecond;
      const auto elapsed = std::chrono::steady_clock::now() - m_limitStart;
      const auto elapsedMs = static_cast<uint64_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
      leftMs = dueMs > elapsedMs ? dueMs - elapsedMs : 0;
    }
    const platform::PollDeadline deadline(
        static_cast<uint32_t>(std::min<uint64_t>(leftMs, std::numeric_limits<uint32_t>::max() - 1)));
    const platform::PollDeadline* bound = limited ? &deadline : nullptr;
    size_t moved = 0;
    const platform::NetResult result =
        sending ? m_socket.SendAll(bytes + done, slice, TimeoutMs(), m_cancel, &moved, bound)
                : m_socket.ReceiveAll(bytes + done, slice, TimeoutMs(), m_cancel, &moved, bound);
    (sending ? m_bytesSent : m_bytesReceived) += static_cast<uint32_t>(moved);
    m_limitBytes += moved;
    done += moved;
    if (result != platform::NetResult::kOk) {
      if (limited && result == platform::NetResult::kTimedOut && deadline.RemainingMs() == 0) {
        m_limitPassed = true;
      }
      return false;
    }
  } while (done < count);
  return true;
}

bool CTcpConnection::SendAll(const void* bytes, size_t count) {
  return Transfer(true, const_cast<uint8_t*>(static_cast<const uint8_t*>(bytes)), count);
}

bool CTcpConnection::ReceiveAll(void* buffer, size_t count) {
  return Transfer(false, static_cast<uint8_t*>(buffer), count);
}

bool CTcpConnection::Send(const void* bytes, size_t count) {
  const uint32_t startMs = platform::TickCountMs();
  const bool ok = SendAll(bytes, count);
  m_sendTicksMs += platform::TickCountMs() - startMs;
  return ok;
}

bool CTcpConnection::Receive(void* buffer, size_t count) {
  const uint32_t startMs = platform::TickCountMs();
  const bool ok = ReceiveAll(buffer, count);
  m_receiveTicksMs += platform::TickCountMs() - startMs;
  return ok;
}

bool CTcpConnection::ReceiveObject(CWireObject& object, std::string* problem) {
  // The text is built only when asked for, and its memory running out costs only the text.
  const auto refuse = [problem](const auto& describe) {
    if (problem != nullptr) {
      try {
        *problem = describe();
      } catch (const std::bad_alloc&) {
        problem->clear();
      }
    }
    return false;
  };
  uint8_t lengthBytes[kFrameLengthBytes];
  if (!Receive(lengthBytes, sizeof lengthBytes)) {
    return refuse([] { return "no frame length (" + std::to_string(kFrameLengthBytes) + " bytes)"; });
  }
  const uint32_t length = CWireReader(lengthBytes, sizeof lengthBytes).ReadU32();
  if (length == 0 || length > kMaxMessageBytes) {
    return refuse([&] {
      return "frame length " + std::to_string(length) + ", from 1 to " +
             std::to_string(kMaxMessageBytes);
    });
  }
  try {
    // Uninitialised room, filled by the receives; it grows by kBodyGrowthFactor at a time so
    // that a large body is copied little on the way.
    std::unique_ptr<uint8_t[]> body;
    size_t capacity = 0;
    size_t have = 0;
    while (have < length) {
      if (have == capacity) {
        const size_t grown = std::min<size_t>(length, std::max(have * kBodyGrowthFactor, kFirstBodyPieceBytes));
        auto larger = std::make_unique_for_overwrite<uint8_t[]>(grown);
        if (have > 0) std::memcpy(larger.get(), body.get(), have);
        body = std::move(larger);
        capacity = grown;
      }
      // A failed receive may still have filled part of the room: the log line names the
      // last byte that came, not the last whole piece.
      const uint32_t receivedBefore = m_bytesReceived;
      if (!Receive(body.get() + have, capacity - have)) {
        have += std::min<size_t>(m_bytesReceived - receivedBefore, capacity - have);
        return refuse([&] {
          return "body of " + std::to_string(length) + " bytes cut short after byte " +
                 std::to_string(have);
        });
      }
      have = capacity;
    }
    CWireReader reader(body.get(), length);
    object.Serialize(reader);
    return true;
  } catch (const CWireError& error) {
    return refuse([&] { return "body of " + std::to_string(length) + " bytes: " + error.what(); });
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ReceiveU16(CTcpConnection& connection, uint16_t& value) {
  uint8_t bytes[2];
  if (!connection.Receive(bytes, sizeof bytes)) return false;
  value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  return true;
}
