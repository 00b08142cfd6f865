// The drawing charts of an import cut by place: the hand-written town tiled 8 x 8 (tools/osmtile)
// and imported as one map. A close-up view in one corner and then in the other opens only the
// charts whose catalog box meets it, a small part of the map's charts; every chart's catalog
// box holds what it draws; and a region map of a set names the scale beyond which the map pass
// draws the set's overview in its place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/geometry/jCoverage.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jCatalog.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/builders/MemoryInStream.h"
#include "tests/support/contexts/MapTextSetup.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/MapArchiveFile.h"
#include "tools/mapgen/osm/OsmImport.h"
#include "tools/osmtile/OsmTiling.h"
#include "tools/render/FrameRenderer.h"

namespace placed_charts_test {

const std::string kTown = std::string(OSM_TEST_DATA_DIR) + "/grid-town.osm";
// The middle of the town's streets.
constexpr double kTownLat = 43.7310;
constexpr double kTownLon = 7.4221;
constexpr int kTiles = 8;

class PlacedCharts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::SetDebugOutputSink([](std::string_view) {});
    s_folder = new testsupport::ScopedProgramFolder();
    osmtile::TilingOptions tiling;
    tiling.input = kTown;
    tiling.output = s_folder->NativePath() + "town-tiled.osm.pbf";
    tiling.tiles = kTiles;
    std::string error;
    ASSERT_TRUE(osmtile::WriteTiling(tiling, &s_tiling, &error)) << error;
    osmimport::OsmImportOptions options;
    options.input = tiling.output;
    ASSERT_TRUE(osmimport::BuildOsmArchive(options, &s_entries, nullptr, &error)) << error;
    ASSERT_TRUE(osmimport::ImportOsm(options, s_folder->File(u"town.dcm"), nullptr, &error))
        << error;
    ASSERT_TRUE(platform::WriteFileAtomically(s_folder->File(u"system.oaf"),
                                              testsupport::MapTextFontBytes()));
  }
  static void TearDownTestSuite() {
    delete s_folder;
    s_folder = nullptr;
    s_entries.clear();
    platform::SetDebugOutputSink({});
  }

  static const std::string& Entry(const std::string& name) {
    for (const mapgen::MapEntry& entry : s_entries) {
      if (entry.name == name) return entry.bytes;
    }
    static const std::string none;
    return none;
  }

  static testsupport::ScopedProgramFolder* s_folder;
  static osmtile::TilingSummary s_tiling;
  static std::vector<mapgen::MapEntry> s_entries;
};

testsupport::ScopedProgramFolder* PlacedCharts::s_folder = nullptr;
osmtile::TilingSummary PlacedCharts::s_tiling;
std::vector<mapgen::MapEntry> PlacedCharts::s_entries;

// The charts a 1:5 000 frame of copy (row, column) loaded: every one's catalog box meets the
// view, and they are few of the map's drawing charts.
TEST_F(PlacedCharts, ACloseViewOpensOnlyTheChartsNearIt) {
  std::vector<std::set<std::string>> opened;
  for (const int corner : {0, kTiles - 1}) {
    SCOPED_TRACE(corner);
    render::RenderOptions options;
    options.folder = s_folder->NativePath();
    options.map = "town";
    options.latitudeDeg = kTownLat + corner * s_tiling.heightDeg;
    options.longitudeDeg = kTownLon + corner * s_tiling.widthDeg;
    options.scale = 5000;
    options.width = 480;
    options.height = 640;
    render::FrameRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Open(options, error)) << error;
    ASSERT_EQ(renderer.Draw(), 1);
    const jChartSet* mapSet = jChartSet::Of(renderer.Context()->CurrentChartSet());
    ASSERT_NE(mapSet, nullptr);
    const jGeoBox view = renderer.Context()->GetViewExtent();
    int drawing = 0;
    std::set<std::string> loaded;
    bool streets = false;
    for (int32_t i = 0; i < mapSet->chartCount; ++i) {
      const jChartEntry& entry = mapSet->entries[i];
      if (entry.IsBase()) continue;
      ++drawing;
      if (entry.chart == nullptr) continue;
      const std::string name = entry.Name();
      loaded.insert(name);
      streets = streets || name.rfind("streets", 0) == 0;
      EXPECT_TRUE(RectOverlapsBox(entry.View(), options.scale, view.north, view.west, view.south,
                                  view.east))
          << name << " is open but lies outside the view";
    }
    EXPECT_TRUE(streets) << "the view shows the town's streets";
    EXPECT_GT(drawing, 100);
    EXPECT_LT(loaded.size() * 8, static_cast<size_t>(drawing))
        << loaded.size() << " of " << drawing << " charts open";
    opened.push_back(std::move(loaded));
  }
  // Kilometres apart, the two views share only the few charts that reach over both: the land
  // under the whole map and the place names.
  std::vector<std::string> shared;
  for (const std::string& name : opened[0]) {
    if (opened[1].count(name) != 0) shared.push_back(name);
  }
  EXPECT_LE(shared.size(), 2u) << ::testing::PrintToString(shared);
}

