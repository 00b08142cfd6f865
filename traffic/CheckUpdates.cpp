/*
 * Downloads updates in one conversation with the update server. CheckUpdates admits one caller at
 * a time and runs an UpdateConversation; CancelCheckUpdates fires a shared cancel signal that cuts
 * connect pauses and the connection's waits. Run starts sockets, establishes an Internet
 * connection, connects with extra attempts, sends the session tag, takes a one-byte key, sends the
 * framed login request and the map names. TakePackages then answers each file or notice package
 * until the server says it is done. Close, or the destructor after an exception, closes the
 * socket, releases the Internet connection and stops sockets.
 */
#include "traffic/CheckUpdates.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>

#include "engine/core/text/jErrorLog.h"
#include "engine/core/text/jErrorLogSubject.h"
#include "engine/core/text/jWideFormat.h"
#include "platform/CancelSignal.h"
#include "platform/Clock.h"
#include "platform/files/Path.h"
#include "platform/ShellServices.h"
#include "platform/Text.h"
#include "traffic/wire/CFilePackage.h"
#include "traffic/wire/CRequest.h"
#include "traffic/wire/CTcpConnection.h"
#include "traffic/wire/FramedMessage.h"
#include "traffic/HistoryLog.h"
#include "traffic/InternetRequest.h"
#include "traffic/wire/ReceivedPackage.h"

namespace traffic {

namespace {

// Names are cut to 255 units so the length fits the single byte AppendMapName writes.
constexpr size_t kMaxMapNameChars = 255;
// Passed as both limits to jFormatWide.
constexpr size_t kMaxLogTextBytes = 1024;
// Bytes of a file name sent by the server that an error-log line quotes.
constexpr size_t kLoggedNameBytes = 80;
// The log never names the login (the history log is not a secret store).
constexpr char16_t kHiddenLogin[] = u"***";

// Set while a conversation runs; a second caller meanwhile gets 0 at once.
std::atomic<bool> g_busy{false};
// Send-failure hook: from the nth send of a conversation on, Send fails without sending; 0 turns
// it off.
std::atomic<int> g_failSendsFrom{0};

// Built on first use and shared by all conversations; CheckUpdates resets it when each
// conversation ends.
platform::CancelSignal& Cancel() {
  static platform::CancelSignal signal;
  return signal;
}

// On any exception the text stays empty; va_end runs on both paths.
std::u16string FormatW(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  try {
    text = jFormatWide(format, &args, kMaxLogTextBytes, kMaxLogTextBytes);
  } catch (...) {
    // No memory: an empty text, the conversation goes on.
  }
  va_end(args);
  return platform::Utf8ToUtf16(text);
}

// Little-endian. Example: 0x1234 appends 0x34, then 0x12.
void AppendU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Example: 0x01020304 appends 04 03 02 01.
void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Only the file-name part of the path is sent: a length byte, then that many little-endian UTF-16
// units. Example: a 300-unit name is cut to 255, giving 1 + 510 bytes.
void AppendMapName(std::vector<uint8_t>& out, std::u16string_view path) {
  const std::u16string_view name = platform::FileNamePart(path);
  const size_t length = std::min(name.size(), kMaxMapNameChars);
  out.push_back(static_cast<uint8_t>(length));
  for (size_t i = 0; i < length; ++i) AppendU16(out, static_cast<uint16_t>(name[i]));
}

// A null pointer from a caller becomes an empty view.
std::u16string_view OrEmpty(const char16_t* text) { return text != nullptr ? text : u""; }

// One conversation: the state the steps share and the closing steps every exit takes.
class UpdateConversation {
 public:
  // The history log opens only when logging was asked for.
  UpdateConversation(bool logging, std::vector<std::u16string>& notices) : m_notices(notices) {
    if (logging) OpenHistoryLog(m_log);
  }
  // Releases what an exception on the way left open; the closing steps have released it else.
  ~UpdateConversation() {
    // Close and Run's Internet failure set m_closed after stopping sockets, so this branch acts
    // only when an exception left the conversation between StartSockets and those points.
    if (m_socketsStarted && !m_closed) {
      m_connection.Close();
      if (m_haveInternet) platform::ReleaseInternetConnection(m_internet);
      platform::StopSockets();
    }
    CloseHistoryLog(m_log);
  }

