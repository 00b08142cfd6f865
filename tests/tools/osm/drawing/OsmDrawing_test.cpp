// The drawing side of the OpenStreetMap import, driven by a small hand-written OSM XML file: a
// park with a hole, buildings of known and unknown height, a fuel station, a named street in two
// ways, a one-way avenue, a railway and a broken multipolygon. The charts are read back with the
// engine's chart reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/builders/MemoryInStream.h"
#include "tests/support/program/TempFolder.h"
#include "engine/map/chart/jChartKeys.h"
#include "tools/mapgen/osm/drawing/OsmDrawing.h"
#include "tools/mapgen/osm/drawing/OsmStyles.h"
#include "tools/mapgen/osm/OsmBuildings.h"
#include "tools/mapgen/osm/OsmFrame.h"
#include "tools/mapgen/osm/OsmReader.h"

namespace {

using osmimport::OsmDrawingInput;
using osmimport::OsmDrawingOutput;

// Nodes 1 to 4 and 5 to 8 are the outer and inner rings of park relation 200. Nodes 10 to 23 are
// three buildings, each 0.0002 degrees on a side. Ways 120 and 121 meet at node 31 as one named
// street. Way 130 runs 40, 41, 42 and never returns to node 40, so forest relation 201 cannot
// close its ring. Every node lies inside the box that Input() passes as the extent.
constexpr char kFixture[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="hand">
  <node id="1" lat="43.7300" lon="7.4200" version="1"/>
  <node id="2" lat="43.7300" lon="7.4230" version="1"/>
  <node id="3" lat="43.7320" lon="7.4230" version="1"/>
  <node id="4" lat="43.7320" lon="7.4200" version="1"/>
  <node id="5" lat="43.7305" lon="7.4210" version="1"/>
  <node id="6" lat="43.7305" lon="7.4215" version="1"/>
  <node id="7" lat="43.7310" lon="7.4215" version="1"/>
  <node id="8" lat="43.7310" lon="7.4210" version="1"/>
  <node id="10" lat="43.7250" lon="7.4300" version="1"/>
  <node id="11" lat="43.7250" lon="7.4302" version="1"/>
  <node id="12" lat="43.7252" lon="7.4302" version="1"/>
  <node id="13" lat="43.7252" lon="7.4300" version="1"/>
  <node id="14" lat="43.7260" lon="7.4300" version="1"/>
  <node id="15" lat="43.7260" lon="7.4302" version="1"/>
  <node id="16" lat="43.7262" lon="7.4302" version="1"/>
  <node id="17" lat="43.7262" lon="7.4300" version="1"/>
  <node id="18" lat="43.7270" lon="7.4300" version="1"/>
  <node id="19" lat="43.7270" lon="7.4302" version="1"/>
  <node id="22" lat="43.7272" lon="7.4302" version="1"/>
  <node id="23" lat="43.7272" lon="7.4300" version="1"/>
  <node id="20" lat="43.7280" lon="7.4250" version="1">
    <tag k="amenity" v="fuel"/>
    <tag k="name" v="Station Test"/>
  </node>
  <node id="21" lat="43.7282" lon="7.4252" version="1">
    <tag k="amenity" v="parking"/>
  </node>
  <node id="30" lat="43.7350" lon="7.4150" version="1"/>
  <node id="31" lat="43.7350" lon="7.4200" version="1"/>
  <node id="32" lat="43.7350" lon="7.4300" version="1"/>
  <node id="33" lat="43.7240" lon="7.4150" version="1"/>
  <node id="34" lat="43.7240" lon="7.4350" version="1"/>
  <node id="35" lat="43.7380" lon="7.4150" version="1"/>
  <node id="36" lat="43.7380" lon="7.4350" version="1"/>
  <node id="40" lat="43.7230" lon="7.4150" version="1"/>
  <node id="41" lat="43.7230" lon="7.4170" version="1"/>
  <node id="42" lat="43.7235" lon="7.4170" version="1"/>
  <way id="100" version="1">
    <nd ref="1"/><nd ref="2"/><nd ref="3"/><nd ref="4"/><nd ref="1"/>
  </way>
  <way id="101" version="1">
    <nd ref="5"/><nd ref="6"/><nd ref="7"/><nd ref="8"/><nd ref="5"/>
  </way>
  <way id="110" version="1">
    <nd ref="10"/><nd ref="11"/><nd ref="12"/><nd ref="13"/><nd ref="10"/>
    <tag k="building" v="yes"/>
    <tag k="building:levels" v="4"/>
  </way>
  <way id="111" version="1">
    <nd ref="14"/><nd ref="15"/><nd ref="16"/><nd ref="17"/><nd ref="14"/>
    <tag k="building" v="apartments"/>
    <tag k="height" v="25 m"/>
  </way>
  <way id="112" version="1">
    <nd ref="18"/><nd ref="19"/><nd ref="22"/><nd ref="23"/><nd ref="18"/>
    <tag k="building" v="yes"/>
  </way>
  <way id="120" version="1">
    <nd ref="30"/><nd ref="31"/>
    <tag k="highway" v="residential"/>
    <tag k="name" v="Rue Test"/>
  </way>
  <way id="121" version="1">
    <nd ref="31"/><nd ref="32"/>
    <tag k="highway" v="residential"/>
    <tag k="name" v="Rue Test"/>
    <tag k="maxspeed" v="30"/>
  </way>
  <way id="122" version="1">
    <nd ref="33"/><nd ref="34"/>
    <tag k="highway" v="primary"/>
    <tag k="oneway" v="yes"/>
    <tag k="name" v="Avenue Test"/>
  </way>
  <way id="123" version="1">
    <nd ref="35"/><nd ref="36"/>
    <tag k="railway" v="rail"/>
  </way>
  <way id="130" version="1">
    <nd ref="40"/><nd ref="41"/><nd ref="42"/>
  </way>
  <relation id="200" version="1">
    <member type="way" ref="100" role="outer"/>
    <member type="way" ref="101" role="inner"/>
    <tag k="type" v="multipolygon"/>
    <tag k="leisure" v="park"/>
    <tag k="name" v="Parc Test"/>
  </relation>
  <relation id="201" version="1">
    <member type="way" ref="130" role="outer"/>
    <tag k="type" v="multipolygon"/>
    <tag k="landuse" v="forest"/>
  </relation>
</osm>
)";

// One feature as the engine reads it.
struct Found {
  // Stays 0 when the feature has no attribute list, since it is only set from the list.
  uint16_t classCode = 0;
  uint8_t kind = 0;
  // Left at 0 for any feature whose geometry does not target Block2. The park test reads 2 here
  // for its two rings.
  uint32_t subFeatures = 0;  // words of a table-2 block
  std::u16string style;
  std::u16string label;
  // Only the last kMinScale attribute of a feature survives, because each one overwrites the
  // field.
  int32_t minScale = 0;
  // Records only that a colour attribute exists; its value is never read.
  bool hasColour = false;
};

// Parses one chart entry with the engine's own reader and flattens its features for comparison.
// Features are walked from index 1, so index 0 is never reported. A stream that fails to load
// gives an empty vector and also fails the test through the EXPECT.
std::vector<Found> FeaturesOf(const std::string& bytes) {
  testsupport::MemoryInStream stream(bytes);
  jChart chart;
  EXPECT_EQ(chart.ReadStream(stream), kChartOk);
  std::vector<Found> found;
  if (!chart.IsLoaded()) return found;
  for (uint32_t f = 1; f < chart.FeatureCount(); ++f) {
    const jFeature* feature = chart.Feature(f);
    const jAttrList* list = chart.AttrListOf(*feature);
    Found one;
    one.kind = feature->Kind();
    // The sub-feature count comes from the feature's table-2 block, looked up by the feature's
    // index rather than by f.
    if (feature->Geometry().Target() == jGeometryTarget::Block2) {
      one.subFeatures = chart.AttrBlock2(feature->Index())->Count();
    }
    if (list != nullptr) {
      one.classCode = list->ClassCode();
      const jAttribute* attributes = list->Entries(chart);
      for (uint32_t a = 0; a < list->Count(); ++a) {
        // Every key other than the four below is ignored, so tests can only compare style, label,
        // scale and colour presence.
        switch (attributes[a].Key()) {
          case jAttrKey::kStyleText: one.style = AttributeText(attributes[a], chart); break;
          case jAttrKey::kLabelText: one.label = AttributeText(attributes[a], chart); break;
          case jAttrKey::kMinScale: one.minScale = attributes[a].IntValue(); break;
          case jAttrKey::kColour: one.hasColour = true; break;
          default: break;
        }
      }
    }
    found.push_back(one);
  }
  return found;
}

class OsmDrawingTest : public ::testing::Test {
 protected:
  // Writes the fixture to a fresh temporary folder before each test. Tests that need another file
  // overwrite m_path before building. If the write fails, the ASSERT ends SetUp and the test body
  // does not run.
  void SetUp() override {
    m_path = m_folder.NativePath() + "fixture.osm";
    ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(m_path), kFixture));
  }

  // The extent runs north 43.74, west 7.41, south 43.72, east 7.44; the building test confirms the
  // north value. The input holds a pointer to m_frame, so a copy is only usable while this fixture
  // lives. Code page 1252 is the Western page that the label tests expect.
  OsmDrawingInput Input() const {
    OsmDrawingInput input;
    input.path = m_path;
    input.frame = &m_frame;
    input.codePage = 1252;
    input.extent = {43.74, 7.41, 43.72, 7.44};
    return input;
  }

  // The features of every chart of a series ("streets", "streets.2"...), in the order the map
  // pass draws them: by drawing order, the catalog's order within one.
  std::vector<Found> SeriesFeatures(const OsmDrawingOutput& output, const std::string& base) const {
    // Only charts that InSeries accepts are kept, so "streets" collects "streets.2" but neither
    // "streets-mid" nor "streets-far".
    std::vector<const mapgen::CatalogChart*> charts;
    for (const auto& chart : output.charts) {
      if (InSeries(chart.name, base)) charts.push_back(&chart);
    }
    // stable_sort keeps the catalog's order among charts of equal drawOrder, which matches how the
    // map pass draws them.
    std::stable_sort(charts.begin(), charts.end(),
                     [](const auto* a, const auto* b) { return a->drawOrder < b->drawOrder; });
    std::vector<Found> found;
    for (const auto* chart : charts) {
      const std::vector<Found> features = FeaturesOf(Entry(output, chart->name));
      found.insert(found.end(), features.begin(), features.end());
    }
    return found;
  }

  // Matches the base name or the base followed by a dot. For base "houses9", "houses9.4" matches
  // while "houses90" does not.
  static bool InSeries(const std::string& name, const std::string& base) {
    return name == base || name.rfind(base + ".", 0) == 0;
  }

  // Looks up an archive entry's bytes by name. On a miss it records a failure and returns a static
  // empty string, so the returned reference stays valid. FeaturesOf on that empty string then
  // fails its read check as well.
  const std::string& Entry(const OsmDrawingOutput& output, const std::string& name) const {
    for (const auto& entry : output.entries) {
      if (entry.name == name) return entry.bytes;
    }
    ADD_FAILURE() << "no entry " << name;
    static const std::string none;
    return none;
  }

  testsupport::TempFolder m_folder;
  std::string m_path;
  // A member rather than a local, because every OsmDrawingInput built by Input() points at it.
  osmimport::OsmFrame m_frame{43.73, 7.425};
};

