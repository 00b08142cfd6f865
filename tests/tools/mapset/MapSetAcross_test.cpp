// A set of maps end to end: a 2 x 2 tiling of Monaco imported as a set of four region maps and
// an overview map of the whole tiling; a route from a street of the first copy to a street of
// the last is planned on the start's region through the overview, and driven through the
// guidance step across the regions, the maps switching as the car crosses them.
#include <gtest/gtest.h>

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
#include "tools/mapgen/osm/OsmImport.h"
#include "tools/mapgen/osm/set/OsmMapSet.h"
#include "tools/osmtile/OsmTiling.h"
#include "tools/route/RouteTool.h"

namespace {

const std::string kMonaco = std::string(ORTNAV_TESTDATA_DIR) + "/osm/monaco.osm.pbf";
// A street at the foot of the Rock in the first (south-west) copy, and one of Monte-Carlo in the
// last (north-east) copy: the tiling moves each copy by Monaco's box, 0.142 x 0.06 degrees.
constexpr double kFromLat = 43.7310, kFromLon = 7.4190;
constexpr double kCopyLatDeg = 0.06, kCopyLonDeg = 0.142;
constexpr double kToLat = 43.7420 + kCopyLatDeg, kToLon = 7.4260 + kCopyLonDeg;
// A region budget that cuts the tiling (some 720 000 nodes) in four.
constexpr int64_t kRegionNodes = 200000;
constexpr int kRouteEndsAtMapEdge = 11;

// The set in folder, as mapgen --osm --region-nodes writes it: the regions "m-01" .. "m-04",
// each with its coverage, and the overview "m" of the main roads.
void MakeSet(const testsupport::TempFolder& folder) {
  const std::string dir = folder.NativePath();
  osmtile::TilingOptions tiling;
  tiling.input = kMonaco;
  tiling.output = dir + "tiled.osm.pbf";
  tiling.tiles = 2;
  osmtile::TilingSummary tiled;
  std::string error;
  ASSERT_TRUE(osmtile::WriteTiling(tiling, &tiled, &error)) << error;

  platform::SetDebugOutputSink([](std::string_view) {});
  osmimport::OsmSetOptions set;
  set.import.input = tiling.output;
  set.import.router = true;
  set.regionNodes = kRegionNodes;
  set.jobs = 2;
  osmimport::OsmSetSummary summary;
  const bool made = osmimport::ImportOsmSet(set, dir + "m.dcm", &summary, &error);
  platform::SetDebugOutputSink({});
  ASSERT_TRUE(made) << error;
  ASSERT_EQ(summary.regions, 4);

  // The overview is the larger map a route beyond a region is planned on.
  ASSERT_EQ(summary.maps.size(), 5u);
  EXPECT_EQ(summary.maps.front().path, dir + "m.dcm");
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

  // On the overview alone, the whole way between the main roads nearest to the two streets.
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

  // On the region of the start, up to its edge, the rest kept from the overview's route: the
  // remaining distance is the whole way's. The other regions refuse a start outside them.
  options.otherMaps = {"m"};
  routetool::RouteResult first;
  std::string startRegion;
  for (int k = 1; k <= 4 && startRegion.empty(); ++k) {
    options.map = "m-0" + std::to_string(k);
    if (routetool::FindRoute(options, first, error)) {
      startRegion = options.map;
    } else {
      EXPECT_NE(error.find("the start lies outside the map"), std::string::npos) << error;
    }
  }
  ASSERT_FALSE(startRegion.empty());
  EXPECT_EQ(first.endKind, kRouteEndsAtMapEdge);
  EXPECT_LT(first.lengthM, 0.8 * whole.lengthM);
  EXPECT_NEAR(first.remainingM, whole.lengthM, 0.05 * whole.lengthM);

  // Driven from the region of the start with every map of the folder in the map table.
  std::string output;
  const int driven = drivetool::RunDrive(
      {"--folder", dir, "--map", startRegion, "--all-maps", "--from", LatLon(kFromLat, kFromLon),
       "--to", LatLon(kToLat, kToLon), "--speed-kmh", "90"},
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
  // The last switch is onto the region of the finish: the way back starts in it.
  options.map = maps.back().substr(0, maps.back().size() - 4);
  std::swap(options.fromLatDeg, options.toLatDeg);
  std::swap(options.fromLonDeg, options.toLonDeg);
  routetool::RouteResult back;
  EXPECT_TRUE(routetool::FindRoute(options, back, error)) << maps.back() << ": " << error;
  EXPECT_EQ(back.endKind, kRouteEndsAtMapEdge);
  EXPECT_TRUE(arrived) << output;

  // A finish in a street far from the overview's roads (the start's street, in the last copy):
  // the route planned at the start ends on the overview's road nearest to it, and the car drives
  // on along the route the finish's region planned, to the finish.
  output.clear();
  ASSERT_EQ(drivetool::RunDrive(
                {"--folder", dir, "--map", startRegion, "--all-maps", "--from",
                 LatLon(kFromLat, kFromLon), "--to",
                 LatLon(kFromLat + kCopyLatDeg, kFromLon + kCopyLonDeg), "--speed-kmh", "90"},
                output, error),
            0)
      << error;
  EXPECT_TRUE(Contains(output, "\"type\":\"arrival\"")) << output;
}

}  // namespace
