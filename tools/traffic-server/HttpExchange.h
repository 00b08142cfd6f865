// The server side of one small HTTP/1.1 exchange, for the local traffic server and the tests'
// fake: read a request (bounded head and body, every read with a deadline) and write a reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class CancelSignal;
class TcpSocket;
}  // namespace platform

namespace trafficserver {

inline constexpr size_t kMaxRequestHeadBytes = 16 * 1024;
inline constexpr size_t kMaxRequestBodyBytes = 1024 * 1024;

struct HttpRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;

  // The first header of that (lower-case) name, or empty.
  std::string Header(std::string_view name) const;
};

// False when the peer closed, a read timed out, or the request is malformed or too large.
bool ReadHttpRequest(platform::TcpSocket& socket, uint32_t readTimeoutMs,
                     const platform::CancelSignal* cancel, HttpRequest* request);

// "HTTP/1.1 <status> <reason>", the given extra header lines (each ending in CRLF),
// Content-Length when known (contentLength >= 0) and "Connection: close".
std::string HttpReplyHead(int status, long long contentLength, std::string_view extraHeaders = {});

// The value of key in an x-www-form-urlencoded body, percent-decoded; false when absent.
bool FormField(std::string_view form, std::string_view key, std::string* value);

}  // namespace trafficserver