TEST_F(OsmDrawingTest, CatalogListsEveryChartWithItsBandOrderHeightAndLayer) {
  OsmDrawingOutput output;
  std::string error;
  ASSERT_TRUE(osmimport::BuildOsmDrawing(Input(), &output, &error)) << error;

  struct Case {
    const char* name;
    int32_t lower;
    int32_t upper;
    int32_t order;
    int32_t areaHeight;
    const char* layer;
    bool stored;  // the charts every close-up frame reads whole need no inflating
  };
  // The bands chain together: the detail band ends at kDetailUpTo, where the middle band starts,
  // and the far band starts at kMiddleUpTo.
  constexpr int32_t kNear = osmimport::kDetailUpTo;
  constexpr int32_t kMiddle = osmimport::kMiddleUpTo;
  const Case cases[] = {
      {"areas", 0, kNear, osmimport::kOrderAreas, 0, "", true},
      {"streets", 0, kNear, osmimport::kOrderStreets, 0, "", true},
      {"areas-mid", kNear, kMiddle, osmimport::kOrderAreas, 0, "", false},
      {"streets-mid", kNear, kMiddle, osmimport::kOrderStreets, 0, "", false},
      {"areas-far", kMiddle, 0, osmimport::kOrderAreas, 0, "", false},
      {"streets-far", kMiddle, 0, osmimport::kOrderStreets, 0, "", false},
      // 4 levels × 3 m; "25 m" is nearest the 27 m class; no height: the default 9 m.
      {"houses12", 0, kNear, osmimport::kOrderBuildings, 12, "Buildings", true},
      {"houses27", 0, kNear, osmimport::kOrderBuildings, 27, "Buildings", true},
      {"houses9", 0, kNear, osmimport::kOrderBuildings, 9, "Buildings", true},
      {"symbols", 0, 50000, osmimport::kOrderSymbols, 0, "Points of interest", false},
  };
  // Every chart belongs to a series; the first of each is named as the series.
  for (const auto& chart : output.charts) {
    // Split charts such as "streets.2" pass through InSeries. The "-mid" and "-far" series need
    // their own cases because InSeries only accepts a dot after the base.
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&](const Case& c) {
      return InSeries(chart.name, c.name);
    })) << chart.name;
  }
  // Each case checks its series' first chart, which carries the bare series name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto it =
        std::find_if(output.charts.begin(), output.charts.end(),
                     [&](const mapgen::CatalogChart& chart) { return chart.name == c.name; });
    ASSERT_NE(it, output.charts.end());
    EXPECT_EQ(it->scaleLower, c.lower);
    EXPECT_EQ(it->scaleUpper, c.upper);
    // A chart of a series cut by place adds its rank to its kind's order.
    EXPECT_GE(it->drawOrder, c.order);
    // Allows a place rank of up to 99 on top of the kind's order before this check fails.
    EXPECT_LT(it->drawOrder, c.order + 100);
    EXPECT_EQ(it->areaHeight, c.areaHeight);
    EXPECT_EQ(it->layer, c.layer);
    // Every listed series must hold at least one feature in its first chart, so no case is met by
    // an empty chart.
    EXPECT_FALSE(FeaturesOf(Entry(output, c.name)).empty());
    const auto entry =
        std::find_if(output.entries.begin(), output.entries.end(),
                     [&](const osmimport::OsmArchiveEntry& e) { return e.name == c.name; });
    ASSERT_NE(entry, output.entries.end());
    // Detail-band charts, which close-up frames read whole, must be stored; the middle, far and
    // symbol charts are deflated.
    EXPECT_EQ(entry->method,
              c.stored ? mapwriter::ArchiveMethod::Stored : mapwriter::ArchiveMethod::Deflated);
  }
  // poi.txt is the only map-info entry, and a later test reads it back.
  EXPECT_EQ(output.mapInfoEntries, std::vector<std::string>{"poi.txt"});
  // The catalog's rules: names within 27 bytes, no flag characters (the routing chart has them).
  for (const auto& chart : output.charts) {
    // Twenty-seven bytes is the limit, hence the strict bound of 28.
    EXPECT_LT(chart.name.size(), 28u);
    EXPECT_EQ(chart.name.find_first_of("@*&"), std::string::npos);
  }
}

