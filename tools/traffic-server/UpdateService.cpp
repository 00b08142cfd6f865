/*
 * Serves the "DK03" update download and reads its command-line options. Inside Converse, a
 * conversation runs in one fixed order: session tag, a random key byte, the login request
 * scrambled with that key, and the access answer. Then come the client's map names, each map's
 * product update and jam file, the notices, the done answer, and a drain of late confirmations.
 * Exchange wraps the socket so every read and write has the read time-out, and it keeps the first
 * failure in the UpdateConversationReport that FormatReport turns into one console line.
 * RunUpdateService ties the options, the listening and the serve loop together.
 */
#include "tools/traffic-server/UpdateService.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "traffic/wire/CFilePackage.h"
#include "traffic/wire/CRequest.h"
#include "traffic/CheckUpdates.h"
#include "traffic/wire/FramedMessage.h"
#include "traffic/wire/ReceivedPackage.h"
#include "traffic/wire/WireArchive.h"
#include "traffic/LoginScramble.h"

namespace trafficserver {

namespace {

// A login request is a few hundred bytes; anything far larger is no client of ours.
constexpr uint32_t kMaxRequestBytes = 64 * 1024;
// At most two map names per request; a larger count is refused before any name is read.
constexpr uint32_t kMaxMapCount = 2;
constexpr char16_t kNoticeName[] = u"Notice";

// Little-endian: 0x0107 becomes {0x07, 0x01}.
std::vector<uint8_t> U16(uint16_t value) {
  return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
}

// The wire form of a package is its serialized body prefixed with the body length as a u32, so a
// 300-byte body goes out as 304 bytes.
std::vector<uint8_t> Framed(const CFilePackage& package) {
  const std::vector<uint8_t> body = SerializeBody(package);
  CWireWriter frame;
  frame.WriteU32(static_cast<uint32_t>(body.size()));
  std::vector<uint8_t> bytes = frame.TakeBytes();
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// A stem the folder can hold a file of: no control characters, not empty.
bool UsableStem(std::u16string_view stem) {
  // An empty stem is refused, and so is u"a\tb" (the tab is 0x09). Such maps are still listed in
  // the report but get no files.
  if (stem.empty()) return false;
  for (const char16_t c : stem) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

class Exchange {
 public:
  Exchange(platform::TcpSocket& socket, uint32_t timeoutMs, UpdateConversationReport& report)
      : m_socket(socket), m_timeoutMs(timeoutMs), m_report(report) {}

  // Every read waits at most m_timeoutMs. A short read or a time-out records "no <what>" as the
  // failure, for example "no session tag".
  bool Receive(void* buffer, size_t count, const char* what) {
    if (m_socket.ReceiveAll(buffer, count, m_timeoutMs, nullptr) == platform::NetResult::kOk) return true;
    return Fail(std::string("no ") + what);
  }
  bool Send(const std::vector<uint8_t>& bytes) {
    if (m_socket.SendAll(bytes.data(), bytes.size(), m_timeoutMs, nullptr) == platform::NetResult::kOk) {
      return true;
    }
    return Fail("the client went away");
  }
  bool ReceiveU16(uint16_t& value, const char* what) {
    uint8_t bytes[2];
    if (!Receive(bytes, 2, what)) return false;
    value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
  }
  // The client's request for the package just announced; its confirmations of earlier
  // packages may come first (the server does not wait for them).
  bool AwaitPackageRequest() {
    uint16_t word = 0;
    do {
      if (!ReceiveU16(word, "package request")) return false;
      // Confirmations of earlier packages are counted and skipped; any word other than these two
      // ends the conversation.
      if (word == traffic::kWordPackageTaken) ++m_report.taken;
    } while (word == traffic::kWordPackageTaken);
    // Fail always returns false, so this yields true only for the send-package word.
    return word == traffic::kWordSendPackage || Fail("an unknown word from the client");
  }
  bool SendPackage(uint16_t answer, const CFilePackage& package) {
    // The order is fixed: announce with the answer word, wait for the client's request, then send
    // the framed package. The && chain stops at the first failed step.
    return Send(U16(answer)) && AwaitPackageRequest() && Send(Framed(package));
  }
  // After answer 5: the last confirmation, until the client closes.
  void Drain() {
    uint16_t word = 0;
    // Reads until the client closes or the time-out passes. Words other than the confirmation are
    // ignored, and nothing here counts as a failure.
    while (m_socket.ReceiveAll(&word, 2, m_timeoutMs, nullptr) == platform::NetResult::kOk) {
      if (word == traffic::kWordPackageTaken) ++m_report.taken;
    }
  }
  bool Fail(const std::string& why) {
    // Only the first reason is kept, so a later failure does not hide the one that ended the
    // conversation.
    if (m_report.failure.empty()) m_report.failure = why;
    return false;
  }

 private:
  platform::TcpSocket& m_socket;
  uint32_t m_timeoutMs;
  UpdateConversationReport& m_report;
};

}  // namespace

// Example: maps {"A"}, files {"F"}, taken 1 and no failure give DK03 maps "A": sent F, 1 taken. A
// denied request stops right after the maps with ": access denied".
std::string FormatReport(const UpdateConversationReport& report) {
  std::string line = "DK03 maps";
  if (report.maps.empty()) line += " (none)";
  for (const std::u16string& map : report.maps) line += " \"" + platform::Utf16ToUtf8(map) + "\"";
  if (report.accessDenied) return line + ": access denied";
  line += ": sent";
  if (report.files.empty()) line += " nothing";
  for (const std::u16string& file : report.files) {
    line.append(" ").append(platform::Utf16ToUtf8(file));
  }
  line += ", " + std::to_string(report.taken) + " taken";
  if (!report.failure.empty()) line += "; failed: " + report.failure;
  return line;
}

const char kUpdateServiceHelp[] =
    "  --folder DIR          serve \"DK03\" update downloads from DIR: per map the client names,\n"
    "                        its stem's .prod.upd, then its .jam, then the notices\n"
    "  --notice TEXT         a notice for every client (repeatable)\n"
    "  --updates-port N      the update port (default 1961; 0: a free one, printed)\n"
    "  --once                serve one update conversation, then end (no other service)\n"
    "  --profile-line        print the settings line \"UpdLogin\" for --login and --password\n";

// --once and --profile-line take no value. The others need one, and a missing value returns -1
// with the reader's error. --folder is the only option that turns the service on.
int TakeUpdateServiceArgument(toolcommon::ArgReader& args, UpdateServiceCommand& command,
                              std::string* error) {
  const std::string& arg = args.Option();
  if (arg == "--once") {
    command.once = true;
    return 1;
  }
  if (arg == "--profile-line") {
    command.profileLine = true;
    return 1;
  }
  if (arg != "--folder" && arg != "--login" && arg != "--password" && arg != "--notice" &&
      arg != "--updates-port") {
    return 0;
  }
  std::string value;
  if (!args.Value(value)) {
    *error = args.Error();
    return -1;
  }
  if (arg == "--folder") {
    command.enabled = true;
    std::u16string folder = platform::Utf8ToUtf16(value);
    // A trailing separator is added so file names can be appended directly: "maps" becomes
    // "maps/", while "maps/" stays as it is.
    if (folder.empty() || !platform::IsSeparator(folder.back())) folder += u'/';
    command.options.folder = folder;
  } else if (arg == "--login") {
    command.options.login = platform::Utf8ToUtf16(value);
  } else if (arg == "--password") {
    command.options.password = platform::Utf8ToUtf16(value);
  } else if (arg == "--notice") {
    command.options.notices.push_back(platform::Utf8ToUtf16(value));
  } else {
    char* end = nullptr;
    command.port = std::strtol(value.c_str(), &end, 10);
    // value.empty() is needed because strtol on "" parses nothing yet leaves end at the
    // terminator. Port 0 is allowed here and asks for a free port.
    if (value.empty() || *end != '\0' || command.port < 0 || command.port > 65535) {
      *error = "bad update port " + value;
      return -1;
    }
  }
  return 1;
}

int RunUpdateService(const UpdateServiceCommand& command) {
  // The profile line is printed before serving and independently of it, so --profile-line without
  // --folder prints it and returns 0.
  if (command.profileLine) {
    const std::u16string stored = traffic::ScrambleLogin(
        command.options.login, command.options.password, traffic::kDefaultLoginKey);
    std::printf("UpdLogin=str:\"%s\"\n", platform::Utf16ToUtf8(stored).c_str());
    std::fflush(stdout);
  }
  if (!command.enabled) return 0;
  UpdateService service(command.options);
  // The port was range-checked when parsed, so the narrowing keeps its value.
  if (!service.Listen(static_cast<uint16_t>(command.port))) {
    std::fprintf(stderr, "traffic-server: cannot listen on 127.0.0.1:%ld\n", command.port);
    return 1;
  }
  std::printf("traffic-server: updates on 127.0.0.1:%u from %s\n", service.Port(),
              platform::Utf16ToUtf8(command.options.folder).c_str());
  std::fflush(stdout);
  // A continue jumps to the loop condition, so with --once the loop ends after one accept attempt
  // whether or not a conversation took place.
  do {
    UpdateConversationReport report;
    if (!service.ServeOne(platform::kWaitForever, &report)) continue;
    std::printf("%s\n", FormatReport(report).c_str());
    std::fflush(stdout);
  } while (!command.once);
  return 0;
}

bool UpdateService::Listen(uint16_t port) { return m_listener.Listen(port); }

bool UpdateService::ServeOne(uint32_t timeoutMs, UpdateConversationReport* report) {
  platform::TcpSocket socket;
  if (m_listener.Accept(timeoutMs, nullptr, &socket) != platform::NetResult::kOk) return false;
  UpdateConversationReport done = Converse(socket);
  // The socket is closed whatever the conversation's outcome, before the report is handed back.
  socket.Close();
  if (report != nullptr) *report = std::move(done);
  return true;
}

UpdateConversationReport UpdateService::Converse(platform::TcpSocket& socket) {
  UpdateConversationReport report;
  Exchange exchange(socket, m_options.readTimeoutMs, report);

  char tag[sizeof traffic::kUpdateSessionTag];
  // The tag's size comes from kUpdateSessionTag itself, so exactly that many bytes are read and
  // compared.
  if (!exchange.Receive(tag, sizeof tag, "session tag")) return report;
  if (std::memcmp(tag, traffic::kUpdateSessionTag, sizeof tag) != 0) {
    exchange.Fail("not a DK03 session");
    return report;
  }
  // A new key byte for each conversation; the request body that follows is XORed with it.
  std::random_device random;
  const auto key = static_cast<uint8_t>(random());
  if (!exchange.Send({key})) return report;

  uint8_t lengthBytes[4];
  if (!exchange.Receive(lengthBytes, sizeof lengthBytes, "request")) return report;
  const uint32_t length = CWireReader(lengthBytes, sizeof lengthBytes).ReadU32();
  // Checked before allocating, so the body buffer is at most 64 KiB; zero is refused too.
  if (length == 0 || length > kMaxRequestBytes) {
    exchange.Fail("a request of " + std::to_string(length) + " bytes");
    return report;
  }
  std::vector<uint8_t> body(length);
  if (!exchange.Receive(body.data(), body.size(), "request")) return report;
  for (uint8_t& b : body) b ^= key;
  CRequest request;
  try {
    CWireReader reader(body.data(), body.size());
    request.Serialize(reader);
  } catch (const CWireError&) {
    exchange.Fail("a malformed request");
    return report;
  }
  // An empty configured login lets any login in; otherwise the login and the password must both
  // match.
  const bool allowed = m_options.login.empty() ||
                       (request.login == m_options.login && request.password == m_options.password);
  // A request with a different code is answered like a bad login and marked as denied in the
  // report. The reply's send result is not checked, since the conversation ends either way.
  if (!allowed || request.code != traffic::kUpdateRequestCode) {
    report.accessDenied = true;
    exchange.Send(U16(traffic::kReplyAccessDenied));
    return report;
  }
  if (!exchange.Send(U16(traffic::kReplyLoggedIn))) return report;

  uint8_t countBytes[4];
  if (!exchange.Receive(countBytes, sizeof countBytes, "map names")) return report;
  const uint32_t count = CWireReader(countBytes, sizeof countBytes).ReadU32();
  // kNoMapNames means the client names no maps: no names are read and no files are sent, only the
  // notices.
  if (count != traffic::kNoMapNames) {
    if (count == 0 || count > kMaxMapCount) {
      exchange.Fail("a names block of " + std::to_string(count) + " maps");
      return report;
    }
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t n = 0;
      if (!exchange.Receive(&n, 1, "map name")) return report;
      // Each name is one length byte n followed by n UTF-16 units, low byte first. So n = 3 means
      // 6 more bytes, and n is at most 255.
      std::vector<uint8_t> chars(2u * n);
      if (!exchange.Receive(chars.data(), chars.size(), "map name")) return report;
      std::u16string name;
      for (size_t c = 0; c < n; ++c) name.push_back(static_cast<char16_t>(chars[2 * c] | (chars[2 * c + 1] << 8)));
      report.maps.push_back(std::move(name));
    }
  }

  // For each map, the product update is offered before the jam file. A file that cannot be read is
  // skipped without failing the conversation.
  for (const std::u16string& map : report.maps) {
    const std::u16string stem = platform::MapStem(map);
    if (!UsableStem(stem)) continue;
    for (const char16_t* suffix : {kProductUpdateSuffix, kJamSuffix}) {
      CFilePackage package;
      package.name = stem + suffix;
      const std::u16string path = m_options.folder + package.name;
      std::string data;
      if (!platform::ReadWholeFile(path, data)) continue;
      package.timeUtc = platform::FileModificationTime(path);
      package.data.assign(data.begin(), data.end());
      if (!exchange.SendPackage(traffic::kAnswerFile, package)) return report;
      // Only files whose package actually went out are listed, in sending order.
      report.files.push_back(package.name);
    }
  }
  // Every notice goes to every client under the same name, stamped with the current time rather
  // than a file time. Its text is sent as UTF-16 low byte first, so u"Hi" becomes 48 00 69 00.
  for (const std::u16string& text : m_options.notices) {
    CFilePackage package;
    package.name = kNoticeName;
    package.timeUtc = static_cast<int64_t>(std::time(nullptr));
    for (const char16_t c : text) {
      package.data.push_back(static_cast<uint8_t>(c & 0xFF));
      package.data.push_back(static_cast<uint8_t>(c >> 8));
    }
    if (!exchange.SendPackage(traffic::kAnswerNotice, package)) return report;
  }
  // After the done answer the server drains, so the client's last confirmation is still counted.
  if (!exchange.Send(U16(traffic::kAnswerDone))) return report;
  exchange.Drain();
  return report;
}

}  // namespace trafficserver
