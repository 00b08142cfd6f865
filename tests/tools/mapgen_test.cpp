// The demo city generator: the archive it writes must be reproducible, complete, readable by
// the engine's chart reader, and hold a road network that the road-graph builder, the address
// lookup and the address index can use as they stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/map/jArchive.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jInStream.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/contexts/HeadlessContext.h"
#include "tests/support/program/TempFolder.h"
#include "engine/map/update/jJamFile.h"
#include "tools/mapgen/city/CityFrame.h"
#include "tools/mapgen/city/CityRandom.h"
#include "tools/mapgen/city/DemoJams.h"
#include "tools/mapgen/city/DemoCity.h"
#include "tools/mapgen/city/Flyover.h"
#include "tools/mapgen/MapgenOptions.h"
#include "tools/mapgen/city/StreetNetwork.h"

namespace {

using mapgen::CityOptions;

// Attribute keys passed to jAttrList::Find when reading features of the generated charts; the
// tests below use each one as its name says.
constexpr uint16_t kKeyName = 102;
constexpr uint16_t kKeyKind = 148;
constexpr uint16_t kKeyMinScale = 133;
constexpr uint16_t kKeyRoadType = 1697;
constexpr uint16_t kKeyRoadKind = 1698;
constexpr uint16_t kKeySpeed = 1699;
constexpr uint16_t kKeyStyle = 1655;
constexpr uint16_t kKeyLevel = 1653;
constexpr uint16_t kKeyLowerHeight = 1691;
constexpr uint16_t kKeyUpperHeight = 1692;

// One chart line of the catalog, read after the extent line: a name, its bounds in degrees, then
// three integers. Only order is compared between charts here.
struct CatalogChartLine {
  std::string name;
  double north, west, south, east;
  int minScale, maxScale, order;
};

// The catalog split into its parts by ParseCatalog; the extent stays all zero when the text has no
// extent line.
struct ParsedCatalog {
  std::map<std::string, std::string> keywords;  // "#title:" -> value
  std::vector<std::string> contents;            // "#*" entries
  double north = 0, west = 0, south = 0, east = 0;
  std::vector<CatalogChartLine> charts;
};

// Lines are handled in order. Empty lines are skipped and "#*" lines become contents without the
// prefix. Other '#' lines become keywords keyed by the text up to and including the first colon,
// so "#title:Demo City" gives key "#title:" and value "Demo City". A '#' line without a colon is
// dropped, and a repeated keyword keeps its last value. The first other line is the extent; every
// later one is a chart. A bad line only fails an expectation, and parsing goes on.
ParsedCatalog ParseCatalog(const std::string& text) {
  ParsedCatalog catalog;
  std::istringstream lines(text);
  std::string line;
  bool extent = false;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    // rfind from position 0 can only match at the start, so this is a prefix test.
    if (line.rfind("#*", 0) == 0) {
      catalog.contents.push_back(line.substr(2));
    } else if (line[0] == '#') {
      const size_t colon = line.find(':');
      if (colon != std::string::npos)
        catalog.keywords[line.substr(0, colon + 1)] = line.substr(colon + 1);
    } else if (!extent) {
      // The extent line must hold five fields and must start with the number 1.
      int one = 0;
      EXPECT_EQ(std::sscanf(line.c_str(), "%d %lg %lg %lg %lg", &one, &catalog.north, &catalog.west,
                            &catalog.south, &catalog.east),
                5)
          << line;
      EXPECT_EQ(one, 1);
      extent = true;
    } else {
      CatalogChartLine chart;
      // %63s leaves room in the 64-byte buffer for the terminating zero; the name ends at the
      // first blank.
      char name[64] = {};
      EXPECT_EQ(std::sscanf(line.c_str(), "%63s %lg %lg %lg %lg %d %d %d", name, &chart.north,
                            &chart.west, &chart.south, &chart.east, &chart.minScale,
                            &chart.maxScale, &chart.order),
                8)
          << line;
      chart.name = name;
      catalog.charts.push_back(chart);
    }
  }
  return catalog;
}

// Strips the leading '@', '*' and '&' marks that catalog names may carry, so "@*roads" becomes the
// archive entry "roads". A name made only of these marks makes substr throw std::out_of_range.
std::string ArchiveName(const std::string& chartName) {
  return chartName.substr(chartName.find_first_not_of("@*&"));
}

// A generated map file opened as the engine opens it.
class GeneratedMap {
 public:
  // m_folder is declared before m_path, so it is constructed first and m_folder.File can be called
  // in this initializer. Write and open failures are nonfatal expectations, so the object is still
  // built and m_archive may be left null for the later calls.
  explicit GeneratedMap(CityOptions options) : m_path(m_folder.File(u"city.dcm")) {
    std::string error;
    EXPECT_TRUE(mapgen::WriteDemoCity(options, m_path, &m_summary, &error)) << error;
    m_archive = jOpenArchive(m_path);
    EXPECT_NE(m_archive, nullptr);
  }
  // The archive is closed in the destructor body, before m_folder or any other member is
  // destroyed.
  ~GeneratedMap() { jCloseArchive(m_archive); }

  const std::u16string& Path() const { return m_path; }
  jArchiveHandle Archive() const { return m_archive; }
  const mapgen::DemoCitySummary& Summary() const { return m_summary; }

  // The whole entry as the archive gives it back; empty when it cannot be read.
  std::string Entry(const std::string& name) const {
    jArchiveInStream stream(m_archive, name, m_path);
    if (!stream.IsOpen()) return {};
    std::string bytes(stream.EntryInfo().uncompressedSize, '\0');
    if (!bytes.empty() && !stream.Read(static_cast<uint32_t>(bytes.size()), bytes.data()))
      return {};
    return bytes;
  }

  // Always returns a chart object, even when loading failed, so callers check IsLoaded before
  // relying on it.
  std::unique_ptr<jChart> Chart(const std::string& archiveName) const {
    auto chart = std::make_unique<jChart>();
    EXPECT_EQ(chart->LoadFromArchive(m_archive, archiveName.c_str(), m_path.c_str()), kChartOk)
        << archiveName;
    return chart;
  }

 private:
  testsupport::TempFolder m_folder;
  std::u16string m_path;
  jArchiveHandle m_archive = nullptr;
  mapgen::DemoCitySummary m_summary;
};

