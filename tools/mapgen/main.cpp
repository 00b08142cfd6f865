// mapgen: writes a map file: the synthetic demo city, or an import of OpenStreetMap data.
//
//   mapgen --grid N --seed S [--router] --out NAME.dcm
//   mapgen --osm FILE.osm.pbf [--tracks] [--router] [--region-nodes N] [--jobs J] --out NAME.dcm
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
#include "platform/FreedMemory.h"
#include "platform/Text.h"
#include "tools/mapgen/city/DemoCity.h"
#include "tools/mapgen/city/DemoJams.h"
#include "tools/mapgen/MapgenOptions.h"
#include "tools/mapgen/osm/OsmImport.h"
#include "tools/mapgen/osm/set/OsmExtract.h"
#include "tools/mapgen/osm/set/OsmMapSet.h"

namespace {

// Skipped and note lines go to standard error with the prefix; the summary goes to standard output
// under path. A negative seconds leaves out the time.
void PrintImport(const std::string& path, const osmimport::OsmImportSummary& summary,
                 double seconds, const std::string& prefix) {
  for (const std::string& line : summary.skipped) {
    std::fprintf(stderr, "mapgen: %sskipped %s\n", prefix.c_str(), line.c_str());
  }
  for (const std::string& line : summary.notes) {
    std::fprintf(stderr, "mapgen: %snote: %s\n", prefix.c_str(), line.c_str());
  }
  std::printf(
      "mapgen: %s: \"%s\" (code page %d): %d road ways in %d road objects, %d road features, "
      "%d turn restrictions (%d banned turns), %d houses, %d drawing charts (subversion %d)",
      path.c_str(), summary.title.c_str(), summary.codePage, summary.roadWays, summary.roadObjects,
      summary.roadFeatures, summary.turnBans, summary.bannedPairs, summary.houses,
      summary.drawingCharts, summary.subversion);
  if (seconds >= 0) std::printf(" in %.1f s", seconds);
  std::printf("\n");
}

// The overview map alone.
int ImportOverview(const mapgen::MapgenOptions& options) {
  // Uses the same two limits that main passes to RestartKeepingFreedMemory before any import.
  platform::KeepFreedMemory(osmimport::kOsmKeptBlockBytes, osmimport::kOsmKeptHeapTopBytes);
  osmimport::OsmImportOptions import;
  import.input = options.osm;
  import.router = options.router;
  import.includeTracks = options.tracks;
  import.overview = true;
  osmimport::OsmImportSummary summary;
  std::string error;
  const uint32_t began = platform::TickCountMs();
  // The overview is one file at the out path, given as UTF-16; the set import below takes the
  // UTF-8 string instead.
  if (!osmimport::ImportOsm(import, platform::Utf8ToUtf16(options.out), &summary, &error)) {
    std::fprintf(stderr, "mapgen: %s\n", error.c_str());
    return 1;
  }
  PrintImport(options.out, summary, (platform::TickCountMs() - began) / 1000.0, "");
  return 0;
}

int ImportOsm(const mapgen::MapgenOptions& options) {
  if (options.overview) return ImportOverview(options);
  osmimport::OsmSetOptions set;
  set.import.input = options.osm;
  set.import.router = options.router;
  set.import.includeTracks = options.tracks;
  set.regionNodes = options.regionNodes;
  set.jobs = options.jobs;
  osmimport::OsmSetSummary summary;
  std::string error;
  const uint32_t began = platform::TickCountMs();
  // Any files listed in summary.removed are printed only after the set was written.
  if (!osmimport::ImportOsmSet(set, options.out, &summary, &error)) {
    std::fprintf(stderr, "mapgen: %s\n", error.c_str());
    return 1;
  }
  const double seconds = (platform::TickCountMs() - began) / 1000.0;
  for (const std::string& path : summary.removed) {
    std::fprintf(stderr, "mapgen: removed %s of an earlier, larger set\n", path.c_str());
  }
  // When no regions were made, the set holds a single map, and its summary is printed under the
  // output name.
  if (summary.regions == 0) {
    PrintImport(options.out, summary.maps.front().summary, seconds, "");
    return 0;
  }
  for (size_t i = 0; i < summary.maps.size(); ++i) {
    const osmimport::OsmSetMap& map = summary.maps[i];
    // find_last_of gives npos when the path has no '/', and npos + 1 wraps to 0, so the whole path
    // is used: "a/b/x.dcm" gives "x.dcm", and "x.dcm" stays as it is.
    const std::string name = map.path.substr(map.path.find_last_of('/') + 1);
    // Each map is printed without a time, since only the whole set's time is known; that time is
    // printed in the closing line.
    PrintImport(map.path, map.summary, -1, name + ": ");
  }
  std::printf(
      "mapgen: %s: a set of %d region maps and the overview from %lld nodes (%d regions cut "
      "again, %d at once) in %.1f s\n",
      options.out.c_str(), summary.regions, static_cast<long long>(summary.nodes), summary.splits,
      summary.jobs, seconds);
  return 0;
}

}  // namespace

// Precedence runs: a bad command line (2), help, OSM import, names map, jam file, then the demo
// city.
int main(int argc, char** argv) {
  // Leaves out the program name.
  std::vector<std::string> args(argv + 1, argv + argc);
  mapgen::MapgenOptions options;
  std::string error;
  if (!mapgen::ParseMapgenOptions(args, options, error)) {
    // The usage text follows the error message.
    std::fprintf(stderr, "mapgen: %s\n%s", error.c_str(), mapgen::kMapgenUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(mapgen::kMapgenUsage, stdout);
    return 0;
  }
  // An OSM path selects the import, whatever other options were given.
  if (!options.osm.empty()) {
    platform::RestartKeepingFreedMemory(argv, osmimport::kOsmKeptBlockBytes,
                                        osmimport::kOsmKeptHeapTopBytes);
    return ImportOsm(options);
  }
  // A names count above zero selects the names map; a count of zero falls through.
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
  // Jams are written for the same city options as the demo city, so when --out is also given the
  // map written next matches them.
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
  // The router flag goes only to the demo city writer.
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
