// traffic-check: runs the traffic client's exchanges by hand against a server: the program
// version check, a jam report and the update and jam download.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/files/SettingsStore.h"
#include "platform/Text.h"
#include "tools/common/ArgReader.h"
#include "tools/traffic-check/Download.h"
#include "tools/traffic-check/ExitStatus.h"
#include "tools/traffic-check/ReportCommand.h"
#include "traffic/VersionCheck.h"

namespace {

// Prints the version subcommand's usage, naming the profile's server setting, and then the report
// usage; callers add the download usage themselves.
void PrintUsageTo(std::FILE* out) {
  std::fprintf(out,
      "usage: traffic-check version [--url URL] [--id N] [--oem TEXT] [--width W] [--height H]\n"
      "                             [--profile FILE]\n"
      "Posts the version check and prints the result code (-1 the exchange failed, 0 a new\n"
      "version is available, 1 one is required, others nothing to say) and both texts.\n"
      "  --url URL       the service (default: the profile's \"%s\"; none: no check)\n"
      "  --id N          the installation identifier (default: the profile's, else a new one)\n"
      "  --oem TEXT      the device text (default \"traffic-check\")\n"
      "  --width W, --height H  the screen size (default 480 x 640)\n"
      "  --profile FILE  a settings key to read and keep the identifier in (needed without --id)\n",
      traffic::kBrevmoServerSetting);
  std::fprintf(out, "%s", trafficcheck::ReportUsage());
}

// Shows the usage of all three subcommands and the exit-status lines on stdout.
void PrintHelp() {
  PrintUsageTo(stdout);
  trafficcheck::PrintDownloadUsage(stdout);
  std::printf("%s", trafficcheck::kExitStatusHelp);
}

}  // namespace

int main(int argc, char** argv) {
  // Top-level --help or -h counts only as the first argument; anywhere later it goes to the
  // subcommand's own reader.
  if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    PrintHelp();
    return trafficcheck::kExitDone;
  }
  // report gets argv unchanged because its parser skips argv[1] itself, while download is told
  // that its options start at index 2.
  if (argc >= 2 && std::string(argv[1]) == "report") return trafficcheck::RunReportCommand(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "download") return trafficcheck::RunDownload(argc, argv, 2);
  // No arguments at all, or an unknown first word, is a command-line error.
  if (argc < 2 || std::string(argv[1]) != "version") {
    std::fprintf(stderr,
                 "traffic-check: expected the subcommand \"version\", \"report\" or \"download\"\n");
    PrintUsageTo(stderr);
    trafficcheck::PrintDownloadUsage(stderr);
    return trafficcheck::kExitUsage;
  }
  std::string url;
  std::string profile;
  // -1 means --id was not given, since IntegerValue only accepts values from 0 to 4294967295.
  long long id = -1;
  long long width = 480;
  long long height = 640;
  std::string oem = "traffic-check";
  // argv[1], the subcommand, stands where the reader skips the program name.
  toolcommon::ArgReader args(argc - 1, argv + 1);
  while (args.Next()) {
    bool ok = true;
    if (args.IsHelp()) {
      PrintHelp();
      return trafficcheck::kExitDone;
    } else if (args.Is("--url")) {
      ok = args.Value(url);
    } else if (args.Is("--profile")) {
      ok = args.Value(profile);
    } else if (args.Is("--oem")) {
      ok = args.Value(oem);
    } else if (args.Is("--id")) {
      ok = args.IntegerValue(0, 4294967295LL, id);
    } else if (args.Is("--width")) {
      ok = args.IntegerValue(1, 65535, width);
    } else if (args.Is("--height")) {
      ok = args.IntegerValue(1, 65535, height);
    } else {
      std::fprintf(stderr, "traffic-check: bad argument %s (see --help)\n", args.Option().c_str());
      return trafficcheck::kExitUsage;
    }
    if (!ok) {
      std::fprintf(stderr, "traffic-check: %s (see --help)\n", args.Error().c_str());
      return trafficcheck::kExitUsage;
    }
  }
  // Without a profile, --id must be above 0; --id 0 is accepted only together with --profile.
  if (profile.empty() && id <= 0) {
    std::fprintf(stderr, "traffic-check: give --id N (not 0) or --profile FILE\n");
    return trafficcheck::kExitUsage;
  }

  // Without a profile the key is never written: a non-zero identifier is never made anew.
  platform::SettingsStore settings(platform::Utf8ToUtf16(profile));
  // Converting through uint32_t keeps all 32 bits, so --id 4294967295 is stored as -1.
  if (id >= 0) settings.SetInt(traffic::kBrevmoIdSetting, static_cast<int32_t>(static_cast<uint32_t>(id)));
  // --url overrides the profile's server setting in the store; it is written back only by Flush
  // below.
  if (!url.empty()) settings.SetString(traffic::kBrevmoServerSetting, platform::Utf8ToUtf16(url));

  traffic::VersionCheckEnvironment environment;
  environment.settings = &settings;
  environment.screenWidthPx = static_cast<int32_t>(width);
  environment.screenHeightPx = static_cast<int32_t>(height);
  environment.oemText = platform::Utf8ToUtf16(oem);
  environment.nowSeconds = static_cast<int64_t>(std::time(nullptr));
  // The generator returns 15-bit values, 0 to 32767.
  environment.random = [] { return static_cast<uint32_t>(std::rand()) & 0x7FFFu; };

  std::u16string version;
  std::u16string link;
  // Fills version and link and returns the result code that is printed and mapped to the exit
  // status below.
  const int result = traffic::VersionCheckRequest(version, link, environment);
  std::printf("result: %d\nversion: %s\nlink: %s\n", result, platform::Utf16ToUtf8(version).c_str(),
              platform::Utf16ToUtf8(link).c_str());
  // Only a profile is written back, and failing to write it gives status 1 even after a successful
  // check.
  if (!profile.empty() && !settings.Flush()) {
    std::fprintf(stderr, "traffic-check: cannot write %s\n", profile.c_str());
    return trafficcheck::kExitFailed;
  }
  // Only kVersionCheckFailed gives status 1; every other code, including "required", counts as
  // done.
  return result == traffic::kVersionCheckFailed ? trafficcheck::kExitFailed : trafficcheck::kExitDone;
}