  uint32_t Run(std::u16string_view firstMap, std::u16string_view secondMap,
               const std::u16string& server, int port, const std::u16string& login,
               const std::u16string& password, int connectTimeoutS, int attempts,
               int attemptWaitS, bool holdConnection, int stepTimeoutMs);

 private:
  void Log(const std::u16string& text, const char16_t* suffix = u"") {
    LogLineW(m_log, u"%s%s", text.c_str(), suffix);
  }
  // Every send passes here so the hook applies; m_sends advances only while the hook is on.
  bool Send(const void* bytes, size_t count) {
    const int failFrom = g_failSendsFrom.load();
    if (failFrom > 0 && ++m_sends >= failFrom) return false;
    return m_connection.Send(bytes, count);
  }
  // Same byte order as AppendU16.
  bool SendU16(uint16_t value) {
    uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
    return Send(bytes, sizeof bytes);
  }
  // Connects with the extra attempts; false when all failed or the download was cancelled.
  bool ConnectToServer(const std::u16string& server, int port, int attempts, int attemptWaitS);
  // The loop of answers; result holds the protocol failure and the flags gathered.
  void TakePackages();
  void TakeFile(const CFilePackage& package);
  void TakeNotice(const CFilePackage& package);
  uint32_t Close(bool holdConnection);

