// One plain TCP connection per traffic conversation, used by one thread. Every wait (name
// resolution, connect, each send and receive piece) is bounded by the time-out (10 s when
// constructed) and ends at once when the cancel signal, if one is set, fires. Operations
// report failure by a false result and log nothing: the conversations log and map failures
// to their own codes. Byte counters count what the socket took or gave; tick counters add the
// milliseconds spent in Send and Receive.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/TcpSocket.h"
#include "traffic/wire/WireArchive.h"

namespace platform {
class CancelSignal;
}

constexpr int kDefaultTimeoutSeconds = 10;

class CTcpConnection {
 public:
  explicit CTcpConnection(platform::TcpSocket socket = {}, bool connected = false);
  // Closes only a connection that was connected.
  virtual ~CTcpConnection();
  CTcpConnection(const CTcpConnection&) = delete;
  CTcpConnection& operator=(const CTcpConnection&) = delete;

  // Closes first, then tries each IPv4 address of host in the resolver's order.
  bool Connect(const std::string& host, int port);
  // Shuts down both ways and closes; always succeeds.
  bool Close();
  bool WaitReady(bool forWriting);
  bool SendAll(const void* bytes, size_t count);
  // Exactly count bytes; the peer closing first (0 bytes) is a failure.
  bool ReceiveAll(void* buffer, size_t count);
  // SendAll and ReceiveAll that add the elapsed ticks to the counters, whatever the result.
  // Virtual so that tests can make one step of a conversation fail.
  virtual bool Send(const void* bytes, size_t count);
  virtual bool Receive(void* buffer, size_t count);
  // One framed message loaded into object; false on any failure (the object may then be
  // partly filled). Lengths of 0 or above kMaxMessageBytes fail before anything is allocated.
  // On failure *problem, when given, says what was received against what was expected, for
  // the caller's log line.
  bool ReceiveObject(CWireObject& object, std::string* problem = nullptr);

  // Bounds the rest of the conversation as a whole: from now on its sends and receives must
  // end within baseMs plus the time their bytes take at minBytesPerSecond, however promptly
  // each piece comes. Each slice of a transfer is given its time before it starts, so a large
  // announced length buys no more than one slice. minBytesPerSecond 0: no bound.
  void LimitConversation(uint32_t baseMs, uint32_t minBytesPerSecond);
  // True once a transfer failed because the conversation's bound had passed.
  bool LimitPassed() const { return m_limitPassed; }

  // Not owned; it must outlive the connection's use. Null: no cancelling.
  void SetCancel(const platform::CancelSignal* cancel) { m_cancel = cancel; }
  void SetTimeout(int seconds, int microseconds);
  int TimeoutSeconds() const { return m_timeoutSeconds; }
  int TimeoutMicroseconds() const { return m_timeoutMicroseconds; }

  bool IsConnected() const { return m_connected; }
  uint32_t BytesSent() const { return m_bytesSent; }
  uint32_t BytesReceived() const { return m_bytesReceived; }
  uint32_t SendTicksMs() const { return m_sendTicksMs; }
  uint32_t ReceiveTicksMs() const { return m_receiveTicksMs; }

 private:
  uint32_t TimeoutMs() const;
  // SendAll and ReceiveAll: in slices under the conversation's bound when one is set.
  bool Transfer(bool sending, uint8_t* bytes, size_t count);

  int m_timeoutSeconds = kDefaultTimeoutSeconds;
  int m_timeoutMicroseconds = 0;
  uint32_t m_bytesSent = 0;
  uint32_t m_bytesReceived = 0;
  platform::TcpSocket m_socket;
  bool m_connected = false;
  uint32_t m_sendTicksMs = 0;
  uint32_t m_receiveTicksMs = 0;
  const platform::CancelSignal* m_cancel = nullptr;
  std::chrono::steady_clock::time_point m_limitStart;
  uint32_t m_limitBaseMs = 0;
  uint32_t m_limitBytesPerSecond = 0;  // 0: no bound
  uint64_t m_limitBytes = 0;           // moved either way since the bound was set
  bool m_limitPassed = false;
};

// Two bytes (little-endian) into value; on failure value keeps what it held.
bool ReceiveU16(CTcpConnection& connection, uint16_t& value);