// A failed read only fails an expectation; the caller then gets whatever was read, possibly
// nothing.
std::string FileBytes(const std::u16string& path) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(path, bytes));
  return bytes;
}

// A missing attribute or a missing text both give an empty string, so callers can compare the
// result without null checks.
std::u16string Text(const jAttribute* attribute, const jChart& chart) {
  const char16_t* text = attribute != nullptr ? attribute->TextValue(chart) : nullptr;
  return text != nullptr ? std::u16string(text) : std::u16string();
}

// True when any UTF-16 unit lies in the Unicode Cyrillic block U+0400 to U+04FF.
bool IsCyrillic(const std::u16string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char16_t c) { return c >= 0x0400 && c <= 0x04FF; });
}

// A directed road: object index, negative when travelled from its last point to its first.
struct DirectedRoad {
  // Index of the road object in the chart; reversed set means the road is travelled from its last
  // point to its first.
  uint32_t object;
  bool reversed;
};

// The point where travel along the road starts: the object's last point when reversed. The object
// must hold at least one point.
jPoint FirstPoint(const jChart& chart, DirectedRoad road) {
  const jObjectRecord* object = chart.Object(road.object);
  return object->PointAt(road.reversed ? object->PointCount() - 1 : 0, chart);
}

jPoint LastPoint(const jChart& chart, DirectedRoad road) {
  const jObjectRecord* object = chart.Object(road.object);
  return object->PointAt(road.reversed ? 0 : object->PointCount() - 1, chart);
}

// Only features whose geometry targets a block have parts; any other feature gives an empty list.
// Each word of the block names one object and the direction it is used in.
std::vector<DirectedRoad> Parts(const jChart& chart, const jFeature& feature) {
  std::vector<DirectedRoad> parts;
  if (feature.Geometry().Target() != jGeometryTarget::Block) return parts;
  const jAttrBlock* block = chart.AttrBlock(feature.Index());
  for (uint32_t i = 0; i < block->Count(); ++i) {
    const jRefWord word = block->Word(i, chart);
    parts.push_back({word.Index(), word.Reversed()});
  }
  return parts;
}

// Returns 0 when the feature has no attribute list or no road-kind attribute. The tests treat
// kinds 1 to 3 as streets, open both ways, forward only and backward only, and kind 4 as a turn
// ban.
int RoadKindOf(const jChart& chart, const jFeature& feature) {
  const jAttrList* list = chart.AttrListOf(feature);
  const jAttribute* kind = list != nullptr ? list->Find(kKeyRoadKind, chart) : nullptr;
  return kind != nullptr ? kind->IntValue() : 0;
}

// x fills the high 32 bits and y the low 32 bits. The casts through uint32_t keep negative
// coordinates distinct, so two points get the same key exactly when the low 32 bits of both
// coordinates agree.
uint64_t PointKey(jPoint p) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(p.x)) << 32) | static_cast<uint32_t>(p.y);
}

// Sign of the cross product (b - a) x (c - a), computed in 64 bits so the products cannot
// overflow. With a = (0,0), b = (1,0) and c = (0,1), v = 1*1 - 0*0 = 1; collinear points give 0.
int64_t Orientation(jPoint a, jPoint b, jPoint c) {
  const int64_t v = (static_cast<int64_t>(b.x) - a.x) * (static_cast<int64_t>(c.y) - a.y) -
                    (static_cast<int64_t>(b.y) - a.y) * (static_cast<int64_t>(c.x) - a.x);
  return (v > 0) - (v < 0);
}