TEST_F(OsmDrawingTest, ChartsCarryTheParkWithItsHoleTheBuildingsTheSymbolAndTheNames) {
  OsmDrawingOutput output;
  std::string error;
  ASSERT_TRUE(osmimport::BuildOsmDrawing(Input(), &output, &error)) << error;

  // The park: one area of two rings, after the land it lies on.
  const std::vector<Found> areas = SeriesFeatures(output, "areas");
  const std::u16string parkStyle = osmimport::AreaStyle(osmimport::OsmAreaKind::Park);
  ASSERT_GE(areas.size(), 2u);
  // Land is the first area drawn, so everything else lies on top of it.
  EXPECT_EQ(areas.front().style, osmimport::kLandStyle);
  const auto park = std::find_if(areas.begin(), areas.end(),
                                 [&](const Found& f) { return f.style == parkStyle; });
  ASSERT_NE(park, areas.end());
  EXPECT_EQ(park->classCode, jClassCode::kArea);
  EXPECT_EQ(park->kind, kKindSubFeatures);
  // The two sub-features are relation 200's outer ring (way 100) and inner ring (way 101). The
  // hole is carried inside one area rather than drawn as a second feature.
  EXPECT_EQ(park->subFeatures, 2u);

  // The buildings: one area each, with their wall colour for the 3D pass.
  for (const char* name : {"houses12", "houses27", "houses9"}) {
    const std::vector<Found> houses = FeaturesOf(Entry(output, name));
    ASSERT_EQ(houses.size(), 1u) << name;
    EXPECT_EQ(houses[0].classCode, jClassCode::kArea);
    EXPECT_EQ(houses[0].style, osmimport::kBuildingStyle);
    EXPECT_TRUE(houses[0].hasColour);
  }

  // The fuel station's symbol and name; the unnamed parking has a symbol only; the park's name.
  const std::vector<Found> symbols = SeriesFeatures(output, "symbols");
  std::multiset<std::u16string> styles;
  std::vector<std::u16string> labels;
  // Symbols and labels are separated by class code, and every feature of the symbol series must be
  // a point.
  for (const Found& f : symbols) {
    if (f.classCode == jClassCode::kPointSymbol) styles.insert(f.style);
    if (f.classCode == jClassCode::kTextLabel) labels.push_back(f.label);
    EXPECT_EQ(f.kind, kKindPoint);
  }
  // A multiset, so a symbol drawn twice for the same kind would fail the comparison.
  EXPECT_EQ(styles, (std::multiset<std::u16string>{
                        osmimport::PoiSymbolStyle(osmimport::OsmPoiKind::Fuel),
                        osmimport::PoiSymbolStyle(osmimport::OsmPoiKind::Parking)}));
  EXPECT_EQ(osmimport::PoiSymbolStyle(osmimport::OsmPoiKind::Fuel), u"#fS52-C:14,s55,rb03020");
  // The station's label comes before the park's label, and the unnamed parking adds none.
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"Station Test", u"Parc Test"}));

  // Streets: the residential street's two ways are cased, then cored; its name is one label
  // along both; the avenue carries arrows; the railway its ties.
  const std::vector<Found> streets = SeriesFeatures(output, "streets");
  // The look of a residential line in the detail band; its casing and core styles are the markers
  // searched for below.
  const osmimport::OsmLineLook residential = osmimport::LineLook(
      osmimport::OsmLineKind::Residential, osmimport::OsmBand::Detail, 0, false);
  std::vector<std::u16string> order;
  std::vector<Found> names;
  for (const Found& f : streets) {
    if (f.classCode == jClassCode::kTextLabel) {
      names.push_back(f);
    } else {
      EXPECT_EQ(f.classCode, jClassCode::kLine);
      order.push_back(f.style);
    }
  }
  // The first core is searched from the front and the last casing from the back. Both must exist
  // before their positions are compared.
  const auto firstCore = std::find(order.begin(), order.end(), residential.core);
  const auto lastCasing = std::find(order.rbegin(), order.rend(), residential.casing);
  ASSERT_NE(firstCore, order.end());
  ASSERT_NE(lastCasing, order.rend());
  // This holds when the last casing's index is below the first core's. For the order casing,
  // casing, core, core it compares 2 < 3 and passes; a core placed before any casing fails.
  EXPECT_LT(lastCasing.base() - order.begin(), firstCore - order.begin() + 1);
  // Two cores, one for each of ways 120 and 121, although both carry the same name.
  EXPECT_EQ(std::count(order.begin(), order.end(), residential.core), 2);
  // Only avenue 122 is one-way, so exactly one arrow line is expected.
  EXPECT_EQ(std::count(order.begin(), order.end(), osmimport::OneWayArrowStyle()), 1);
  EXPECT_EQ(std::count(order.begin(), order.end(),
                       osmimport::LineLook(osmimport::OsmLineKind::Railway,
                                           osmimport::OsmBand::Detail, 0, false).core),
            1);
  // The names lie in the squares of their streets: any order.
  std::sort(names.begin(), names.end(),
            [](const Found& a, const Found& b) { return a.label < b.label; });
  // Two labels: the street split over two ways still gets one, and the avenue gets the other.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].label, u"Avenue Test");
  EXPECT_EQ(names[1].label, u"Rue Test");
  // Only the street's label is checked against the street-name scale limit.
  EXPECT_EQ(names[1].minScale, osmimport::kStreetNameLimit);

  // Far out only the avenue and no names.
  for (const Found& f : SeriesFeatures(output, "streets-far")) {
    EXPECT_EQ(f.classCode, jClassCode::kLine);
  }
}

