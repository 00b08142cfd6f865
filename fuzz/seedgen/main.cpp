// seedgen: writes the fuzz targets' seed corpora, a few valid inputs and edge cases per target,
// with the tests' own builders (independent of the readers), into OUTDIR/TARGET/.
//
//   seedgen OUTDIR [SKIN_XML_FOLDER [OSM_FOLDER]]
//
// SKIN_XML_FOLDER (data/skin/xml) gives real skin documents as seeds of the skin targets,
// OSM_FOLDER (tests/tools/osm/data) the tests' OpenStreetMap extracts, as XML and as PBF.
// Exit status 0 when every seed was written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/seedgen/SeedWriter.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4 || std::string_view(argv[1]) == "--help" ||
      std::string_view(argv[1]) == "-h") {
    std::fprintf(stderr, "usage: seedgen OUTDIR [SKIN_XML_FOLDER [OSM_FOLDER]]\n");
    return argc == 2 ? 0 : 1;
  }
  seedgen::SeedWriter out(argv[1], argc >= 3 ? argv[2] : "", argc == 4 ? argv[3] : "");
  seedgen::WriteEngineSeeds(out);
  seedgen::WriteInterfaceSeeds(out);
  seedgen::WriteTrafficSeeds(out);
  seedgen::WriteProgramSeeds(out);
  seedgen::WriteReaderSeeds(out);
  if (!out.Ok()) {
    std::fprintf(stderr, "seedgen: %s\n", out.Error().c_str());
    return 1;
  }
  std::printf("seedgen: %zu seeds in %s\n", out.Count(), argv[1]);
  return 0;
}