// p lies on segment ab when it is collinear with a and b and inside their bounding box.
bool OnSegment(jPoint a, jPoint b, jPoint p) {
  return Orientation(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
         std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

// The segments cross properly when each one's end points lie strictly on opposite sides of the
// other's line. Failing that, they still meet when an end point of one lies on the other, which
// includes two segments that only share an end.
bool SegmentsMeet(jPoint a, jPoint b, jPoint c, jPoint d) {
  const int64_t o1 = Orientation(a, b, c), o2 = Orientation(a, b, d);
  const int64_t o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
  if (o1 != o2 && o3 != o4) return true;
  return OnSegment(a, b, c) || OnSegment(a, b, d) || OnSegment(c, d, a) || OnSegment(c, d, b);
}

bool SamePoint(jPoint a, jPoint b) { return a.x == b.x && a.y == b.y; }

// The same grid and seed as the command-line defaults; {6, 12} further below differs from
// kSmallOptions only in the seed.
const CityOptions kDemoOptions{10, 1};
const CityOptions kSmallOptions{6, 11};

// ---------------------------------------------------------------------------------------------

TEST(MapgenOptions, ParsesTheCommandLine) {
  // Each case lists its arguments and whether parsing must succeed. Grid and seed are checked only
  // on success; a failure must only leave a non-empty error.
  struct Case {
    const char* label;
    std::vector<std::string> args;
    bool ok;
    int grid;
    uint64_t seed;
  };
  const Case cases[] = {
      {"all given", {"--grid", "12", "--seed", "42", "--out", "a.dcm"}, true, 12, 42},
      {"defaults", {"--out", "maps/a.dcm.zip"}, true, 10, 1},
      {"64-bit seed",
       {"--seed", "18446744073709551615", "--out", "a.dcm"},
       true,
       10,
       18446744073709551615ull},
      {"no out", {"--grid", "5"}, false, 0, 0},
      {"grid too small", {"--grid", "2", "--out", "a.dcm"}, false, 0, 0},
      {"grid too large", {"--grid", "31", "--out", "a.dcm"}, false, 0, 0},
      {"grid not a number", {"--grid", "ten", "--out", "a.dcm"}, false, 0, 0},
      {"negative seed", {"--seed", "-1", "--out", "a.dcm"}, false, 0, 0},
      {"seed overflows", {"--seed", "18446744073709551616", "--out", "a.dcm"}, false, 0, 0},
      {"value missing", {"--out"}, false, 0, 0},
      {"unknown option", {"--size", "3", "--out", "a.dcm"}, false, 0, 0},
      {"not a map name", {"--out", "a.zip"}, false, 0, 0},
      {"jams alone", {"--grid", "7", "--jam", "a.jam"}, true, 7, 1},
      {"jams and the map", {"--jam", "a.jam", "--out", "a.dcm"}, true, 10, 1},
      {"jams of an import", {"--osm", "x.osm", "--jam", "a.jam", "--out", "a.dcm"}, false, 0, 0},
      {"names map", {"--names", "1000", "--kinds", "4", "--seed", "3", "--out", "a.dcm"}, true, 10, 3},
      {"names with a grid", {"--names", "1000", "--grid", "5", "--out", "a.dcm"}, false, 0, 0},
      {"no names", {"--names", "0", "--out", "a.dcm"}, false, 0, 0},
      {"kinds without names", {"--kinds", "3", "--out", "a.dcm"}, false, 0, 0},
      {"too many kinds", {"--names", "10", "--kinds", "65", "--out", "a.dcm"}, false, 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh options object per case, so no value can carry over from the previous case.
    mapgen::MapgenOptions options;
    std::string error;
    EXPECT_EQ(mapgen::ParseMapgenOptions(c.args, options, error), c.ok) << c.label;
    if (c.ok) {
      EXPECT_EQ(options.city.grid, c.grid) << c.label;
      EXPECT_EQ(options.city.seed, c.seed) << c.label;
    } else {
      EXPECT_FALSE(error.empty()) << c.label;
    }
  }
}

TEST(StreetNetwork, CutsCrossingStreetsIntoRoadsThatShareTheirEnds) {
  // Nine nodes: the eight end points of the four streets, less the dead end's start, which lies on
  // the first street, plus the crossings at (50,0) and (80,0). The x = 54 street's crossing is
  // pulled to x = 50. Eight roads: the first street cut three times, the two crossing streets
  // twice each, and the dead end once.
  mapgen::StreetNetwork network;
  network.AddStreet({{0, 0}, {100, 0}});
  network.AddStreet({{50, -50}, {50, 50}});
  network.AddStreet({{54, -30}, {54, 30}});  // crosses the first street 4 m from the crossing
  network.AddStreet({{80, 0}, {80, 30}});    // a dead end starting on the first street
  network.Build(10.0);
  const std::vector<mapgen::NetworkRoad>& roads = network.Roads();
  ASSERT_EQ(network.Nodes().size(), 9u);
  ASSERT_EQ(roads.size(), 8u);
  // The third street's crossing merges into the crossing of the first two.
  const std::vector<int> third = network.RoadsOf(2);
  ASSERT_EQ(third.size(), 2u);
  EXPECT_EQ(roads[third[0]].points.back().x, 50.0);
  EXPECT_EQ(roads[third[1]].points.front().x, 50.0);
  // Each road's first point must lie on its from node and its last point on its to node.
  for (const mapgen::NetworkRoad& road : roads) {
    EXPECT_EQ(road.points.front().x, network.Nodes()[road.from].x);
    EXPECT_EQ(road.points.back().y, network.Nodes()[road.to].y);
  }
  EXPECT_EQ(network.RoadsOf(0).size(), 3u);  // cut at x = 50 and x = 80
  EXPECT_EQ(network.RoadsOf(3).size(), 1u);
}

TEST(Mapgen, SameSeedGivesTheSameBytes) {
  testsupport::TempFolder folder;
  std::string error;
  ASSERT_TRUE(mapgen::WriteDemoCity(kSmallOptions, folder.File(u"a.dcm"), nullptr, &error))
      << error;
  ASSERT_TRUE(mapgen::WriteDemoCity(kSmallOptions, folder.File(u"b.dcm"), nullptr, &error))
      << error;
  // Only the seed differs from kSmallOptions, so any change in bytes comes from the seed alone.
  ASSERT_TRUE(mapgen::WriteDemoCity({6, 12}, folder.File(u"c.dcm"), nullptr, &error)) << error;
  const std::string a = FileBytes(folder.File(u"a.dcm"));
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, FileBytes(folder.File(u"b.dcm")));
  EXPECT_NE(a, FileBytes(folder.File(u"c.dcm")));
  // Nothing is left beside the map.
  EXPECT_FALSE(platform::FileExists(folder.File(u"a.dcm.tmp")));
}

TEST(Mapgen, ArchiveListsTheCatalogItsChartsAndEntries) {
  GeneratedMap map(kDemoOptions);
  const ParsedCatalog catalog = ParseCatalog(map.Entry("Catalog"));
  EXPECT_EQ(catalog.keywords.at("#title:"), "Demo City");
  EXPECT_EQ(catalog.keywords.at("#codepage:"), "1251");
  // The local title is stored as code page 1251 bytes and only compares equal once decoded.
  EXPECT_EQ(platform::DecodeCodePage(1251, catalog.keywords.at("#loctitle:")), u"Демо-Сити");
  EXPECT_EQ(std::stoi(catalog.keywords.at("#subversion:")), map.Summary().subversion);
  // The centre of the catalog extent must lie within 0.01 degrees of the city's configured centre.
  EXPECT_NEAR((catalog.north + catalog.south) / 2.0, mapgen::kCityLatitudeDeg, 0.01);
  EXPECT_NEAR((catalog.west + catalog.east) / 2.0, mapgen::kCityLongitudeDeg, 0.01);

  std::vector<std::string> names;
  for (const CatalogChartLine& chart : catalog.charts) names.push_back(chart.name);
  const std::vector<std::string> expected = {"@*roads",  "areas",    "streets", "houses9",
                                             "houses18", "houses33", "symbols", "junctions"};
  EXPECT_EQ(names, expected);
  // The buildings and the raised junctions stand over the streets in the tilted view (the street
  // names are placed after the whole map).
  for (const CatalogChartLine& chart : catalog.charts) {
    if (chart.name.rfind("houses", 0) == 0 || chart.name == "junctions") {
      // catalog.charts[2] is "streets" in the order checked above; each building chart and the
      // junction chart must come later in the drawing order.
      EXPECT_GT(chart.order, catalog.charts[2].order) << chart.name;
    }
  }
  EXPECT_EQ(catalog.contents, std::vector<std::string>{"poi.txt"});
  for (const std::string& name : names)
    EXPECT_TRUE(jLocateArchiveEntry(map.Archive(), ArchiveName(name))) << name;
  EXPECT_TRUE(jLocateArchiveEntry(map.Archive(), "address"));
  EXPECT_TRUE(jLocateArchiveEntry(map.Archive(), "poi.txt"));
  // The building charts are stored, not deflated, as is the catalog; the rest is deflated.
  int entries = 0;
  // ++entries runs in the increment after each body, before the next condition check, so it counts
  // exactly the entries visited.
  for (bool more = jGoToFirstArchiveEntry(map.Archive()); more;
       more = jGoToNextArchiveEntry(map.Archive()), ++entries) {
    std::string name;
    jArchiveEntryInfo info;
    ASSERT_TRUE(jGetCurrentEntryName(map.Archive(), name));
    ASSERT_TRUE(jGetCurrentEntryInfo(map.Archive(), info));
    const bool stored = name == "Catalog" || name.rfind("houses", 0) == 0;
    // Method 0 is stored and 8 is deflated, as in the zip format.
    EXPECT_EQ(info.method, stored ? 0 : 8) << name;
  }
  EXPECT_EQ(entries, static_cast<int>(names.size()) + 3);  // the catalog, address and poi.txt
  // Exactly one routing chart.
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return n.find('@') != std::string::npos; }),
            1);
}

