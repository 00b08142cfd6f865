// dc3gen: writes and checks ".DC3" building-model files.
//
//   dc3gen --boxes N --lat A --lon B [--seed S] [--tile-m M] --out FILE.DC3
//   dc3gen --city [--grid N] [--seed S] [--tile-m M] --out FILE.DC3
//   dc3gen --osm FILE [--tile-m M] --out FILE.DC3
//   dc3gen --check FILE.DC3
//
// Exit status 0 when the file was written or checks "ok", 1 when the check finds a refusal,
// 2 for a bad command line or a file that could not be written.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tools/dc3gen/BoxScene.h"
#include "tools/dc3gen/BuildingScene.h"
#include "tools/dc3gen/CityScene.h"
#include "tools/dc3gen/ModelFileCheck.h"
#include "tools/dc3gen/OsmScene.h"
#include "tools/common/ArgReader.h"

namespace {

// Printed to stdout for --help, and to stderr after every command-line error.
constexpr char kUsage[] =
    "usage: dc3gen --boxes N --lat A --lon B [--seed S] [--tile-m M] --out FILE.DC3\n"
    "       dc3gen --city [--grid N] [--seed S] [--tile-m M] --out FILE.DC3\n"
    "       dc3gen --osm FILE [--tile-m M] --out FILE.DC3\n"
    "       dc3gen --check FILE.DC3\n"
    "  --boxes N   textured boxes in a 3 x 3-tile window (1 to 100000)\n"
    "  --city      the demo city's buildings, as mapgen lays them out for --grid and --seed\n"
    "  --grid N    with --city: blocks per side, 3 to 30 (default 10)\n"
    "  --osm F     the buildings of an OpenStreetMap file (.osm.pbf or .osm)\n"
    "  --lat A     latitude of the window's centre in degrees (-85 to 85)\n"
    "  --lon B     longitude of the window's centre in degrees (-180 to 180)\n"
    "  --seed S    unsigned seed of the boxes or the city (default 1)\n"
    "  --tile-m M  tile edge in metres (10 to 2000; default 200 for --boxes, 1200 for the\n"
    "              buildings of --city and --osm)\n"
    "  --out F     model file to write\n"
    "  --check F   per tile: objects, sections, vertices, triangles, textures, or why the\n"
    "              3D library refuses it; ends \"ok\" (exit 0) or \"refused\" (exit 1)\n";

// The whole text must parse: an empty string or trailing characters such as "12x" are refused.
// Both bounds are inclusive, and NaN fails the range comparisons. Exponents pass, so "1e3" reads
// as 1000.
bool ParseNumber(const std::string& text, double lo, double hi, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && value >= lo && value <= hi;
}

// Returns exit status 2 so callers can hand it straight back from main.
int Usage(const std::string& error) {
  std::fprintf(stderr, "dc3gen: %s\n%s", error.c_str(), kUsage);
  return 2;
}

// The demo city's or an OpenStreetMap file's buildings into a model file.
int WriteBuildings(bool city, const mapgen::CityOptions& cityOptions, const std::string& osm,
                   double tileEdgeM, const std::string& out) {
  // The city path cannot fail. An OpenStreetMap read failure exits with 2 before any model file is
  // written.
  std::vector<dc3gen::BuildingFootprint> footprints;
  std::string error;
  if (city) {
    footprints = dc3gen::CityFootprints(cityOptions);
  } else if (!dc3gen::OsmFootprints(osm, footprints, error)) {
    std::fprintf(stderr, "dc3gen: %s: %s\n", osm.c_str(), error.c_str());
    return 2;
  }
  dc3gen::BuildingSceneStats stats;
  const dc3writer::SceneSpec scene = dc3gen::BuildBuildingScene(footprints, tileEdgeM, &stats);
  if (!dc3writer::WriteSceneFile(scene, platform::Utf8ToUtf16(out), nullptr, &error)) {
    std::fprintf(stderr, "dc3gen: %s: %s\n", out.c_str(), error.c_str());
    return 2;
  }
  // These are warnings only: the file has already been written and the exit status stays 0.
  if (stats.skipped > 0 || stats.roofless > 0 || stats.split > 0) {
    std::fprintf(stderr,
                 "dc3gen: %d buildings skipped (no outline, or too large for a tile), %d with "
                 "walls only (outline would not triangulate), %d split into several models\n",
                 stats.skipped, stats.roofless, stats.split);
  }
  // The tile count comes from the scene statistics: tiles that hold models, not the whole grid.
  std::printf("dc3gen: %s: %d buildings in %zu tiles of %g m\n", out.c_str(), stats.buildings,
              stats.tiles, tileEdgeM);
  return 0;
}

}  // namespace