TEST_F(OsmDrawingTest, ContentEntryListsTheNamedPointsAndSkippedReportsTheBrokenMultipolygon) {
  OsmDrawingOutput output;
  std::string error;
  ASSERT_TRUE(osmimport::BuildOsmDrawing(Input(), &output, &error)) << error;
  const std::string& content = Entry(output, "poi.txt");
  // The header line is compared as a whole string.
  EXPECT_EQ(content.substr(0, content.find('\n')), "1|Points of interest|1252|S52-C:14|82|1");
  // Only the named station, at the position its symbol is drawn at (the frame's rounding).
  const std::string line = content.substr(content.find('\n') + 1);
  EXPECT_EQ(line.substr(0, line.find('|')), "Station Test");
  double latitude = 0.0;
  double longitude = 0.0;
  int glyph = 0;
  // sscanf must fill all three fields; otherwise the line's layout differs and the test stops.
  ASSERT_EQ(std::sscanf(line.c_str(), "Station Test|%lf|%lf|%d", &latitude, &longitude, &glyph), 3);
  // The stored position must be within 1e-6 degrees of node 20.
  EXPECT_NEAR(latitude, 43.7280, 1e-6);
  EXPECT_NEAR(longitude, 7.4250, 1e-6);
  EXPECT_EQ(glyph, '7');
  // Two newlines mean the header plus a single point line. The unnamed parking gets no line.
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 2);

  // Accepts a skipped line with the assembly message that starts with '1'. This matches the
  // fixture's single relation whose ring does not close.
  const auto broken = [](const std::string& s) {
    return s.find("multipolygons that could not be assembled") != std::string::npos && s[0] == '1';
  };
  const bool reported = std::any_of(output.skipped.begin(), output.skipped.end(), broken);
  EXPECT_TRUE(reported) << ::testing::PrintToString(output.skipped);
}