TEST(Mapgen, OpensAsAMapSetWithItsPointsOfInterest) {
  GeneratedMap map(kDemoOptions);
  testsupport::HeadlessContext context;
  jChartSet set(&context);
  ASSERT_EQ(set.Open(map.Path(), nullptr, false), kMapSetOk);
  EXPECT_STREQ(set.title, "Demo City");
  EXPECT_EQ(set.codePage, 1251);
  EXPECT_EQ(set.subversion, map.Summary().subversion);
  // Entries follow the catalog order, so index 0 is the routing chart, 3 to 5 the building charts,
  // 6 the symbols and 7 the junctions.
  ASSERT_EQ(set.chartCount, 8);
  ASSERT_EQ(set.LastBaseEntry(), 0);
  EXPECT_TRUE(set.Entry(0)->HasStarFlag());
  // The set keeps the star flag but reports the name without its leading marks.
  EXPECT_STREQ(set.Entry(0)->Name(), "roads");
  // The building charts and the raised junctions, and only they, are drawn by the 3D pass; the
  // buildings share one layer, the junctions are always shown.
  const int16_t heights[] = {0, 0, 0, 9, 18, 33, 0, 0};
  for (int32_t i = 0; i < set.chartCount; ++i) {
    SCOPED_TRACE(set.Entry(i)->name);
    EXPECT_EQ(set.Entry(i)->areaHeight, heights[i]);
    // Layers are non-zero exactly for entries 3 to 6, the building charts and the symbols; the
    // junction flag is set on entry 7 alone.
    EXPECT_EQ(set.Entry(i)->layer != 0, i >= 3 && i <= 6);
    EXPECT_EQ((set.Entry(i)->flags & jChartEntry::kFlagJunction) != 0, i == 7);
  }
  EXPECT_EQ(set.Entry(3)->layer, set.Entry(5)->layer);
  EXPECT_EQ(set.Entry(1)->scaleUpper, jChartEntry::kNoUpperScale);
  // The single map info comes from the "#*poi.txt" content line of the catalog.
  ASSERT_EQ(set.mapInfoCount, 1);
  const jMapInfo& info = set.mapInfos[0];
  EXPECT_STREQ(info.title, "Points of interest");
  EXPECT_STREQ(info.source, "*poi.txt");
  EXPECT_STREQ(info.text, "S52-C");
  EXPECT_EQ(info.textSize, 14);
  EXPECT_EQ(info.thirdField, 1251);  // the code page of the names
  EXPECT_EQ(info.fifthField, 'R');   // the glyph of a point without its own
  EXPECT_EQ(info.sixthField, 1);     // the content id
}

TEST(Mapgen, ChartsLoadThroughTheEngineReader) {
  GeneratedMap map(kDemoOptions);
  const ParsedCatalog catalog = ParseCatalog(map.Entry("Catalog"));
  ASSERT_FALSE(catalog.charts.empty());
  for (const CatalogChartLine& line : catalog.charts) {
    std::unique_ptr<jChart> chart = map.Chart(ArchiveName(line.name));
    ASSERT_TRUE(chart->IsLoaded()) << line.name;
    EXPECT_GT(chart->FeatureCount(), 1u) << line.name;
    // Every drawing feature carries a style text, and every chart lies where the catalog says.
    for (uint32_t f = 1; f < chart->FeatureCount(); ++f) {
      const jAttrList* list = chart->AttrListOf(*chart->Feature(f));
      ASSERT_NE(list, nullptr);
      if (list->ClassCode() == 1651 || list->ClassCode() == 1652 || list->ClassCode() == 1653) {
        const std::u16string style = Text(list->Find(kKeyStyle, *chart), *chart);
        EXPECT_EQ(style.substr(0, 1), u"#") << line.name << " feature " << f;
      }
    }
    // The pixel box corners are projected back to radians; north and east are compared in degrees
    // with the catalog line, within 1e-5.
    const jPixelBox box = chart->Projection()->GetPixelBox();
    double north = 0, west = 0, south = 0, east = 0;
    chart->Projection()->Inverse({box.x0, box.y0}, north, west);
    chart->Projection()->Inverse({box.x1, box.y1}, south, east);
    EXPECT_NEAR(north / kRadiansPerDegree, line.north, 1e-5) << line.name;
    EXPECT_NEAR(east / kRadiansPerDegree, line.east, 1e-5) << line.name;
  }
}

// Google Test builds a fresh fixture for each test, so every test below writes and opens its own
// map. m_map is declared before m_chart, so the chart is loaded from an open archive.
class RoadChartTest : public ::testing::Test {
 protected:
  RoadChartTest() : m_map(kDemoOptions), m_chart(m_map.Chart("roads")) {}

  const jChart& Chart() const { return *m_chart; }

