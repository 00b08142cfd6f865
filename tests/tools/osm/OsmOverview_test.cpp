// The overview map of a whole extract (mapgen --osm FILE --overview), made of a 2 x 2 tiling of
// a town on a crossroads of main roads (data/highway-town.osm, drawn in its header): its catalog
// scale, its chart units of 1 m, the main roads alone on its routing chart with their turn
// restrictions, a route from one copy to another over it, the place names shown further out
// than on a town's map; and how far one overview may reach.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/map/jArchive.h"
#include "engine/map/jCatalog.h"
#include "engine/map/jInStream.h"
#include "platform/DebugOutput.h"
#include "platform/Text.h"
#include "platform/files/File.h"
#include "tests/support/contexts/HeadlessContext.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/osm/OsmImport.h"
#include "tools/mapgen/osm/OsmOverview.h"
#include "tools/mapgen/osm/OsmPlaces.h"
#include "tools/mapgen/osm/drawing/OsmStyles.h"
#include "tools/osmtile/OsmTiling.h"
#include "tools/route/RouteTool.h"

namespace {

const std::string kHighwayTown = std::string(OSM_TEST_DATA_DIR) + "/highway-town.osm";

// Nodes of the town the tests go by.
constexpr double kWestLat = 43.7050;  // node 1, the west end of the primary road
constexpr double kWestLon = 7.4000;
constexpr double kEastLat = 43.7050;  // node 3, its east end
constexpr double kEastLon = 7.4200;
constexpr double kSouthLat = 43.7000;  // node 4, the south end of the secondary road
constexpr double kSouthLon = 7.4100;
constexpr double kNorthLat = 43.7100;  // node 5, its north end
constexpr double kBendLat = 43.7053;   // node 6, the bend of the primary road
constexpr double kBendLon = 7.4150;

class OpenMap {
 public:
  explicit OpenMap(std::u16string path) : m_path(std::move(path)) {
    m_archive = jOpenArchive(m_path);
  }
  ~OpenMap() { jCloseArchive(m_archive); }
  OpenMap(const OpenMap&) = delete;
  OpenMap& operator=(const OpenMap&) = delete;

  bool IsOpen() const { return m_archive != nullptr; }

  std::string Entry(const std::string& name) const {
    jArchiveInStream stream(m_archive, name, m_path);
    if (!stream.IsOpen()) return {};
    std::string bytes(stream.EntryInfo().uncompressedSize, '\0');
    if (!bytes.empty() && !stream.Read(static_cast<uint32_t>(bytes.size()), bytes.data())) {
      return {};
    }
    return bytes;
  }

  std::unique_ptr<jUpdatableChart> Chart(const std::string& name) const {
    auto chart = std::make_unique<jUpdatableChart>();
    if (chart->LoadFromArchive(m_archive, name.c_str(), m_path.c_str()) != kChartOk) return nullptr;
    return chart;
  }

 private:
  std::u16string m_path;
  jArchiveHandle m_archive = nullptr;
};

// Chart units between two positions along a chart's x axis.
double ChartDistanceX(const jChart& chart, double lat, double lonA, double lonB) {
  jPointD a;
  jPointD b;
  EXPECT_TRUE(chart.Projection()->Forward(lat * kRadiansPerDegree, lonA * kRadiansPerDegree, a));
  EXPECT_TRUE(chart.Projection()->Forward(lat * kRadiansPerDegree, lonB * kRadiansPerDegree, b));
  return std::fabs(b.x - a.x);
}

// The text labels of a chart: name → the largest scale denominator it shows at.
std::map<std::u16string, int32_t> Labels(const jChart& chart) {
  std::map<std::u16string, int32_t> labels;
  for (uint32_t f = 1; f < chart.FeatureCount(); ++f) {
    const jAttrList* list = chart.AttrListOf(*chart.Feature(f));
    if (list == nullptr || list->ClassCode() != jClassCode::kTextLabel) continue;
    const jAttribute* text = list->Find(jAttrKey::kLabelText, chart);
    const jAttribute* limit = list->Find(jAttrKey::kMinScale, chart);
    if (text == nullptr || text->TextValue(chart) == nullptr) continue;
    labels[text->TextValue(chart)] = limit != nullptr ? limit->IntValue() : 0;
  }
  return labels;
}

class OverviewOfATiling : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    osmtile::TilingOptions tiling;
    tiling.input = kHighwayTown;
    tiling.output = platform::Utf16ToUtf8(m_folder.File(u"tiled.osm.pbf"));
    tiling.tiles = 2;
    std::string error;
    ASSERT_TRUE(osmtile::WriteTiling(tiling, &m_tiling, &error)) << error;

