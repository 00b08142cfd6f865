// mapgen: writes a map file: the synthetic demo city, or an import of OpenStreetMap data.
//
//   mapgen --grid N --seed S [--router] --out NAME.dcm
//   mapgen --osm FILE.osm.pbf [--tracks] [--router] --out NAME.dcm
//   mapgen --osm FILE.osm.pbf [--router] --overview --out NAME.dcm
//   mapgen [--grid N --seed S] --jam FILE.jam
//   mapgen --names N [--kinds K] [--seed S] --out NAME.dcm
//
// Exit status 0 when the map was written (or for --help), 1 when the file could not be read or
// written, 2 for a wrong command line. An import lists what it left out on standard error, one line
// per kind.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Text.h"
#include "tools/mapgen/city/DemoCity.h"
#include "tools/mapgen/city/DemoJams.h"
#include "tools/mapgen/MapgenOptions.h"
#include "tools/mapgen/osm/OsmImport.h"

namespace {

int ImportOsm(const mapgen::MapgenOptions& options) {
  osmimport::OsmImportOptions import;
  import.input = options.osm;
  import.router = options.router;
  import.includeTracks = options.tracks;
  import.overview = options.overview;
  osmimport::OsmImportSummary summary;
  std::string error;
  const uint32_t began = platform::TickCountMs();
  if (!osmimport::ImportOsm(import, platform::Utf8ToUtf16(options.out), &summary, &error)) {
    std::fprintf(stderr, "mapgen: %s\n", error.c_str());
    return 1;
  }
  const uint32_t elapsedMs = platform::TickCountMs() - began;
  for (const std::string& line : summary.skipped) {
    std::fprintf(stderr, "mapgen: skipped %s\n", line.c_str());
  }
  for (const std::string& line : summary.notes) {
    std::fprintf(stderr, "mapgen: note: %s\n", line.c_str());
  }
  std::printf(
      "mapgen: %s: \"%s\" (code page %d): %d road ways in %d road objects, %d road features, "
      "%d turn restrictions (%d banned turns), %d houses, %d drawing charts (subversion %d) "
      "in %.1f s\n",
      options.out.c_str(), summary.title.c_str(), summary.codePage, summary.roadWays,
      summary.roadObjects, summary.roadFeatures, summary.turnBans, summary.bannedPairs,
      summary.houses, summary.drawingCharts, summary.subversion, elapsedMs / 1000.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  mapgen::MapgenOptions options;
  std::string error;
  if (!mapgen::ParseMapgenOptions(args, options, error)) {
    std::fprintf(stderr, "mapgen: %s\n%s", error.c_str(), mapgen::kMapgenUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(mapgen::kMapgenUsage, stdout);
    return 0;
  }
  if (!options.osm.empty()) return ImportOsm(options);
  if (options.names.names > 0) {
    mapgen::NamesMapSummary names;
    if (!mapgen::WriteNamesMap(options.names, platform::Utf8ToUtf16(options.out), &names, &error)) {
      std::fprintf(stderr, "mapgen: %s\n", error.c_str());
      return 1;
    }
    std::printf("mapgen: %s: %u streets, %u points, %u houses, %u content lines\n",
                options.out.c_str(), names.streets, names.points, names.houses, names.contentLines);
    return 0;
  }
  if (!options.jam.empty()) {
    int records = 0;
    if (!mapgen::WriteDemoJams(options.city, platform::Utf8ToUtf16(options.jam), &records, &error)) {
      std::fprintf(stderr, "mapgen: %s: %s\n", options.jam.c_str(), error.c_str());
      return 1;
    }
    std::printf("mapgen: %s: %d jam records for \"%s\"\n", options.jam.c_str(), records,
                mapgen::kDemoTitle);
    if (options.out.empty()) return 0;
  }
  mapgen::DemoCitySummary summary;
  if (!mapgen::WriteDemoCity(options.city, platform::Utf8ToUtf16(options.out), &summary, &error,
                             options.router)) {
    std::fprintf(stderr, "mapgen: %s\n", error.c_str());
    return 1;
  }
  std::printf(
      "mapgen: %s: %d streets, %d roads, %d turn bans, %d buildings, %d houses, %d points of "
      "interest (subversion %d)\n",
      options.out.c_str(), summary.streets, summary.roads, summary.turnBans, summary.buildings,
      summary.houses, summary.pois, summary.subversion);
  return 0;
}
