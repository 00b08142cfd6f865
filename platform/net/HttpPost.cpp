/*
 * Sends one POST through a libcurl easy handle. The URL is checked first, and libcurl's global
 * setup runs once per process. A Transfer record is shared by the header, data and progress
 * callbacks: it collects the body, enforces the size cap, notices a stalled exchange and notes
 * whether a whole response head arrived. After curl_easy_perform, libcurl's result code, the
 * status and those flags are combined into one HttpResult. Any result other than kOk drops the
 * body.
 */
#include "platform/net/HttpPost.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

void InitCurlOnce() {
  static std::once_flag once;
  // call_once means every later caller finds the global setup finished, whichever thread got there
  // first.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  std::string* body = nullptr;
  size_t capBytes = 0;
  bool overCap = false;
  uint32_t silenceMs = 0;
  bool silent = false;
  // -1 can never equal a sum of byte counts, so the first progress call always counts as a change
  // and starts the silence clock.
  curl_off_t lastMoved = -1;
  SteadyClock::time_point lastChange = SteadyClock::now();
  // Whether the answer's last head began with a status line and ended with its blank line: a
  // head cut off by the peer's close is not an answer, whatever the transfer says.
  bool statusLine = false;
  bool headEnded = false;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  const std::string_view line(data, bytes);
  // Each head line arrives here on its own, with its line ending still attached.
  if (line.starts_with("HTTP/")) {
    // A new head (after an interim 1xx one, too) starts over.
    transfer->statusLine = true;
    transfer->headEnded = false;
  } else if (line == "\r\n" || line == "\n") {
    // The blank line ends a head only if a status line opened it. A 100 Continue head followed by
    // the final head sets headEnded twice. A close right after "HTTP/1.1 200 OK" leaves it false.
    transfer->headEnded = transfer->statusLine;
  }
  return bytes;
}

size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  // Checked before appending, so the body never exceeds capBytes. With a 65536-byte cap and 60000
  // bytes held, a 6000-byte piece is refused whole.
  if (transfer->body->size() + bytes > transfer->capBytes) {
    transfer->overCap = true;
    return 0;  // libcurl ends the exchange with a write error
  }
  transfer->body->append(data, bytes);
  return bytes;
}

int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto* transfer = static_cast<Transfer*>(user);
  // Bytes moving in either direction count, so a long upload keeps the exchange alive just as a
  // download does.
  const curl_off_t moved = downloaded + uploaded;
  const SteadyClock::time_point now = SteadyClock::now();
  if (moved != transfer->lastMoved) {
    transfer->lastMoved = moved;
    transfer->lastChange = now;
    return 0;
  }
  // Silence is measured from the last change in the total; libcurl also calls this while nothing
  // moves, which is what lets the abort happen.
  if (now - transfer->lastChange >= std::chrono::milliseconds(transfer->silenceMs)) {
    transfer->silent = true;
    return 1;  // abort
  }
  return 0;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

const char* HttpResultName(HttpResult result) {
  switch (result) {
    case HttpResult::kOk: return "ok";
    case HttpResult::kBadUrl: return "bad url";
    case HttpResult::kSetupFailed: return "setup failed";
    case HttpResult::kSendFailed: return "send failed";
    case HttpResult::kReceiveFailed: return "receive failed";
    case HttpResult::kTimedOut: return "timed out";
    case HttpResult::kTooLarge: return "reply too large";
  }
  return "?";
}

bool IsHttpUrl(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return false;
  }
  char* scheme = nullptr;
  char* host = nullptr;
  // Requiring host[0] != 0 rejects URLs that parse but name an empty host.
  bool ok = curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && host[0] != 0;
  if (ok) {
    const std::string s(scheme);
    ok = s == "http" || s == "https";
  }
  // curl_free does nothing for null, so both strings are released whichever lookup failed.
  curl_free(scheme);
  curl_free(host);
  return ok;
}

HttpAnswer HttpPost(const std::string& url, const std::string& body,
                    const std::string& userAgent, const HttpPostLimits& limits) {
  HttpAnswer answer;
  if (!IsHttpUrl(url)) {
    answer.result = HttpResult::kBadUrl;
    return answer;
  }
  InitCurlOnce();
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  // An empty "Expect:" keeps libcurl from waiting for a 100-continue on larger bodies.
  std::unique_ptr<curl_slist, ListDeleter> headers(curl_slist_append(nullptr, "Expect:"));
  if (!easy || !headers) {
    answer.result = HttpResult::kSetupFailed;
    return answer;
  }
  Transfer transfer;
  transfer.body = &answer.body;
  transfer.capBytes = limits.replyCapBytes;
  transfer.silenceMs = limits.silenceMs;

  CURL* e = easy.get();
  bool set = true;
  // opt folds each setopt result into set, so a single option libcurl rejects yields kSetupFailed
  // before any traffic.
  auto opt = [&](CURLcode code) { set = set && code == CURLE_OK; };
  opt(curl_easy_setopt(e, CURLOPT_URL, url.c_str()));
  opt(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
  opt(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
  opt(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
  opt(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
  opt(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
  opt(curl_easy_setopt(e, CURLOPT_USERAGENT, userAgent.c_str()));
  opt(curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get()));
  opt(curl_easy_setopt(e, CURLOPT_POST, 1L));
  // libcurl keeps only the pointer, so body must live until perform returns; it does, being the
  // caller's argument.
  opt(curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data()));
  // The explicit size sends a body containing zero bytes whole, instead of cutting it at the first
  // one.
  opt(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())));
  opt(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeoutMs)));
  opt(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalMs)));
  // Alongside OnData's own check, libcurl refuses a reply whose announced length exceeds the cap
  // and reports CURLE_FILESIZE_EXCEEDED.
  opt(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.replyCapBytes)));
  opt(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData));
  opt(curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer));
  opt(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader));
  opt(curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer));
  opt(curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress));
  opt(curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer));
  // Progress callbacks are off by default; without this line OnProgress never runs and the silence
  // limit never acts.
  opt(curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L));
  if (!set) {
    answer.result = HttpResult::kSetupFailed;
    return answer;
  }

  const CURLcode code = curl_easy_perform(e);
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  answer.status = static_cast<int>(status);
  // When perform succeeds without a complete head, status tells the cases apart: 0 means no status
  // line was parsed, so nothing was answered.
  if (code == CURLE_OK && transfer.headEnded) {
    answer.result = HttpResult::kOk;
  } else if (code == CURLE_OK) {
    answer.result = status == 0 ? HttpResult::kSendFailed : HttpResult::kReceiveFailed;
  } else if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED) {
    answer.result = HttpResult::kTooLarge;
  } else if (transfer.silent || code == CURLE_OPERATION_TIMEDOUT) {
    answer.result = HttpResult::kTimedOut;
  } else if (status == 0) {
    answer.result = HttpResult::kSendFailed;
  } else {
    answer.result = HttpResult::kReceiveFailed;
  }
  // No partial body is handed back: callers see body text only with kOk.
  if (answer.result != HttpResult::kOk) answer.body.clear();
  return answer;
}

}  // namespace platform