    osmimport::OsmImportOptions options;
    options.input = tiling.output;
    options.router = true;
    options.overview = true;
    ASSERT_TRUE(osmimport::ImportOsm(options, m_folder.File(u"overview.dcm"), &m_overview, &error))
        << error;
    options.overview = false;
    ASSERT_TRUE(osmimport::ImportOsm(options, m_folder.File(u"whole.dcm"), &m_whole, &error))
        << error;
  }
  void TearDown() override { platform::SetDebugOutputSink({}); }

  testsupport::ScopedProgramFolder m_folder;
  osmtile::TilingSummary m_tiling;
  osmimport::OsmImportSummary m_overview;
  osmimport::OsmImportSummary m_whole;
};

TEST_F(OverviewOfATiling, CatalogScaleIsLargerAndChartUnitsAreMetres) {
  OpenMap overview(m_folder.File(u"overview.dcm"));
  OpenMap whole(m_folder.File(u"whole.dcm"));
  ASSERT_TRUE(overview.IsOpen());
  ASSERT_TRUE(whole.IsOpen());

  testsupport::HeadlessContext context;
  jChartSet overviewSet{&context};
  jChartSet wholeSet{&context};
  jCatalogExtras extras;
  ASSERT_EQ(ReadCatalogText(overviewSet, overview.Entry("Catalog"), false, extras), kMapSetOk);
  ASSERT_EQ(ReadCatalogText(wholeSet, whole.Entry("Catalog"), false, extras), kMapSetOk);
  EXPECT_EQ(overviewSet.scale, osmimport::kOsmOverviewCatalogScale);
  EXPECT_EQ(wholeSet.scale, osmimport::kOsmCatalogScale);
  EXPECT_GT(overviewSet.scale, wholeSet.scale);  // the larger map of the two

  // The same stretch of road is a tenth as many units on the overview's chart: 1 m a unit.
  const auto overviewRoads = overview.Chart("roads");
  const auto wholeRoads = whole.Chart("roads");
  ASSERT_NE(overviewRoads, nullptr);
  ASSERT_NE(wholeRoads, nullptr);
  const double overviewUnits = ChartDistanceX(*overviewRoads, kWestLat, kWestLon, kEastLon);
  const double wholeUnits = ChartDistanceX(*wholeRoads, kWestLat, kWestLon, kEastLon);
  EXPECT_NEAR(overviewUnits * 10.0, wholeUnits, 1.0);
  // 0.02 degrees of longitude at about 43.7 degrees north: some 1.6 km.
  EXPECT_NEAR(overviewUnits, 1610.0, 20.0);
}