  // Street features (road kinds 1 to 3) by feature index; with raised, the flyover's roads
  // (features of their own that carry heights) instead.
  std::vector<uint32_t> StreetFeatures(bool raised = false) const {
    std::vector<uint32_t> streets;
    for (uint32_t f = 1; f < Chart().FeatureCount(); ++f) {
      const jFeature& feature = *Chart().Feature(f);
      const int kind = RoadKindOf(Chart(), feature);
      const jAttrList* list = Chart().AttrListOf(feature);
      const bool heights = list != nullptr && list->Find(kKeyLowerHeight, Chart()) != nullptr;
      if (kind >= 1 && kind <= 3 && heights == raised) streets.push_back(f);
    }
    return streets;
  }

  GeneratedMap m_map;
  std::unique_ptr<jChart> m_chart;
};

TEST_F(RoadChartTest, EveryStreetFeatureCarriesItsFiveAttributes) {
  const std::vector<uint32_t> streets = StreetFeatures();
  // The non-raised street features must match the generator's street count.
  ASSERT_EQ(static_cast<int>(streets.size()), m_map.Summary().streets);
  std::set<std::u16string> kinds;
  int roundabouts = 0;
  int oneWays = 0;
  int cyrillic = 0;
  for (uint32_t f : streets) {
    const jAttrList* list = Chart().AttrListOf(*Chart().Feature(f));
    const std::u16string name = Text(list->Find(kKeyName, Chart()), Chart());
    const std::u16string kind = Text(list->Find(kKeyKind, Chart()), Chart());
    SCOPED_TRACE(platform::Utf16ToUtf8(name));
    EXPECT_FALSE(name.empty());
    if (IsCyrillic(name)) {
      ++cyrillic;
      // Cyrillic names carry a Cyrillic kind word; all other names carry the kind text "#".
      EXPECT_TRUE(kind == u"улица" || kind == u"проспект");
    } else {
      EXPECT_EQ(kind, u"#");
    }
    kinds.insert(kind);
    ASSERT_NE(list->Find(kKeyMinScale, Chart()), nullptr);
    EXPECT_EQ(list->Find(kKeyMinScale, Chart())->IntValue(), 0);
    ASSERT_NE(list->Find(kKeySpeed, Chart()), nullptr);
    const int speed = list->Find(kKeySpeed, Chart())->IntValue();
    EXPECT_GT(speed, 0);
    EXPECT_LE(speed, 120);
    // The address index takes exactly three hits of 102, 133 and 148.
    int hits = 0;
    const jAttribute* entries = list->Entries(Chart());
    for (uint32_t i = 0; i < list->Count(); ++i) {
      const uint16_t key = entries[i].Key();
      hits += key == kKeyName || key == kKeyMinScale || key == kKeyKind;
    }
    EXPECT_EQ(hits, 3);
    const int roadKind = RoadKindOf(Chart(), *Chart().Feature(f));
    // Any kind other than 1 is open in one direction only.
    oneWays += roadKind != 1;
    const jAttribute* type = list->Find(kKeyRoadType, Chart());
    // Road type 1 marks the roundabout, which must be forward-only road kind 2.
    if (type != nullptr && type->IntValue() == 1) {
      ++roundabouts;
      EXPECT_EQ(roadKind, 2);
    }
  }
  EXPECT_EQ(roundabouts, 1);
  EXPECT_GE(oneWays, 3);  // the roundabout and two one-way streets
  EXPECT_GT(cyrillic, 0);
  EXPECT_LT(cyrillic, static_cast<int>(streets.size()));
  EXPECT_EQ(kinds, (std::set<std::u16string>{u"улица", u"проспект", u"#"}));
}

TEST_F(RoadChartTest, RoadsMeetOnlyAtSharedEndPoints) {
  // Every road object belongs to exactly one street or to the flyover.
  std::vector<int> owners(Chart().ObjectCount(), 0);
  std::vector<DirectedRoad> roads;
  std::vector<uint32_t> features = StreetFeatures();
  for (uint32_t f : StreetFeatures(true)) features.push_back(f);
  for (uint32_t f : features) {
    for (const DirectedRoad& part : Parts(Chart(), *Chart().Feature(f))) {
      ASSERT_LT(part.object, owners.size());
      ++owners[part.object];
      roads.push_back(part);
    }
  }
  for (uint32_t o = 1; o < owners.size(); ++o) EXPECT_EQ(owners[o], 1) << "object " << o;
  ASSERT_EQ(static_cast<int>(roads.size()), m_map.Summary().roads);

  // One network: the nodes found by comparing end points exactly connect every road.
  std::map<uint64_t, int> nodes;
  std::vector<int> parent;
  auto node = [&](jPoint p) {
    auto [it, added] = nodes.emplace(PointKey(p), static_cast<int>(parent.size()));
    if (added) parent.push_back(it->second);
    return it->second;
  };
  std::function<int(int)> root = [&](int n) {
    return parent[n] == n ? n : parent[n] = root(parent[n]);
  };
  for (const DirectedRoad& road : roads) {
    // Joins the two ends of each road. If there are no roads at all, the component set stays empty
    // and the check fails.
    parent[root(node(FirstPoint(Chart(), road)))] = root(node(LastPoint(Chart(), road)));
  }
  std::set<int> components;
  for (size_t n = 0; n < parent.size(); ++n) components.insert(root(static_cast<int>(n)));
  EXPECT_EQ(components.size(), 1u);

  // Split at every junction: two roads touch only where both end.
  struct Segment {
    jPoint a, b;
    size_t road;
  };
  // Every consecutive pair of points of each road becomes a segment tagged with its road. All
  // pairs are then compared, which is quadratic in the number of segments.
  std::vector<Segment> segments;
  for (size_t r = 0; r < roads.size(); ++r) {
    const jObjectRecord* object = Chart().Object(roads[r].object);
    for (uint32_t i = 1; i < object->PointCount(); ++i) {
      segments.push_back({object->PointAt(i - 1, Chart()), object->PointAt(i, Chart()), r});
    }
  }
  auto isEnd = [&](size_t r, jPoint p) {
    return SamePoint(p, FirstPoint(Chart(), roads[r])) ||
           SamePoint(p, LastPoint(Chart(), roads[r]));
  };
  int crossings = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    for (size_t j = i + 1; j < segments.size(); ++j) {
      const Segment& s = segments[i];
      const Segment& t = segments[j];
      // Segments of the same road are skipped, so a road crossing itself is not counted here.
      if (s.road == t.road || !SegmentsMeet(s.a, s.b, t.a, t.b)) continue;
      // They may only meet in a point that ends both roads.
      const bool shared = (isEnd(s.road, s.a) && (SamePoint(s.a, t.a) || SamePoint(s.a, t.b)) &&
                           isEnd(t.road, s.a)) ||
                          (isEnd(s.road, s.b) && (SamePoint(s.b, t.a) || SamePoint(s.b, t.b)) &&
                           isEnd(t.road, s.b));
      if (!shared) ++crossings;
    }
  }
  EXPECT_EQ(crossings, 0);
}

