// The map set of a large extract (tools/mapgen/osm/set): the quadtree plan over a table of node
// densities; a 2 x 2 tiling of the hand-written town imported with a small region budget into
// an overview and four region maps whose coverages, read back by the engine, tile the extract;
// region files of an earlier, larger set removed; and a cut that fails leaving the folder as it
// was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/geometry/jCoverage.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/jMapTable.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/contexts/HeadlessContext.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/osm/set/OsmDensity.h"
#include "tools/mapgen/osm/set/OsmMapSet.h"
#include "tools/mapgen/osm/set/OsmRegionPlan.h"
#include "tools/osmtile/OsmTiling.h"

namespace {

namespace fs = std::filesystem;

const std::string kSetTownSource = std::string(OSM_TEST_DATA_DIR) + "/grid-town.osm";

// A density of cells x cells over a box of one degree a side, counts row by row from the south.
osmimport::OsmDensity Density(int cells, const std::vector<uint32_t>& counts) {
  osmimport::OsmDensity density;
  density.box.south = 40.0;
  density.box.north = 41.0;
  density.box.west = 7.0;
  density.box.east = 8.0;
  density.cells = cells;
  density.counts = counts;
  for (const uint32_t count : counts) density.nodes += count;
  return density;
}

// The folder's files and their bytes.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] =
        testsupport::ReadFileText(platform::Utf8ToUtf16(entry.path().string()));
  }
  return files;
}

class OsmMapSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
  }
  void TearDown() override { platform::SetDebugOutputSink({}); }

  std::string Path(const char* name) const { return m_folder.NativePath() + name; }

  testsupport::TempFolder m_folder;
};

