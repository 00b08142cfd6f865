/*
 * Handles just enough HTTP/1.1 for the server. ReadHttpRequest reads the head up to the blank line
 * and parses the method, path and headers, with names lowercased and values trimmed, then reads a
 * body of Content-Length bytes. HttpRequest::Header looks headers up by exact, hence lowercase,
 * name. HttpReplyHead builds a reply head that always closes the connection. FormField finds one
 * key in an "a=1&b=2" string and percent-decodes its value. kMaxRequestHeadBytes and
 * kMaxRequestBodyBytes limit how much one request is read.
 */
#include "tools/traffic-server/HttpExchange.h"

#include <cctype>
#include <charconv>

#include "platform/net/TcpSocket.h"

namespace trafficserver {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // Going through unsigned char keeps tolower's argument in range for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // A trailing '\r' is also stripped at the back, though not at the front.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    // Codes missing from the table still get a reason phrase, "Status".
    default: return "Status";
  }
}

// Returns -1 for a character that is not a hex digit, which FormField uses to reject malformed
// escapes.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
  // With duplicate headers the first wins; a missing header and an empty value both give an empty
  // string, and name must be lowercase to match.
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return {};
}

bool ReadHttpRequest(platform::TcpSocket& socket, uint32_t readTimeoutMs,
                     const platform::CancelSignal* cancel, HttpRequest* request) {
  std::string head;
  // Reading one byte at a time stops exactly at the blank line, so no byte of the body is taken
  // from the socket here.
  while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
    // The limit is checked before each byte, so the head never grows past kMaxRequestHeadBytes.
    if (head.size() >= kMaxRequestHeadBytes) return false;
    char c = 0;
    if (socket.ReceiveAll(&c, 1, readTimeoutMs, cancel) != platform::NetResult::kOk) return false;
    head.push_back(c);
  }
  std::string_view rest(head);
  size_t lineEnd = rest.find("\r\n");
  const std::string_view requestLine = rest.substr(0, lineEnd);
  const size_t space1 = requestLine.find(' ');
  // The second space is searched after the first: "GET /x HTTP/1.1" gives method "GET" and path
  // "/x", and the version is ignored.
  const size_t space2 = requestLine.find(' ', space1 == std::string_view::npos ? 0 : space1 + 1);
  if (space1 == std::string_view::npos || space2 == std::string_view::npos) return false;
  request->method = std::string(requestLine.substr(0, space1));
  request->path = std::string(requestLine.substr(space1 + 1, space2 - space1 - 1));
  request->headers.clear();
  // The head is known to end with CRLF CRLF, so the request line always has a CRLF to skip.
  rest.remove_prefix(lineEnd + 2);
  // An empty line (CRLF at offset 0) ends the headers, and any header line without a colon fails
  // the request.
  while ((lineEnd = rest.find("\r\n")) != 0 && lineEnd != std::string_view::npos) {
    const std::string_view line = rest.substr(0, lineEnd);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    request->headers.emplace_back(Lower(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1))));
    rest.remove_prefix(lineEnd + 2);
  }
  size_t length = 0;
  const std::string lengthText = request->Header("content-length");
  if (!lengthText.empty()) {
    const auto [ptr, ec] = std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
    // The whole value must be a plain decimal: "12abc", a sign or an overflowing number fails the
    // request.
    if (ec != std::errc() || ptr != lengthText.data() + lengthText.size()) return false;
  }
  // A missing Content-Length means an empty body.
  if (length > kMaxRequestBodyBytes) return false;
  request->body.assign(length, '\0');
  return length == 0 ||
         socket.ReceiveAll(request->body.data(), length, readTimeoutMs, cancel) == platform::NetResult::kOk;
}

std::string HttpReplyHead(int status, long long contentLength, std::string_view extraHeaders) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
  head += extraHeaders;
  // A negative contentLength leaves out the header: (404, 0, "") gives "HTTP/1.1 404 Not Found",
  // "Content-Length: 0" and "Connection: close" lines, then the blank line.
  if (contentLength >= 0) head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
  head += "Connection: close\r\n\r\n";
  return head;
}

bool FormField(std::string_view form, std::string_view key, std::string* value) {
  size_t start = 0;
  // Using <= lets an empty last pair be visited; end + 1 then passes the size and ends the loop.
  while (start <= form.size()) {
    size_t end = form.find('&', start);
    if (end == std::string_view::npos) end = form.size();
    const std::string_view pair = form.substr(start, end - start);
    const size_t equals = pair.find('=');
    // The first pair whose raw key matches wins, and pairs without '=' are skipped.
    if (equals != std::string_view::npos && pair.substr(0, equals) == key) {
      const std::string_view raw = pair.substr(equals + 1);
      value->clear();
      for (size_t i = 0; i < raw.size(); ++i) {
        // A '%' is decoded only when two hex digits follow it, so "a%20b+c" gives "a b c" while
        // "%4" is kept as it is.
        if (raw[i] == '%' && i + 2 < raw.size() && HexValue(raw[i + 1]) >= 0 && HexValue(raw[i + 2]) >= 0) {
          value->push_back(static_cast<char>(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2])));
          i += 2;
        } else {
          value->push_back(raw[i] == '+' ? ' ' : raw[i]);
        }
      }
      return true;
    }
    start = end + 1;
  }
  // The key was not found, and *value is left untouched.
  return false;
}

}  // namespace trafficserver