TEST_F(RoadChartTest, TurnBansJoinTwoRoadsAtTheirCommonNode) {
  int bans = 0;
  for (uint32_t f = 1; f < Chart().FeatureCount(); ++f) {
    const jFeature& feature = *Chart().Feature(f);
    // Road kind 4 marks a turn ban.
    if (RoadKindOf(Chart(), feature) != 4) continue;
    ++bans;
    EXPECT_EQ(Chart().AttrListOf(feature)->ClassCode(), 1659);
    const std::vector<DirectedRoad> parts = Parts(Chart(), feature);
    ASSERT_EQ(parts.size(), 2u);
    // The first road arrives where the second leaves, and the turn is not a U-turn.
    EXPECT_TRUE(SamePoint(LastPoint(Chart(), parts[0]), FirstPoint(Chart(), parts[1])));
    EXPECT_NE(parts[0].object, parts[1].object);
  }
  EXPECT_GE(bans, 1);
  EXPECT_EQ(bans, m_map.Summary().turnBans);
}

TEST_F(RoadChartTest, EveryRoadDirectionReachesEveryOther) {
  // Directions open to traffic: object o forwards is 2o, backwards 2o + 1.
  std::map<uint64_t, std::vector<int>> leaving;  // node -> directions that leave it
  std::vector<std::pair<uint64_t, uint64_t>> ends(2 * Chart().ObjectCount());
  std::vector<bool> open(2 * Chart().ObjectCount(), false);
  for (uint32_t f : StreetFeatures()) {
    const int kind = RoadKindOf(Chart(), *Chart().Feature(f));
    for (const DirectedRoad& part : Parts(Chart(), *Chart().Feature(f))) {
      const uint64_t first = PointKey(FirstPoint(Chart(), {part.object, false}));
      const uint64_t last = PointKey(LastPoint(Chart(), {part.object, false}));
      const int forward = 2 * static_cast<int>(part.object);
      // Kind 1 opens both directions, kind 2 only the forward one and kind 3 only the backward
      // one.
      open[forward] = kind == 1 || kind == 2;
      open[forward + 1] = kind == 1 || kind == 3;
      ends[forward] = {first, last};
      ends[forward + 1] = {last, first};
      for (int d : {forward, forward + 1}) {
        if (open[d]) leaving[ends[d].first].push_back(d);
      }
    }
  }
  // A depth-first walk over directions. Forwards it follows the directions that leave the node
  // where d arrives. Backwards it follows those that arrive where d leaves. The arriving map is
  // rebuilt on each call.
  auto reach = [&](int start, bool backwards) {
    // Backwards walks the reversed graph: from a direction to those that lead into it.
    std::map<uint64_t, std::vector<int>> arriving;
    for (size_t d = 0; d < open.size(); ++d) {
      if (open[d]) arriving[ends[d].second].push_back(static_cast<int>(d));
    }
    std::vector<bool> seen(open.size(), false);
    std::vector<int> stack = {start};
    seen[start] = true;
    while (!stack.empty()) {
      const int d = stack.back();
      stack.pop_back();
      const std::vector<int>& next = backwards ? arriving[ends[d].first] : leaving[ends[d].second];
      for (int n : next) {
        if (!seen[n]) {
          seen[n] = true;
          stack.push_back(n);
        }
      }
    }
    return seen;
  };
  // The first open direction is the start. Every open direction must be reachable from it and must
  // reach it back, which makes the open network strongly connected. A direction's reverse counts
  // as a way on, so U-turns are allowed.
  int start = -1;
  for (size_t d = 0; d < open.size() && start < 0; ++d) {
    if (open[d]) start = static_cast<int>(d);
  }
  ASSERT_GE(start, 0);
  const std::vector<bool> forwards = reach(start, false);
  const std::vector<bool> backwards = reach(start, true);
  for (size_t d = 0; d < open.size(); ++d) {
    if (!open[d]) continue;
    EXPECT_TRUE(forwards[d]) << "direction " << d << " cannot be reached";
    EXPECT_TRUE(backwards[d]) << "direction " << d << " leads nowhere";
  }
}

// Each flyover feature carries its heights in stored point order: the first climbs from 0 to
// kFlyoverHeight, the second comes down again.
TEST_F(RoadChartTest, TheFlyoverIsTwoAvenueRoadsThatRiseAndFallAtTheirSharedEnd) {
  const std::vector<uint32_t> flyover = StreetFeatures(true);
  ASSERT_EQ(flyover.size(), 2u);
  std::vector<jPoint> ends;
  for (size_t k = 0; k < flyover.size(); ++k) {
    const jFeature& feature = *Chart().Feature(flyover[k]);
    const jAttrList* list = Chart().AttrListOf(feature);
    EXPECT_EQ(Text(list->Find(kKeyKind, Chart()), Chart()), u"проспект");
    // One road each, climbing to the flyover's height and coming down again.
    const jAttrBlock* block = Chart().AttrBlock(feature.Geometry().Index());
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->Count(), 1u);
    const jObjectRecord* road = Chart().Object(block->Word(0, Chart()).Index());
    ASSERT_NE(road, nullptr);
    ends.push_back(road->PointAt(0, Chart()));
    ends.push_back(road->PointAt(road->PointCount() - 1, Chart()));
    EXPECT_EQ(list->Find(kKeyLowerHeight, Chart())->IntValue(), k == 0 ? 0 : mapgen::kFlyoverHeight);
    EXPECT_EQ(list->Find(kKeyUpperHeight, Chart())->IntValue(), k == 0 ? mapgen::kFlyoverHeight : 0);
  }
  EXPECT_EQ(ends[1].x, ends[2].x);
  EXPECT_EQ(ends[1].y, ends[2].y);

  // The chart of raised junctions holds the same two lines, raised, with the same heights.
  const std::unique_ptr<jChart> loaded = m_map.Chart(ArchiveName(mapgen::kJunctionChartEntry));
  ASSERT_TRUE(loaded->IsLoaded());
  const jChart& junctions = *loaded;
  int lines = 0;
  // Each junction line must be at level 1 and start where the matching flyover road starts,
  // ends[0] for the first line and ends[2] for the second.
  for (uint32_t f = 1; f < junctions.FeatureCount(); ++f) {
    const jFeature& feature = *junctions.Feature(f);
    const jAttrList* list = junctions.AttrListOf(feature);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Find(kKeyLevel, junctions)->IntValue(), 1);
    const jObjectRecord* line = junctions.Object(feature.Geometry().Index());
    ASSERT_NE(line, nullptr);
    const jPoint first = line->PointAt(0, junctions);
    EXPECT_EQ(first.x, ends[2 * lines].x);
    EXPECT_EQ(first.y, ends[2 * lines].y);
    ++lines;
  }
  EXPECT_EQ(lines, 2);
}

