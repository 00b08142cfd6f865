// seedgen: writes the fuzz targets' seed corpora, a few valid inputs and edge cases per target,
// with the tests' own builders (independent of the readers), into OUTDIR/TARGET/.
//
//   seedgen OUTDIR [SKIN_XML_FOLDER]
//
// SKIN_XML_FOLDER (data/skin/xml) gives real skin documents as seeds of the skin targets.
// Exit status 0 when every seed was written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/seedgen/SeedWriter.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || std::string_view(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: seedgen OUTDIR [SKIN_XML_FOLDER]\n");
    return argc == 2 ? 0 : 1;
  }
  seedgen::SeedWriter out(argv[1], argc == 3 ? argv[2] : "");
  seedgen::WriteEngineSeeds(out);
  seedgen::WriteInterfaceSeeds(out);
  seedgen::WriteTrafficSeeds(out);
  seedgen::WriteProgramSeeds(out);
  if (!out.Ok()) {
    std::fprintf(stderr, "seedgen: %s\n", out.Error().c_str());
    return 1;
  }
  std::printf("seedgen: %zu seeds in %s\n", out.Count(), argv[1]);
  return 0;
}
