/*
 * Runs the jam-report conversation on one accepted socket, and through StartReportService on a
 * detached thread that accepts conversations one after another. ServeReport drives the steps in a
 * fixed order: check the 4-byte magic, send the ready word and a one-byte key, read the request
 * scrambled with that key, and check it when a login is configured. It then reads the header and
 * then the records, each after an OK word, and finally appends the JSON line and sends the last
 * OK. Every failure ends the conversation and comes back as a console line beginning "DK02";
 * nothing is stored on failure.
 */
#include "tools/traffic-server/ReportService.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files/File.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "traffic/wire/CRequest.h"
#include "traffic/wire/CTcpConnection.h"
#include "traffic/reports/ReportMessages.h"
#include "tools/common/JsonText.h"

namespace trafficserver {

namespace {

// A request is a login and a password: far below this.
constexpr uint32_t kMaxRequestBytes = 64 * 1024;
constexpr uint32_t kServiceTimeoutMs = 10000;

// Little-endian, low byte first: 0x0102 goes out as 02 01.
bool SendU16(CTcpConnection& connection, uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  return connection.Send(bytes, sizeof bytes);
}

// The scrambled request: u32 length, then the body XOR key. On failure problem says what came
// (sizes only: the body holds a login and a password).
bool ReceiveRequest(CTcpConnection& connection, uint8_t key, CRequest& request,
                    std::string& problem) {
  uint8_t lengthBytes[4];
  if (!connection.Receive(lengthBytes, sizeof lengthBytes)) {
    problem = "no request length";
    return false;
  }
  const uint32_t length = CWireReader(lengthBytes, sizeof lengthBytes).ReadU32();
  // The length is checked before the buffer is allocated, so a peer can make the server hold at
  // most kMaxRequestBytes (64 KiB); a zero length is refused as well.
  if (length == 0 || length > kMaxRequestBytes) {
    problem = "request length " + std::to_string(length) + ", from 1 to " +
              std::to_string(kMaxRequestBytes);
    return false;
  }
  std::vector<uint8_t> body(length);
  if (!connection.Receive(body.data(), body.size())) {
    problem = "request of " + std::to_string(length) + " bytes cut short";
    return false;
  }
  // Undoes the scrambling with the key this server sent just before. Each byte is XORed on its
  // own, so 0x41 with key 0x2A becomes 0x6B.
  for (uint8_t& b : body) b ^= key;
  // A truncated or malformed body makes Serialize throw CWireError, which becomes a problem text
  // instead of leaving the conversation.
  try {
    CWireReader reader(body.data(), body.size());
    request.Serialize(reader);
    return true;
  } catch (const CWireError& error) {
    problem = "request of " + std::to_string(length) + " bytes: " + error.what();
    return false;
  }
}

// Opens, writes and closes the file in append mode for every line, so nothing stays open between
// reports. A failed close also counts as a failure, even when both writes succeeded.
bool AppendLine(const std::string& path, const std::string& line) {
  std::FILE* file = platform::OpenFile(platform::Utf8ToUtf16(path), "a");
  if (file == nullptr) return false;
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size() &&
                       std::fputc('\n', file) != EOF;
  return std::fclose(file) == 0 && written;
}

bool ParsePort(const char* text, uint16_t& port) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Rejects "" (nothing parsed), "80x" (trailing text), and "0" and "70000" (outside 1..65535).
  if (*text == '\0' || *end != '\0' || value <= 0 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

// --login and --password each turn checkLogin on, so giving only one of them requires the other to
// be empty. Every other option gets kNotMine without its value being consumed; kBad means the
// value is missing or the port does not parse.
OptionResult TakeReportOption(toolcommon::ArgReader& args, ReportOptions& options) {
  const std::string& arg = args.Option();
  if (arg != "--reports" && arg != "--report-port" && arg != "--login" && arg != "--password") {
    return OptionResult::kNotMine;
  }
  std::string value;
  if (!args.Value(value)) return OptionResult::kBad;
  if (arg == "--reports") {
    options.reportsPath = value;
  } else if (arg == "--report-port") {
    if (!ParsePort(value.c_str(), options.port)) return OptionResult::kBad;
  } else if (arg == "--login") {
    options.checkLogin = true;
    options.login = platform::Utf8ToUtf16(value);
  } else {
    options.checkLogin = true;
    options.password = platform::Utf8ToUtf16(value);
  }
  return OptionResult::kTaken;
}

const char* ReportOptionsHelp() {
  return "  --reports FILE        append each jam report (\"DK02\") to FILE as a JSON line\n"
         "  --report-port N       the port of the jam reports (default 1966)\n"
         "  --login L, --password P  the only login taken, for reports and updates (default: any)\n";
}

std::string ReportJsonLine(const std::u16string& name, uint16_t mapId, uint16_t mapValue,
                           int64_t time, const std::string& recordsJson) {
  return "{\"name\":" + toolcommon::JsonString(name) + ",\"id\":" + std::to_string(mapId) +
         ",\"value\":" + std::to_string(mapValue) + ",\"time\":" + std::to_string(time) +
         ",\"records\":" + recordsJson + "}";
}

std::string ServeReport(platform::TcpSocket socket, const ReportOptions& options, uint8_t key,
                        uint32_t timeoutMs) {
  CTcpConnection connection(std::move(socket), true);
  // CTcpConnection takes seconds and microseconds: 10000 ms becomes 10 s and 0 µs, and 2500 ms
  // becomes 2 s and 500000 µs.
  connection.SetTimeout(static_cast<int>(timeoutMs / 1000), static_cast<int>(timeoutMs % 1000) * 1000);
  // Zero-filled so the printed bytes are defined even when Receive fails before filling them.
  uint8_t magic[4] = {};
  if (!connection.Receive(magic, sizeof magic) ||
      std::vector<uint8_t>(magic, magic + 4) != std::vector<uint8_t>(kReportMagic, kReportMagic + 4)) {
    char found[64];
    std::snprintf(found, sizeof found, "DK02: not a report conversation: %02X %02X %02X %02X",
                  magic[0], magic[1], magic[2], magic[3]);
    return found;
  }
  CRequest request;
  // The ready word and the key byte must both go out before the request, which arrives scrambled
  // with that key.
  if (!SendU16(connection, kReportStatusReady) || !connection.Send(&key, 1)) {
    return "DK02: no request";
  }
  std::string problem;
  if (!ReceiveRequest(connection, key, request, problem)) return "DK02: no request: " + problem;
  // Without checkLogin, any login and password are accepted.
  if (options.checkLogin && (request.login != options.login || request.password != options.password)) {
    SendU16(connection, kReportReplyAccessDenied);
    return "DK02: access denied";
  }
  CReportHeader header;
  // Each part is preceded by an OK word from the server: first the header, then the records.
  if (!SendU16(connection, kReportReplyOk)) return "DK02: no report header";
  if (!connection.ReceiveObject(header, &problem)) return "DK02: no report header: " + problem;
  CReportRecords records;
  if (!SendU16(connection, kReportReplyOk)) return "DK02: no report records";
  if (!connection.ReceiveObject(records, &problem)) return "DK02: no report records: " + problem;
  std::string recordsJson = "[";
  // Each record becomes a three-number array. A comma goes before every array but the first, which
  // is detected by the buffer still holding only "[". Two records give [[v,t,r],[v,t,r]].
  for (const jPositionLogEntry& record : records.records) {
    if (recordsJson.size() > 1) recordsJson += ",";
    recordsJson.append("[").append(std::to_string(record.reportValue)).append(",");
    recordsJson.append(std::to_string(record.localTimeS)).append(",");
    recordsJson.append(std::to_string(record.reserved)).append("]");
  }
  recordsJson += "]";
  const std::string line =
      ReportJsonLine(header.name, header.mapId, header.mapValue, header.time, recordsJson);
  if (!options.reportsPath.empty() && !AppendLine(options.reportsPath, line)) {
    // Not acknowledged: the client keeps the report and sends it again.
    return "DK02: cannot write " + options.reportsPath;
  }
  // The final OK is sent only after the line is stored. Its send result is not checked, so the
  // console line is returned either way.
  SendU16(connection, kReportReplyOk);
  return "DK02 " + line;
}

bool StartReportService(const ReportOptions& options, std::string* error) {
  // Held by shared_ptr so the detached thread keeps the listener alive after this function
  // returns; options are copied into the lambda for the same reason.
  auto listener = std::make_shared<platform::TcpListener>();
  if (!listener->Listen(options.port)) {
    if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(options.port);
    return false;
  }
  std::thread([listener, options] {
    // Seeded once per service thread; each conversation gets a fresh key byte from it.
    std::mt19937 random(std::random_device{}());
    for (;;) {
      platform::TcpSocket socket;
      // A failed accept is simply retried. The loop never ends, so the service lives as long as
      // the process.
      if (listener->Accept(platform::kWaitForever, nullptr, &socket) != platform::NetResult::kOk) {
        continue;
      }
      const uint8_t key = static_cast<uint8_t>(random());
      // Conversations are served one at a time on this thread, so a silent client holds the next
      // one back for up to kServiceTimeoutMs per step.
      const std::string what = ServeReport(std::move(socket), options, key, kServiceTimeoutMs);
      std::printf("%s\n", what.c_str());
      std::fflush(stdout);
    }
  }).detach();
  return true;
}

}  // namespace trafficserver
