// The local update server's "DK03" service: for each map the client names it hands out, from
// one folder, the map stem's product update (".prod.upd") and then its jam file (".jam"), then
// the notices it was given, then answer 5. A login other than the configured one gets 7. Each
// package's time is its file's modification time. The service serves one conversation at a
// time and never blocks longer than its read time-out on a silent client.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/TcpSocket.h"
#include "tools/common/ArgReader.h"
#include "traffic/CheckUpdates.h"

namespace trafficserver {

struct UpdateServiceOptions {
  std::u16string folder;                // where the files are, ending in '/'
  std::u16string login;                 // empty: any login is let in
  std::u16string password;
  std::vector<std::u16string> notices;  // sent to every client after the files
  uint32_t readTimeoutMs = 10000;
};

// What one conversation did, for the server's one line.
struct UpdateConversationReport {
  std::vector<std::u16string> maps;   // as the client named them
  std::vector<std::u16string> files;  // sent, in order
  int taken = 0;                      // confirmations received
  bool accessDenied = false;
  std::string failure;                // empty when it ended with answer 5
};

std::string FormatReport(const UpdateConversationReport& report);

// The service's command-line options (--folder, --login, --password, --notice, --updates-port,
// --once, --profile-line) and its help text.
struct UpdateServiceCommand {
  UpdateServiceOptions options;
  bool enabled = false;  // --folder given
  long port = traffic::kDefaultUpdatePort;
  bool once = false;
  bool profileLine = false;
};
extern const char kUpdateServiceHelp[];
// Takes the reader's current option (and its value) when it is one of the service's options:
// 1 taken, 0 not ours, -1 bad (a reason in *error).
int TakeUpdateServiceArgument(toolcommon::ArgReader& args, UpdateServiceCommand& command,
                              std::string* error);
// Prints the "UpdLogin" value when asked, then serves (one conversation with --once, else until
// the process ends), one stdout line per conversation. The exit status.
int RunUpdateService(const UpdateServiceCommand& command);

class UpdateService {
 public:
  explicit UpdateService(UpdateServiceOptions options) : m_options(std::move(options)) {}

  // Listens on 127.0.0.1:port (0: a free one).
  bool Listen(uint16_t port);
  uint16_t Port() const { return m_listener.Port(); }
  // Waits for one client (up to timeoutMs) and converses with it; false when none came.
  bool ServeOne(uint32_t timeoutMs, UpdateConversationReport* report);
  // One conversation on a connected socket.
  UpdateConversationReport Converse(platform::TcpSocket& socket);

 private:
  UpdateServiceOptions m_options;
  platform::TcpListener m_listener;
};

}  // namespace trafficserver