// Options may come in any order, and a repeated option overwrites the earlier value. Which options
// may be combined is checked only after the whole command line has been read.
int main(int argc, char** argv) {
  toolcommon::ArgReader args(argc, argv);
  dc3gen::BoxSceneOptions options;
  std::string out;
  std::string check;
  bool haveBoxes = false, haveLat = false, haveLon = false, haveTile = false, haveGrid = false;
  bool city = false;
  std::string osm;
  mapgen::CityOptions cityOptions;
  while (args.Next()) {
    const std::string& a = args.Option();
    // Help wins wherever it appears, unless an earlier option has already returned an error.
    if (args.IsHelp()) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // --city is the only option that takes no value; every other option reads one below.
    if (a == "--city") {
      city = true;
      continue;
    }
    std::string v;
    if (!args.Value(v)) return Usage(args.Error());
    double number = 0.0;
    if (a == "--boxes") {
      // The range check comes before the cast, so the cast stays within int. Comparing with the
      // cast then rejects fractions: 2.5 casts to 2, which differs, so it is refused.
      if (!ParseNumber(v, 1, 100000, number) || number != static_cast<int>(number)) {
        return Usage("--boxes takes a whole number from 1 to 100000");
      }
      options.boxes = static_cast<int>(number);
      haveBoxes = true;
    } else if (a == "--lat") {
      if (!ParseNumber(v, -85, 85, options.latitude)) return Usage("--lat takes -85 to 85");
      haveLat = true;
    } else if (a == "--lon") {
      if (!ParseNumber(v, -180, 180, options.longitude)) return Usage("--lon takes -180 to 180");
      haveLon = true;
    } else if (a == "--seed") {
      char* end = nullptr;
      options.seed = std::strtoull(v.c_str(), &end, 10);
      // strtoull would accept a leading minus and wrap it into a large value, so a first '-' is
      // refused explicitly.
      if (v.empty() || *end != '\0' || v[0] == '-') return Usage("--seed takes an unsigned number");
      // One seed serves both scenes, whichever one the other options select.
      cityOptions.seed = options.seed;
    } else if (a == "--grid") {
      if (!ParseNumber(v, mapgen::kMinGrid, mapgen::kMaxGrid, number) ||
          number != static_cast<int>(number)) {
        return Usage("--grid takes a whole number from 3 to 30");
      }
      cityOptions.grid = static_cast<int>(number);
      haveGrid = true;
    } else if (a == "--osm") {
      osm = v;
    } else if (a == "--tile-m") {
      // The edge is parsed into the box options. Building scenes use it only when haveTile is set,
      // otherwise they take kDefaultTileEdgeM.
      if (!ParseNumber(v, 10, 2000, options.tileEdgeM)) return Usage("--tile-m takes 10 to 2000");
      haveTile = true;
    } else if (a == "--out") {
      out = v;
    } else if (a == "--check") {
      check = v;
    } else {
      return Usage("unknown option " + a);
    }
  }
  if (!check.empty()) {
    // Only the options that choose a scene or an output are tested against --check.
    if (haveBoxes || city || !osm.empty() || !out.empty()) return Usage("--check stands alone");
    const dc3gen::ModelFileReport report = dc3gen::CheckModelFile(platform::Utf8ToUtf16(check));
    std::fputs(report.Text().c_str(), stdout);
    if (!report.Ok()) {
      std::fprintf(stderr, "dc3gen: %s: refused: %s\n", check.c_str(),
                   report.FirstRefusal().c_str());
    }
    // Exit 1 marks a file the library refuses, distinct from the 2 used for command-line and write
    // errors.
    return report.Ok() ? 0 : 1;
  }
  if (city || !osm.empty()) {
    // --lat and --lon belong to the box scene only, so giving them with --city or --osm is refused
    // as well.
    if (haveBoxes || haveLat || haveLon || (city && !osm.empty())) {
      return Usage("--city, --osm and --boxes go one at a time");
    }
    if (haveGrid && !city) return Usage("--grid goes with --city");
    if (out.empty()) return Usage("--out is needed");
    // With no --tile-m the buildings get 1200 m tiles, not the box default.
    return WriteBuildings(city, cityOptions, osm, haveTile ? options.tileEdgeM : dc3gen::kDefaultTileEdgeM, out);
  }
  // The box scene is the remaining case and needs all four of these options.
  if (!haveBoxes || !haveLat || !haveLon || out.empty()) {
    return Usage("--boxes, --lat, --lon and --out are needed");
  }
  std::string error;
  dc3writer::FileLayout layout;
  // The layout is filled only so the tile count can be reported below.
  if (!dc3writer::WriteSceneFile(dc3gen::BuildBoxScene(options), platform::Utf8ToUtf16(out),
                                 &layout, &error)) {
    std::fprintf(stderr, "dc3gen: %s: %s\n", out.c_str(), error.c_str());
    return 2;
  }
  std::printf("dc3gen: %s: %d boxes in %zu tiles\n", out.c_str(), options.boxes,
              layout.tiles.size());
  return 0;
}
