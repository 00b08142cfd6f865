// skinpack: builds the skin and language pack "LangPack.rsr" from its readable sources.
//
//   skinpack --source data/skin --out build/demo/LangPack.rsr
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if ((arg == "--source" || arg == "--out") && i + 1 < argc) {
      (arg == "--source" ? source : out) = argv[++i];
      continue;
    }
    std::fprintf(stderr, "skinpack: unknown or incomplete option %s\n%s", arg.c_str(), kUsage);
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
  const bool ok = skinpack::ReadSkinSources(source, sources, errors) &&
                  skinpack::BuildPackEntries(sources, entries, errors) &&
                  skinpack::WritePack(entries, out, error);
  if (!error.empty()) errors.push_back(error);
  for (const std::string& e : errors) std::fprintf(stderr, "skinpack: %s\n", e.c_str());
  if (!ok) return 1;
  size_t general = 0;
  for (const skinpack::PackEntry& e : entries) general += e.name.starts_with(skinpack::kGeneralSet);
  std::printf("skinpack: %s: %zu documents, %zu images in each of %zu sets, %zu also in %s\n", out.c_str(),
              sources.documents.size() + 1, sources.icons.size(), skinpack::ImageSets().size(), general,
              skinpack::kGeneralSet);
  return 0;
}
