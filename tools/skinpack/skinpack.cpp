// skinpack: builds the skin and language pack "LangPack.rsr" from its readable sources.
//
//   skinpack --source data/skin --out build/demo/LangPack.rsr
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/ArgReader.h"
#include "tools/skinpack/SkinPackWriter.h"
#include "tools/skinpack/SkinSource.h"

namespace {

constexpr const char* kUsage =
    "usage: skinpack --source DIR --out FILE\n"
    "Builds the skin and language pack FILE from the sources in DIR: pack.txt (the order of the\n"
    "documents), xml/*.xml (UTF-8, with <?include FILE?> lines from xml/include), texts/en.txt and\n"
    "texts/ru.txt (\"key = value\" lines) and images/*.icon (drawing commands). The same sources\n"
    "always give the same bytes. Exit status 0 when the pack was written, 1 otherwise.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string source, out;
  toolcommon::ArgReader args(argc, argv);
  while (args.Next()) {
    if (args.IsHelp()) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (args.Is("--source") || args.Is("--out")) {
      // One Value call fills source or out, whichever the option named. Giving an option twice
      // overwrites the earlier value.
      if (args.Value(args.Is("--source") ? source : out)) continue;
      std::fprintf(stderr, "skinpack: %s\n%s", args.Error().c_str(), kUsage);
      return 2;
    }
    // Any other argument, positional ones included, is refused.
    std::fprintf(stderr, "skinpack: unknown option %s\n%s", args.Option().c_str(), kUsage);
    return 2;
  }
  if (source.empty() || out.empty()) {
    std::fprintf(stderr, "skinpack: --source and --out are required\n%s", kUsage);
    return 2;
  }
  std::vector<std::string> errors;
  skinpack::SkinSources sources;
  std::vector<skinpack::PackEntry> entries;
  std::string error;
  // The && chain stops at the first step that fails. Nothing is drawn when the sources have
  // faults, and no file is written when building the entries fails.
  const bool ok = skinpack::ReadSkinSources(source, sources, errors) &&
                  skinpack::BuildPackEntries(sources, entries, errors) &&
                  skinpack::WritePack(entries, out, error);
  // WritePack reports through its own string, which is added to the list so that every message
  // prints the same way.
  if (!error.empty()) errors.push_back(error);
  for (const std::string& e : errors) std::fprintf(stderr, "skinpack: %s\n", e.c_str());
  if (!ok) return 1;
  size_t general = 0;
  // Counts entries whose name starts with kGeneralSet, one per general image; each bool adds 0 or
  // 1.
  for (const skinpack::PackEntry& e : entries) general += e.name.starts_with(skinpack::kGeneralSet);
  // The document count adds one for the string table entry.
  std::printf("skinpack: %s: %zu documents, %zu images in each of %zu sets, %zu also in %s\n", out.c_str(),
              sources.documents.size() + 1, sources.icons.size(), skinpack::ImageSets().size(), general,
              skinpack::kGeneralSet);
  return 0;
}
