// A set of maps end to end: a 2 x 2 tiling of Monaco cut into four region maps with osmium's
// extract and imported, with an overview map of the whole tiling; a route from a street of the
// first copy to a street of the last is planned on the first region through the overview, and
// driven through the guidance step across the regions, the maps switching as the car crosses
// them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/program/TempFolder.h"
#include "tools/drive/DriveTool.h"
#include "tools/mapgen/MapArchiveFile.h"
#include "tools/mapgen/osm/OsmImport.h"
#include "tools/osmtile/OsmTiling.h"
#include "tools/route/RouteTool.h"

extern char** environ;

namespace {

const std::string kMonaco = std::string(ORTNAV_TESTDATA_DIR) + "/osm/monaco.osm.pbf";
// A street at the foot of the Rock in the first (south-west) copy, and one of Monte-Carlo in the
// last (north-east) copy: the tiling moves each copy by Monaco's box, 0.142 x 0.06 degrees.
constexpr double kFromLat = 43.7310, kFromLon = 7.4190;
constexpr double kToLat = 43.7420 + 0.06, kToLon = 7.4260 + 0.142;
// Monaco's box, the copies' boxes are cut by.
constexpr double kWest = 7.349, kSouth = 43.71, kWidth = 0.142, kHeight = 0.06;
constexpr int kRouteEndsAtMapEdge = 11;

// Runs a program found on the PATH with its output in log; its exit status, -1 when it did not
// run.
int RunProgram(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The set in folder: the regions "m-01" .. "m-04" (copies in rows from the south-west) and the
// overview "m", larger than a region so that a route beyond a region is planned on it.
void MakeSet(const testsupport::TempFolder& folder) {
  const std::string dir = folder.NativePath();
  osmtile::TilingOptions tiling;
  tiling.input = kMonaco;
  tiling.output = dir + "m.osm.pbf";
  tiling.tiles = 2;
  osmtile::TilingSummary tiled;
  std::string error;
  ASSERT_TRUE(osmtile::WriteTiling(tiling, &tiled, &error)) << error;

  std::ostringstream config;
  config.precision(10);
  config << "{\"directory\":\"" << dir << "\",\"extracts\":[";
  for (int k = 0; k < 4; ++k) {
    const double west = kWest + (k % 2) * kWidth, south = kSouth + (k / 2) * kHeight;
    config << (k > 0 ? "," : "") << "{\"output\":\"m-0" << k + 1 << ".osm.pbf\",\"bbox\":[" << west
           << "," << south << "," << west + kWidth << "," << south + kHeight << "]}";
  }
  config << "]}";
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"regions.json"), config.str()));
  // complete_ways: a road across a region's edge is whole in both regions.
  const int extracted = RunProgram({"osmium", "extract", "--config", dir + "regions.json",
                                    "--strategy", "complete_ways", "--overwrite", tiling.output},
                                   dir + "osmium.log");
  ASSERT_EQ(extracted, 0) << "osmium extract (Debian package osmium-tool): "
                          << testsupport::ReadFileText(folder.File(u"osmium.log"));

  platform::SetDebugOutputSink([](std::string_view) {});
  osmimport::OsmImportOptions import;
  import.router = true;
  import.scratchFolder = dir;
  for (int k = 1; k <= 4; ++k) {
    const std::string name = "m-0" + std::to_string(k);
    import.input = dir + name + ".osm.pbf";
    osmimport::OsmImportSummary summary;
    ASSERT_TRUE(osmimport::ImportOsm(import, folder.File(platform::Utf8ToUtf16(name + ".dcm")),
                                     &summary, &error))
        << error;
  }
  // The overview: the whole tiling, its catalog scale that of a map larger than the regions.
  import.input = tiling.output;
  std::vector<mapgen::MapEntry> entries;
  osmimport::OsmImportSummary summary;
  ASSERT_TRUE(osmimport::BuildOsmArchive(import, &entries, &summary, &error)) << error;
  platform::SetDebugOutputSink({});
  const auto catalog = std::find_if(entries.begin(), entries.end(),
                                    [](const mapgen::MapEntry& e) { return e.name == "Catalog"; });
  ASSERT_NE(catalog, entries.end());
  const std::string regionScale = "#scale:" + std::to_string(osmimport::kOsmCatalogScale) + "\n";
  const size_t at = catalog->bytes.find(regionScale);
  ASSERT_NE(at, std::string::npos);
  catalog->bytes.replace(at, regionScale.size(),
                         "#scale:" + std::to_string(10 * osmimport::kOsmCatalogScale) + "\n");
  ASSERT_TRUE(mapgen::WriteMapArchive(std::move(entries), folder.File(u"m.dcm"), true, &error))
      << error;
}

