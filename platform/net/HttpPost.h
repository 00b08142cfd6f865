// One HTTP POST over libcurl, for the program's single web exchange (the version check). Only
// http and https URLs are accepted (https is verified against the system's CA store); redirects
// are not followed (a 3xx answer is returned as it is); the proxy is the one the environment
// names (http_proxy, https_proxy, no_proxy). Every wait is bounded: the connect time-out, a
// silence limit (no byte moving either way) and a total limit; a reply longer than the cap is
// refused. Nothing is logged: the caller decides what the user sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct HttpPostLimits {
  uint32_t connectTimeoutMs = 10000;
  uint32_t silenceMs = 10000;
  uint32_t totalMs = 30000;
  size_t replyCapBytes = 64 * 1024;
};

enum class HttpResult {
  kOk,             // an answer arrived whole (any status): a status line, a complete head
  kBadUrl,         // does not parse, has no host, or a scheme other than http and https
  kSetupFailed,    // the client could not be made
  kSendFailed,     // no answer began: resolution, connection, TLS or sending failed
  kReceiveFailed,  // the answer began but broke off (inside its head too)
  kTimedOut,       // the silence or the total limit ended the exchange
  kTooLarge,       // the reply was longer than the cap
};
const char* HttpResultName(HttpResult result);

struct HttpAnswer {
  HttpResult result = HttpResult::kSetupFailed;
  int status = 0;  // the HTTP status when the answer's head arrived, else 0
  std::string body;
};

// True for an http or https URL with a host (checked without touching the network).
bool IsHttpUrl(const std::string& url);

HttpAnswer HttpPost(const std::string& url, const std::string& body,
                    const std::string& userAgent, const HttpPostLimits& limits = {});

}  // namespace platform