TEST_F(OverviewOfATiling, HoldsTheMainRoadsAloneAndTheirRestrictions) {
  // Per copy the primary and the secondary road, and the four joining roads; the residential
  // and tertiary roads, the house, the building and the fuel station are left out.
  EXPECT_EQ(m_overview.roadWays, 4 * 2 + m_tiling.joins);
  EXPECT_EQ(m_whole.roadWays, 4 * 4 + m_tiling.joins);
  EXPECT_EQ(m_overview.houses, 0);
  EXPECT_EQ(m_whole.houses, 4);
  // The ban on the main roads stays, the one from a lesser road goes with it.
  EXPECT_EQ(m_overview.turnBans, 4);
  EXPECT_EQ(m_whole.turnBans, 8);

  OpenMap overview(m_folder.File(u"overview.dcm"));
  ASSERT_TRUE(overview.IsOpen());
  const std::string catalog = overview.Entry("Catalog");
  EXPECT_EQ(catalog.find("build"), std::string::npos) << catalog;
  EXPECT_EQ(catalog.find("symbols"), std::string::npos) << catalog;
  EXPECT_EQ(catalog.find("#*"), std::string::npos) << catalog;  // no points of interest
  EXPECT_NE(catalog.find("streets-far"), std::string::npos) << catalog;
  EXPECT_FALSE(overview.Entry("Router.ndx").empty());
  // The names of a series cut by place ("streets", "streets.2"...), whichever chart holds them.
  const auto seriesLabels = [&](const std::string& base) {
    std::map<std::u16string, int32_t> labels;
    std::istringstream lines(catalog);
    std::string line;
    while (std::getline(lines, line)) {
      const std::string name = line.substr(0, line.find(' '));
      if (name != base && name.rfind(base + ".", 0) != 0) continue;
      const auto chart = overview.Chart(name);
      if (chart == nullptr) {
        ADD_FAILURE() << name;
        continue;
      }
      for (const auto& [text, limit] : Labels(*chart)) labels[text] = limit;
    }
    return labels;
  };
  for (const char* name : {"streets", "streets-mid", "streets-far"}) {
    SCOPED_TRACE(name);
    const std::map<std::u16string, int32_t> labels = seriesLabels(name);
    EXPECT_EQ(labels.count(u"Rue Haute"), 0u);
    EXPECT_EQ(labels.count(u"Chemin Vert"), 0u);
  }
  const std::map<std::u16string, int32_t> labels = seriesLabels("streets");
  EXPECT_EQ(labels.count(u"Route Nationale"), 1u);
  EXPECT_EQ(labels.count(u"Route du Nord"), 1u);
}

// Lines are simplified in metres, not in chart units: the far band keeps the primary road's
// bend of 33 m on the overview as on the map of everything.
TEST_F(OverviewOfATiling, FarLinesKeepTheirBendsAtMetresUnits) {
  for (const char16_t* file : {u"overview.dcm", u"whole.dcm"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(file));
    OpenMap map(m_folder.File(file));
    // Every chart of the series, which is cut by place.
    std::istringstream lines(map.Entry("Catalog"));
    std::string line;
    bool kept = false;
    int charts = 0;
    while (std::getline(lines, line) && !kept) {
      const std::string name = line.substr(0, line.find(' '));
      if (name != "streets-far" && name.rfind("streets-far.", 0) != 0) continue;
      const auto far = map.Chart(name);
      ASSERT_NE(far, nullptr) << name;
      ++charts;
      jPointD bend;
      ASSERT_TRUE(far->Projection()->Forward(kBendLat * kRadiansPerDegree,
                                             kBendLon * kRadiansPerDegree, bend));
      for (uint32_t i = 1; i < far->ObjectCount() && !kept; ++i) {
        const jObjectRecord* object = far->Object(i);
        for (uint32_t p = 0; p < object->PointCount(); ++p) {
          const jPoint at = object->PointAt(p, *far);
          if (std::abs(at.x - bend.x) <= 1.0 && std::abs(at.y - bend.y) <= 1.0) kept = true;
        }
      }
    }
    EXPECT_GT(charts, 0);
    EXPECT_TRUE(kept);
  }
}

// The catalog lines of a series cut by place ("streets-far", "streets-far.2"...): name, north,
// west, south, east, lowest and highest scale denominator, drawing order.
struct SeriesChart {
  std::string name;
  int32_t lower = 0;
  int32_t upper = 0;
};

std::vector<SeriesChart> SeriesCharts(const std::string& catalog, const std::string& base) {
  std::vector<SeriesChart> charts;
  std::istringstream lines(catalog);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    SeriesChart chart;
    double box[4];
    if (!(fields >> chart.name >> box[0] >> box[1] >> box[2] >> box[3] >> chart.lower >>
          chart.upper)) {
      continue;
    }
    if (chart.name == base || chart.name.rfind(base + ".", 0) == 0) charts.push_back(chart);
  }
  return charts;
}