TEST_F(OsmDrawingTest, NamesOutsideTheCodePageReadAsTheSearchListsThem) {
  // Builds a copy of the fixture. replace() changes only the first "Rue Test", the one on way 120,
  // so way 121 keeps its Western name.
  std::string fixture = kFixture;
  const std::string from = "Rue Test";
  fixture.replace(fixture.find(from), from.size(), "Улица Тест");  // first way only
  ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(m_path), fixture));
  OsmDrawingOutput output;
  std::string error;
  ASSERT_TRUE(osmimport::BuildOsmDrawing(Input(), &output, &error)) << error;
  // A set, so the label of either way counts toward the check.
  std::set<std::u16string> labels;
  for (const Found& f : SeriesFeatures(output, "streets")) {
    if (f.classCode == jClassCode::kTextLabel) labels.insert(f.label);
  }
  // In the Western page's letters, as the map's other texts store the name.
  EXPECT_TRUE(labels.count(u"Ulitsa Test")) << labels.size();
}

// Two builds of the same input must give entries of the same names, in the same order, with
// identical bytes, and the same skipped report.
TEST_F(OsmDrawingTest, TheSameInputGivesTheSameBytes) {
  OsmDrawingOutput first;
  OsmDrawingOutput second;
  std::string error;
  ASSERT_TRUE(osmimport::BuildOsmDrawing(Input(), &first, &error)) << error;
  ASSERT_TRUE(osmimport::BuildOsmDrawing(Input(), &second, &error)) << error;
  ASSERT_EQ(first.entries.size(), second.entries.size());
  for (size_t i = 0; i < first.entries.size(); ++i) {
    EXPECT_EQ(first.entries[i].name, second.entries[i].name);
    EXPECT_TRUE(first.entries[i].bytes == second.entries[i].bytes) << first.entries[i].name;
  }
  EXPECT_EQ(first.skipped, second.skipped);
}