TEST_F(RoadChartTest, AddressEntryListsTheHousesOfEveryStreet) {
  const std::string entry = m_map.Entry("address");
  // Layout read here: a 2-byte magic value, a 4-byte count at offset 2, then count records of 12
  // bytes (key, offset, size) from offset 6, then the data. With a count of 3 the data starts at 6
  // + 36 = 42. Values are read in the host's byte order.
  ASSERT_GE(entry.size(), 6u);
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, entry.data() + at, 4);
    return v;
  };
  uint16_t magic = 0;
  std::memcpy(&magic, entry.data(), 2);
  EXPECT_EQ(magic, 880);
  const uint32_t count = u32(2);
  const size_t dataStart = 6 + 12 * static_cast<size_t>(count);
  ASSERT_LE(dataStart, entry.size());

  const ParsedCatalog catalog = ParseCatalog(m_map.Entry("Catalog"));
  std::set<uint32_t> keys;
  int houses = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t key = u32(6 + 12 * i);
    const size_t offset = u32(6 + 12 * i + 4);
    const size_t size = u32(6 + 12 * i + 8);
    keys.insert(key);
    // The record's offset is relative to the start of the data, and its block must lie wholly
    // inside the entry.
    ASSERT_LE(dataStart + offset + size, entry.size());
    std::set<int> numbers;
    size_t at = dataStart + offset;
    const size_t end = at + size;
    // Each house in a block is two floats, latitude then longitude in radians, followed by its
    // number as zero-terminated decimal digits.
    while (at < end) {
      float latitude = 0, longitude = 0;
      std::memcpy(&latitude, entry.data() + at, 4);
      std::memcpy(&longitude, entry.data() + at + 4, 4);
      at += 8;
      const size_t zero = entry.find('\0', at);
      // The number's terminating zero must lie inside this record's block.
      ASSERT_LT(zero, end);
      const std::string number = entry.substr(at, zero - at);
      at = zero + 1;
      ++houses;
      EXPECT_GE(latitude / kRadiansPerDegree, catalog.south);
      EXPECT_LE(latitude / kRadiansPerDegree, catalog.north);
      EXPECT_GE(longitude / kRadiansPerDegree, catalog.west);
      EXPECT_LE(longitude / kRadiansPerDegree, catalog.east);
      ASSERT_FALSE(number.empty());
      EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
      // A house number may appear only once per street.
      EXPECT_TRUE(numbers.insert(std::stoi(number)).second) << "house " << number << " twice";
    }
  }
  const std::vector<uint32_t> streets = StreetFeatures();
  // The record keys must be exactly the street feature indices, so every non-raised street is
  // listed and nothing else.
  EXPECT_EQ(keys, std::set<uint32_t>(streets.begin(), streets.end()));
  EXPECT_EQ(houses, m_map.Summary().houses);
}

TEST(Mapgen, ContentEntryHoldsThePointsOfInterest) {
  GeneratedMap map(kDemoOptions);
  const ParsedCatalog catalog = ParseCatalog(map.Entry("Catalog"));
  std::istringstream lines(map.Entry("poi.txt"));
  std::string line;
  // The first line is the content header, fields split by '|'.
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "1|Points of interest|1251|S52-C:14|82|1");  // a plain point's code
  int points = 0;
  bool cyrillic = false;
  while (std::getline(lines, line)) {
    char name[256] = {};
    double latitude = 0, longitude = 0;
    int glyph = 0;
    // Each point line holds a name of up to 255 bytes, latitude, longitude and glyph; the
    // coordinates here are in degrees and compared with the catalog extent directly.
    ASSERT_EQ(std::sscanf(line.c_str(), "%255[^|]|%lf|%lf|%d", name, &latitude, &longitude, &glyph),
              4)
        << line;
    // Names are stored in code page 1251; at least one must decode to Cyrillic.
    cyrillic = cyrillic || IsCyrillic(platform::DecodeCodePage(1251, name));
    EXPECT_GT(glyph, 32);
    EXPECT_GE(latitude, catalog.south);
    EXPECT_LE(latitude, catalog.north);
    EXPECT_GE(longitude, catalog.west);
    EXPECT_LE(longitude, catalog.east);
    ++points;
  }
  EXPECT_EQ(points, map.Summary().pois);
  EXPECT_TRUE(cyrillic);
}