TEST(OsmRegionPlan, LeavesFollowTheDensity) {
  struct Case {
    const char* label;
    std::vector<uint32_t> counts;  // 4 x 4 cells
    int64_t budget;
    std::vector<int64_t> leaves;  // nodes of each leaf in quadtree order
  };
  const std::vector<uint32_t> even(16, 10);
  const Case cases[] = {
      {"fits one region", even, 160, {160}},
      {"quarters", even, 100, {40, 40, 40, 40}},
      {"every cell", even, 39, std::vector<int64_t>(16, 10)},
      // Only the crowded quarter (the north-west: rows 2-3, columns 0-1) is cut again.
      {"one crowded quarter",
       {1, 1, 1, 1, 1, 1, 1, 1, 50, 50, 1, 1, 50, 50, 1, 1},
       60,
       {50, 50, 50, 50, 4, 4, 4}},
      // Quarters without a node make no region.
      {"empty quarters", {5, 5, 0, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 10, {5, 5, 5, 5}},
      {"a crowded cell is not split",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 900},
       100,
       {900}},
      {"no node", std::vector<uint32_t>(16, 0), 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const osmimport::OsmDensity density = Density(4, c.counts);
    const std::vector<osmimport::OsmRegion> leaves = osmimport::PlanOsmRegions(density, c.budget);
    std::vector<int64_t> nodes;
    for (const osmimport::OsmRegion& leaf : leaves) nodes.push_back(leaf.nodes);
    EXPECT_EQ(nodes, c.leaves);
    // The leaves never overlap, and those of a plan that drops nothing fill the box.
    double area = 0.0;
    for (size_t i = 0; i < leaves.size(); ++i) {
      const osmimport::OsmBox& a = leaves[i].box;
      area += (a.east - a.west) * (a.north - a.south);
      for (size_t j = i + 1; j < leaves.size(); ++j) {
        const osmimport::OsmBox& b = leaves[j].box;
        const bool apart =
            a.east <= b.west || b.east <= a.west || a.north <= b.south || b.north <= a.south;
        EXPECT_TRUE(apart) << i << " and " << j;
      }
    }
    if (std::count(c.counts.begin(), c.counts.end(), 0u) == 0) {
      EXPECT_NEAR(area, 1.0, 1e-9);
    }
  }
  // The crowded quarter's leaves, north-west first, are cells of a quarter degree.
  const osmimport::OsmDensity crowded =
      Density(4, {1, 1, 1, 1, 1, 1, 1, 1, 50, 50, 1, 1, 50, 50, 1, 1});
  const std::vector<osmimport::OsmRegion> leaves = osmimport::PlanOsmRegions(crowded, 60);
  ASSERT_EQ(leaves.size(), 7u);
  EXPECT_DOUBLE_EQ(leaves[0].box.north, 41.0);
  EXPECT_DOUBLE_EQ(leaves[0].box.south, 40.75);
  EXPECT_DOUBLE_EQ(leaves[0].box.west, 7.0);
  EXPECT_DOUBLE_EQ(leaves[0].box.east, 7.25);
  EXPECT_DOUBLE_EQ(leaves[6].box.south, 40.0);
  EXPECT_DOUBLE_EQ(leaves[6].box.east, 8.0);
}

TEST(OsmRegionPlan, RegionsStayWithinARegionsSide) {
  // Few nodes over a box of 10 degrees a side: split for the distance alone.
  osmimport::OsmDensity density = Density(8, std::vector<uint32_t>(64, 1));
  density.box.north = 50.0;
  density.box.east = 17.0;
  const std::vector<osmimport::OsmRegion> leaves = osmimport::PlanOsmRegions(density, 1000);
  ASSERT_GT(leaves.size(), 1u);
  for (const osmimport::OsmRegion& leaf : leaves) {
    EXPECT_LE(osmimport::BoxWidthM(leaf.box), osmimport::kOsmMaxRegionSideM);
    EXPECT_LE(osmimport::BoxHeightM(leaf.box), osmimport::kOsmMaxRegionSideM);
  }
}

TEST(OsmRegionPlan, QuartersTileTheBox) {
  osmimport::OsmBox box;
  box.south = 40.0;
  box.north = 41.0;
  box.west = 7.0;
  box.east = 9.0;
  const std::vector<osmimport::OsmBox> quarters = osmimport::QuartersOf(box);
  ASSERT_EQ(quarters.size(), 4u);
  // North-west, north-east, south-west, south-east.
  const double expected[4][4] = {{40.5, 41.0, 7.0, 8.0},
                                 {40.5, 41.0, 8.0, 9.0},
                                 {40.0, 40.5, 7.0, 8.0},
                                 {40.0, 40.5, 8.0, 9.0}};
  for (size_t i = 0; i < quarters.size(); ++i) {
    EXPECT_DOUBLE_EQ(quarters[i].south, expected[i][0]) << i;
    EXPECT_DOUBLE_EQ(quarters[i].north, expected[i][1]) << i;
    EXPECT_DOUBLE_EQ(quarters[i].west, expected[i][2]) << i;
    EXPECT_DOUBLE_EQ(quarters[i].east, expected[i][3]) << i;
  }
}

TEST(OsmMapSet, RegionMapNames) {
  EXPECT_EQ(osmimport::RegionMapPath("out/land.dcm", 3, 12), "out/land-03.dcm");
  EXPECT_EQ(osmimport::RegionMapPath("out/land.dcm", 3, 120), "out/land-003.dcm");
  EXPECT_EQ(osmimport::RegionMapPath("land.dcm.zip", 12, 12), "land-12.dcm.zip");
}

TEST_F(OsmMapSetTest, ATilingBecomesAnOverviewAndRegionsWhoseCoveragesTileIt) {
  osmtile::TilingOptions tiling;
  tiling.input = kSetTownSource;
  tiling.output = Path("tiled.osm.pbf");
  tiling.tiles = 2;
  osmtile::TilingSummary tiled;
  std::string error;
  ASSERT_TRUE(osmtile::WriteTiling(tiling, &tiled, &error)) << error;

  // Files of an earlier, larger set by the same name, and others that are not its.
  const std::string out = m_folder.NativePath() + "town";
  for (const char* name : {"town-01.dcm", "town-05.dcm", "town-117.dcm", "town-5.dcm",
                           "town-05.dcm.txt", "other-02.dcm"}) {
    ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(Path(name)), "old"));
  }

  osmimport::OsmSetOptions options;
  options.import.input = tiling.output;
  options.import.router = true;
  // A copy's nodes and some: one region a copy.
  options.regionNodes = tiled.nodes / 4 + 4;
  options.jobs = 2;
  osmimport::OsmSetSummary summary;
  ASSERT_TRUE(osmimport::ImportOsmSet(options, out + ".dcm", &summary, &error)) << error;
  EXPECT_EQ(summary.nodes, tiled.nodes);
  ASSERT_EQ(summary.regions, 4);
  ASSERT_EQ(summary.maps.size(), 5u);
  EXPECT_EQ(summary.maps[0].path, out + ".dcm");
  for (const osmimport::OsmSetMap& map : summary.maps) {
    SCOPED_TRACE(map.path);
    EXPECT_GT(map.summary.roadWays, 0);
    // Each copy's own town, or the extract's name: never the scratch file a region was cut to.
    EXPECT_EQ(map.summary.title, summary.maps[0].summary.title);
    for (const std::string& line : map.summary.skipped) {
      EXPECT_EQ(line.find("to fit the routing chart"), std::string::npos) << line;
    }
  }
  const std::vector<std::string> removed = {out + "-05.dcm", out + "-117.dcm"};
  EXPECT_EQ(summary.removed, removed);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : FolderFiles(m_folder.NativePath())) names.push_back(name);
  const std::vector<std::string> expected = {"other-02.dcm", "tiled.osm.pbf", "town-01.dcm",
                                             "town-02.dcm",  "town-03.dcm",   "town-04.dcm",
                                             "town-5.dcm",   "town.dcm",      "town-05.dcm.txt"};
  std::vector<std::string> sortedExpected = expected;
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(names, sortedExpected) << "no scratch left, the old region files replaced";

  // The engine reads each region's coverage chart; each point of the extract's box lies in
  // exactly one region, but near where two meet.
  testsupport::HeadlessContext context;
  std::vector<jMapTableEntry> entries(5);
  for (size_t i = 0; i < entries.size(); ++i) {
    jCoverage::FreeRing(entries[i]);
    jChartSet mapSet{&context};
    ASSERT_EQ(mapSet.Open(platform::Utf8ToUtf16(summary.maps[i].path), &entries[i], true),
              kMapSetOk)
        << summary.maps[i].path;
    EXPECT_EQ(entries[i].pointCount, 5) << "a box: four corners and the closing point";
    // Further out than their largest scale the regions give way to the overview.
    EXPECT_EQ(mapSet.maxScale, i == 0 ? 0 : osmimport::kOsmRegionMaxScale) << summary.maps[i].path;
  }
  osmimport::OsmDensity density;
  ASSERT_TRUE(osmimport::CountOsmNodes(tiling.output, &density, &error)) << error;
  constexpr int kSteps = 13;
  for (int row = 0; row < kSteps; ++row) {
    for (int col = 0; col < kSteps; ++col) {
      const double lat =
          density.box.south + (row + 0.37) / kSteps * (density.box.north - density.box.south);
      const double lon =
          density.box.west + (col + 0.37) / kSteps * (density.box.east - density.box.west);
      const jPoint p{RadiansToTenths(lat * kRadiansPerDegree),
                     RadiansToTenths(lon * kRadiansPerDegree)};
      int covering = 0;
      for (size_t i = 1; i < entries.size(); ++i) covering += jCoverage::Contains(entries[i], p);
      // Neighbours overlap a few tens of metres where they meet, and nowhere else.
      const double fromSeamM = std::min(
          std::fabs(lat - (density.box.south + density.box.north) / 2.0) * kEarthMetresPerDegree,
          std::fabs(lon - (density.box.west + density.box.east) / 2.0) * kEarthMetresPerDegree *
              std::cos(lat * kRadiansPerDegree));
      if (fromSeamM > 50.0) {
        EXPECT_EQ(covering, 1) << lat << " " << lon;
      } else {
        EXPECT_GE(covering, 1) << lat << " " << lon;
      }
    }
  }
  // Along the lines where the regions meet, every point lies in one region or two: none falls
  // through to the overview between them.
  const double midLat = (density.box.south + density.box.north) / 2.0;
  const double midLon = (density.box.west + density.box.east) / 2.0;
  for (int step = 0; step <= 200; ++step) {
    const double t = step / 200.0;
    const double along[2][2] = {
        {midLat, density.box.west + t * (density.box.east - density.box.west)},
        {density.box.south + t * (density.box.north - density.box.south), midLon}};
    for (const auto& [lat, lon] : along) {
      const jPoint p{RadiansToTenths(lat * kRadiansPerDegree),
                     RadiansToTenths(lon * kRadiansPerDegree)};
      int covering = 0;
      for (size_t i = 1; i < entries.size(); ++i) covering += jCoverage::Contains(entries[i], p);
      EXPECT_GE(covering, 1) << lat << " " << lon;
    }
  }
  for (jMapTableEntry& entry : entries) jMapTableEntry::Free(entry);
}