// The import hands the drawing the relations and nodes its road side read; the drawing must be
// the one a reading of its own gives, byte for byte: the points of interest and places kept from
// the node pass drawn in the file's order (which the point budget spends in), the multipolygons
// assembled, and a file whose ways are out of order read again whole.
TEST_F(OsmDrawingTest, TheRoadSidesPassesGiveTheDrawingOfAReadingOfItsOwn) {
  const std::string text = kFixture;
  // Adds a named village place and a crossing node. The crossing carries a highway tag but is a
  // node, so it adds no road.
  const std::string place =
      "  <node id=\"24\" lat=\"43.7290\" lon=\"7.4260\" version=\"1\">\n"
      "    <tag k=\"place\" v=\"village\"/><tag k=\"name\" v=\"Village Test\"/>\n  </node>\n"
      "  <node id=\"25\" lat=\"43.7291\" lon=\"7.4261\" version=\"1\">\n"
      "    <tag k=\"highway\" v=\"crossing\"/>\n  </node>\n";
  std::string withPlace = text;
  // Inserted before node 30, so the new nodes stay among the other nodes.
  withPlace.insert(withPlace.find("  <node id=\"30\""), place);
  // Way 130 (the forest's ring) first: the ways are not sorted.
  std::string unsorted = withPlace;
  const size_t forest = unsorted.find("  <way id=\"130\"");
  // Adding 7 skips the six characters of "</way>" plus the newline after it, so the cut takes the
  // whole line.
  const size_t forestEnd = unsorted.find("</way>", forest) + 7;
  const std::string forestWay = unsorted.substr(forest, forestEnd - forest);
  unsorted.erase(forest, forestEnd - forest);
  // Way 130 now comes ahead of way 100, so the ways are no longer in id order.
  unsorted.insert(unsorted.find("  <way id=\"100\""), forestWay);

  const struct {
    const char* name;
    const std::string* file;
    uint64_t maxStoredPoints;
    // The cases vary the file, the point budget and whether the passes were filled. A budget of 12
    // runs out part way, while 60,000,000 is never reached.
    bool fed;  // the road side's passes ran over the file first
  } kCases[] = {
      {"sorted", &withPlace, 60'000'000, true},
      {"point budget spent part way", &withPlace, 12, true},
      {"ways out of order", &unsorted, 60'000'000, true},
      {"passes never fed", &withPlace, 60'000'000, false},
  };
  // Each case first builds from a reading of its own, then builds again with the shared passes.
  // Both builds must match entry for entry.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(m_path), *c.file));
    OsmDrawingInput input = Input();
    input.maxStoredPoints = c.maxStoredPoints;
    input.scratchFolder = m_folder.NativePath();
    OsmDrawingOutput own;
    std::string error;
    ASSERT_TRUE(osmimport::BuildOsmDrawing(input, &own, &error)) << error;

    osmimport::OsmDrawingPasses passes(m_folder.NativePath());
    // Reads the file as the road side does, filling the passes through read.drawing. Ways 120, 121
    // and 122 are its three highway ways; the railway is not one.
    if (c.fed) {
      osmimport::OsmReadOptions read;
      read.drawing = &passes;
      osmimport::OsmData roads;
      ASSERT_TRUE(osmimport::ReadOsmFile(m_path, read, &roads, &error)) << error;
      EXPECT_EQ(roads.roads.size(), 3u);
    }
    // The passes are handed over even when they were never filled, and that build must still match
    // the plain reading.
    input.passes = &passes;
    OsmDrawingOutput shared;
    ASSERT_TRUE(osmimport::BuildOsmDrawing(input, &shared, &error)) << error;

    ASSERT_EQ(own.entries.size(), shared.entries.size());
    for (size_t i = 0; i < own.entries.size(); ++i) {
      EXPECT_EQ(own.entries[i].name, shared.entries[i].name);
      EXPECT_TRUE(own.entries[i].bytes == shared.entries[i].bytes) << own.entries[i].name;
    }
    EXPECT_EQ(own.skipped, shared.skipped);
    EXPECT_EQ(own.notes, shared.notes);
    EXPECT_EQ(own.summary, shared.summary);
    const bool spent = std::any_of(own.skipped.begin(), own.skipped.end(), [](const auto& line) {
      return line.find("point budget") != std::string::npos;
    });
    // The point-budget report must appear exactly when the budget is the small one.
    EXPECT_EQ(spent, c.maxStoredPoints < 100);
    // Only the file with ways out of order produces notes.
    EXPECT_EQ(own.notes.empty(), c.file != &unsorted);
  }
}

TEST_F(OsmDrawingTest, AChartThatWouldOverflowIsSplitIntoChartsThatFit) {
  OsmDrawingInput input = Input();
  // A 400-byte body limit forces the detail street series to split over several charts.
  input.limits.maxBodyBytes = 400;  // a few ways per chart
  OsmDrawingOutput output;
  std::string error;
  ASSERT_TRUE(osmimport::BuildOsmDrawing(input, &output, &error)) << error;
  std::vector<std::string> streets;
  size_t lines = 0;
  for (const auto& chart : output.charts) {
    // Keeps only the detail series, "streets" and its dotted parts. Names containing '-' belong to
    // the middle and far bands.
    if (chart.name.rfind("streets", 0) != 0 || chart.name.find("-") != std::string::npos) continue;
    streets.push_back(chart.name);
    const std::string& bytes = Entry(output, chart.name);
    for (const Found& f : FeaturesOf(bytes)) lines += f.classCode == jClassCode::kLine;
    // A split chart keeps its series' band.
    EXPECT_EQ(chart.scaleUpper, osmimport::kDetailUpTo);
  }
  // The split must produce at least two charts: "streets" first, then "streets.2".
  ASSERT_GE(streets.size(), 2u);
  EXPECT_EQ(streets[0], "streets");
  EXPECT_EQ(streets[1], "streets.2");
  // Nothing lost: two casings and two cores of the street, the avenue's casing, core and
  // arrows, the railway's casing and core.
  EXPECT_EQ(lines, 9u);
}

// A map that would take more charts than an archive should hold is cut into wider squares,
// losing nothing, and says so.
TEST_F(OsmDrawingTest, TooManyChartsWidenTheSquares) {
  OsmDrawingInput input = Input();
  // 100-metre squares for places and buildings give the most charts this fixture can produce.
  input.limits.placeTileMetres = 100.0;
  input.limits.buildingTileMetres = 100.0;
  OsmDrawingOutput fine;
  std::string error;
  ASSERT_TRUE(osmimport::BuildOsmDrawing(input, &fine, &error)) << error;
  // One chart fewer than the fine build needs, so the builder has to widen its squares.
  input.limits.maxCharts = fine.charts.size() - 1;
  OsmDrawingOutput wider;
  ASSERT_TRUE(osmimport::BuildOsmDrawing(input, &wider, &error)) << error;
  EXPECT_LE(wider.charts.size(), input.limits.maxCharts);
  const bool noted = std::any_of(wider.notes.begin(), wider.notes.end(), [](const std::string& n) {
    return n.find("squares, to stay within") != std::string::npos;
  });
  EXPECT_TRUE(noted) << ::testing::PrintToString(wider.notes);
  // The widened build must carry as many features per series as the fine one.
  for (const char* series : {"areas", "streets", "streets-far", "symbols"}) {
    EXPECT_EQ(SeriesFeatures(wider, series).size(), SeriesFeatures(fine, series).size()) << series;
  }
}

