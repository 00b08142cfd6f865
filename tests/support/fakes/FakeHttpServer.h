// An HTTP server on 127.0.0.1 (a free port) for tests: one thread that accepts one connection
// per scripted reply, in order, reads its request (every read with a deadline), records it and
// answers it, or misbehaves on demand. With the script used up it accepts nothing more.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/CancelSignal.h"
#include "platform/net/TcpSocket.h"
#include "tools/traffic-server/HttpExchange.h"

namespace testsupport {

struct HttpScriptedReply {
  enum class Kind {
    kAnswer,       // status and body
    kStall,        // read the request, then send nothing until the client leaves (or teardown)
    kCloseEarly,   // read the request, then close without a reply
    kTrickle,      // a 200 head without a length, then one byte per trickleGapMs
    kOversize,     // a 200 reply of oversizeBytes without a length (ends at the close)
    kRedirect,     // 302 to location
    kRaw,          // body's bytes as they stand (a head cut short, no status line), then close
  };
  Kind kind = Kind::kAnswer;
  int status = 200;
  std::string body;
  size_t oversizeBytes = 0;
  uint32_t trickleGapMs = 50;
  std::string location;

  static HttpScriptedReply Answer(int status, std::string body);
  static HttpScriptedReply Stall();
  static HttpScriptedReply CloseEarly();
  static HttpScriptedReply Trickle(uint32_t gapMs);
  static HttpScriptedReply Oversize(size_t bytes);
  static HttpScriptedReply Redirect(std::string location);
  static HttpScriptedReply Raw(std::string bytes);
};

class FakeHttpServer {
 public:
  explicit FakeHttpServer(std::vector<HttpScriptedReply> replies, uint32_t readTimeoutMs = 5000);
  ~FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  uint16_t Port() const { return m_listener.Port(); }
  std::string Url(const std::string& path = "/data/maps_mobile") const;
  // The requests read so far (a connection that sent none is not listed).
  std::vector<trafficserver::HttpRequest> Requests() const;
  // Waits until every scripted reply has been played; false on time-out.
  bool WaitDone(uint32_t timeoutMs = 5000);

 private:
  void Run();
  void Play(platform::TcpSocket& socket, const HttpScriptedReply& reply);

  platform::TcpListener m_listener;
  platform::CancelSignal m_stop;
  std::vector<HttpScriptedReply> m_replies;
  uint32_t m_readTimeoutMs;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<trafficserver::HttpRequest> m_requests;
  bool m_done = false;
  std::thread m_thread;
};

}  // namespace testsupport