// Seen from further out than a town's map ever is, the overview draws each road as one line
// (the ways of one class joined end to end, the links left out) and, in a country's view, only
// the primary roads and above; a town's map keeps its one far band to the end.
TEST_F(OverviewOfATiling, FarthestBandsJoinTheRoadsAndKeepTheMainOnes) {
  OpenMap overview(m_folder.File(u"overview.dcm"));
  OpenMap whole(m_folder.File(u"whole.dcm"));
  ASSERT_TRUE(overview.IsOpen());
  ASSERT_TRUE(whole.IsOpen());
  const std::string catalog = overview.Entry("Catalog");
  const std::string wholeCatalog = whole.Entry("Catalog");

  // Four copies: each one's primary and secondary road, and the four primary roads that join
  // them. East to west a copy's primary road and the joining road meet end to end, so each row
  // of copies is one primary line. North to south a joining road runs from the bend of a
  // copy's primary road (no way ends there) to the west end of the copy's north of it: one of
  // them to where the northern row's line begins, which it carries on; the other to where that
  // line passes, on its own.
  struct Case {
    const char* series;
    int32_t lower;
    int32_t upper;
    uint32_t lines;
  };
  const Case cases[] = {
      {"streets-far", osmimport::kMiddleUpTo, osmimport::kWideFrom,
       static_cast<uint32_t>(4 * 2 + m_tiling.joins)},
      {"streets-wide", osmimport::kWideFrom, osmimport::kCountryFrom, 3 + 4},
      {"streets-country", osmimport::kCountryFrom, osmimport::kContinentFrom, 3},
  };
  ASSERT_EQ(m_tiling.joins, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.series);
    const std::vector<SeriesChart> charts = SeriesCharts(catalog, c.series);
    ASSERT_FALSE(charts.empty()) << catalog;
    uint32_t lines = 0;
    for (const SeriesChart& chart : charts) {
      EXPECT_EQ(chart.lower, c.lower) << chart.name;
      EXPECT_EQ(chart.upper, c.upper) << chart.name;
      const auto loaded = overview.Chart(chart.name);
      ASSERT_NE(loaded, nullptr) << chart.name;
      for (uint32_t f = 1; f < loaded->FeatureCount(); ++f) {
        const jAttrList* list = loaded->AttrListOf(*loaded->Feature(f));
        if (list != nullptr && list->ClassCode() == jClassCode::kLine) ++lines;
      }
    }
    EXPECT_EQ(lines, c.lines);
  }
  // The same import's town map: one far band with no end.
  EXPECT_TRUE(SeriesCharts(wholeCatalog, "streets-wide").empty());
  EXPECT_TRUE(SeriesCharts(wholeCatalog, "streets-country").empty());
  for (const SeriesChart& chart : SeriesCharts(wholeCatalog, "streets-far")) {
    EXPECT_EQ(chart.upper, 0) << chart.name;
  }
  // The sea and the land go on to a country's view and beyond; the primary roads do not.
  EXPECT_FALSE(SeriesCharts(catalog, "areas-country").empty()) << catalog;
  EXPECT_FALSE(SeriesCharts(catalog, "areas-continent").empty()) << catalog;
  for (const SeriesChart& chart : SeriesCharts(catalog, "streets-continent")) {
    EXPECT_EQ(chart.lower, osmimport::kContinentFrom) << chart.name;
    EXPECT_EQ(chart.upper, 0) << chart.name;
    const auto loaded = overview.Chart(chart.name);
    ASSERT_NE(loaded, nullptr) << chart.name;
    for (uint32_t f = 1; f < loaded->FeatureCount(); ++f) {
      const jAttrList* list = loaded->AttrListOf(*loaded->Feature(f));
      EXPECT_FALSE(list != nullptr && list->ClassCode() == jClassCode::kLine) << chart.name;
    }
  }
}

