// tickgen: writes the main menu's click sound.
//
//   tickgen --out FILE.wav [--ms N]
//
// A short decaying tone as 16-bit mono PCM; the folder is made when missing, and the file is
// written whole or not at all.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tools/tickgen/TickWave.h"
#include "tools/common/ArgReader.h"

namespace {

// This is printed for --help, a missing --out, a missing value and an unknown option.
constexpr char kUsage[] =
    "usage: tickgen --out FILE.wav [--ms N]\n"
    "Writes the menu's click: a decaying tone of N milliseconds (1..1000, default 25).\n";

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  int32_t lengthMs = tickgen::kDefaultLengthMs;
  toolcommon::ArgReader args(argc, argv);
  while (args.Next()) {
    const std::string& arg = args.Option();
    if (args.IsHelp()) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    std::string value;
    // Every option here takes a value, so a missing value is a command-line error with status 2.
    if (!args.Value(value)) {
      std::fprintf(stderr, "tickgen: %s\n%s", args.Error().c_str(), kUsage);
      return 2;
    }
    if (arg == "--out") {
      out = value;
    } else if (arg == "--ms") {
      char* end = nullptr;
      // The end pointer rejects empty text and trailing characters: "25ms" stops at 'm' and is
      // refused, as are 0 and 1001.
      const long ms = std::strtol(value.c_str(), &end, 10);
      if (end == value.c_str() || *end != '\0' || ms < 1 || ms > 1000) {
        std::fprintf(stderr, "tickgen: bad length %s (1..1000)\n", value.c_str());
        return 2;
      }
      // The range check above makes this narrowing lossless.
      lengthMs = static_cast<int32_t>(ms);
    } else {
      std::fprintf(stderr, "tickgen: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  // --out is the one required option, and nothing is written without it.
  if (out.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::u16string path = platform::Utf8ToUtf16(out);
  const std::u16string folder(platform::FolderPart(path));
  // A bare file name has an empty folder part, so no folder is created for it.
  if (!folder.empty() && !platform::CreateFolders(folder)) {
    std::fprintf(stderr, "tickgen: cannot make the folder of %s\n", out.c_str());
    return 1;
  }
  // Folder and write failures exit with 1, while command-line errors exit with 2.
  if (!platform::WriteFileAtomically(path, tickgen::TickWave(lengthMs))) {
    std::fprintf(stderr, "tickgen: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
