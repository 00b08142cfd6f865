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

namespace {

constexpr char kUsage[] =
    "usage: tickgen --out FILE.wav [--ms N]\n"
    "Writes the menu's click: a decaying tone of N milliseconds (1..1000, default 25).\n";

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  int32_t lengthMs = tickgen::kDefaultLengthMs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "tickgen: %s needs a value\n%s", arg.c_str(), kUsage);
      return 2;
    }
    const std::string value = argv[++i];
    if (arg == "--out") {
      out = value;
    } else if (arg == "--ms") {
      char* end = nullptr;
      const long ms = std::strtol(value.c_str(), &end, 10);
      if (end == value.c_str() || *end != '\0' || ms < 1 || ms > 1000) {
        std::fprintf(stderr, "tickgen: bad length %s (1..1000)\n", value.c_str());
        return 2;
      }
      lengthMs = static_cast<int32_t>(ms);
    } else {
      std::fprintf(stderr, "tickgen: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  if (out.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::u16string path = platform::Utf8ToUtf16(out);
  const std::u16string folder(platform::FolderPart(path));
  if (!folder.empty() && !platform::CreateFolders(folder)) {
    std::fprintf(stderr, "tickgen: cannot make the folder of %s\n", out.c_str());
    return 1;
  }
  if (!platform::WriteFileAtomically(path, tickgen::TickWave(lengthMs))) {
    std::fprintf(stderr, "tickgen: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
