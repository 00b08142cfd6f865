// skinlint: checks a skin and language pack against the names the program asks of it.
//
//   skinlint build/demo/LangPack.rsr --required data/skin/required.txt
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/File.h"
#include "platform/Text.h"
#include "tools/common/ArgReader.h"
#include "tools/skinpack/RequiredNames.h"
#include "tools/skinpack/SkinLint.h"

namespace {

constexpr const char* kUsage =
    "usage: skinlint PACK --required FILE\n"
    "Loads the skin pack PACK as the program does and checks it against the required names in\n"
    "FILE (KIND NAME MODULE lines) and for its own consistency. Prints one line a finding\n"
    "(\"error: ...\" or \"warning: ...\") and a summary. Exit status 1 when there are errors.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string pack, requiredPath;
  toolcommon::ArgReader args(argc, argv);
  while (args.Next()) {
    const std::string& arg = args.Option();
    if (args.IsHelp()) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Giving --required twice keeps the last value.
    if (args.Is("--required")) {
      if (!args.Value(requiredPath)) {
        std::fprintf(stderr, "skinlint: %s\n%s", args.Error().c_str(), kUsage);
        return 2;
      }
    } else if (!arg.empty() && arg[0] != '-' && pack.empty()) {
      pack = arg;
    } else {
      std::fprintf(stderr, "skinlint: unexpected argument %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  if (pack.empty() || requiredPath.empty()) {
    std::fprintf(stderr, "skinlint: PACK and --required are required\n%s", kUsage);
    return 2;
  }
  std::string text;
  std::vector<std::string> errors;
  std::vector<skinpack::RequiredName> required;
  // A required-names file that is missing or faulty counts as errors but does not stop the lint.
  // The lint then runs with whatever names were parsed.
  if (!platform::ReadWholeFile(platform::Utf8ToUtf16(requiredPath), text)) {
    errors.push_back("cannot read " + requiredPath);
  } else {
    skinpack::ParseRequiredNames(text, requiredPath, required, errors);
  }
  for (const std::string& e : errors) std::printf("error: %s\n", e.c_str());
  const skinpack::LintReport report = skinpack::LintPack(pack, required);
  for (const skinpack::LintFinding& f : report.findings) {
    std::printf("%s: %s\n", f.error ? "error" : "warning", f.text.c_str());
  }
  // Warnings never affect the exit status; only pack errors and required-file errors count.
  const int errorCount = report.Errors() + static_cast<int>(errors.size());
  std::printf("skinlint: %s: %d errors, %d warnings\n", pack.c_str(), errorCount, report.Warnings());
  // Status 2 is used for usage errors above, 1 for errors found and 0 for a pack without errors.
  return errorCount > 0 ? 1 : 0;
}