TEST_F(OverviewOfATiling, RoutesFromOneCopyToTheFarthest) {
  // From the south end of the first copy's secondary road to the east end of the last copy's
  // (north-east) primary road: the copies are joined where their primary roads reach furthest,
  // so the way runs along primary roads and joining roads, a little longer than straight north
  // then east.
  routetool::RouteOptions options;
  options.folder = m_folder.NativePath();
  options.map = "overview";
  options.fromLatDeg = kSouthLat;
  options.fromLonDeg = kSouthLon;
  options.toLatDeg = kEastLat + m_tiling.heightDeg;
  options.toLonDeg = kEastLon + m_tiling.widthDeg;
  routetool::RouteResult result;
  std::string error;
  ASSERT_TRUE(routetool::FindRoute(options, result, error)) << error;
  EXPECT_EQ(result.endKind, 1);
  const double metresPerDegree = 111319.5;
  const double northM = (options.toLatDeg - kSouthLat) * metresPerDegree;
  const double eastM =
      (options.toLonDeg - kSouthLon) * metresPerDegree * std::cos(kWestLat * kRadiansPerDegree);
  EXPECT_GE(result.lengthM, 0.98 * (northM + eastM));
  EXPECT_LE(result.lengthM, 1.5 * (northM + eastM));

  // The ban holds on the overview: from the west end of the first copy's primary road, its
  // secondary road's north end is reached at once only by the banned left turn; any route
  // comes back to the crossroads round the other copies and turns right there.
  options.fromLatDeg = kWestLat;
  options.fromLonDeg = kWestLon;
  options.toLatDeg = kNorthLat;
  options.toLonDeg = kSouthLon;
  const double bannedTurnM =
      (kSouthLon - kWestLon) * metresPerDegree * std::cos(kWestLat * kRadiansPerDegree) +
      (kNorthLat - kWestLat) * metresPerDegree;
  if (routetool::FindRoute(options, result, error)) {
    EXPECT_GT(result.lengthM, 3 * bannedTurnM);
  }
}

TEST_F(OverviewOfATiling, PlaceNamesShowFurtherOutThanOnATownsMap) {
  OpenMap overview(m_folder.File(u"overview.dcm"));
  OpenMap whole(m_folder.File(u"whole.dcm"));
  const auto wholePlaces = whole.Chart("places");
  ASSERT_NE(wholePlaces, nullptr);
  const std::map<std::u16string, int32_t> near = Labels(*wholePlaces);
  // The overview has no city: its places are all in the charts cut by place, which no view
  // further out than a town's name opens.
  const std::string catalog = overview.Entry("Catalog");
  EXPECT_TRUE(SeriesCharts(catalog, "places").empty()) << catalog;
  const std::vector<SeriesChart> charts = SeriesCharts(catalog, "places-near");
  ASSERT_FALSE(charts.empty()) << catalog;
  std::map<std::u16string, int32_t> far;
  uint32_t labels = 0;
  for (const SeriesChart& chart : charts) {
    EXPECT_EQ(chart.upper, osmimport::OverviewPlaceNameLimit(osmimport::OsmPlaceKind::Town));
    const auto loaded = overview.Chart(chart.name);
    ASSERT_NE(loaded, nullptr) << chart.name;
    for (const auto& [text, limit] : Labels(*loaded)) far[text] = limit;
    for (uint32_t f = 1; f < loaded->FeatureCount(); ++f) {
      const jAttrList* list = loaded->AttrListOf(*loaded->Feature(f));
      if (list != nullptr && list->ClassCode() == jClassCode::kTextLabel) ++labels;
    }
  }
  struct Case {
    const char16_t* name;
    int32_t showsAt;  // a scale denominator the overview shows it at
  };
  const Case cases[] = {
      {u"Bourg-Essai", 400000},    // a town, until a country's view
      {u"Hameau-Sud", 200000},     // a village
      {u"Quartier Nord", 100000},  // a suburb
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.name));
    ASSERT_EQ(far.count(c.name), 1u);
    ASSERT_EQ(near.count(c.name), 1u);
    EXPECT_GE(far.at(c.name), c.showsAt);
    EXPECT_GT(far.at(c.name), near.at(c.name));
  }
  // A hamlet shows only at street scales, where the region maps are drawn.
  EXPECT_EQ(near.count(u"Les Granges"), 1u);
  EXPECT_EQ(far.count(u"Les Granges"), 0u);
  // Every copy's places are there: four labels of each name (the map keeps them as features).
  EXPECT_EQ(labels, 4u * 3u);
}