// Each map of the set whose graph gets a route hierarchy (here every one, as tests ask) has its
// file put in place beside it, with the maps' bytes as without it; an earlier region's file goes
// with its map.
TEST_F(OsmMapSetTest, RouteHierarchyFilesGoBesideTheirMaps) {
  osmtile::TilingOptions tiling;
  tiling.input = kSetTownSource;
  tiling.output = Path("tiled.osm.pbf");
  tiling.tiles = 2;
  osmtile::TilingSummary tiled;
  std::string error;
  ASSERT_TRUE(osmtile::WriteTiling(tiling, &tiled, &error)) << error;
  fs::create_directory(Path("plain"));
  fs::create_directory(Path("with"));
  for (const char* name : {"with/town-05.dcm", "with/town-05.ndh"}) {
    ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(Path(name)), "old"));
  }

  osmimport::OsmSetOptions options;
  options.import.input = tiling.output;
  options.import.router = true;
  options.regionNodes = tiled.nodes / 4 + 4;
  options.jobs = 2;
  ASSERT_TRUE(osmimport::ImportOsmSet(options, Path("plain/town.dcm"), nullptr, &error)) << error;
  options.import.hierarchy = mapgen::HierarchyWhen::kAlways;
  osmimport::OsmSetSummary summary;
  ASSERT_TRUE(osmimport::ImportOsmSet(options, Path("with/town.dcm"), &summary, &error)) << error;
  ASSERT_EQ(summary.maps.size(), 5u);

  const std::map<std::string, std::string> plain = FolderFiles(Path("plain"));
  const std::map<std::string, std::string> with = FolderFiles(Path("with"));
  ASSERT_EQ(plain.size(), 5u) << "a small graph's map gets none";
  EXPECT_EQ(with.size(), 10u) << "each map and its file; the earlier region's pair gone";
  for (const auto& [name, bytes] : plain) {
    SCOPED_TRACE(name);
    ASSERT_EQ(with.count(name), 1u);
    EXPECT_EQ(with.at(name), bytes);
    const std::string hierarchy = name.substr(0, name.size() - 4) + ".ndh";
    ASSERT_EQ(with.count(hierarchy), 1u);
    EXPECT_GT(with.at(hierarchy).size(), 100u);
  }
  for (const osmimport::OsmSetMap& map : summary.maps) {
    bool noted = false;
    for (const std::string& note : map.summary.notes) {
      noted = noted || note.find("route hierarchy") != std::string::npos;
    }
    EXPECT_TRUE(noted) << map.path;
  }
}