std::string LatLon(double lat, double lon) {
  std::ostringstream text;
  text.precision(10);
  text << lat << "," << lon;
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::string& line, const std::string& part) {
  return line.find(part) != std::string::npos;
}

TEST(MapSetAcross, RoutedThroughTheOverviewAndDrivenAcrossTheRegions) {
  if (!platform::FileExists(platform::Utf8ToUtf16(kMonaco))) {
    GTEST_SKIP() << "no " << kMonaco;
  }
  testsupport::TempFolder folder;
  MakeSet(folder);
  if (HasFatalFailure()) return;
  const std::string dir = folder.NativePath();

  // On the overview alone, the whole way.
  routetool::RouteOptions options;
  options.folder = dir;
  options.map = "m";
  options.fromLatDeg = kFromLat;
  options.fromLonDeg = kFromLon;
  options.toLatDeg = kToLat;
  options.toLonDeg = kToLon;
  routetool::RouteResult whole;
  std::string error;
  ASSERT_TRUE(routetool::FindRoute(options, whole, error)) << error;
  EXPECT_EQ(whole.endKind, 1);

  // On the first region, up to its edge, the rest kept from the overview's route: the
  // remaining distance is the whole way's.
  options.map = "m-01";
  options.otherMaps = {"m"};
  routetool::RouteResult first;
  ASSERT_TRUE(routetool::FindRoute(options, first, error)) << error;
  EXPECT_EQ(first.endKind, kRouteEndsAtMapEdge);
  EXPECT_LT(first.lengthM, 0.8 * whole.lengthM);
  EXPECT_NEAR(first.remainingM, whole.lengthM, 0.05 * whole.lengthM);
  ASSERT_FALSE(first.lineDeg.empty());
  // It stops at the region's edge (its box grows a little by the roads cut whole).
  const jGeoPoint edge = first.lineDeg.back();
  const double beyond = std::min(std::fabs(edge.latitude - (kSouth + kHeight)),
                                 std::fabs(edge.longitude - (kWest + kWidth)));
  EXPECT_LT(beyond, 0.01) << edge.latitude << "," << edge.longitude;

  // Driven from the first region with every map of the folder in the map table.
  std::string output;
  const int driven = drivetool::RunDrive(
      {"--folder", dir, "--map", "m-01", "--all-maps", "--from", LatLon(kFromLat, kFromLon), "--to",
       LatLon(kToLat, kToLon), "--speed-kmh", "90"},
      output, error);
  ASSERT_EQ(driven, 0) << error;
  const std::vector<std::string> lines = Lines(output);
  std::vector<std::string> maps;
  bool arrived = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Contains(lines[i], "\"type\":\"arrival\"")) arrived = true;
    if (!Contains(lines[i], "\"type\":\"map\"")) continue;
    const size_t name = lines[i].find("\"map\":\"") + 7;
    maps.push_back(lines[i].substr(name, lines[i].find('"', name) - name));
    // Each switch plans the route again on the new map at the next fix, and finds it.
    const auto replan =
        std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end(),
                     [](const std::string& l) { return Contains(l, "\"type\":\"reroute\""); });
    ASSERT_NE(replan, lines.end()) << "no re-route after " << lines[i];
    EXPECT_TRUE(Contains(*replan, "\"found\":1,\"requested\":1")) << *replan;
  }
  ASSERT_GE(maps.size(), 1u) << output;
  for (const std::string& map : maps) EXPECT_NE(map, "m.dcm") << "a region covers every fix";
  EXPECT_EQ(maps.back(), "m-04.dcm");
  EXPECT_TRUE(arrived) << output;
}

}  // namespace