// A coast town tiled 3 x 3: each copy's coastline runs from its west edge (low) to its east edge
// (high), the sea south-east of it, and ends where the copy ends, inside the overview's box;
// inland a primary road and a motorway's two carriageways, and two cities, a large and a small.
// Beyond 1:750 000 the cities of a 20 km square, all nine copies', are named by the large one.
// Every band of the overview has one sea a copy, within the copy's cell: before, each copy's
// sea was carried on to the overview's edge, so that the seas of all copies overlapped and the
// far views were sea from edge to edge.
TEST(OsmOverview, FarBandsKeepEachCopysSeaInItsCellAndOneCarriageway) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  const std::string town =
      "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
      " <bounds minlat='43.7000' minlon='7.4000' maxlat='43.7100' maxlon='7.4200'/>\n"
      " <node id='1' lat='43.7090' lon='7.4000'/>\n <node id='2' lat='43.7090' lon='7.4200'/>\n"
      " <node id='10' lat='43.7010' lon='7.4000'/>\n <node id='11' lat='43.7040' lon='7.4100'/>\n"
      " <node id='12' lat='43.7080' lon='7.4200'/>\n"
      " <node id='20' lat='43.7060' lon='7.4010'/>\n <node id='21' lat='43.7060' lon='7.4190'/>\n"
      " <node id='22' lat='43.7063' lon='7.4190'/>\n <node id='23' lat='43.7063' lon='7.4010'/>\n"
      " <node id='30' lat='43.7080' lon='7.4050'><tag k='place' v='city'/>"
      "<tag k='name' v='Petite-Ville'/><tag k='population' v='1000'/></node>\n"
      " <node id='31' lat='43.7075' lon='7.4150'><tag k='place' v='city'/>"
      "<tag k='name' v='Grande-Ville'/><tag k='population' v='90000'/></node>\n"
      " <way id='1'><nd ref='1'/><nd ref='2'/><tag k='highway' v='primary'/></way>\n"
      " <way id='2'><nd ref='10'/><nd ref='11'/><nd ref='12'/>"
      "<tag k='natural' v='coastline'/></way>\n"
      " <way id='3'><nd ref='20'/><nd ref='21'/><tag k='highway' v='motorway'/>"
      "<tag k='oneway' v='yes'/></way>\n"
      " <way id='4'><nd ref='22'/><nd ref='23'/><tag k='highway' v='motorway'/>"
      "<tag k='oneway' v='yes'/></way>\n"
      "</osm>\n";
  const std::u16string source = folder.File(u"coast-town.osm");
  ASSERT_TRUE(platform::WriteFileAtomically(source, town));
  osmtile::TilingOptions tiling;
  tiling.input = platform::Utf16ToUtf8(source);
  tiling.output = platform::Utf16ToUtf8(folder.File(u"tiled.osm.pbf"));
  tiling.tiles = 3;
  osmtile::TilingSummary tiled;
  std::string error;
  ASSERT_TRUE(osmtile::WriteTiling(tiling, &tiled, &error)) << error;
  osmimport::OsmImportOptions options;
  options.input = tiling.output;
  options.router = true;
  options.overview = true;
  osmimport::OsmImportSummary summary;
  ASSERT_TRUE(osmimport::ImportOsm(options, folder.File(u"overview.dcm"), &summary, &error))
      << error;
  OpenMap overview(folder.File(u"overview.dcm"));
  ASSERT_TRUE(overview.IsOpen());
  const std::string catalog = overview.Entry("Catalog");

  for (const char* series : {"areas-far", "areas-wide", "areas-country", "areas-continent"}) {
    SCOPED_TRACE(series);
    std::vector<jBox> seas;
    int lands = 0;
    for (const SeriesChart& listed : SeriesCharts(catalog, series)) {
      const auto chart = overview.Chart(listed.name);
      ASSERT_NE(chart, nullptr) << listed.name;
      for (uint32_t f = 1; f < chart->FeatureCount(); ++f) {
        const jFeature& feature = *chart->Feature(f);
        const jAttrList* list = chart->AttrListOf(feature);
        if (list == nullptr || list->ClassCode() != jClassCode::kArea) continue;
        const jAttribute* style = list->Find(jAttrKey::kStyleText, *chart);
        ASSERT_NE(style, nullptr);
        ASSERT_NE(style->TextValue(*chart), nullptr);
        const std::u16string text = style->TextValue(*chart);
        if (text == osmimport::kLandStyle) ++lands;
        if (text != osmimport::kSeaStyle) continue;
        const jAttrBlock* rings = chart->AttrBlock2(feature.Index());
        ASSERT_NE(rings, nullptr);
        const jObjectRecord* ring = chart->Object(rings->Word(0, *chart).Index());
        ASSERT_NE(ring, nullptr);
        const jChartBounds b = ring->Bounds(*chart);
        seas.push_back({b.min.x, b.min.y, b.max.x, b.max.y});
      }
    }
    EXPECT_EQ(lands, 1);
    ASSERT_EQ(seas.size(), 9u);
    // Neighbouring cells meet along an edge; no two seas share any more than that.
    for (size_t i = 0; i < seas.size(); ++i) {
      for (size_t j = i + 1; j < seas.size(); ++j) {
        const int64_t w =
            std::min(seas[i].right, seas[j].right) - std::max(seas[i].left, seas[j].left);
        const int64_t h =
            std::min(seas[i].bottom, seas[j].bottom) - std::max(seas[i].top, seas[j].top);
        EXPECT_FALSE(w > 1 && h > 1) << i << " and " << j << " overlap";
      }
    }
  }

  // A motorway's carriageways, 33 m apart: two lines in the wide band, one in a country's view,
  // where they fall on the same pixels; the other roads are the same lines in both.
  const auto lines = [&](const std::string& series) {
    int count = 0;
    for (const SeriesChart& listed : SeriesCharts(catalog, series)) {
      const auto chart = overview.Chart(listed.name);
      if (chart == nullptr) continue;
      for (uint32_t f = 1; f < chart->FeatureCount(); ++f) {
        const jAttrList* list = chart->AttrListOf(*chart->Feature(f));
        if (list != nullptr && list->ClassCode() == jClassCode::kLine) ++count;
      }
    }
    return count;
  };
  EXPECT_EQ(lines("streets-wide") - lines("streets-country"), 9);
  EXPECT_GT(lines("streets-country"), 9);
  // Beyond 1:750 000 the motorway alone, one line a copy.
  EXPECT_EQ(lines("streets-continent"), 9);

  // Every copy's cities up to 1:750 000; beyond, one a 20 km square (the copies' nine lie
  // within two of them at most each way), the large one.
  const auto names = [&](const std::string& series, int32_t lower, int32_t upper) {
    std::multiset<std::u16string> texts;
    for (const SeriesChart& listed : SeriesCharts(catalog, series)) {
      EXPECT_EQ(listed.lower, lower) << listed.name;
      EXPECT_EQ(listed.upper, upper) << listed.name;
      const auto chart = overview.Chart(listed.name);
      if (chart == nullptr) continue;
      for (uint32_t f = 1; f < chart->FeatureCount(); ++f) {
        const jAttrList* list = chart->AttrListOf(*chart->Feature(f));
        if (list == nullptr || list->ClassCode() != jClassCode::kTextLabel) continue;
        const jAttribute* text = list->Find(jAttrKey::kLabelText, *chart);
        if (text != nullptr && text->TextValue(*chart) != nullptr) {
          texts.insert(text->TextValue(*chart));
        }
      }
    }
    return texts;
  };
  const std::multiset<std::u16string> near = names("places", 0, osmimport::kContinentFrom);
  EXPECT_EQ(near.count(u"Grande-Ville"), 9u);
  EXPECT_EQ(near.count(u"Petite-Ville"), 9u);
  const std::multiset<std::u16string> far = names("places-continent", osmimport::kContinentFrom, 0);
  EXPECT_GE(far.count(u"Grande-Ville"), 1u);
  EXPECT_LE(far.count(u"Grande-Ville"), 4u);
  EXPECT_EQ(far.count(u"Petite-Ville"), 0u);
  platform::SetDebugOutputSink({});
}