// Each building chart's catalog extent holds its building, however small its square.
TEST_F(OsmDrawingTest, BuildingChartsAreListedOverTheirBuildings) {
  // 1000 and 20 metres cut buildings into squares, while 0 uses no squares.
  for (const double tileMetres : {1000.0, 20.0, 0.0}) {
    SCOPED_TRACE(tileMetres);
    OsmDrawingInput input = Input();
    input.limits.buildingTileMetres = tileMetres;
    OsmDrawingOutput output;
    std::string error;
    ASSERT_TRUE(osmimport::BuildOsmDrawing(input, &output, &error)) << error;
    // The corners of the three buildings, each in a class of its own.
    const std::map<std::string, std::pair<double, double>> southWest = {
        {"houses12", {43.7250, 7.4300}},
        {"houses27", {43.7260, 7.4300}},
        {"houses9", {43.7270, 7.4300}}};
    for (const auto& building : southWest) {
      const std::string& name = building.first;  // a plain name: lambdas capture it
      const std::pair<double, double>& corner = building.second;
      SCOPED_TRACE(name);
      const auto it =
          std::find_if(output.charts.begin(), output.charts.end(),
                       [&](const mapgen::CatalogChart& chart) { return chart.name == name; });
      ASSERT_NE(it, output.charts.end());
      // Each building spans 0.0002 degrees from its south-west corner, so the extent must strictly
      // enclose the corner and the opposite corner.
      EXPECT_LT(it->extent.south, corner.first);
      EXPECT_GT(it->extent.north, corner.first + 0.0002);
      EXPECT_LT(it->extent.west, corner.second);
      EXPECT_GT(it->extent.east, corner.second + 0.0002);
      if (tileMetres == 0.0) {
        // Without squares the chart is unbounded, so its catalog extent falls back to the map's
        // north edge.
        EXPECT_DOUBLE_EQ(it->extent.north, 43.74);  // the map's
      }
    }
  }
}

// The buildings of a class are cut into squares by the middle of their outer ring's box: one
// chart a square (rows, then columns), its buildings in the data's order, bounded by its square
// and its buildings; without squares one chart holds them all, unbounded.
TEST(OsmBuildingTiles, EachSquareIsAChartBoundedByItsSquareAndItsBuildings) {
  const osmimport::OsmFrame frame{43.73, 7.425};
  // Chart coordinates are projected over the same box that Input() uses.
  const mapwriter::ChartProjection projection =
      frame.ChartProjection(frame.ToChart(43.74, 7.41), frame.ToChart(43.72, 7.44));
  // Builds a square building as one closed ring that returns to its first point.
  const auto building = [](int32_t x, int32_t y, int32_t side) {
    osmimport::DrawnBuilding b;
    b.rings = {{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}};
    return b;
  };
  osmimport::OsmDrawingData data;
  data.buildings = {building(100, 100, 50),   // square (0, 0)
                    building(2500, 100, 50),  // (0, 2)
                    building(900, 900, 300),  // middle 1050: (1, 1), reaching into (0, 0)
                    building(-300, 200, 40),  // (0, -1)
                    building(600, 600, 20)};  // (0, 0)
  struct Case {
    const char* name;
    size_t buildings;
    mapwriter::ChartPoint min;
    mapwriter::ChartPoint max;
  };
  // With 1000-unit squares, a square's index is its middle divided by 1000, rounded down.
  // Building(-300, 200, 40) has its middle at x -280, giving column -1. Row 0 comes first, in
  // columns -1, 0 and 2, then row 1. "houses9.4" covers square (1, 1), 1000 to 2000. Its building
  // starts at 900, so the bound reaches down to 900.
  const Case cases[] = {{"houses9", 1, {-1000, 0}, {0, 1000}},
                        {"houses9.2", 2, {0, 0}, {1000, 1000}},
                        {"houses9.3", 1, {2000, 0}, {3000, 1000}},
                        {"houses9.4", 1, {900, 900}, {2000, 2000}}};
  std::vector<osmimport::BuildingSeries> series;
  osmimport::BuildingChartsSummary summary;
  // The final argument is the square size. The data has no heights, so all five buildings fall
  // into the single 9 m series.
  ASSERT_TRUE(osmimport::WriteBuildingCharts(data, projection, {}, 1000, &series, &summary));
  ASSERT_EQ(series.size(), 1u);
  ASSERT_EQ(series[0].charts.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const osmimport::SeriesChart& chart = series[0].charts[i];
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(chart.name, cases[i].name);
    // Square (0, 0) holds two buildings, those at 100 and 600. The building at 900 reaches into
    // that square but is counted in square (1, 1), where its middle lies.
    EXPECT_EQ(FeaturesOf(chart.bytes).size(), cases[i].buildings);
    EXPECT_TRUE(chart.bounded);
    EXPECT_EQ(chart.min.x, cases[i].min.x);
    EXPECT_EQ(chart.min.y, cases[i].min.y);
    EXPECT_EQ(chart.max.x, cases[i].max.x);
    EXPECT_EQ(chart.max.y, cases[i].max.y);
  }
  EXPECT_EQ(summary.buildings, 5);

  std::vector<osmimport::BuildingSeries> whole;
  // A square size of 0 puts all five buildings in one unbounded chart that keeps the series' bare
  // name.
  ASSERT_TRUE(osmimport::WriteBuildingCharts(data, projection, {}, 0, &whole, &summary));
  ASSERT_EQ(whole.size(), 1u);
  ASSERT_EQ(whole[0].charts.size(), 1u);
  EXPECT_EQ(whole[0].charts[0].name, "houses9");
  EXPECT_FALSE(whole[0].charts[0].bounded);
  EXPECT_EQ(FeaturesOf(whole[0].charts[0].bytes).size(), 5u);
}