TEST(Mapgen, EntryDatesAndSubversionFollowTheContent) {
  const std::vector<mapgen::MapEntry> a = mapgen::BuildDemoCity(kSmallOptions);
  const std::vector<mapgen::MapEntry> b = mapgen::BuildDemoCity({6, 12});
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i].name);
    ASSERT_EQ(a[i].name, b[i].name);
    // Years 1980 to 2107 are the range of a DOS date, and an even second fits its two-second
    // resolution; the day stays at or below 28.
    const mapwriter::ArchiveDate& d = a[i].date;
    EXPECT_GE(d.year, 1980);
    EXPECT_LE(d.year, 2107);
    EXPECT_GE(d.month, 1);
    EXPECT_LE(d.month, 12);
    EXPECT_GE(d.day, 1);
    EXPECT_LE(d.day, 28);
    EXPECT_EQ(d.second % 2, 0);
    // Another city has other charts, and they must not look like the old ones.
    if (a[i].bytes != b[i].bytes) {
      EXPECT_NE(a[i].date.DosDateTime(), b[i].date.DosDateTime());
    }
  }
  EXPECT_NE(a[1].bytes, b[1].bytes);  // the routing chart
  // Entry 0 is the catalog; the two seeds must give different subversions, both in 1 to 32767.
  const ParsedCatalog ca = ParseCatalog(a[0].bytes);
  const ParsedCatalog cb = ParseCatalog(b[0].bytes);
  const int sa = std::stoi(ca.keywords.at("#subversion:"));
  EXPECT_NE(sa, std::stoi(cb.keywords.at("#subversion:")));
  EXPECT_GE(sa, 1);
  EXPECT_LE(sa, 32767);
  // The same city again: the same dates.
  const std::vector<mapgen::MapEntry> again = mapgen::BuildDemoCity(kSmallOptions);
  for (size_t i = 0; i < a.size(); ++i)
    EXPECT_EQ(a[i].date.DosDateTime(), again[i].date.DosDateTime());
}

TEST(Mapgen, TwoHashesInOneWalkAreTheHashesOfTwoWalks) {
  std::string bytes;
  // A fixed byte pattern, so every case hashes the same input on each run.
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
  const struct {
    size_t length;
    uint64_t first;
    uint64_t second;
  } cases[] = {{0, mapgen::kHashStart, 7},
               {1, mapgen::kHashStart, mapgen::kHashStart},
               {7, 1, 2},
               {8, 0, ~uint64_t{0}},
               {999, mapgen::HashBytes("date"), 42}};
  for (const auto& c : cases) {
    const std::string_view part(bytes.data(), c.length);
    uint64_t first = c.first;
    uint64_t second = c.second;
    mapgen::HashBytesTwice(part, first, second);
    EXPECT_EQ(first, mapgen::HashBytes(part, c.first)) << c.length;
    EXPECT_EQ(second, mapgen::HashBytes(part, c.second)) << c.length;
  }
}

TEST(Mapgen, EachEntrysDateIsTheHashOfThatEntryAlone) {
  const std::vector<mapgen::MapEntry> entries = mapgen::BuildDemoCity(kSmallOptions);
  ASSERT_FALSE(entries.empty());
  for (const mapgen::MapEntry& entry : entries) {
    // The input is chained: the "date" start, the name, one zero byte, then the content. The zero
    // byte means moving bytes between the name and the content changes the hashed input.
    uint64_t hash = mapgen::HashBytes(entry.name, mapgen::HashBytes("date"));
    hash = mapgen::HashBytes(std::string_view("\0", 1), hash);
    hash = mapgen::HashBytes(entry.bytes, hash);
    EXPECT_EQ(entry.date.DosDateTime(), mapgen::DateFromHash(hash).DosDateTime()) << entry.name;
  }
}

TEST(Mapgen, FailedWriteLeavesThePathAlone) {
  testsupport::TempFolder folder;
  std::string error;
  // The target folder does not exist, so writing must fail with an error and leave no file.
  EXPECT_FALSE(
      mapgen::WriteDemoCity(kSmallOptions, folder.File(u"missing/city.dcm"), nullptr, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(platform::FileExists(folder.File(u"missing/city.dcm")));

  // An existing map is replaced whole.
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"city.dcm"), "old"));
  ASSERT_TRUE(mapgen::WriteDemoCity(kSmallOptions, folder.File(u"city.dcm"), nullptr, &error))
      << error;
  EXPECT_NE(FileBytes(folder.File(u"city.dcm")), "old");
}

TEST(Mapgen, EveryGridSizeBuildsAConsistentCity) {
  // The small and the large end of the range: all streets keep roads and houses.
  for (int grid : {mapgen::kMinGrid, 4, 17}) {
    SCOPED_TRACE(grid);
    // Seed 5 at each grid size; house.street indexes city.streets.
    const mapgen::City city = mapgen::GenerateCity({grid, 5});
    std::vector<int> houses(city.streets.size(), 0);
    for (const mapgen::House& house : city.houses) ++houses[house.street];
    for (size_t s = 0; s < city.streets.size(); ++s) {
      EXPECT_FALSE(city.streets[s].roads.empty()) << platform::Utf16ToUtf8(city.streets[s].name);
      EXPECT_GT(houses[s], 0) << platform::Utf16ToUtf8(city.streets[s].name);
    }
    EXPECT_FALSE(city.bans.empty());
    EXPECT_FALSE(city.pois.empty());
  }
}

}  // namespace

namespace {

// The demo city's jam file: version 4, jammed streets both ways and one way, a street closed
// both ways and one closed one way, nothing expiring.
TEST(DemoJams, VersionFourWithJamsAndClosuresThatNeverExpire) {
  int written = 0;
  // Uses the demo options; written reports how many records the builder wrote.
  const std::string bytes = mapgen::BuildDemoJams(mapgen::CityOptions{10, 1}, &written);
  jJamFile file;
  // Parse returns 1 on success.
  ASSERT_EQ(file.Parse(bytes.data(), bytes.size()), 1);
  EXPECT_EQ(file.Version(), 4);
  ASSERT_EQ(static_cast<int>(file.Count()), written);
  int jammedBoth = 0;
  int jammedOneWay = 0;
  int closedBoth = 0;
  int closedOneWay = 0;
  for (uint32_t i = 0; i < file.Count(); ++i) {
    const jJamRecord& r = file.Records()[i];
    // A zero time means the record never expires.
    EXPECT_EQ(r.timeDays, 0.0);
    EXPECT_GT(r.road, 0);
    // A forward value of 0 means closed, split by whether backward is also 0. A positive forward
    // value means jammed, split by whether backward is positive. Records with a negative forward
    // value are not counted.
    if (r.forward == 0) {
      (r.backward == 0 ? closedBoth : closedOneWay) += 1;
    } else if (r.forward > 0) {
      (r.backward > 0 ? jammedBoth : jammedOneWay) += 1;
    }
  }
  EXPECT_GT(jammedBoth, 0);
  EXPECT_GT(jammedOneWay, 0);
  EXPECT_GT(closedBoth, 0);
  EXPECT_GT(closedOneWay, 0);
}

}  // namespace
