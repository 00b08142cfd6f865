// One plain TCP connection per traffic conversation, used by one thread. Every wait (name
// resolution, connect, each send and receive piece) is bounded by the time-out (10 s when
// constructed) and ends at once when the cancel signal, if one is set, fires. Operations
// report failure by a false result and log nothing: the conversations log and map failures
// to their own codes. Byte counters count what the socket took or gave; tick counters add the
// milliseconds spent in Send and Receive.
#pragma once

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
  bool ReceiveObject(CWireObject& object);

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

  int m_timeoutSeconds = kDefaultTimeoutSeconds;
  int m_timeoutMicroseconds = 0;
  uint32_t m_bytesSent = 0;
  uint32_t m_bytesReceived = 0;
  platform::TcpSocket m_socket;
  bool m_connected = false;
  uint32_t m_sendTicksMs = 0;
  uint32_t m_receiveTicksMs = 0;
  const platform::CancelSignal* m_cancel = nullptr;
};

// Two bytes (little-endian) into value; on failure value keeps what it held.
bool ReceiveU16(CTcpConnection& connection, uint16_t& value);