TEST_F(OsmDrawingTest, AFileThatIsNotOsmFailsWithAReason) {
  // Truncated XML must fail with a non-empty reason rather than yield an empty drawing.
  ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(m_path), "<osm><node id="));
  OsmDrawingOutput output;
  std::string error;
  EXPECT_FALSE(osmimport::BuildOsmDrawing(Input(), &output, &error));
  EXPECT_FALSE(error.empty());

  OsmDrawingInput missing = Input();
  // For a file that does not exist, the reason must name the file.
  missing.path = m_folder.NativePath() + "none.osm.pbf";
  EXPECT_FALSE(osmimport::BuildOsmDrawing(missing, &output, &error));
  EXPECT_NE(error.find("none.osm.pbf"), std::string::npos);
}

}  // namespace

namespace {

// Streets and points named in four scripts, drawn for a Western and for a Cyrillic map: the
// labels and the points' lines hold the page's nearest letters, never a '?'.
TEST_F(OsmDrawingTest, NamesOutsideTheCodePageAreStoredInItsNearestLetters) {
  // Four names written with Polish, Hungarian, Russian and Serbian letters outside the Western
  // page.
  const char* const names[] = {"ulica Łódzka", "Kőris utca", "улица Королёва", "Улица Ђорђа"};
  std::string xml = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n";
  // For each name i, nodes id and id1 form a residential way carrying that name, and node id2 is a
  // fuel station with the same name. Rows step 0.002 degrees north from 43.7250.
  for (int i = 0; i < 4; ++i) {
    const std::string lat = std::to_string(43.7250 + 0.002 * i);
    const std::string id = std::to_string(10 * (i + 1));
    xml += " <node id='" + id + "' lat='" + lat + "' lon='7.4200'/>\n";
    xml += " <node id='" + id + "1' lat='" + lat + "' lon='7.4300'/>\n";
    xml += " <node id='" + id + "2' lat='" + lat +
           "' lon='7.4250'><tag k='amenity' v='fuel'/>"
           "<tag k='name' v='" +
           names[i] + "'/></node>\n";
    xml += " <way id='" + id + "'><nd ref='" + id + "'/><nd ref='" + id +
           "1'/>"
           "<tag k='highway' v='residential'/><tag k='name' v='" +
           names[i] + "'/></way>\n";
  }
  xml += "</osm>\n";
  const std::string path = m_folder.NativePath() + "scripts.osm";
  ASSERT_TRUE(platform::WriteFileAtomically(platform::Utf8ToUtf16(path), xml));
  const struct {
    int codePage;
    std::vector<std::u16string> stored;  // in the order of names, sorted below
  } pages[] = {
      {1252, {u"ulica Lódzka", u"Koris utca", u"ulitsa Koroleva", u"Ulica Dorda"}},
      {1251, {u"ulica Lodzka", u"Koris utca", u"улица Королёва", u"Улица Ђорђа"}},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.codePage);
    OsmDrawingInput input = Input();
    input.path = path;
    input.codePage = page.codePage;
    OsmDrawingOutput output;
    std::string error;
    ASSERT_TRUE(osmimport::BuildOsmDrawing(input, &output, &error)) << error;
    std::vector<std::u16string> expected = page.stored;
    std::sort(expected.begin(), expected.end());
    std::vector<std::u16string> labels;
    for (const Found& f : SeriesFeatures(output, "streets")) {
      if (f.classCode == jClassCode::kTextLabel) labels.push_back(f.label);
    }
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, expected);
    std::vector<std::u16string> points;
    const std::string& content = Entry(output, "poi.txt");
    // Walks each line after the header, stopping at the trailing newline, and keeps the text
    // before its first '|'. That is the point's name, decoded with the map's own page.
    for (size_t at = content.find('\n'); at != std::string::npos && at + 1 < content.size();
         at = content.find('\n', at + 1)) {
      const std::string line = content.substr(at + 1, content.find('|', at + 1) - at - 1);
      points.push_back(platform::DecodeCodePage(page.codePage, line));
    }
    std::sort(points.begin(), points.end());
    // The point names must hold the same letters as the street labels, since both sides store the
    // same names.
    EXPECT_EQ(points, expected);
  }
}

}  // namespace
