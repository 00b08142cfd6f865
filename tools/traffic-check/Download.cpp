/*
 * Runs the "download" subcommand. It parses the options, creates the chosen folder and makes it
 * the program folder, then makes one traffic::CheckUpdates call with the connection defaults
 * below. Afterwards it prints the result in hex, the path of every file whose bit is set in the
 * result, and the server's notices. kStoredFlags links each result bit to the map (--map or
 * --map2) and the suffix that name the stored file. The exit status depends only on how the result
 * compares with kUpdateNoConnection.
 */
#include "tools/traffic-check/Download.h"

#include <string>
#include <vector>

#include "engine/map/update/jJamFormat.h"
#include "engine/map/update/jUpdateOverlays.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tools/common/ArgReader.h"
#include "tools/traffic-check/ExitStatus.h"
#include "traffic/CheckUpdates.h"

namespace trafficcheck {

namespace {

// The connection settings' defaults (time-out, attempts, wait between them).
constexpr int kConnectTimeoutS = 60;
constexpr int kConnectAttempts = 3;
constexpr int kConnectWaitS = 1;

// One result bit, whether its file belongs to --map2 rather than --map, and the suffix appended to
// that map's stem.
struct StoredFlag {
  uint32_t flag;
  bool second;
  const char16_t* suffix;
};
// The "stored:" lines are printed in this table's order, for the bits that are set.
constexpr StoredFlag kStoredFlags[] = {
    {traffic::kUpdateFirstProduct, false, kProductUpdateSuffix},
    {traffic::kUpdateFirstJam, false, kJamSuffix},
    {traffic::kUpdateSecondProduct, true, kProductUpdateSuffix},
    {traffic::kUpdateSecondJam, true, kJamSuffix},
};

}  // namespace

void PrintDownloadUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: traffic-check download --folder DIR --map PATH [--map2 PATH]\n"
               "                              [--server H --port N] --login L --password P\n"
               "Runs one update and jam download with DIR as the program folder (made when it\n"
               "does not exist) and prints the result (hex), the files stored and the notices.\n"
               "  --server H, --port N  the update server (default 127.0.0.1, %d)\n",
               traffic::kDefaultUpdatePort);
}

int RunDownload(int argc, char** argv, int first) {
  std::string folder;
  std::string map;
  std::string map2;
  std::string server = "127.0.0.1";
  // The port is kept as long long for IntegerValue, which holds it to 1..65535 before the cast to
  // int in the call.
  long long port = traffic::kDefaultUpdatePort;
  std::string login;
  std::string password;
  // argv[first - 1], the subcommand, stands where the reader skips the program name.
  toolcommon::ArgReader args(argc - first + 1, argv + first - 1);
  while (args.Next()) {
    if (args.IsHelp()) {
      PrintDownloadUsage(stdout);
      std::printf("%s", kExitStatusHelp);
      return kExitDone;
    }
    bool ok = true;
    if (args.Is("--folder")) {
      ok = args.Value(folder);
    } else if (args.Is("--map")) {
      ok = args.Value(map);
    } else if (args.Is("--map2")) {
      ok = args.Value(map2);
    } else if (args.Is("--server")) {
      ok = args.Value(server);
    } else if (args.Is("--port")) {
      ok = args.IntegerValue(1, 65535, port);
    } else if (args.Is("--login")) {
      ok = args.Value(login);
    } else if (args.Is("--password")) {
      ok = args.Value(password);
    } else {
      std::fprintf(stderr, "traffic-check: bad argument %s\n", args.Option().c_str());
      PrintDownloadUsage(stderr);
      return kExitUsage;
    }
    if (!ok) {
      std::fprintf(stderr, "traffic-check: %s\n", args.Error().c_str());
      PrintDownloadUsage(stderr);
      return kExitUsage;
    }
  }
  // --map2 is optional; when it is absent, an empty string goes to CheckUpdates as the second map.
  if (folder.empty() || map.empty()) {
    std::fprintf(stderr, "traffic-check: download needs --folder and --map\n");
    PrintDownloadUsage(stderr);
    return kExitUsage;
  }
  // The files are stored in the folder: one that is missing is made, one that cannot be is an
  // error before any exchange, so that no download reports success with nothing stored.
  if (!platform::CreateFolders(platform::Utf8ToUtf16(folder))) {
    std::fprintf(stderr, "traffic-check: cannot make the folder %s\n", folder.c_str());
    return kExitFailed;
  }
  // This must follow CreateFolders: the printed paths below are joined to ProgramFolder().
  platform::SetProgramFolder(platform::Utf8ToUtf16(folder));
  const std::u16string firstMap = platform::Utf8ToUtf16(map);
  const std::u16string secondMap = platform::Utf8ToUtf16(map2);
  std::vector<std::u16string> notices;
  const uint32_t result = traffic::CheckUpdates(
      firstMap.c_str(), secondMap.c_str(), platform::Utf8ToUtf16(server), static_cast<int>(port),
      platform::Utf8ToUtf16(login), platform::Utf8ToUtf16(password), true, kConnectTimeoutS,
      kConnectAttempts, kConnectWaitS, 0, false, notices);
  std::printf("result: 0x%X\n", result);
  for (const StoredFlag& stored : kStoredFlags) {
    if ((result & stored.flag) == 0) continue;
    // A stored file's path is the program folder joined with the map's stem plus the suffix from
    // the table.
    const std::u16string name = platform::MapStem(stored.second ? secondMap : firstMap) + stored.suffix;
    std::printf("stored: %s\n", platform::Utf16ToUtf8(platform::PathJoin(platform::ProgramFolder(), name)).c_str());
  }
  for (const std::u16string& notice : notices) {
    std::printf("notice: %s\n", platform::Utf16ToUtf8(notice).c_str());
  }
  // This strips the flag bits and compares the code that remains; it only adds a warning, and the
  // exit status still comes from the line below.
  if ((result & ~traffic::kUpdateFlagMask) == traffic::kUpdateFileNotStored) {
    std::fprintf(stderr,
                 "traffic-check: a file the server sent was not stored (see History.txt in %s)\n",
                 folder.c_str());
  }
  // Codes below kUpdateNoConnection count as a normal end with status 0, and any other code gives
  // status 1.
  return result < traffic::kUpdateNoConnection ? kExitDone : kExitFailed;
}

}  // namespace trafficcheck
