/*
 * Wraps non-blocking IPv4 TCP descriptors so that every wait goes through PollOne. PollOne watches
 * the socket together with the cancel signal's handle, or re-checks the flag every 50 ms when
 * there is none, until a deadline. Name resolution runs getaddrinfo on a detached thread that
 * reports through a pipe, so the caller can stop waiting while the lookup carries on. TcpSocket
 * and TcpListener each own one descriptor. They release it through CloseFd, which resets it to -1
 * so that a second close does nothing.
 */
#include "platform/net/TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/CancelSignal.h"
#include "platform/PollDeadline.h"

namespace platform {
namespace {

// Without a pollable cancel handle a wait looks at the flag this often.
constexpr int kCancelCheckMs = 50;

bool Cancelled(const CancelSignal* cancel) { return cancel != nullptr && cancel->IsFired(); }

// Waits for events on fd; kOk also on an error or hang-up condition, which the next call on
// the descriptor reports.
NetResult PollOne(int fd, short events, uint32_t timeoutMs, const CancelSignal* cancel) {
  // A closed socket fails at once: poll ignores a negative descriptor and would otherwise sit out
  // the whole time-out.
  if (fd < 0) return NetResult::kFailed;
  const PollDeadline deadline(timeoutMs);
  const int cancelFd = cancel != nullptr ? cancel->PollHandle() : -1;
  for (;;) {
    if (Cancelled(cancel)) return NetResult::kCancelled;
    // RemainingMs is read before poll, so a pass that starts with 0 left still makes one last
    // non-blocking check and then ends as kTimedOut.
    const int remainingMs = deadline.RemainingMs();
    pollfd fds[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
    const nfds_t count = cancelFd >= 0 ? 2 : 1;
    // With a cancel flag but no handle, the wait is sliced. For example, 180 ms left gives waits
    // of 50, 50, 50 and 30, with a flag check before each.
    const int waitMs =
        cancel != nullptr && cancelFd < 0 ? std::min(remainingMs, kCancelCheckMs) : remainingMs;
    const int n = poll(fds, count, waitMs);
    if (n < 0) {
      if (errno == EINTR) continue;
      return NetResult::kFailed;
    }
    // A cancel wins over readiness when both arrive in the same poll.
    if (count == 2 && fds[1].revents != 0) return NetResult::kCancelled;
    if (fds[0].revents & (events | POLLERR | POLLHUP | POLLNVAL)) return NetResult::kOk;
    // Reached when poll returned nothing of interest; the loop goes round again until the deadline
    // has passed.
    if (remainingMs == 0) return NetResult::kTimedOut;
  }
}

void CloseFd(int& fd) {
  if (fd < 0) return;
  // Linux releases the descriptor even when close is interrupted: never retry it.
  close(fd);
  fd = -1;
}

sockaddr_in ToSockaddr(const Ipv4Endpoint& endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(endpoint.address);
  return address;
}

// The lookup's state, shared by the waiting caller and the helper thread; whichever lets go
// last frees it, so an abandoned lookup finishes harmlessly on its own.
struct Lookup {
  std::mutex mutex;
  bool done = false;
  bool ok = false;
  std::vector<Ipv4Endpoint> endpoints;
  int doneFd[2] = {-1, -1};  // a pipe: the helper writes one byte when done

  // The pipe ends close only when the last owner lets go, so the helper's write never lands on a
  // descriptor number the caller has already released and the process reused.
  ~Lookup() {
    CloseFd(doneFd[0]);
    CloseFd(doneFd[1]);
  }
};

void RunLookup(const std::shared_ptr<Lookup>& lookup, const std::string& host,
               const std::string& service) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* results = nullptr;
  const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &results);
  std::vector<Ipv4Endpoint> endpoints;
  if (rc == 0) {
    for (const addrinfo* r = results; r != nullptr; r = r->ai_next) {
      // Each entry is still checked before its address is copied out as a sockaddr_in, even though
      // the hints asked for IPv4 streams.
      if (r->ai_socktype != SOCK_STREAM || r->ai_family != AF_INET || r->ai_addr == nullptr ||
          r->ai_addrlen < sizeof(sockaddr_in)) {
        continue;
      }
      sockaddr_in address;
      std::memcpy(&address, r->ai_addr, sizeof address);
      endpoints.push_back({ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)});
    }
    freeaddrinfo(results);
  }
  // Results are published and the byte written under the mutex, so a caller woken by the pipe and
  // taking the lock finds done already true.
  std::lock_guard lock(lookup->mutex);
  // A name whose only addresses are not IPv4 ends as not ok even though getaddrinfo succeeded.
  lookup->ok = rc == 0 && !endpoints.empty();
  lookup->endpoints = std::move(endpoints);
  lookup->done = true;
  const char byte = 1;
  while (write(lookup->doneFd[1], &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

const char* NetResultName(NetResult result) {
  switch (result) {
    case NetResult::kOk: return "ok";
    case NetResult::kTimedOut: return "timed out";
    case NetResult::kCancelled: return "cancelled";
    case NetResult::kClosed: return "closed by peer";
    case NetResult::kFailed: return "failed";
  }
  return "?";
}

NetResult ResolveIpv4(const std::string& host, int port, uint32_t timeoutMs,
                      const CancelSignal* cancel, std::vector<Ipv4Endpoint>* endpoints) {
  endpoints->clear();
  // An embedded NUL would make getaddrinfo see a shorter name than the one asked for, so it is
  // refused. Port 0 passes.
  if (host.empty() || host.find('\0') != std::string::npos || port < 0 || port > 0xFFFF) {
    return NetResult::kFailed;
  }
  if (Cancelled(cancel)) return NetResult::kCancelled;
  std::shared_ptr<Lookup> lookup;
  try {
    lookup = std::make_shared<Lookup>();
    if (pipe2(lookup->doneFd, O_CLOEXEC) != 0) return NetResult::kFailed;
    // host and the port text are copied into the thread's arguments, and the shared_ptr copy keeps
    // Lookup alive however long getaddrinfo runs after this function has returned.
    std::thread(RunLookup, lookup, host, std::to_string(port)).detach();
  } catch (...) {
    return NetResult::kFailed;  // no memory or no thread for the lookup
  }
  const NetResult waited = PollOne(lookup->doneFd[0], POLLIN, timeoutMs, cancel);
  std::lock_guard lock(lookup->mutex);
  // The outcome is decided by done under the lock, not by the poll result, so a lookup that
  // finished just after the time-out still counts. A kOk wait without done is a failure.
  if (!lookup->done) return waited == NetResult::kOk ? NetResult::kFailed : waited;
  if (!lookup->ok) return NetResult::kFailed;
  *endpoints = std::move(lookup->endpoints);
  return NetResult::kOk;
}

TcpSocket::~TcpSocket() { CloseFd(m_fd); }

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
  if (this != &other) {
    CloseFd(m_fd);
    m_fd = std::exchange(other.m_fd, -1);
  }
  return *this;
}

NetResult TcpSocket::Connect(const Ipv4Endpoint& endpoint, uint32_t timeoutMs,
                             const CancelSignal* cancel) {
  // Closing first means a reconnect never leaks the earlier descriptor.
  Close();
  if (Cancelled(cancel)) return NetResult::kCancelled;
  m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (m_fd < 0) return NetResult::kFailed;
  const sockaddr_in address = ToSockaddr(endpoint);
  // A non-blocking connect may succeed at once; then no wait is needed.
  if (connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return NetResult::kOk;
  }
  // An interrupted non-blocking connect goes on in the background, as one in progress does.
  if (errno != EINPROGRESS && errno != EINTR) {
    CloseFd(m_fd);
    return NetResult::kFailed;
  }
  // Writability alone does not mean success: SO_ERROR tells whether the connection was made or
  // refused.
  const NetResult waited = PollOne(m_fd, POLLOUT, timeoutMs, cancel);
  int error = 0;
  socklen_t length = sizeof error;
  if (waited == NetResult::kOk &&
      (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)) {
    CloseFd(m_fd);
    return NetResult::kFailed;
  }
  // On time-out or cancel, the unfinished connection is abandoned by closing its socket.
  if (waited != NetResult::kOk) CloseFd(m_fd);
  return waited;
}

NetResult TcpSocket::WaitReady(bool forWriting, uint32_t timeoutMs,
                               const CancelSignal* cancel) const {
  return PollOne(m_fd, forWriting ? POLLOUT : POLLIN, timeoutMs, cancel);
}

NetResult TcpSocket::SendAll(const void* data, size_t size, uint32_t timeoutMs,
                             const CancelSignal* cancel, size_t* sent,
                             const PollDeadline* deadline) {
  return Transfer(true, const_cast<void*>(data), size, timeoutMs, cancel, sent, deadline);
}

NetResult TcpSocket::ReceiveAll(void* buffer, size_t size, uint32_t timeoutMs,
                                const CancelSignal* cancel, size_t* received,
                                const PollDeadline* deadline) {
  return Transfer(false, buffer, size, timeoutMs, cancel, received, deadline);
}

NetResult TcpSocket::Transfer(bool sending, void* buffer, size_t size, uint32_t timeoutMs,
                              const CancelSignal* cancel, size_t* moved,
                              const PollDeadline* deadline) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  NetResult result = NetResult::kOk;
  while (done < size) {
    // Each piece gets timeoutMs, clipped to what the overall deadline leaves. For example,
    // timeoutMs 5000 with 1200 left waits at most 1200.
    uint32_t waitMs = timeoutMs;
    if (deadline != nullptr) {
      const int leftMs = deadline->RemainingMs();
      if (leftMs == 0) {
        result = NetResult::kTimedOut;
        break;
      }
      waitMs = std::min(waitMs, static_cast<uint32_t>(leftMs));
    }
    result = WaitReady(sending, waitMs, cancel);
    if (result != NetResult::kOk) break;
    const ssize_t n = sending ? send(m_fd, bytes + done, size - done, MSG_NOSIGNAL)
                              : recv(m_fd, bytes + done, size - done, 0);
    if (n < 0) {
      // A would-block error after a ready poll just loops back to wait again.
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      // EPIPE means the peer has closed. Any other error, such as a reset, is kFailed.
      result = errno == EPIPE ? NetResult::kClosed : NetResult::kFailed;
      break;
    }
    if (n == 0) {
      // recv's 0 is the peer's orderly close; send never returns 0 for a non-empty piece.
      result = sending ? NetResult::kFailed : NetResult::kClosed;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // moved is written on every exit, so the caller learns how much went through before a failure.
  if (moved != nullptr) *moved = done;
  return result;
}

void TcpSocket::ShutdownSending() {
  if (m_fd >= 0) shutdown(m_fd, SHUT_WR);
}

void TcpSocket::Close() {
  if (m_fd < 0) return;
  // shutdown acts on the connection itself, so the peer sees it end even if the descriptor has
  // other holders.
  shutdown(m_fd, SHUT_RDWR);
  CloseFd(m_fd);
}

TcpListener::~TcpListener() { Close(); }

bool TcpListener::Listen(uint16_t port, int backlog) {
  Close();
  m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (m_fd < 0) return false;
  const int on = 1;
  // SO_REUSEADDR lets a fixed port be bound again while an earlier connection on it lingers; a
  // failure here is ignored.
  setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = ToSockaddr({kIpv4Loopback, port});
  socklen_t length = sizeof address;
  // A negative backlog is clamped to 0. getsockname reads back the bound port, which is how port 0
  // becomes the system's choice.
  if (bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(m_fd, std::max(backlog, 0)) != 0 ||
      getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    Close();
    return false;
  }
  m_port = ntohs(address.sin_port);
  return true;
}

NetResult TcpListener::Accept(uint32_t timeoutMs, const CancelSignal* cancel,
                              TcpSocket* accepted) {
  const PollDeadline deadline(timeoutMs);
  for (;;) {
    const NetResult waited =
        PollOne(m_fd, POLLIN, static_cast<uint32_t>(deadline.RemainingMs()), cancel);
    if (waited != NetResult::kOk) return waited;
    const int fd = accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      *accepted = TcpSocket(fd);
      return NetResult::kOk;
    }
    // A connection that went away before we took it is not our failure: wait for the next.
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED) {
      return NetResult::kFailed;
    }
    if (deadline.RemainingMs() == 0) return NetResult::kTimedOut;
  }
}

void TcpListener::Close() {
  CloseFd(m_fd);
  m_port = 0;
}

}  // namespace platform
