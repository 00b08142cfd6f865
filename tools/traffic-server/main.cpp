// traffic-server: a local stand-in for the partner's services, on 127.0.0.1 only: the program
// version check, jam reports and, with --folder, the update and jam download.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/Sync.h"
#include "platform/net/TcpSocket.h"
#include "tools/common/ArgReader.h"
#include "tools/traffic-server/HttpExchange.h"
#include "tools/traffic-server/ReportService.h"
#include "tools/traffic-server/UpdateService.h"
#include "traffic/wire/Md5Text.h"
#include "traffic/VersionCheck.h"

namespace {

constexpr uint16_t kVersionPort = 1968;
constexpr uint32_t kReadTimeoutMs = 10000;
// The only path the version check serves; a request for any other path gets 404.
constexpr char kVersionPath[] = "/data/maps_mobile";

void PrintUsageTo(std::FILE* out) {
  std::fprintf(out,
      "usage: traffic-server [--version-reply TEXT] [--version-port N] [--reports FILE]\n"
      "                      [--report-port N] [--login L --password P]\n"
      "                      [--folder DIR [--notice TEXT]... [--updates-port N] [--once]]\n"
      "                      [--profile-line]\n"
      "Serves on 127.0.0.1 until interrupted.\n"
      "  --version-reply TEXT  the reply to POST %s (default \"2.0|x|x|x|3|\")\n"
      "  --version-port N      the port of the version check (default %u)\n"
      "%s%s"
      "A request whose digest q does not match its identifier d gets 403.\n",
      kVersionPath, kVersionPort, trafficserver::ReportOptionsHelp(),
      trafficserver::kUpdateServiceHelp);
}

void PrintHelp() { PrintUsageTo(stdout); }

// The digest the client must send for its identifier, computed as the form describes it.
bool DigestMatches(const std::string& form) {
  std::string id;
  std::string digest;
  // Both fields must be present; a form without d or without q fails the check.
  if (!trafficserver::FormField(form, "d", &id) || !trafficserver::FormField(form, "q", &digest)) {
    return false;
  }
  char* end = nullptr;
  // d is parsed as a double so every 32-bit identifier up to 4294967295 is accepted, while "",
  // trailing text, negatives and larger values are refused. For d=12345, the expected q is the MD5
  // hex of VersionCheckDigestInput(12345), compared as exact text.
  const double value = std::strtod(id.c_str(), &end);
  if (id.empty() || *end != '\0' || value < 0 || value > 4294967295.0) return false;
  const std::string expected =
      traffic::MD5Hex(traffic::VersionCheckDigestInput(static_cast<uint32_t>(value)).c_str());
  return digest == expected;
}

void Answer(platform::TcpSocket& socket, const std::string& versionReply) {
  trafficserver::HttpRequest request;
  // A request that cannot be read gets no reply at all; the caller then closes the socket.
  if (!trafficserver::ReadHttpRequest(socket, kReadTimeoutMs, nullptr, &request)) return;
  int status = 200;
  std::string body = versionReply;
  // The checks run in this order, so the first failing one picks the status: GET on the version
  // path gives 405, and POST to another path gives 404 even with a bad digest.
  if (request.path != kVersionPath) {
    status = 404;
  } else if (request.method != "POST") {
    status = 405;
  } else if (!DigestMatches(request.body)) {
    status = 403;
  }
  // Only a 200 reply carries the configured version reply.
  if (status != 200) body = "error\n";
  std::printf("%s %s -> %d\n", request.method.c_str(), request.path.c_str(), status);
  std::fflush(stdout);
  const std::string reply = trafficserver::HttpReplyHead(status, static_cast<long long>(body.size())) + body;
  socket.SendAll(reply.data(), reply.size(), kReadTimeoutMs, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::string versionReply = "2.0|x|x|x|3|";
  long port = kVersionPort;
  trafficserver::ReportOptions reports;
  trafficserver::UpdateServiceCommand updates;
  toolcommon::ArgReader args(argc, argv);
  // Each option goes first to the report options, then to the --help check, then to the update
  // service, and only then to this program's own options; the first taker wins.
  while (args.Next()) {
    const std::string& arg = args.Option();
    const trafficserver::OptionResult taken = trafficserver::TakeReportOption(args, reports);
    if (taken == trafficserver::OptionResult::kTaken) continue;
    if (taken == trafficserver::OptionResult::kBad) {
      std::fprintf(stderr, "traffic-server: bad value of %s (see --help)\n", arg.c_str());
      return 2;
    }
    if (args.IsHelp()) {
      PrintHelp();
      return 0;
    }
    std::string error;
    // 1 means taken, -1 means a bad value with a reason in error, and 0 passes the option on.
    if (const int taken = trafficserver::TakeUpdateServiceArgument(args, updates, &error);
        taken != 0) {
      if (taken > 0) continue;
      std::fprintf(stderr, "traffic-server: %s (see --help)\n", error.c_str());
      return 2;
    }
    std::string value;
    if (arg == "--version-reply" && args.Value(value)) {
      versionReply = value;
    } else if (arg == "--version-port" && args.Value(value)) {
      // Trailing text after the digits is ignored; only the range 1..65535 is checked.
      port = std::strtol(value.c_str(), nullptr, 10);
      if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "traffic-server: bad port\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "traffic-server: unknown argument %s\n", arg.c_str());
      PrintUsageTo(stderr);
      return 2;
    }
  }
  // One login serves both services: the report options take it first, the update service
  // gets the same.
  if (reports.checkLogin) {
    updates.options.login = reports.login;
    updates.options.password = reports.password;
  }
  // --once, or --profile-line without --folder, runs only the update service in the foreground;
  // neither the report service nor the version check starts.
  if (updates.once || (updates.profileLine && !updates.enabled)) return trafficserver::RunUpdateService(updates);
  std::string error;
  if (!trafficserver::StartReportService(reports, &error)) {
    std::fprintf(stderr, "traffic-server: %s\n", error.c_str());
    return 1;
  }
  std::printf("traffic-server: jam reports on 127.0.0.1:%u\n", reports.port);
  // The update service runs beside the version check until the process ends.
  if (updates.enabled) {
    // std::exit ends the whole process with the update service's status, for example 1 when it
    // cannot listen.
    std::thread([&updates] { std::exit(trafficserver::RunUpdateService(updates)); }).detach();
  }
  platform::TcpListener listener;
  if (!listener.Listen(static_cast<uint16_t>(port))) {
    std::fprintf(stderr, "traffic-server: cannot listen on 127.0.0.1:%ld\n", port);
    return 1;
  }
  std::printf("traffic-server: version check on 127.0.0.1:%u%s\n", listener.Port(), kVersionPath);
  std::fflush(stdout);
  // Version checks are answered one at a time, and each socket is closed after its reply.
  for (;;) {
    platform::TcpSocket socket;
    if (listener.Accept(platform::kWaitForever, nullptr, &socket) != platform::NetResult::kOk) continue;
    Answer(socket, versionReply);
    socket.Close();
  }
}
