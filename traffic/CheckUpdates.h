// The update and jam download: one "DK03" conversation with the update server per call. It
// opens an Internet connection through the connection manager, connects (with extra attempts),
// logs in with the service login, names the map or maps it wants data for, then takes files
// (jam files and product updates, stored in the program folder) and notices (texts for the
// caller) until the server says it is done.
//
// Wire, after the 4 bytes "DK03": the server's one-byte key; the request framed and XOR-ed with
// the key; the server's u16 reply (1 go on, 7 access denied); the names block (not framed):
//   u32 count (1 or 2; 0xFFFFFFFF without a first map), then per map u8 n and n UTF-16LE
//   characters of its file name (at most 255, a longer name is cut)
// then, until answer 5, the server's u16 answer (3 a file, 4 a notice) each followed by the
// client's u16 2 and one framed CFilePackage, which the client confirms with u16 1 when it
// kept it.
//
// One conversation runs at a time in the process: a call while another runs returns 0 at once.
// CancelCheckUpdates ends the running conversation at once from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace traffic {

// Result flags of a conversation that ended normally (below kUpdateNoConnection).
inline constexpr uint32_t kUpdateFirstProduct = 0x1;
inline constexpr uint32_t kUpdateFirstJam = 0x2;
inline constexpr uint32_t kUpdateSecondProduct = 0x4;
inline constexpr uint32_t kUpdateSecondJam = 0x8;
inline constexpr uint32_t kUpdateFlagMask = 0xFFFF;
// Failure classes; a protocol failure keeps the flags of files stored before it.
inline constexpr uint32_t kUpdateNoConnection = 0x10000;
inline constexpr uint32_t kUpdateAccessDenied = 0x20000;
inline constexpr uint32_t kUpdateProtocolFailure = 0x30000;
// The conversation ended normally but a file the server sent was not kept (refused by its
// reader, or the program folder could not take it): the refresh failed, the earlier file stays,
// and the flags of the files that were stored are kept. A protocol failure outranks it.
inline constexpr uint32_t kUpdateFileNotStored = 0x40000;

inline constexpr uint16_t kDefaultUpdatePort = 1961;  // unless "UpdPort" names another
inline constexpr int32_t kUpdateRequestCode = 0x1A1F;
// Each network step's wait unless the caller gives another.
inline constexpr int kDefaultUpdateStepTimeoutMs = 10000;
// The conversation after the connect is bounded as a whole, so that a server that sends each
// piece just in time cannot hold the download: it must end within this many step time-outs
// plus the time its bytes take at kMinDownloadBytesPerSecond (a slow mobile link is faster).
inline constexpr uint32_t kDownloadLimitStepTimeouts = 3;
inline constexpr uint32_t kMinDownloadBytesPerSecond = 1024;

// The server's status words and answers, and the client's words.
inline constexpr uint16_t kReplyLoggedIn = 1;
inline constexpr uint16_t kReplyAccessDenied = 7;
inline constexpr uint16_t kAnswerFile = 3;
inline constexpr uint16_t kAnswerNotice = 4;
inline constexpr uint16_t kAnswerDone = 5;
inline constexpr uint16_t kWordSendPackage = 2;
inline constexpr uint16_t kWordPackageTaken = 1;
inline constexpr uint32_t kNoMapNames = 0xFFFFFFFF;
inline constexpr char kUpdateSessionTag[4] = {'D', 'K', '0', '3'};

// firstMap: the current map file's path (null or empty: no map); secondMap: the path of a
// second map file (null or empty: none). server and port: the update server. logging: write the
// conversation to the history log. connectTimeoutS: the connection manager's time-out;
// attempts: extra connect attempts after a failed one, each after attemptWaitS seconds.
// reserved: unused. holdConnection: keep the Internet connection after the conversation.
// notices: receives the notices' texts in arrival order. stepTimeoutMs bounds each network
// step and, through kDownloadLimitStepTimeouts, the whole exchange: past that bound the
// download fails as a receive (or send) failure would, the files of earlier conversations
// stay as they were, and the history and error logs say so. Returns the flags of the files
// stored, or a failure class (with flags).
uint32_t CheckUpdates(const char16_t* firstMap, const char16_t* secondMap,
                      const std::u16string& server, int port, const std::u16string& login,
                      const std::u16string& password, bool logging, int connectTimeoutS,
                      int attempts, int attemptWaitS, int reserved, bool holdConnection,
                      std::vector<std::u16string>& notices,
                      int stepTimeoutMs = kDefaultUpdateStepTimeoutMs);

// Ends the running conversation at once (protocol failure, then the closing steps). Fired while
// none runs, it ends the next one at its first network step: the close of the program cancels
// before it knows whether a download is about to start.
void CancelCheckUpdates();

// Tests: from the nth send of each conversation on (1 = the session tag), sends fail as a
// broken connection would make them; 0 restores real sends.
void FailUpdateSendsFrom(int nthSend);

// The names block for the two map paths.
std::vector<uint8_t> BuildMapNamesBlock(std::u16string_view firstMap, std::u16string_view secondMap);

}  // namespace traffic
