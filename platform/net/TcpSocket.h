// TCP over IPv4 for the traffic client and the local servers its tests and tools run: name
// resolution that a time-out or a cancel signal can abandon, a non-blocking connect, sends and
// receives that wait for readiness by poll (each wait bounded by the time-out and ended by the
// cancel signal), and a listener bound to 127.0.0.1 only. Sends never raise SIGPIPE; calls
// interrupted by a signal are retried. Every descriptor is owned by exactly one object and
// closed by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class CancelSignal;
class PollDeadline;

enum class NetResult {
  kOk,
  kTimedOut,   // the wait ended with nothing to do
  kCancelled,  // the cancel signal fired
  kClosed,     // the peer closed the connection
  kFailed,     // any other error (refused, reset, unreachable, resolution failed)
};
const char* NetResultName(NetResult result);

constexpr uint32_t kIpv4Loopback = 0x7F000001;  // 127.0.0.1

struct Ipv4Endpoint {
  uint32_t address = 0;  // host byte order
  uint16_t port = 0;
};

// The IPv4 stream endpoints of host (8-bit text) and port, in the resolver's order. The lookup
// runs on a helper thread; when the time-out or the cancel signal ends the wait first, its
// answer is dropped. kFailed when the name has no IPv4 address or the port is not 0-65535.
NetResult ResolveIpv4(const std::string& host, int port, uint32_t timeoutMs,
                      const CancelSignal* cancel, std::vector<Ipv4Endpoint>* endpoints);

class TcpSocket {
 public:
  TcpSocket() = default;
  ~TcpSocket();
  TcpSocket(TcpSocket&& other) noexcept;
  TcpSocket& operator=(TcpSocket&& other) noexcept;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  bool IsOpen() const { return m_fd >= 0; }

  // Closes any earlier socket, then connects within timeoutMs; on failure the socket is closed.
  NetResult Connect(const Ipv4Endpoint& endpoint, uint32_t timeoutMs, const CancelSignal* cancel);
  // Waits until the socket can be written (or read): kOk also when it has failed or the peer
  // has gone, so that the next send or receive reports it.
  NetResult WaitReady(bool forWriting, uint32_t timeoutMs, const CancelSignal* cancel) const;
  // All of data, each piece after a wait of at most timeoutMs; *sent counts what went out.
  // With a deadline, no wait goes past it either: a peer that takes each piece in time but
  // the whole too slowly ends in kTimedOut.
  NetResult SendAll(const void* data, size_t size, uint32_t timeoutMs, const CancelSignal* cancel,
                    size_t* sent = nullptr, const PollDeadline* deadline = nullptr);
  // Exactly size bytes, each piece after a wait of at most timeoutMs (and none past the
  // deadline, when given); *received counts what came in. The peer closing before the end is
  // kClosed.
  NetResult ReceiveAll(void* buffer, size_t size, uint32_t timeoutMs, const CancelSignal* cancel,
                       size_t* received = nullptr, const PollDeadline* deadline = nullptr);
  // Ends the sending direction only: the peer reads what was sent and then the end, while
  // this side may still receive.
  void ShutdownSending();
  // Stops both directions and closes; a closed socket stays closed.
  void Close();

 private:
  friend class TcpListener;
  explicit TcpSocket(int fd) : m_fd(fd) {}
  // The loop of SendAll (the buffer is only read then) and ReceiveAll.
  NetResult Transfer(bool sending, void* buffer, size_t size, uint32_t timeoutMs,
                     const CancelSignal* cancel, size_t* moved, const PollDeadline* deadline);
  int m_fd = -1;
};

class TcpListener {
 public:
  TcpListener() = default;
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Listens on 127.0.0.1 at port (0: a free one the system picks) with the given backlog.
  bool Listen(uint16_t port = 0, int backlog = 16);
  uint16_t Port() const { return m_port; }
  Ipv4Endpoint Endpoint() const { return {kIpv4Loopback, m_port}; }
  NetResult Accept(uint32_t timeoutMs, const CancelSignal* cancel, TcpSocket* accepted);
  void Close();

 private:
  int m_fd = -1;
  uint16_t m_port = 0;
};

}  // namespace platform