// An overview may span a country: ten times a town map's 400 km, checked from the header first
// as for any map.
TEST(OsmOverview, ReachesTenTimesAsFarAsATownsMap) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::TempFolder folder;
  // Two primary roads, the given span apart east to west.
  const auto file = [](double spanDeg, const std::string& bounds) {
    const std::string east = std::to_string(7.0 + spanDeg);
    return "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n" + bounds +
           " <node id='1' lat='45.0' lon='7.0'/>\n <node id='2' lat='45.0' lon='7.01'/>\n"
           " <node id='3' lat='45.0' lon='" +
           east +
           "'/>\n"
           " <node id='4' lat='45.0' lon='" +
           std::to_string(7.01 + spanDeg) +
           "'/>\n"
           " <way id='1'><nd ref='1'/><nd ref='2'/><tag k='highway' v='primary'/></way>\n"
           " <way id='2'><nd ref='3'/><nd ref='4'/><tag k='highway' v='primary'/></way>\n"
           "</osm>\n";
  };
  struct Case {
    const char* label;
    std::string xml;
    bool town;      // a town's map takes it
    bool overview;  // an overview takes it
    const char* says;
  };
  // A degree of longitude at 45 degrees north is about 78.7 km.
  const Case cases[] = {
      {"300 km", file(3.8, ""), true, true, ""},
      {"1 000 km", file(12.7, ""), false, true, ""},
      {"5 000 km in the header",
       file(3.8, "<bounds minlat='44.9' minlon='-30.0' maxlat='45.1' maxlon='33.6'/>\n"), false,
       false, "the box of the file's header spans"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::u16string path = folder.File(u"span.osm");
    ASSERT_TRUE(platform::WriteFileAtomically(path, c.xml));
    osmimport::OsmImportOptions options;
    options.input = platform::Utf16ToUtf8(path);
    std::vector<mapgen::MapEntry> entries;
    std::string error;
    EXPECT_EQ(osmimport::BuildOsmArchive(options, &entries, nullptr, &error), c.town) << error;
    if (!c.town) {
      EXPECT_NE(error.find("400 km a side"), std::string::npos) << error;
    }
    options.overview = true;
    EXPECT_EQ(osmimport::BuildOsmArchive(options, &entries, nullptr, &error), c.overview) << error;
    if (!c.overview) {
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
      EXPECT_NE(error.find("4000 km a side"), std::string::npos) << error;
    }
  }
  platform::SetDebugOutputSink({});
}

