/*
 * Serves a script of HTTP replies from one thread. The constructor starts listening, then starts
 * Run. Run accepts one connection per scripted entry, and Play reads and records the request, then
 * answers or misbehaves as the entry's kind says. The requests and the done flag are shared with
 * test threads under m_mutex, and the condition variable wakes WaitDone. The destructor fires
 * m_stop, which ends any wait in Accept, reads, sends or WaitReady, and then joins.
 */
#include "tests/support/fakes/FakeHttpServer.h"

#include <chrono>
#include <utility>

#include "platform/Sync.h"

namespace testsupport {

HttpScriptedReply HttpScriptedReply::Answer(int status, std::string body) {
  HttpScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

HttpScriptedReply HttpScriptedReply::Stall() {
  HttpScriptedReply reply;
  reply.kind = Kind::kStall;
  return reply;
}

HttpScriptedReply HttpScriptedReply::CloseEarly() {
  HttpScriptedReply reply;
  reply.kind = Kind::kCloseEarly;
  return reply;
}

HttpScriptedReply HttpScriptedReply::Trickle(uint32_t gapMs) {
  HttpScriptedReply reply;
  reply.kind = Kind::kTrickle;
  reply.trickleGapMs = gapMs;
  return reply;
}

HttpScriptedReply HttpScriptedReply::Oversize(size_t bytes) {
  HttpScriptedReply reply;
  reply.kind = Kind::kOversize;
  reply.oversizeBytes = bytes;
  return reply;
}

HttpScriptedReply HttpScriptedReply::Redirect(std::string location) {
  HttpScriptedReply reply;
  reply.kind = Kind::kRedirect;
  reply.status = 302;
  reply.location = std::move(location);
  return reply;
}

HttpScriptedReply HttpScriptedReply::Raw(std::string bytes) {
  HttpScriptedReply reply;
  reply.kind = Kind::kRaw;
  reply.body = std::move(bytes);
  return reply;
}

FakeHttpServer::FakeHttpServer(std::vector<HttpScriptedReply> replies, uint32_t readTimeoutMs)
    : m_replies(std::move(replies)), m_readTimeoutMs(readTimeoutMs) {
  // Listens before the thread starts, so Port and Url are usable as soon as the constructor
  // returns.
  m_listener.Listen();
  m_thread = std::thread([this] { Run(); });
}

FakeHttpServer::~FakeHttpServer() {
  // Fires first so a thread blocked in Accept or a socket wait returns; the join could otherwise
  // hang.
  m_stop.Fire();
  if (m_thread.joinable()) m_thread.join();
}

std::string FakeHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(Port()) + path;
}

std::vector<trafficserver::HttpRequest> FakeHttpServer::Requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

bool FakeHttpServer::WaitDone(uint32_t timeoutMs) {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_done; });
}

void FakeHttpServer::Run() {
  for (const HttpScriptedReply& reply : m_replies) {
    platform::TcpSocket socket;
    // Any failure, including a stop during teardown, ends the script, and the remaining replies
    // are never played.
    if (m_listener.Accept(platform::kWaitForever, &m_stop, &socket) != platform::NetResult::kOk) {
      break;
    }
    Play(socket, reply);
    socket.Close();
  }
  {
    std::lock_guard lock(m_mutex);
    // Set even when the script ended early, so WaitDone also returns true after a failed accept.
    m_done = true;
  }
  m_changed.notify_all();
}

void FakeHttpServer::Play(platform::TcpSocket& socket, const HttpScriptedReply& reply) {
  trafficserver::HttpRequest request;
  // A request that cannot be read is not recorded, and its scripted reply is spent without being
  // sent.
  if (!trafficserver::ReadHttpRequest(socket, m_readTimeoutMs, &m_stop, &request)) return;
  {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
  }
  auto send = [&](const std::string& bytes) {
    return socket.SendAll(bytes.data(), bytes.size(), m_readTimeoutMs, &m_stop) ==
           platform::NetResult::kOk;
  };
  using Kind = HttpScriptedReply::Kind;
  // Send results are ignored here except in the trickle loop; the connection is closed by Run
  // either way.
  switch (reply.kind) {
    case Kind::kAnswer:
      send(trafficserver::HttpReplyHead(reply.status, static_cast<long long>(reply.body.size())) +
           reply.body);
      break;
    case Kind::kStall:
      // Readable again only when the client gives up and closes (or at teardown).
      socket.WaitReady(false, platform::kWaitForever, &m_stop);
      break;
    case Kind::kCloseEarly:
      break;
    case Kind::kTrickle:
      if (!send(trafficserver::HttpReplyHead(200, -1))) break;  // no length: ends at the close
      // Each gap is a wait that the client's leaving or the teardown ends at once.
      while (!m_stop.IsFired() && send("x")) {
        // A time-out means the client neither sent data nor closed, so another byte follows.
        // Readiness or a stop ends the trickle.
        if (socket.WaitReady(false, reply.trickleGapMs, &m_stop) != platform::NetResult::kTimedOut) {
          break;
        }
      }
      break;
    case Kind::kOversize:
      // With no length in the head, the client can only find the end when Run closes the socket.
      send(trafficserver::HttpReplyHead(200, -1) + std::string(reply.oversizeBytes, 'o'));
      break;
    case Kind::kRaw:
      send(reply.body);
      break;
    case Kind::kRedirect:
      // Zero-length body; the extra text is the Location header line, ending in CRLF.
      send(trafficserver::HttpReplyHead(302, 0, "Location: " + reply.location + "\r\n"));
      break;
  }
}

}  // namespace testsupport