  HistoryLog m_log = 0;
  std::vector<std::u16string>& m_notices;
  CTcpConnection m_connection;
  // Starts as a protocol failure; TakeFile ORs map flags in, and kAnswerDone masks it with
  // kUpdateFlagMask.
  uint32_t m_result = kUpdateProtocolFailure;
  bool m_socketsStarted = false;
  bool m_closed = false;
  bool m_haveInternet = false;
  uint32_t m_internet = 0;
  // Stems of the two maps; empty when a map is not given, and the second also when the first is
  // missing.
  std::u16string m_firstStem;
  std::u16string m_secondStem;
  int m_sends = 0;
  // These flags make each error-log line appear once per conversation; m_fileNotStored becomes
  // kUpdateFileNotStored at the end.
  bool m_noticesDropped = false;
  bool m_noticeCut = false;
  bool m_fileNotStored = false;
};

uint32_t UpdateConversation::Run(std::u16string_view firstMap, std::u16string_view secondMap,
                                 const std::u16string& server, int port,
                                 const std::u16string& login, const std::u16string& password,
                                 int connectTimeoutS, int attempts, int attemptWaitS,
                                 bool holdConnection, int stepTimeoutMs) {
  // Without both a login and a password nothing is started, so Close is not needed and the
  // destructor releases nothing.
  if (login.empty() || password.empty()) {
    Log(u"Cannot check updates: no login or password");
    return kUpdateProtocolFailure;
  }
  // On failure m_socketsStarted stays false, so the destructor does not stop sockets.
  if (const int error = platform::StartSockets(platform::kSocketsVersion11); error != 0) {
    LogLine(m_log, "WSAStartup failed with code %d", error);
    LogLine(m_log, "Stop checking updates");
    return kUpdateNoConnection;
  }
  m_socketsStarted = true;

  uint32_t status = 0;
  const std::u16string connection = u"Connection to 'The Internet'";
  const uint32_t established =
      platform::EstablishInternet(InternetRequestFor(connectTimeoutS), &m_internet, &status);
  // No socket to close and no Internet connection to release, so sockets stop here and m_closed
  // keeps the destructor out.
  if (established != 0) {
    Log(connection, FormatW(u" - failed (%x-%x)", established, status).c_str());
    m_closed = true;
    platform::StopSockets();
    return kUpdateNoConnection;
  }
  m_haveInternet = true;
  Log(connection, u" - OK");

  // A negative step time-out becomes 0; the rest splits into seconds and microseconds. Example:
  // 2500 ms gives 2 s and 500000 µs.
  const int timeoutMs = std::max(stepTimeoutMs, 0);
  m_connection.SetTimeout(timeoutMs / 1000, (timeoutMs % 1000) * 1000);
  m_connection.SetCancel(&Cancel());
  if (!ConnectToServer(server, port, attempts, attemptWaitS)) {
    // A cancelled download reports a protocol failure, a plain connect failure
    // kUpdateNoConnection.
    m_result = Cancel().IsFired() ? kUpdateProtocolFailure : kUpdateNoConnection;
    return Close(holdConnection);
  }

  // The whole conversation may take kDownloadLimitStepTimeouts step time-outs, computed in 64 bits
  // and clamped to UINT32_MAX so a large step time-out cannot wrap.
  const uint64_t limitMs = static_cast<uint64_t>(timeoutMs) * kDownloadLimitStepTimeouts;
  m_connection.LimitConversation(static_cast<uint32_t>(std::min<uint64_t>(limitMs, UINT32_MAX)),
                                 kMinDownloadBytesPerSecond);

  m_firstStem = firstMap.empty() ? u"" : platform::MapStem(firstMap);
  m_secondStem = firstMap.empty() || secondMap.empty() ? u"" : platform::MapStem(secondMap);

  // Each exit below without its own code reports a protocol failure.
  m_result = kUpdateProtocolFailure;
  if (!Send(kUpdateSessionTag, sizeof kUpdateSessionTag)) {
    Log(u"Send failed [1]");
    return Close(holdConnection);
  }
  uint8_t key = 0;
  if (!m_connection.Receive(&key, 1)) {
    Log(u"Read failed [1]");
    return Close(holdConnection);
  }
  const CRequest loginRequest(login, password.c_str(), kUpdateRequestCode);
  const std::vector<uint8_t> framed = BuildFramedRequest(loginRequest, key);
  if (!Send(framed.data(), framed.size())) {
    Log(u"Send failed [2]");
    return Close(holdConnection);
  }
  uint16_t reply = 0;
  if (!ReceiveU16(m_connection, reply)) {
    Log(u"Read failed [2]");
    return Close(holdConnection);
  }
  // Access denied has its own result; any reply other than kReplyLoggedIn logs both expected
  // values.
  if (reply == kReplyAccessDenied) {
    Log(u"Access denied");
    m_result = kUpdateAccessDenied;
    return Close(holdConnection);
  }
  if (reply != kReplyLoggedIn) {
    Log(u"Unknown error");
    jErrorLogDated("update download: login reply %u, expected %u or %u", reply, kReplyLoggedIn,
                   kReplyAccessDenied);
    return Close(holdConnection);
  }
  // With no first map the block carries only kNoMapNames, and a second map alone is not sent.
  const std::vector<uint8_t> names = BuildMapNamesBlock(firstMap, secondMap);
  if (!Send(names.data(), names.size())) {
    Log(u"Send failed [5]");
    return Close(holdConnection);
  }
  // Only kAnswerDone inside TakePackages changes the protocol-failure result.
  TakePackages();
  return Close(holdConnection);
}

bool UpdateConversation::ConnectToServer(const std::u16string& server, int port, int attempts,
                                         int attemptWaitS) {
  const std::string host = platform::Utf16ToUtf8(server);
  // The log line shows kHiddenLogin in place of a login.
  std::u16string text = FormatW(u"Connect to socket %s:%d by %s", server.c_str(), port, kHiddenLogin);
  bool connected = m_connection.Connect(host, port);
  const int waitS = std::max(attemptWaitS, 0);
  // WaitFired returns true when the cancel fires, which ends the attempts. Example: attempts 2
  // gives up to three connects.
  for (int attempt = 1; !connected && attempt <= attempts && !Cancel().IsFired(); ++attempt) {
    Log(text, u" - failed");
    if (Cancel().WaitFired(static_cast<uint32_t>(waitS) * 1000u)) break;
    text = FormatW(u"Extra attempt %d after %d sec", attempt, waitS);
    connected = m_connection.Connect(host, port);
  }
  // The last attempt's result is logged here; earlier failures were logged in the loop.
  Log(text, connected ? u" - OK" : u" - failed");
  return connected;
}

void UpdateConversation::TakePackages() {
  for (;;) {
    uint16_t answer = 0;
    if (!ReceiveU16(m_connection, answer)) {
      Log(u"Read failed [3]");
      return;
    }
    // m_result keeps only the bits of kUpdateFlagMask, then gains kUpdateFileNotStored if any file
    // was not stored.
    if (answer == kAnswerDone) {
      m_result &= kUpdateFlagMask;
      if (m_fileNotStored) m_result |= kUpdateFileNotStored;
      return;
    }
    if (answer != kAnswerFile && answer != kAnswerNotice) {
      Log(u"Unknown answer");
      jErrorLogDated("update download: answer %u, expected %u, %u or %u", answer, kAnswerFile,
                     kAnswerNotice, kAnswerDone);
      return;
    }
    // After a failed package request, the package the server may already be sending is still read
    // and handled, then the loop ends.
    bool leaveAfter = false;
    if (!SendU16(kWordSendPackage)) {
      Log(u"Send failed [3]");
      leaveAfter = true;
    }
    CFilePackage package;
    std::string problem;
    // A refused package ends the loop; problem gives the reason for the error log.
    if (!m_connection.ReceiveObject(package, &problem)) {
      Log(u"Read failed [4]");
      jErrorLogDated("update download: package after answer %u refused: %s", answer,
                     problem.c_str());
      return;
    }
    if (answer == kAnswerFile) {
      TakeFile(package);
    } else {
      TakeNotice(package);
    }
    if (leaveAfter) return;
  }
}

void UpdateConversation::TakeFile(const CFilePackage& package) {
  const std::u16string folder = platform::ProgramFolder();
  // The map the name belongs to, if any, picks the stored spelling and the flag set below.
  const PackageMap map = MapOfPackageName(package.name, m_firstStem, m_secondStem);
  // A file of one of the maps is stored as the map's loaders spell it, whatever the case sent.
  const std::u16string stored = StoredPackageName(
      package.name, map == PackageMap::kFirst    ? std::u16string_view(m_firstStem)
                    : map == PackageMap::kSecond ? std::u16string_view(m_secondStem)
                                                 : std::u16string_view());
  const std::u16string text = FormatW(u"Save file \"%s\"", (folder + stored).c_str());
  const platform::LocalDateTime now = platform::LocalNow();
  std::string reason;
  // The name is the server's: quoted, cut and without control characters. A file's own reader
  // names what it found wrong under the subject; else the reason follows here.
  const std::string name = jLogQuote(platform::Utf16ToUtf8(package.name), kLoggedNameBytes);
  bool kept = false;
  {
    jErrorLogSubject subject("update download: file \"%s\" not stored", name.c_str());
    kept = StoreReceivedFile(folder, package, stored, &reason);
    if (!kept && !subject.Logged()) jErrorLogDated("%s", reason.c_str());
  }
  if (!kept) {
    Log(text, u" - failed");
    // The conversation goes on for the other files, but the refresh has failed.
    m_fileNotStored = true;
    return;
  }
  // Only a stored file is confirmed; a failed confirmation is logged and the file still counts.
  if (!SendU16(kWordPackageTaken)) Log(u"Send failed [4]");
  Log(text, FormatW(u" [%04d-%02d-%02d %02d:%02d] - OK", now.year, now.month, now.day, now.hour,
                    now.minute).c_str());

  // Each stored file of a map sets one flag, product update or jam file, first or second map;
  // files of neither map set none.
  const bool update = KindOfPackageName(package.name) == PackageKind::kProductUpdate;
  if (map == PackageMap::kFirst) m_result |= update ? kUpdateFirstProduct : kUpdateFirstJam;
  if (map == PackageMap::kSecond) m_result |= update ? kUpdateSecondProduct : kUpdateSecondJam;
}

void UpdateConversation::TakeNotice(const CFilePackage& package) {
  // An empty notice is neither confirmed nor kept.
  if (package.data.empty()) return;
  // Confirmed before the cap is checked, so notices beyond kMaxNotices are acknowledged yet
  // dropped.
  SendU16(kWordPackageTaken);
  LogLineW(m_log, u"Save notification \"%s\"", package.name.c_str());
  if (m_notices.size() >= kMaxNotices) {
    if (!m_noticesDropped) jErrorLogDated("update download: notices beyond %zu dropped", kMaxNotices);
    m_noticesDropped = true;
    return;
  }
  bool cut = false;
  // NoticeText reports a cut through cut; only the first cut and the first drop are logged.
  m_notices.push_back(NoticeText(package.data, &cut));
  if (cut && !m_noticeCut) {
    jErrorLogDated("update download: a notice cut to %zu characters", kMaxNoticeChars);
    m_noticeCut = true;
  }
}

uint32_t UpdateConversation::Close(bool holdConnection) {
  // Tells the destructor that the release is done.
  m_closed = true;
  if (m_connection.LimitPassed()) {
    Log(u"Download time limit passed");
    jErrorLogDated("update download: not done within %u step time-outs and %u bytes a second",
                   kDownloadLimitStepTimeouts, kMinDownloadBytesPerSecond);
  }
  m_connection.Close();
  // Released only when not held and when it was established.
  if (!holdConnection && m_haveInternet) {
    const bool released = platform::ReleaseInternetConnection(m_internet);
    Log(u"Disconnect from 'The Internet'", released ? u" - OK" : u" - failed");
  }
  // Matches the StartSockets in Run on each path through Close.
  platform::StopSockets();
  Log(u"Stop checking updates");
  return m_result;
}

}  // namespace

// Example: two maps give the u32 2 and two name entries; one map gives 1 and one entry; no first
// map gives only kNoMapNames, whatever the second.
std::vector<uint8_t> BuildMapNamesBlock(std::u16string_view firstMap, std::u16string_view secondMap) {
  std::vector<uint8_t> block;
  if (firstMap.empty()) {
    AppendU32(block, kNoMapNames);
    return block;
  }
  AppendU32(block, secondMap.empty() ? 1 : 2);
  AppendMapName(block, firstMap);
  if (!secondMap.empty()) AppendMapName(block, secondMap);
  return block;
}

uint32_t CheckUpdates(const char16_t* firstMap, const char16_t* secondMap,
                      const std::u16string& server, int port, const std::u16string& login,
                      const std::u16string& password, bool logging, int connectTimeoutS,
                      int attempts, int attemptWaitS, int /*reserved*/, bool holdConnection,
                      std::vector<std::u16string>& notices, int stepTimeoutMs) {
  // exchange returns the previous value, so a call during another returns 0 and touches nothing
  // shared.
  if (g_busy.exchange(true)) return 0;
  uint32_t result = kUpdateProtocolFailure;
  try {
    // The conversation lives inside try, so its destructor runs during unwinding, before the
    // catch, and releases what was left open.
    UpdateConversation conversation(logging, notices);
    result = conversation.Run(OrEmpty(firstMap), OrEmpty(secondMap), server, port, login,
                              password, connectTimeoutS, attempts, attemptWaitS, holdConnection,
                              stepTimeoutMs);
  } catch (...) {
    // Out of memory on the way: a protocol failure; the conversation released what it held.
    jErrorLogDated("update download: out of memory");
  }
  // Reset only after the conversation, so a cancel during it is not lost and the next caller
  // starts with the signal unfired.
  Cancel().Reset();
  g_busy.store(false);
  return result;
}

// Ends the running conversation's connect pause, or a wait of the connection that was given the
// signal.
void CancelCheckUpdates() { Cancel().Fire(); }

// Example: 3 makes the third and later sends of each conversation fail; 0 turns the hook off.
void FailUpdateSendsFrom(int nthSend) { g_failSendsFrom.store(nthSend); }

}  // namespace traffic