// A file without a main road has no routing chart for the overview: it says so rather than
// that there is no road at all.
TEST(OsmOverview, WithoutAMainRoadTheRouterIsRefusedSayingWhy) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"lanes.osm");
  ASSERT_TRUE(platform::WriteFileAtomically(
      path,
      "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
      " <node id='1' lat='43.73' lon='7.42'/>\n <node id='2' lat='43.73' lon='7.422'/>\n"
      " <node id='3' lat='43.731' lon='7.421'><tag k='place' v='village'/>"
      "<tag k='name' v='Lanes'/></node>\n"
      " <way id='1'><nd ref='1'/><nd ref='2'/><tag k='highway' v='residential'/></way>\n"
      "</osm>\n"));
  osmimport::OsmImportOptions options;
  options.input = platform::Utf16ToUtf8(path);
  options.overview = true;
  std::vector<mapgen::MapEntry> entries;
  std::string error;
  // For viewing only it has the village's name.
  EXPECT_TRUE(osmimport::BuildOsmArchive(options, &entries, nullptr, &error)) << error;
  options.router = true;
  EXPECT_FALSE(osmimport::BuildOsmArchive(options, &entries, nullptr, &error));
  EXPECT_NE(error.find("no main road"), std::string::npos) << error;
  platform::SetDebugOutputSink({});
}

}  // namespace