// Every point and every object's box of a drawing chart lies inside the chart's catalog box.
TEST_F(PlacedCharts, EachChartsCatalogBoxHoldsWhatItDraws) {
  std::istringstream catalog(Entry(kCatalogEntryName));
  std::string line;
  int checked = 0;
  while (std::getline(catalog, line)) {
    char name[64] = {};
    double north = 0.0;
    double west = 0.0;
    double south = 0.0;
    double east = 0.0;
    if (line.empty() || line[0] == '#' || line[0] == '@' ||
        std::sscanf(line.c_str(), "%63s %lf %lf %lf %lf", name, &north, &west, &south, &east) !=
            5 ||
        std::string(name) == "1") {
      continue;
    }
    SCOPED_TRACE(name);
    const std::string& bytes = Entry(name);
    ASSERT_FALSE(bytes.empty());
    testsupport::MemoryInStream stream(bytes);
    jChart chart;
    ASSERT_EQ(chart.ReadStream(stream), kChartOk);
    const jMercatorProjection* projection = chart.Projection();
    ASSERT_NE(projection, nullptr);
    const auto inside = [&](const jPoint& p) {
      double lat = 0.0;
      double lon = 0.0;
      ASSERT_TRUE(projection->Inverse(jPointD{static_cast<double>(p.x), static_cast<double>(p.y)},
                                      lat, lon));
      lat *= kDegreesPerRadian;
      lon *= kDegreesPerRadian;
      EXPECT_TRUE(lat >= south && lat <= north && lon >= west && lon <= east)
          << lat << ", " << lon << " outside " << north << " " << west << " " << south << " "
          << east;
    };
    for (uint32_t i = 1; i < chart.ObjectCount(); ++i) {
      const jChartBounds bounds = chart.Object(i)->Bounds(chart);
      inside(bounds.min);
      inside(bounds.max);
    }
    for (uint32_t i = 1; i < chart.PointCount(); ++i) inside(chart.PointAt(i)->Get());
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

// A region of a set is drawn beside other maps up to its largest scale; a map alone names none.
TEST_F(PlacedCharts, ARegionMapNamesItsLargestScale) {
  EXPECT_EQ(Entry(kCatalogEntryName).find(kCatalogMaxScale), std::string::npos);
  osmimport::OsmImportOptions options;
  options.input = kTown;
  options.maxScale = osmimport::kOsmRegionMaxScale;
  std::vector<mapgen::MapEntry> entries;
  std::string error;
  ASSERT_TRUE(osmimport::BuildOsmArchive(options, &entries, nullptr, &error)) << error;
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].name, kCatalogEntryName);
  EXPECT_NE(entries[0].bytes.find(std::string(kCatalogMaxScale) + "100000\n"), std::string::npos);
}

}  // namespace placed_charts_test