TEST_F(OsmMapSetTest, AFailedCutLeavesTheFolderAsItWas) {
  // Nodes far apart, but a node after a way: osmium wants a sorted file and refuses it.
  const std::string xml =
      "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
      " <node id='1' lat='43.70' lon='7.40'/>\n"
      " <node id='2' lat='43.70' lon='7.50'/>\n"
      " <way id='1'><nd ref='1'/><nd ref='2'/><nd ref='3'/>"
      "<tag k='highway' v='residential'/><tag k='name' v='Rue Une'/></way>\n"
      " <node id='3' lat='43.80' lon='7.50'/>\n"
      "</osm>\n";
  ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(Path("unsorted.osm")), xml));
  for (const char* name : {"town.dcm", "town-01.dcm", "town-02.dcm"}) {
    ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(Path(name)), name));
  }
  const std::map<std::string, std::string> before = FolderFiles(m_folder.NativePath());

  osmimport::OsmSetOptions options;
  options.import.input = Path("unsorted.osm");
  options.regionNodes = 1;
  std::string error;
  EXPECT_FALSE(osmimport::ImportOsmSet(options, Path("town.dcm"), nullptr, &error));
  EXPECT_NE(error.find(options.import.input), std::string::npos) << error;
  EXPECT_NE(error.find("osmium"), std::string::npos) << error;
  EXPECT_NE(error.find("order"), std::string::npos) << "osmium's own words: " << error;
  EXPECT_EQ(FolderFiles(m_folder.NativePath()), before);

  // A file that is no OpenStreetMap data fails before any cut, also leaving the folder alone.
  ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(Path("garbage.osm.pbf")),
                                            std::string(5000, '\x7f')));
  const std::map<std::string, std::string> withGarbage = FolderFiles(m_folder.NativePath());
  options.import.input = Path("garbage.osm.pbf");
  EXPECT_FALSE(osmimport::ImportOsmSet(options, Path("town.dcm"), nullptr, &error));
  EXPECT_NE(error.find("garbage.osm.pbf"), std::string::npos) << error;
  EXPECT_EQ(FolderFiles(m_folder.NativePath()), withGarbage);
}

}  // namespace
