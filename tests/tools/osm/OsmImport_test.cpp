// The OpenStreetMap import of a small hand-written town (data/grid-town.osm, drawn in its
// header): the routing chart's features and split roads, the road graph the engine builds from
// it (a one-way street, a roundabout, a "no_left_turn" and an "only_straight_on" with the
// detours they force), the address entry as the engine's address lookup reads it, the catalog,
// the report of what was left out, the same bytes on every run, and files no map maker meant
// (ids at the ends of their range, line breaks inside names).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/geometry/jProjection.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jAddress.h"
#include "engine/map/jArchive.h"
#include "engine/map/jCatalog.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jInStream.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/HeadlessContext.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/MapgenOptions.h"
#include "tools/mapgen/osm/OsmCodePage.h"
#include "tools/mapgen/osm/OsmReader.h"
#include "tools/mapgen/osm/OsmImport.h"
#include "tools/route/RouteTool.h"

namespace {

// Attribute keys and class codes as the chart's attribute lists carry them. RoadFeatures and the
// restriction test find and read lists by these values, so each must equal the value the import
// writes for that key or class.
constexpr uint16_t kKeyName = 102;
constexpr uint16_t kKeyKind = 148;
constexpr uint16_t kKeyMinScale = 133;
constexpr uint16_t kKeyRoadType = 1697;
constexpr uint16_t kKeyRoadKind = 1698;
constexpr uint16_t kKeySpeed = 1699;
// A feature whose attribute list has this class code counts as a road in RoadFeatures. Lists with
// kClassNotDrawn are read as turn bans in the restriction test.
constexpr uint16_t kClassRoad = 1700;
constexpr uint16_t kClassNotDrawn = 1659;

// OSM_TEST_DATA_DIR comes from the build as a string literal. The same path feeds every import of
// the town, including the unsorted copy made from it.
const std::string kTown = std::string(OSM_TEST_DATA_DIR) + "/grid-town.osm";

// The town's nodes, as in the file.
struct Node {
  int id;
  double lat;
  double lon;
};
// These coordinates must equal the file's. ChartPointOf projects them, and RoadBetween and RoadVia
// compare the result with the stored points exactly. In a grid row, nodes lie 0.0014 degrees of
// longitude apart, for example 110 at 7.4200 and 111 at 7.4214.
constexpr Node kNodes[] = {
    {110, 43.7300, 7.4200}, {111, 43.7300, 7.4214}, {112, 43.7300, 7.4228},
    {113, 43.7300, 7.4242}, {120, 43.7310, 7.4200}, {121, 43.7310, 7.4214},
    {122, 43.7310, 7.4228}, {123, 43.7310, 7.4242}, {130, 43.7320, 7.4200},
    {131, 43.7320, 7.4214}, {132, 43.7320, 7.4228}, {133, 43.7320, 7.4242},
    {134, 43.7326, 7.4242}, {201, 43.7310, 7.4256}, {202, 43.7306, 7.4262},
    {203, 43.7310, 7.4268}, {204, 43.7314, 7.4262}, {205, 43.7310, 7.4282},
};

// A linear search over kNodes. An unknown id records a test failure but still returns node 110, so
// the caller goes on and reports its own mismatch instead of crashing.
const Node& NodeOf(int id) {
  for (const Node& n : kNodes) {
    if (n.id == id) return n;
  }
  ADD_FAILURE() << "no node " << id;
  return kNodes[0];
}

// A road object travelled one way: reversed when against its point order.
struct Part {
  // Object index 0 is never produced by the searches below, because they start at 1. A default
  // Part therefore stands for a road that was not found.
  uint32_t object = 0;
  bool reversed = false;
  // Orders by object, then by direction, so std::set<Part> can hold both directions of one object
  // as two entries.
  bool operator<(const Part& o) const {
    return object != o.object ? object < o.object : reversed < o.reversed;
  }
  bool operator==(const Part& o) const { return object == o.object && reversed == o.reversed; }
};

// hasKind and minScale are kept apart from the values because Text gives an empty string and Int
// gives 0 for a missing key. Without them an absent key could not be told from an empty or zero
// one.
struct RoadFeature {
  std::u16string name;
  bool hasKind = false;
  std::u16string kind;
  std::optional<int32_t> minScale;
  int32_t roadKind = 0;
  int32_t speed = 0;
  int32_t type = 0;
  std::vector<Part> parts;
};

// Gives an empty string when the key is missing or its attribute has no text. Callers that must
// tell these cases apart check Find themselves.
std::u16string Text(const jAttrList* list, uint16_t key, const jChart& chart) {
  const jAttribute* a = list->Find(key, chart);
  const char16_t* text = a != nullptr ? a->TextValue(chart) : nullptr;
  return text != nullptr ? std::u16string(text) : std::u16string();
}

// Gives 0 for a missing key, so 0 here may mean absent or zero.
int32_t Int(const jAttrList* list, uint16_t key, const jChart& chart) {
  const jAttribute* a = list->Find(key, chart);
  return a != nullptr ? a->IntValue() : 0;
}

// A feature has parts only when its geometry targets an attribute block. Each word of the block
// names one object and whether the feature runs against its point order. Any other geometry yields
// an empty list.
std::vector<Part> Parts(const jChart& chart, const jFeature& feature) {
  std::vector<Part> parts;
  if (feature.Geometry().Target() != jGeometryTarget::Block) return parts;
  const jAttrBlock* block = chart.AttrBlock(feature.Index());
  for (uint32_t i = 0; i < block->Count(); ++i) {
    const jRefWord word = block->Word(i, chart);
    parts.push_back({word.Index(), word.Reversed()});
  }
  return parts;
}

// Converts the node's degrees to radians, projects them with the chart's own projection and rounds
// to the nearest integer. Callers compare the result with stored points using exact equality, so a
// match needs the same rounded value.
jPoint ChartPointOf(const jChart& chart, int node) {
  const Node& n = NodeOf(node);
  jPointD pixel;
  EXPECT_TRUE(
      chart.Projection()->Forward(n.lat * kRadiansPerDegree, n.lon * kRadiansPerDegree, pixel));
  return {static_cast<int32_t>(std::lround(pixel.x)), static_cast<int32_t>(std::lround(pixel.y))};
}

bool Same(jPoint a, jPoint b) { return a.x == b.x && a.y == b.y; }

// The object that runs between two nodes, travelled from the first to the second.
Part RoadBetween(const jChart& chart, int from, int to) {
  const jPoint a = ChartPointOf(chart, from);
  const jPoint b = ChartPointOf(chart, to);
  // Object 0 is skipped, as in every object loop here. The first object whose two ends are the two
  // nodes wins, in either direction.
  for (uint32_t i = 1; i < chart.ObjectCount(); ++i) {
    const jObjectRecord* object = chart.Object(i);
    const jPoint first = object->PointAt(0, chart);
    const jPoint last = object->PointAt(object->PointCount() - 1, chart);
    if (Same(first, a) && Same(last, b)) return {i, false};
    // Ends swapped means the object runs from `to` back to `from`, so travelling from `from` goes
    // against its points.
    if (Same(first, b) && Same(last, a)) return {i, true};
  }
  ADD_FAILURE() << "no road from " << from << " to " << to;
  return {};
}

// Of the objects between two nodes, the one that passes a third.
Part RoadVia(const jChart& chart, int from, int via, int to) {
  const jPoint a = ChartPointOf(chart, from);
  const jPoint m = ChartPointOf(chart, via);
  const jPoint b = ChartPointOf(chart, to);
  for (uint32_t i = 1; i < chart.ObjectCount(); ++i) {
    const jObjectRecord* object = chart.Object(i);
    const uint32_t count = object->PointCount();
    bool passes = false;
    // Only interior points are checked, so the via node must lie strictly between the ends. This
    // is what tells the roundabout's two halves apart, since both run between 201 and 203.
    for (uint32_t p = 1; p + 1 < count; ++p) passes = passes || Same(object->PointAt(p, chart), m);
    if (!passes) continue;
    const jPoint first = object->PointAt(0, chart);
    const jPoint last = object->PointAt(count - 1, chart);
    if (Same(first, a) && Same(last, b)) return {i, false};
    if (Same(first, b) && Same(last, a)) return {i, true};
  }
  ADD_FAILURE() << "no road from " << from << " by " << via << " to " << to;
  return {};
}

// The route tool's path (finish first; -r is road r along its points) in travel order.
std::vector<Part> TravelOrder(const std::vector<int32_t>& path) {
  std::vector<Part> parts;
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    // The path lists the finish first, so it is walked backwards. A negative entry is travelled
    // along its points and a positive one against them. For example, {5, -3} becomes {object 3
    // forward, object 5 reversed}.
    parts.push_back({static_cast<uint32_t>(std::abs(*it)), *it > 0});
  }
  return parts;
}

// True only when `from` is directly followed by `to`, that is, the route makes that very turn.
bool TurnsFromInto(const std::vector<Part>& travel, Part from, Part to) {
  for (size_t i = 1; i < travel.size(); ++i) {
    if (travel[i - 1] == from && travel[i] == to) return true;
  }
  return false;
}

uint32_t U32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // Little-endian: the bytes 01 00 00 00 at `at` give 1. The caller must ensure that at + 3 is
  // within the string.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// Every house number of an "address" entry: u16 880, u32 n, n x (key, offset, size), then per
// house two floats and a zero-ended number.
std::multiset<std::string> HouseNumbers(const std::string& entry) {
  std::multiset<std::string> numbers;
  // The first two bytes form a little-endian 16-bit value, and the header needs at least those two
  // plus the 4-byte count.
  if (entry.size() < 6 || (static_cast<uint8_t>(entry[0]) | static_cast<uint8_t>(entry[1]) << 8) != 880) {
    ADD_FAILURE() << "not an address entry";
    return numbers;
  }
  const uint32_t count = U32(entry, 2);
  // Records start at byte 6 and take 12 bytes each: key, offset, size, each 4 bytes. With count 2,
  // data begins at 6 + 24 = 30, and each record's offset counts from there.
  const size_t data = 6 + 12 * size_t{count};
  for (uint32_t r = 0; r < count; ++r) {
    size_t at = data + U32(entry, 6 + 12 * r + 4);
    const size_t end = at + U32(entry, 6 + 12 * r + 8);
    // Each house starts with 8 bytes of two floats. The loop stops once fewer than the floats plus
    // one byte remain in the record's span.
    while (at + 8 < end) {
      // The number runs up to its zero byte, and the next house starts right after it.
      const size_t zero = entry.find('\0', at + 8);
      numbers.insert(entry.substr(at + 8, zero - at - 8));
      at = zero + 1;
    }
  }
  return numbers;
}

class GridTown : public ::testing::Test {
 protected:
  // Debug output is silenced for the import. The import must succeed before the archive can be
  // opened, and the archive must be open before the "roads" chart can be loaded from it, so each
  // step is asserted.
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    osmimport::OsmImportOptions options;
    options.input = kTown;
    options.router = true;
    std::string error;
    ASSERT_TRUE(osmimport::ImportOsm(options, m_folder.File(u"town.dcm"), &m_summary, &error))
        << error;
    m_archive = jOpenArchive(m_folder.File(u"town.dcm"));
    ASSERT_NE(m_archive, nullptr);
    m_chart = std::make_unique<jUpdatableChart>();
    ASSERT_EQ(m_chart->LoadFromArchive(m_archive, "roads", m_folder.File(u"town.dcm").c_str()),
              kChartOk);
  }
  void TearDown() override {
    // Closes the archive that SetUp opened and restores the default debug output sink.
    jCloseArchive(m_archive);
    platform::SetDebugOutputSink({});
  }

  std::string Entry(const std::string& name) const {
    jArchiveInStream stream(m_archive, name, m_folder.File(u"town.dcm"));
    if (!stream.IsOpen()) return {};
    // The buffer is sized to the entry's uncompressed size and filled by one read. A missing entry
    // or a failed read gives an empty string, just as an empty entry does.
    std::string bytes(stream.EntryInfo().uncompressedSize, '\0');
    if (!bytes.empty() && !stream.Read(static_cast<uint32_t>(bytes.size()), bytes.data())) return {};
    return bytes;
  }

  std::vector<RoadFeature> RoadFeatures() const {
    std::vector<RoadFeature> features;
    const jChart& chart = *m_chart;
    // Feature 0 is skipped. The features come back in chart order, which the name-order test
    // relies on.
    for (uint32_t f = 1; f < chart.FeatureCount(); ++f) {
      const jFeature* feature = chart.Feature(f);
      const jAttrList* list = chart.AttrListOf(*feature);
      if (list == nullptr || list->ClassCode() != kClassRoad) continue;
      RoadFeature road;
      road.name = Text(list, kKeyName, chart);
      road.hasKind = list->Find(kKeyKind, chart) != nullptr;
      road.kind = Text(list, kKeyKind, chart);
      if (list->Find(kKeyMinScale, chart) != nullptr) road.minScale = Int(list, kKeyMinScale, chart);
      road.roadKind = Int(list, kKeyRoadKind, chart);
      road.speed = Int(list, kKeySpeed, chart);
      road.type = Int(list, kKeyRoadType, chart);
      road.parts = Parts(chart, *feature);
      features.push_back(road);
    }
    return features;
  }

  // The route tool opens the map by folder and name. The name "town" matches the file that SetUp
  // writes into m_folder. Failure is recorded but still returns the empty result, so the caller's
  // length checks also fail.
  routetool::RouteResult Route(double fromLat, double fromLon, double toLat, double toLon) {
    routetool::RouteOptions options;
    options.folder = m_folder.NativePath();
    options.map = "town";
    options.fromLatDeg = fromLat;
    options.fromLonDeg = fromLon;
    options.toLatDeg = toLat;
    options.toLonDeg = toLon;
    routetool::RouteResult result;
    std::string error;
    EXPECT_TRUE(routetool::FindRoute(options, result, error)) << error;
    return result;
  }

  // m_summary is filled by the import in SetUp. m_archive stays null until the import succeeds.
  testsupport::ScopedProgramFolder m_folder;
  osmimport::OsmImportSummary m_summary;
  jArchiveHandle m_archive = nullptr;
  std::unique_ptr<jUpdatableChart> m_chart;
};

TEST_F(GridTown, StreetsAreSplitAtEveryCrossingAndGroupedByWhatTheGraphReads) {
  const jChart& chart = *m_chart;
  struct Expected {
    std::u16string name;
    int32_t roadKind;
    int32_t speed;
    int32_t type;
    std::vector<std::pair<int, int>> parts;  // node to node along the object
  };
  // Expected features, keyed by name and speed. Speed 32 comes from a 20 mph limit, since 20 ×
  // 1.609 ≈ 32.2 km/h. Part pairs give node-to-node pieces along each object.
  const std::vector<Expected> expected = {
      {u"Avenue \u00C9mile", 1, 30, 0, {{123, 201}}},
      {u"Boulevard Est", 1, 60, 0, {{113, 123}, {123, 133}}},  // RU:urban
      {u"Place Ronde", 2, 60, 1, {{201, 203}, {203, 201}}},
      {u"Route Zeta", 1, 50, 0, {{203, 205}}},
      {u"Rue Alpha", 1, 30, 0, {{120, 121}, {121, 122}}},
      {u"Rue Alpha", 1, 32, 0, {{122, 123}}},  // 20 mph
      {u"Rue Beta", 1, 30, 0, {{111, 121}, {121, 131}}},
      {u"Rue Delta", 1, 30, 0, {{110, 111}, {111, 112}, {112, 113}}},
      {u"Rue Epsilon", 1, 30, 0, {{130, 131}, {131, 132}, {132, 133}}},
      {u"Rue Gamma", 2, 30, 0, {{132, 122}, {122, 112}}},
      {u"Rue Ouest", 1, 30, 0, {{110, 120}, {120, 130}}},
      {u"", 1, 15, 2, {{133, 134}}},  // the unnamed service road
  };
  // The count check ensures that no road feature appears beyond the listed ones.
  std::vector<RoadFeature> features = RoadFeatures();
  ASSERT_EQ(features.size(), expected.size());
  size_t partCount = 0;
  for (const Expected& e : expected) {
    SCOPED_TRACE(platform::Utf16ToUtf8(e.name) + " " + std::to_string(e.speed));
    // Rue Alpha has two features that differ only in speed, so the name alone cannot pick one.
    const auto it = std::find_if(features.begin(), features.end(), [&](const RoadFeature& f) {
      return f.name == e.name && f.speed == e.speed;
    });
    ASSERT_NE(it, features.end());
    EXPECT_EQ(it->roadKind, e.roadKind);
    EXPECT_EQ(it->type, e.type);
    // The unnamed service road carries neither the kind key nor the minimum-scale key. Every named
    // road has kind "#" and minimum scale 0.
    if (e.name.empty()) {
      EXPECT_FALSE(it->hasKind);
      EXPECT_FALSE(it->minScale.has_value());
    } else {
      EXPECT_EQ(it->kind, u"#");
      EXPECT_EQ(it->minScale, 0);
    }
    std::set<Part> parts(it->parts.begin(), it->parts.end());
    // The roundabout's two halves meet at 201 and 203: find them by their middle nodes.
    if (e.type == 1) {
      EXPECT_EQ(it->parts.size(), 2u);
      partCount += 2;
      continue;
    }
    std::set<Part> want;
    // The pieces listed in `expected` are each followed along their points, so every wanted Part
    // is forward.
    for (const auto& [from, to] : e.parts) want.insert({RoadBetween(chart, from, to).object, false});
    EXPECT_EQ(parts, want);
    partCount += it->parts.size();
  }
  // One object per piece, and no piece passes through another's end.
  EXPECT_EQ(chart.ObjectCount(), partCount + 1);
  // The ends of every object are collected. No interior point may equal any of them, which shows
  // that each street was split wherever another object starts or ends.
  std::set<std::pair<int32_t, int32_t>> ends;
  for (uint32_t i = 1; i < chart.ObjectCount(); ++i) {
    const jObjectRecord* object = chart.Object(i);
    for (uint32_t p : {0u, object->PointCount() - 1}) {
      ends.insert({object->PointAt(p, chart).x, object->PointAt(p, chart).y});
    }
  }
  for (uint32_t i = 1; i < chart.ObjectCount(); ++i) {
    const jObjectRecord* object = chart.Object(i);
    for (uint32_t p = 1; p + 1 < object->PointCount(); ++p) {
      const jPoint point = object->PointAt(p, chart);
      EXPECT_EQ(ends.count({point.x, point.y}), 0u) << "object " << i << " point " << p;
    }
  }
}

// The address index lists a chart's names merged as one run when its features come in name
// order (upper-cased, unit by unit): the unnamed first, and groups of one name in their order.
TEST_F(GridTown, RoadFeaturesAreNumberedInNameOrder) {
  // Names and speeds are gathered in feature order, then compared with the sorted list as a whole.
  std::vector<std::pair<std::u16string, int32_t>> features;
  for (const RoadFeature& road : RoadFeatures()) features.emplace_back(road.name, road.speed);
  const std::vector<std::pair<std::u16string, int32_t>> expected = {
      {u"", 15},           {u"Avenue \u00C9mile", 30}, {u"Boulevard Est", 60}, {u"Place Ronde", 60},
      {u"Route Zeta", 50}, {u"Rue Alpha", 30},         {u"Rue Alpha", 32},     {u"Rue Beta", 30},
      {u"Rue Delta", 30},  {u"Rue Epsilon", 30},       {u"Rue Gamma", 30},     {u"Rue Ouest", 30},
  };
  // The unnamed feature comes first. The two Rue Alpha features follow each other, 30 before 32.
  EXPECT_EQ(features, expected);
}

TEST_F(GridTown, RestrictionsBanTheTurnsTheyNameAndTheGraphKeepsTheRest) {
  const jChart& chart = *m_chart;
  std::vector<std::vector<Part>> bans;
  // Each feature of the not-drawn class is a turn ban. Its parts list the banned from-into pairs
  // in travel order.
  for (uint32_t f = 1; f < chart.FeatureCount(); ++f) {
    const jFeature* feature = chart.Feature(f);
    const jAttrList* list = chart.AttrListOf(*feature);
    if (list == nullptr || list->ClassCode() != kClassNotDrawn) continue;
    // Road kind 4 is what the ban features carry, as opposed to the 1 and 2 of real roads.
    EXPECT_EQ(Int(list, kKeyRoadKind, chart), 4);
    bans.push_back(Parts(chart, *feature));
  }
  // These lookups fix each Part's travel direction. For example, betaSouth runs from 121 to 111,
  // which may be against its object's points.
  const Part alphaEast = RoadBetween(chart, 120, 121);
  const Part betaNorth = RoadBetween(chart, 121, 131);
  const Part betaSouth = RoadBetween(chart, 121, 111);
  const Part deltaEast = RoadBetween(chart, 110, 111);
  const Part deltaOn = RoadBetween(chart, 111, 112);
  const Part betaUp = RoadBetween(chart, 111, 121);
  // Rue Alpha and Rue Beta both pass through 121, so either way along Rue Alpha arrives there:
  // the left turns are banned, the right turns not. At 111 the one other exit, Rue Beta
  // northwards, is banned.
  const Part alphaWest = RoadBetween(chart, 122, 121);
  // The no_left_turn gives two pairs because Rue Alpha reaches 121 from both sides. The
  // only_straight_on at 111 bans the one exit that is not straight on.
  const std::vector<std::vector<Part>> expected = {{alphaEast, betaNorth, alphaWest, betaSouth},
                                                   {deltaEast, betaUp}};
  EXPECT_EQ(bans, expected);

  testsupport::MapFixtureHost host;
  jUpdatableChart* attached = testsupport::OpenRoadMap(host, m_folder.File(u"town.dcm"));
  ASSERT_NE(attached, nullptr);
  jRouter router;
  // BuildGraph returning 1 is what this test counts as success. It fills roadCount, links and
  // edges, which are read below.
  ASSERT_EQ(router.BuildGraph(attached), 1);
  const uint32_t n = router.roadCount;
  // A directed road is its object index when travelled along its points, and roadCount plus that
  // index when travelled against them. For example, with n = 20, object 3 reversed is 23.
  const auto arriving = [n](Part p) { return p.reversed ? n + p.object : p.object; };
  const auto leaving = [n](Part p) { return p.reversed ? n + p.object : p.object; };
  // std::nullopt means there is no link between the two at all. This makes EXPECT_EQ(..., false)
  // fail for a missing turn instead of passing as an allowed one.
  const auto banned = [&](Part from, Part to) -> std::optional<bool> {
    const uint32_t d = arriving(from);
    const uint32_t first = router.FirstLinkOf(d);
    for (uint32_t i = 1; i < router.LinkCountOf(d); ++i) {
      if (router.links[first + i].Target() == leaving(to)) return router.links[first + i].IsBanned();
    }
    return std::nullopt;
  };
  // The left turn is banned, while the right turn and the opposite approach stay open.
  EXPECT_EQ(banned(alphaEast, betaNorth), true);
  EXPECT_EQ(banned(alphaEast, betaSouth), false);
  EXPECT_EQ(banned(alphaWest, betaNorth), false);
  // Going straight on along Rue Alpha at 121 stays open, so the ban does not shut the whole
  // junction.
  EXPECT_EQ(banned(alphaEast, RoadBetween(chart, 121, 122)), false);
  EXPECT_EQ(banned(deltaEast, betaUp), true);
  EXPECT_EQ(banned(deltaEast, deltaOn), false);
  // The one-way street and the roundabout are open along their points only.
  for (const Part& p : {RoadBetween(chart, 132, 122), RoadBetween(chart, 122, 112),
                        RoadVia(chart, 201, 202, 203), RoadVia(chart, 203, 204, 201)}) {
    // Each of these was looked up in its point order, so the open direction is the object's own
    // index and the closed one is n plus it.
    EXPECT_FALSE(p.reversed);
    EXPECT_FALSE(router.edges[p.object].IsClosed()) << p.object;
    EXPECT_TRUE(router.edges[n + p.object].IsClosed()) << p.object;
  }
}

TEST_F(GridTown, RoutesDetourAroundOneWaysRoundaboutsAndBannedTurns) {
  const jChart& chart = *m_chart;
  struct Case {
    const char* label;
    double fromLat, fromLon, toLat, toLon;
    double minM, maxM;  // the route's length
    std::optional<std::pair<Part, Part>> avoided;
  };
  // Lengths are in metres. Going with the one-way crosses 0.001 degrees of latitude, about 111 m,
  // which is bracketed by 105..117. Going against it must round a block, so its range starts far
  // higher.
  const Case cases[] = {
      // Along Rue Gamma's one way, then against it: round the block.
      {"with the one-way", 43.7315, 7.4228, 43.7305, 7.4228, 105, 117, std::nullopt},
      {"against the one-way", 43.7305, 7.4228, 43.7315, 7.4228, 400, 700, std::nullopt},
      // Left from Rue Alpha into Rue Beta is banned: round by Rue Ouest and Rue Epsilon.
      {"no left turn", 43.7310, 7.4207, 43.7315, 7.4214, 300, 600,
       std::make_pair(RoadBetween(chart, 120, 121), RoadBetween(chart, 121, 131))},
      // Straight on only from Rue Delta at 111: round by Rue Ouest and Rue Alpha.
      {"only straight on", 43.7300, 7.4207, 43.7305, 7.4214, 250, 600,
       std::make_pair(RoadBetween(chart, 110, 111), RoadBetween(chart, 111, 121))},
  };
  // Each case checks the length range and, where given, that the banned turn is absent from the
  // path.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const routetool::RouteResult result = Route(c.fromLat, c.fromLon, c.toLat, c.toLon);
    EXPECT_GE(result.lengthM, c.minM);
    EXPECT_LE(result.lengthM, c.maxM);
    // Going round is not enough on its own: the route must also not contain the banned turn.
    if (c.avoided) {
      EXPECT_FALSE(TurnsFromInto(TravelOrder(result.path), c.avoided->first, c.avoided->second));
    }
  }
  // Through the roundabout both ways, each time along its points: the southern half eastwards,
  // the northern half westwards.
  const std::vector<Part> east = TravelOrder(Route(43.7310, 7.4249, 43.7310, 7.4275).path);
  const std::vector<Part> west = TravelOrder(Route(43.7310, 7.4275, 43.7310, 7.4249).path);
  const Part south = RoadVia(chart, 201, 202, 203);
  const Part north = RoadVia(chart, 203, 204, 201);
  // Finding each half in its forward form confirms the route follows the roundabout along its
  // points.
  EXPECT_NE(std::find(east.begin(), east.end(), south), east.end());
  EXPECT_NE(std::find(west.begin(), west.end(), north), west.end());
}

TEST_F(GridTown, EveryHouseIsFoundInFrontOfItOnItsStreet) {
  // The clock and host stay alive for the whole test, because the chart that OpenRoadMap returns
  // is used by DescribeAddress below.
  testsupport::FakeClock clock;
  testsupport::MapFixtureHost host;
  const jUpdatableChart* chart = testsupport::OpenRoadMap(host, m_folder.File(u"town.dcm"));
  ASSERT_NE(chart, nullptr);
  // Makes map 0 of the host's table the current one before addresses are looked up.
  host.context.MapTable().current = 0;
  struct Case {
    const char* label;
    double lat, lon;  // a point on the pavement in front of the house
    std::u16string street;
    std::u16string house;
  };
  const Case cases[] = {
      {"node by Rue Alpha's first feature", 43.7311, 7.4207, u"Rue Alpha", u"12"},
      {"node by Rue Alpha's 20 mph part", 43.7311, 7.4238, u"Rue Alpha", u"3bis"},
      {"street in other letter case", 43.7304, 7.4215, u"Rue Beta", u"2"},
      {"building at its centroid", 43.73155, 7.4215, u"Rue Beta", u"7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // DescribeAddress takes the search distance by reference, so it is reset for every case.
    double distance = 1000.0;  // 100 m
    int32_t feature = -1;
    std::u16string street;
    std::u16string house;
    jGeoPoint position;
    // A return of 1 means an address was found. Street and house are compared as stored, so the
    // case of "Rue Beta" shows the street's spelling, not the house tag's.
    EXPECT_EQ(DescribeAddress(c.lat * kRadiansPerDegree, c.lon * kRadiansPerDegree, chart, distance,
                              feature, street, house, &position),
              1);
    EXPECT_EQ(street, c.street);
    EXPECT_EQ(house, c.house);
  }
  // The entry holds those four houses and no other; "3bis", by another feature of Rue Alpha
  // than its lowest, is also filed under the lowest, which holds the whole street.
  EXPECT_EQ(HouseNumbers(Entry("address")),
            (std::multiset<std::string>{"12", "3bis", "3bis", "2", "7"}));
  // Four houses give five numbers in the entry, because "3bis" is written twice: once under its
  // own feature and once under Rue Alpha's lowest.
  EXPECT_EQ(m_summary.houses, 4);
}

TEST_F(GridTown, CatalogNamesTheTownAndTheReportCountsWhatWasLeftOut) {
  const std::string catalog = Entry("Catalog");
  EXPECT_NE(catalog.find("#title:Testville\n"), std::string::npos) << catalog;
  EXPECT_NE(catalog.find("#loctitle:Villeneuve-d'Essai\n"), std::string::npos);
  EXPECT_NE(catalog.find("#copyright:\xA9 OpenStreetMap contributors\n"), std::string::npos);
  EXPECT_NE(catalog.find("#codepage:1252\n"), std::string::npos);
  EXPECT_NE(catalog.find("\n@*roads "), std::string::npos);
  EXPECT_EQ(m_summary.codePage, 1252);
  // Two turn bans match the two ban features found in the restriction test.
  EXPECT_EQ(m_summary.turnBans, 2);
  EXPECT_FALSE(Entry("Router.ndx").empty());

  // The set removes duplicate lines, so each expected line needs only to be present. Its count
  // already sits in the text.
  const std::set<std::string> skipped(m_summary.skipped.begin(), m_summary.skipped.end());
  for (const char* line : {
           "1 via-way turn restrictions",
           "1 turn restrictions on ways that are no imported road",
           "1 turn restrictions for other vehicles only",
           "1 \"no\" turn restrictions that ban a turn an \"only\" one requires (the \"only\" wins)",
           "1 houses whose street is no imported road",
           "1 house numbers without addr:street",
           "1 roads closed to cars",
           "2 highway ways not for cars (paths, footways, tracks...)",
       }) {
    EXPECT_EQ(skipped.count(line), 1u) << line;
  }
}

// The building charts, the area and street charts of the nearest scales and the routing data
// (the road chart and the road graph) are stored, not deflated, as is the catalog; every other
// entry is deflated. The stored charts read through the engine like the others.
TEST_F(GridTown, BuildingAndNearChartsAreStoredAndTheRestDeflated) {
  // A name counts as a near chart when it starts with "areas" or "streets" and has no '-'. For
  // example, "streets" counts while "streets-2" does not. House charts match by prefix, such as
  // "houses9".
  const auto storedName = [](const std::string& name) {
    const bool near = (name.rfind("areas", 0) == 0 || name.rfind("streets", 0) == 0) &&
                      name.find('-') == std::string::npos;
    return name == "Catalog" || near || name.rfind("houses", 0) == 0 || name == "roads" ||
           name == "Router.ndx";
  };
  std::vector<std::string> stored;
  // Walks the archive in stored order, and expects method 0 exactly for the names storedName
  // accepts.
  for (bool more = jGoToFirstArchiveEntry(m_archive); more; more = jGoToNextArchiveEntry(m_archive)) {
    std::string name;
    jArchiveEntryInfo info;
    ASSERT_TRUE(jGetCurrentEntryName(m_archive, name));
    ASSERT_TRUE(jGetCurrentEntryInfo(m_archive, info));
    if (info.method == 0) stored.push_back(name);
    EXPECT_EQ(info.method == 0, storedName(name)) << name;
  }
  ASSERT_FALSE(stored.empty());
  // Catalog comes first among the stored entries, ahead of the charts.
  EXPECT_EQ(stored.front(), "Catalog");
  for (const char* name : {"areas", "streets", "houses9", "roads"}) {
    EXPECT_NE(std::find(stored.begin(), stored.end(), name), stored.end()) << name;
  }
  // A stored house chart must still load through the engine and show its one building.
  jChart houses;
  ASSERT_EQ(houses.LoadFromArchive(m_archive, "houses9", m_folder.File(u"town.dcm").c_str()),
            kChartOk);
  EXPECT_EQ(houses.FeatureCount(), 2u);  // the empty feature 0 and the one building
  jChart streets;
  ASSERT_EQ(streets.LoadFromArchive(m_archive, "streets", m_folder.File(u"town.dcm").c_str()),
            kChartOk);
  EXPECT_GT(streets.FeatureCount(), 1u);
}

// The node index's temporary file lies beside the map only while the import runs.
TEST_F(GridTown, NothingButTheMapIsLeftInItsFolder) {
  std::vector<std::string> names;
  // Lists the folder after SetUp's import. Any temporary file left behind would appear here.
  for (const auto& entry : std::filesystem::directory_iterator(m_folder.NativePath())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"town.dcm"});
}

TEST(OsmImport, TheSameFileGivesTheSameBytes) {
  osmimport::OsmImportOptions options;
  options.input = kTown;
  // Two builds of the same input are compared entry by entry, including the dates. A date taken
  // from the current time would make them differ.
  std::vector<mapgen::MapEntry> first;
  std::vector<mapgen::MapEntry> second;
  std::string error;
  ASSERT_TRUE(osmimport::BuildOsmArchive(options, &first, nullptr, &error)) << error;
  ASSERT_TRUE(osmimport::BuildOsmArchive(options, &second, nullptr, &error)) << error;
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].name, second[i].name);
    EXPECT_EQ(first[i].bytes, second[i].bytes) << first[i].name;
    EXPECT_EQ(first[i].date.DosDateTime(), second[i].date.DosDateTime()) << first[i].name;
  }
}

TEST(OsmImport, CyrillicNamesChooseCodePage1251) {
  testsupport::TempFolder folder;
  // One Cyrillic street, one house on it and one village. Node 3's number mixes a digit with a
  // Cyrillic letter.
  const std::string xml =
      "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
      " <node id='1' lat='55.7500' lon='37.6100'/>\n"
      " <node id='2' lat='55.7500' lon='37.6120'/>\n"
      " <node id='3' lat='55.7501' lon='37.6110'>\n"
      "  <tag k='addr:street' v='улица Ленина'/><tag k='addr:housenumber' v='5А'/>\n"
      " </node>\n"
      " <node id='4' lat='55.7502' lon='37.6110'><tag k='place' v='village'/>"
      "<tag k='name' v='Тестово'/></node>\n"
      " <way id='1'><nd ref='1'/><nd ref='2'/>"
      "<tag k='highway' v='residential'/><tag k='name' v='улица Ленина'/></way>\n"
      "</osm>\n";
  const std::u16string path = folder.File(u"village.osm");
  ASSERT_TRUE(platform::WriteFileAtomically(path, xml));
  osmimport::OsmImportOptions options;
  options.input = platform::Utf16ToUtf8(path);
  std::vector<mapgen::MapEntry> entries;
  osmimport::OsmImportSummary summary;
  std::string error;
  ASSERT_TRUE(osmimport::BuildOsmArchive(options, &entries, &summary, &error)) << error;
  // The file's only names are Cyrillic, so 1251 is chosen and the village gives the title.
  EXPECT_EQ(summary.codePage, 1251);
  EXPECT_EQ(summary.title, "Тестово");
  const auto entry = [&](const std::string& name) {
    for (const mapgen::MapEntry& e : entries) {
      if (e.name == name) return e.bytes;
    }
    return std::string();
  };
  const std::string catalog = entry("Catalog");
  EXPECT_NE(catalog.find("#codepage:1251\n"), std::string::npos);
  EXPECT_NE(catalog.find(platform::EncodeCodePage(1251, u"#loctitle:Тестово\n")),
            std::string::npos);
  // The house number in the code page: "5" and Cyrillic A.
  EXPECT_NE(entry("address").find(std::string("5\xC0\0", 3)), std::string::npos);

  // ChooseCodePage reads the road names of OsmData directly. Here one Cyrillic name out of three
  // gives 1252, and two out of three give 1251.
  osmimport::OsmData data;
  data.roads.resize(3);
  data.roads[0].tags.name = "Straße";
  data.roads[1].tags.name = "Rue Émile";
  data.roads[2].tags.name = "улица";
  EXPECT_EQ(osmimport::ChooseCodePage(data), 1252);
  data.roads[0].tags.name = "проспект";
  EXPECT_EQ(osmimport::ChooseCodePage(data), 1251);
}

// The streets' names (which the route's steps and the address search read), the houses'
// streets and numbers and the places are stored in the map's code page's nearest letters, as its
// labels.
TEST(OsmImport, NamesAreStoredInTheLettersOfTheCodePage) {
  osmimport::OsmData data;
  data.roads.resize(2);
  data.roads[0].tags.name = "Radićeva";
  data.roads[1].tags.name = "улица Королёва";
  data.houses.resize(1);
  data.houses[0].street = "Radićeva";
  data.houses[0].number = "5б";
  data.places.resize(1);
  data.places[0].name = "Łódź";
  // The copy is taken first because SpellNamesForCodePage changes the data in place.
  osmimport::OsmData cyrillic = data;
  osmimport::SpellNamesForCodePage(data, 1252);
  EXPECT_EQ(data.roads[0].tags.name, "Radiceva");
  EXPECT_EQ(data.roads[1].tags.name, "ulitsa Koroleva");
  EXPECT_EQ(data.houses[0].street, "Radiceva");
  EXPECT_EQ(data.houses[0].number, "5b");
  // With 1252, "ó" exists in the code page and is kept, while "Ł" and "ź" become "L" and "z".
  // Cyrillic is spelled in Latin letters, so "Королёва" becomes "Koroleva".
  EXPECT_EQ(data.places[0].name, "Lódz");
  osmimport::SpellNamesForCodePage(cyrillic, 1251);
  EXPECT_EQ(cyrillic.roads[0].tags.name, "Radiceva");
  EXPECT_EQ(cyrillic.roads[1].tags.name, "улица Королёва");
  EXPECT_EQ(cyrillic.houses[0].number, "5б");
  // With 1251, Cyrillic stays, but "ó" is not in the code page and becomes "o", and "ć" becomes
  // "c" as before.
  EXPECT_EQ(cyrillic.places[0].name, "Lodz");
}

// A tag with several values (";" between them) is stored as every user of the map shows it.
TEST(OsmImport, NamesWithSeveralValuesAreStoredJoined) {
  testsupport::TempFolder folder;
  const std::string xml =
      "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
      " <node id='1' lat='48.7500' lon='15.9500'/>\n"
      " <node id='2' lat='48.7500' lon='15.9520'/>\n"
      " <node id='3' lat='48.7501' lon='15.9510'>\n"
      "  <tag k='addr:street' v='Retzer Bundesstraße;Ringstraße'/>"
      "<tag k='addr:housenumber' v='5'/>\n"
      " </node>\n"
      " <node id='4' lat='48.7502' lon='15.9510'><tag k='place' v='village'/>"
      "<tag k='name' v='Unterdorf; Oberdorf ;Unterdorf'/></node>\n"
      " <way id='1'><nd ref='1'/><nd ref='2'/><tag k='highway' v='residential'/>"
      "<tag k='name' v='Retzer Bundesstraße; Ringstraße'/></way>\n"
      "</osm>\n";
  const std::u16string path = folder.File(u"retz.osm");
  ASSERT_TRUE(platform::WriteFileAtomically(path, xml));
  osmimport::OsmData data;
  std::string error;
  // ReadOsmFile is called directly, with empty options, so the joined values are checked before
  // any chart is built.
  ASSERT_TRUE(osmimport::ReadOsmFile(platform::Utf16ToUtf8(path), {}, &data, &error)) << error;
  ASSERT_EQ(data.roads.size(), 1u);
  // Values split at ";" are trimmed and joined with " / ".
  EXPECT_EQ(data.roads[0].tags.name, "Retzer Bundesstraße / Ringstraße");
  ASSERT_EQ(data.houses.size(), 1u);
  EXPECT_EQ(data.houses[0].street, "Retzer Bundesstraße / Ringstraße");
  ASSERT_EQ(data.places.size(), 1u);
  // The repeated "Unterdorf" is kept once, in its first place.
  EXPECT_EQ(data.places[0].name, "Unterdorf / Oberdorf");
}

// Every tag the road side keeps goes to its own field, whatever the order of the way's tags; a
// key given twice keeps its first value, and tags it does not keep (some starting with the same
// letters) change nothing.
TEST(OsmImport, RoadTagsAreReadEachIntoItsField) {
  testsupport::TempFolder folder;
  // Member pointers let one loop write each kept key and check that its value landed in the
  // matching field.
  const std::pair<const char*, std::string osmimport::OsmRoadTags::*> kept[] = {
      {"highway", &osmimport::OsmRoadTags::highway},
      {"oneway", &osmimport::OsmRoadTags::oneway},
      {"junction", &osmimport::OsmRoadTags::junction},
      {"maxspeed", &osmimport::OsmRoadTags::maxspeed},
      {"maxspeed:forward", &osmimport::OsmRoadTags::maxspeedForward},
      {"maxspeed:backward", &osmimport::OsmRoadTags::maxspeedBackward},
      {"access", &osmimport::OsmRoadTags::access},
      {"vehicle", &osmimport::OsmRoadTags::vehicle},
      {"motor_vehicle", &osmimport::OsmRoadTags::motorVehicle},
      {"motorcar", &osmimport::OsmRoadTags::motorcar},
      {"area", &osmimport::OsmRoadTags::area},
      {"lanes", &osmimport::OsmRoadTags::lanes},
      {"tunnel", &osmimport::OsmRoadTags::tunnel},
      {"covered", &osmimport::OsmRoadTags::covered},
  };
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "tags reversed" : "tags in order");
    std::vector<std::string> tags;
    tags.push_back("<tag k='name' v='Hauptstraße'/>");
    for (size_t i = 0; i < std::size(kept); ++i) {
      // Values that cannot be mistaken for one another; highway must stay a road class.
      const std::string value = i == 0 ? "residential" : "v" + std::to_string(i);
      tags.push_back("<tag k='" + std::string(kept[i].first) + "' v='" + value + "'/>");
    }
    // Keys that share a prefix with a kept key, such as "maxspeed:hgv" and "name:en", must not
    // fill any field.
    for (const char* other : {"maxspeed:hgv", "access:conditional", "motorroad", "name:en",
                              "highway:note", "toll", "lit", "layer"}) {
      tags.push_back("<tag k='" + std::string(other) + "' v='other'/>");
    }
    // Reversing puts "name" last and "covered" before "highway", so every field is filled from a
    // different place in the list.
    if (reversed) std::reverse(tags.begin(), tags.end());
    // The same keys again, after the first: their values are not taken.
    tags.push_back("<tag k='lanes' v='second'/><tag k='name' v='second'/>");
    std::string xml =
        "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
        " <node id='1' lat='48.7500' lon='15.9500'/>\n"
        " <node id='2' lat='48.7500' lon='15.9520'/>\n"
        " <way id='1'><nd ref='1'/><nd ref='2'/>";
    for (const std::string& tag : tags) xml += tag;
    xml += "</way>\n</osm>\n";
    const std::u16string path = folder.File(u"tags.osm");
    ASSERT_TRUE(platform::WriteFileAtomically(path, xml));
    osmimport::OsmData data;
    std::string error;
    ASSERT_TRUE(osmimport::ReadOsmFile(platform::Utf16ToUtf8(path), {}, &data, &error)) << error;
    ASSERT_EQ(data.roads.size(), 1u);
    const osmimport::OsmRoadTags& road = data.roads[0].tags;
    EXPECT_EQ(road.name, "Hauptstraße");
    // Field i must hold "v" followed by i. For example, lanes is entry 11 and must hold "v11" even
    // though a later "lanes" tag says "second".
    for (size_t i = 0; i < std::size(kept); ++i) {
      EXPECT_EQ(road.*kept[i].second, i == 0 ? "residential" : "v" + std::to_string(i))
          << kept[i].first;
    }
  }
}

// A way with a house number is a house on its street, whatever the order of its tags, also when it
// is a road; one without a street is counted and left out.
TEST(OsmImport, HouseNumbersOnWaysAreReadWithTheirStreet) {
  testsupport::TempFolder folder;
  // All four ways have a house number. Way 1 is a building, way 2 has no building tag, way 3 has
  // no street, and way 4 is also a service road.
  const std::string xml =
      "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
      " <node id='1' lat='48.7500' lon='15.9500'/>\n"
      " <node id='2' lat='48.7500' lon='15.9520'/>\n"
      " <node id='3' lat='48.7510' lon='15.9520'/>\n"
      " <way id='1'><nd ref='1'/><nd ref='2'/><nd ref='3'/><nd ref='1'/>"
      "<tag k='addr:housenumber' v='5'/><tag k='addr:street' v='Ringstraße'/>"
      "<tag k='building' v='yes'/></way>\n"
      " <way id='2'><nd ref='1'/><nd ref='2'/><nd ref='3'/><nd ref='1'/>"
      "<tag k='addr:street' v='Bahnweg'/><tag k='addr:postcode' v='2070'/>"
      "<tag k='addr:housenumber' v='7a'/></way>\n"
      " <way id='3'><nd ref='1'/><nd ref='2'/><nd ref='3'/><nd ref='1'/>"
      "<tag k='addr:housenumber' v='9'/><tag k='addr:city' v='Retz'/></way>\n"
      " <way id='4'><nd ref='1'/><nd ref='2'/>"
      "<tag k='highway' v='service'/><tag k='addr:street' v='Hofgasse'/>"
      "<tag k='addr:housenumber' v='1'/></way>\n"
      "</osm>\n";
  const std::u16string path = folder.File(u"houses.osm");
  ASSERT_TRUE(platform::WriteFileAtomically(path, xml));
  osmimport::OsmData data;
  std::string error;
  ASSERT_TRUE(osmimport::ReadOsmFile(platform::Utf16ToUtf8(path), {}, &data, &error)) << error;
  // Way 3 has no street and is left out, so three houses remain, in the ways' order.
  ASSERT_EQ(data.houses.size(), 3u);
  const std::pair<const char*, const char*> expected[] = {
      {"Ringstraße", "5"}, {"Bahnweg", "7a"}, {"Hofgasse", "1"}};
  for (size_t i = 0; i < data.houses.size(); ++i) {
    EXPECT_TRUE(data.houses[i].onWay) << i;
    EXPECT_EQ(data.houses[i].street, expected[i].first) << i;
    EXPECT_EQ(data.houses[i].number, expected[i].second) << i;
  }
  ASSERT_EQ(data.roads.size(), 1u);
  EXPECT_EQ(data.roads[0].tags.highway, "service");
  // The counter goes up by one for way 3.
  EXPECT_EQ(data.skipped["house numbers without addr:street"], 1);
}

// The road side finds the positions its ways name stepping on through the nodes as a sorted file
// gives them; nodes out of order, repeated, or far apart in id are found all the same.
TEST(OsmImport, RoadNodePositionsAreFoundWhateverTheNodesOrder) {
  testsupport::TempFolder folder;
  // Nodes 10..19 and 40 are named by the ways; the others are not. A node is 1/10 000 degree
  // east of the last per id step.
  const auto node = [](int64_t id) {
    // The longitude grows by 0.0001 degrees per id step. For example, id 40 lies at 15.954, so a
    // position handed to the wrong id shows up as a longitude error.
    return " <node id='" + std::to_string(id) + "' lat='48.7500' lon='" +
           std::to_string(15.95 + 0.0001 * static_cast<double>(id % 1000)) + "'/>\n";
  };
  const std::vector<int64_t> sorted = {1, 2, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 25, 40, 900};
  // Every order holds all ids 10..19 and 40. The fourth repeats 12, 10 and 40 and leaves out 2, 25
  // and 900, none of which a way names.
  const std::vector<std::vector<int64_t>> orders = {
      sorted,
      {900, 40, 25, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 2, 1},
      {12, 1, 40, 10, 900, 11, 13, 2, 19, 14, 25, 15, 16, 18, 17},
      {10, 11, 12, 13, 12, 14, 15, 16, 10, 17, 18, 19, 40, 40, 1},  // repeated, some missing
  };
  for (size_t o = 0; o < orders.size(); ++o) {
    SCOPED_TRACE(o);
    std::string xml = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n";
    for (int64_t id : orders[o]) xml += node(id);
    xml += " <way id='1'>";
    for (int id = 10; id <= 19; ++id) xml += "<nd ref='" + std::to_string(id) + "'/>";
    xml += "<tag k='highway' v='residential'/></way>\n";
    xml +=
        " <way id='2'><nd ref='19'/><nd ref='40'/><nd ref='41'/>"
        "<tag k='highway' v='service'/></way>\n</osm>\n";
    const std::u16string path = folder.File(u"order.osm");
    ASSERT_TRUE(platform::WriteFileAtomically(path, xml));
    osmimport::OsmData data;
    std::string error;
    ASSERT_TRUE(osmimport::ReadOsmFile(platform::Utf16ToUtf8(path), {}, &data, &error)) << error;
    // Only ids that a way names and the file contains are expected, in ascending order.
    std::vector<int64_t> expected;
    for (int64_t id : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 40}) {
      if (std::find(orders[o].begin(), orders[o].end(), id) != orders[o].end()) {
        expected.push_back(id);
      }
    }
    // nodeIds comes out sorted and holds each id once, even when the file repeats it, as for 40 in
    // the fourth order.
    EXPECT_EQ(data.nodeIds, expected) << "node 41 is named but not in the file";
    ASSERT_EQ(data.nodeAt.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(data.nodeAt[i].lon, 15.95 + 0.0001 * static_cast<double>(expected[i]), 1e-7)
          << expected[i];
    }
  }
}

TEST(OsmImport, BadFilesAreReportedNotCrashedOn) {
  // A block header that promises 13 bytes of header, then no valid blob.
  static constexpr char kGarbagePbf[] = "\0\0\0\x0dOSMHeader garbage";
  testsupport::TempFolder folder;
  struct Case {
    const char* label;
    const char* name;
    std::string bytes;
  };
  // "missing" writes nothing, because the case's bytes are empty. "no roads" is a valid file
  // without any way.
  const Case cases[] = {
      {"missing", "absent.osm", ""},
      {"not xml", "garbage.osm", "this is no map"},
      {"truncated xml", "cut.osm", "<?xml version='1.0'?><osm version='0.6'><node id='1' lat='4"},
      {"garbage pbf", "garbage.osm.pbf", std::string(kGarbagePbf, sizeof kGarbagePbf - 1)},
      {"no roads", "empty.osm", "<?xml version='1.0'?><osm version='0.6'>"
                                "<node id='1' lat='1' lon='1'/></osm>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::u16string path = folder.File(platform::Utf8ToUtf16(c.name));
    if (!c.bytes.empty()) {
      ASSERT_TRUE(platform::WriteFileAtomically(path, c.bytes));
    }
    osmimport::OsmImportOptions options;
    options.input = platform::Utf16ToUtf8(path);
    options.router = true;  // a map for routing needs roads
    std::string error;
    // router is set to true, so a file with nodes but no roads is refused. No summary is asked
    // for.
    EXPECT_FALSE(osmimport::ImportOsm(options, folder.File(u"out.dcm"), nullptr, &error));
    EXPECT_FALSE(error.empty());
    // A failed import must not leave the output file behind. All cases share one folder, so each
    // case checks this again.
    EXPECT_FALSE(platform::FileExists(folder.File(u"out.dcm")));
  }
}

// Many extracts list their objects out of id order: they import as the sorted file does.
TEST(OsmImport, UnsortedFileGivesTheSameMapAsTheSortedOne) {
  // Reads the whole town file in order to rewrite it with its nodes and ways reversed.
  std::ifstream in(kTown, std::ios::binary);
  ASSERT_TRUE(in) << kTown;
  std::stringstream text;
  text << in.rdbuf();
  // Each top-level element on its own lines; the nodes and the ways in reverse order.
  std::vector<std::string> head, nodes, ways, tail;
  std::string line, element;
  // `into` names the list that takes the current lines. It starts with the head and moves on as
  // each top-level element opens.
  std::vector<std::string>* into = &head;
  while (std::getline(text, line)) {
    // Top-level elements are recognised by a two-space indent, so this relies on the town file's
    // layout.
    const bool opensNode = line.rfind("  <node", 0) == 0;
    const bool opensWay = line.rfind("  <way", 0) == 0;
    if (opensNode || opensWay) into = opensNode ? &nodes : &ways;
    // Once the first relation or the closing tag appears, everything after it goes to the tail
    // unchanged, so relations keep their order.
    if (line.rfind("  <relation", 0) == 0 || line.rfind("</osm>", 0) == 0) into = &tail;
    if (into == &nodes || into == &ways) {
      // Between elements, lines that open no element are dropped. Inside an element, every line is
      // kept.
      if (element.empty() && !opensNode && !opensWay) continue;  // a comment between elements
      element += line + "\n";
      // A node that closes itself on its opening line is complete at once. Other nodes and all
      // ways end at their closing tag.
      const bool selfClosed =
          opensNode && line.size() > 2 && line.compare(line.size() - 2, 2, "/>") == 0;
      if (selfClosed || line.find("</node>") != std::string::npos ||
          line.find("</way>") != std::string::npos) {
        into->push_back(element);
        element.clear();
      }
    } else {
      into->push_back(line + "\n");
    }
  }
  ASSERT_GT(nodes.size(), 2u);
  ASSERT_GT(ways.size(), 2u);
  // A leftover element means an element never closed, and the rewrite would then be missing it.
  ASSERT_TRUE(element.empty());
  std::string unsorted;
  for (const std::string& l : head) unsorted += l;
  // Nodes and then ways are written in reverse, which puts both kinds out of id order.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) unsorted += *it;
  for (auto it = ways.rbegin(); it != ways.rend(); ++it) unsorted += *it;
  for (const std::string& l : tail) unsorted += l;

  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"unsorted.osm");
  ASSERT_TRUE(platform::WriteFileAtomically(path, unsorted));
  osmimport::OsmImportOptions options;
  options.input = kTown;
  std::vector<mapgen::MapEntry> sorted;
  std::string error;
  osmimport::OsmImportSummary sortedSummary;
  ASSERT_TRUE(osmimport::BuildOsmArchive(options, &sorted, &sortedSummary, &error)) << error;
  options.input = platform::Utf16ToUtf8(path);
  std::vector<mapgen::MapEntry> entries;
  osmimport::OsmImportSummary summary;
  ASSERT_TRUE(osmimport::BuildOsmArchive(options, &entries, &summary, &error)) << error;
  // The sorted file's ways are streamed; the unsorted file's are sorted in memory, and the
  // report says so.
  EXPECT_TRUE(sortedSummary.notes.empty());
  // Only the unsorted build adds a note, and it says the file is not in id order.
  ASSERT_EQ(summary.notes.size(), 1u);
  EXPECT_NE(summary.notes[0].find("not in id order"), std::string::npos) << summary.notes[0];
  // Apart from the note, the two builds must match entry for entry and byte for byte.
  ASSERT_EQ(entries.size(), sorted.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, sorted[i].name);
    EXPECT_EQ(entries[i].bytes, sorted[i].bytes) << entries[i].name;
  }
}

// A file that names no place gives the map its own name, whatever OpenStreetMap suffixes it
// carries and in which order.
TEST(OsmImport, MapTitleFromTheFileNameDropsEveryOsmSuffix) {
  struct Case {
    const char* path;
    std::u16string title;
  };
  // The cases cover suffixes in upper case, stacked suffixes, and both kinds of path separator.
  // "osm.xml" keeps "Osm", and ".osmosis" is not dropped as a suffix. The first letter is
  // upper-cased, as "town" becomes "Town".
  const Case cases[] = {
      {"data/monaco.osm.pbf", u"Monaco"},
      {"Test_simple_pturn.osm.xml", u"Test_simple_pturn"},
      {"/tmp/town.osm.gz", u"Town"},
      {"town.osm.xml.bz2", u"Town"},
      {"C:\\maps\\Riga.OSM.XML", u"Riga"},
      {"village.osm", u"Village"},
      {"osm.xml", u"Osm"},
      {"north.osmosis.pbf", u"North.osmosis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(osmimport::MapTitleFromFileName(c.path), c.title);
  }
}

// An extract with footpaths only makes a map to look at; a map to route on needs roads.
TEST(OsmImport, FootpathsOnlyImportWithoutARouter) {
  testsupport::TempFolder folder;
  // Footway and path are highway values that are not for cars, so the file has no road.
  const std::string xml =
      "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
      " <node id='1' lat='43.7300' lon='7.4200'/>\n"
      " <node id='2' lat='43.7300' lon='7.4220'/>\n"
      " <node id='3' lat='43.7310' lon='7.4220'/>\n"
      " <way id='1'><nd ref='1'/><nd ref='2'/><tag k='highway' v='footway'/></way>\n"
      " <way id='2'><nd ref='2'/><nd ref='3'/><tag k='highway' v='path'/></way>\n"
      "</osm>\n";
  const std::u16string path = folder.File(u"paths.osm");
  ASSERT_TRUE(platform::WriteFileAtomically(path, xml));
  osmimport::OsmImportOptions options;
  options.input = platform::Utf16ToUtf8(path);
  std::string error;
  // Without router the import succeeds. The archive is then rebuilt in memory to read its catalog.
  ASSERT_TRUE(osmimport::ImportOsm(options, folder.File(u"paths.dcm"), nullptr, &error)) << error;
  std::vector<mapgen::MapEntry> entries;
  ASSERT_TRUE(osmimport::BuildOsmArchive(options, &entries, nullptr, &error)) << error;
  ASSERT_FALSE(entries.empty());
  ASSERT_EQ(entries.front().name, "Catalog");
  // The catalog names no roads chart, yet the engine still reads it.
  EXPECT_EQ(entries.front().bytes.find("roads"), std::string::npos) << entries.front().bytes;
  testsupport::HeadlessContext context;
  jChartSet mapSet{&context};
  jCatalogExtras extras;
  EXPECT_EQ(ReadCatalogText(mapSet, entries.front().bytes, false, extras), kMapSetOk)
      << entries.front().bytes;

  // The same options with router set must fail with "no roads" and must leave no output file.
  options.router = true;
  EXPECT_FALSE(osmimport::ImportOsm(options, folder.File(u"router.dcm"), nullptr, &error));
  EXPECT_NE(error.find("no roads"), std::string::npos) << error;
  EXPECT_FALSE(platform::FileExists(folder.File(u"router.dcm")));
}

// Hostile files: what a file may hold that no map maker meant. A short two-way street with
// extra XML inside <osm>.
std::string Town(const std::string& extra) {
  // Two nodes and one residential street, with the case's XML placed after the way and just before
  // the closing tag.
  return "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
         " <node id='1' lat='43.7300' lon='7.4200'/>\n"
         " <node id='2' lat='43.7300' lon='7.4220'/>\n"
         " <way id='1'><nd ref='1'/><nd ref='2'/>"
         "<tag k='highway' v='residential'/><tag k='name' v='Rue Une'/></way>\n" +
         extra + "</osm>\n";
}

class OsmImportHostile : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetDebugOutputSink([](std::string_view) {}); }
  void TearDown() override { platform::SetDebugOutputSink({}); }

  // Each call overwrites hostile.osm in the fixture's folder. No summary is asked for.
  bool Build(const std::string& xml, std::vector<mapgen::MapEntry>* entries, std::string* error) {
    const std::u16string path = m_folder.File(u"hostile.osm");
    EXPECT_TRUE(platform::WriteFileAtomically(path, xml));
    osmimport::OsmImportOptions options;
    options.input = platform::Utf16ToUtf8(path);
    return osmimport::BuildOsmArchive(options, entries, nullptr, error);
  }

  testsupport::TempFolder m_folder;
};

// The header's box is checked before the data is read: a file whose header gives a box larger
// than one map is refused, even though its few nodes would fit.
TEST_F(OsmImportHostile, HeaderBoxTooLargeForOneMapIsRefusedFirst) {
  const std::string town = Town("");
  // `osm` is the offset just after the line that opens <osm>, where a header's bounds go.
  const size_t osm = town.find("<osm version='0.6'>\n") + std::strlen("<osm version='0.6'>\n");
  struct Case {
    const char* label;
    const char* bounds;
    bool imports;
  };
  // The first box is about 2 km a side. 6.2 degrees of longitude at latitude 43.7 is about 6.2 ×
  // 80 ≈ 500 km, and 4.5 degrees of latitude is about 500 km.
  const Case cases[] = {
      {"around the street", "<bounds minlat='43.72' minlon='7.41' maxlat='43.74' maxlon='7.43'/>",
       true},
      {"500 km east to west", "<bounds minlat='43.72' minlon='4.3' maxlat='43.74' maxlon='10.5'/>",
       false},
      {"500 km south to north", "<bounds minlat='41.5' minlon='7.41' maxlat='46.0' maxlon='7.43'/>",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<mapgen::MapEntry> entries;
    std::string error;
    // Inserts the bounds right after the opening line. The nodes stay inside every box, so only
    // the header decides.
    const std::string xml = town.substr(0, osm) + c.bounds + "\n" + town.substr(osm);
    EXPECT_EQ(Build(xml, &entries, &error), c.imports) << error;
    if (!c.imports) {
      EXPECT_NE(error.find("the box of the file's header spans"), std::string::npos) << error;
      EXPECT_NE(error.find("km a side"), std::string::npos) << error;
    }
  }
}

// Ids come from the file and may lie anywhere in their 64-bit range: nothing the import works
// out from them may overflow (run under the undefined-behaviour sanitizer).
TEST_F(OsmImportHostile, IdsAtTheEndsOfTheirRange) {
  struct Case {
    const char* label;
    std::string extra;
    const char* listed;  // a name the content entry lists
  };
  // 9223372036854775806 is one below the largest 64-bit signed value, and -9223372036854775807 is
  // one above the smallest. The last case also uses the largest value for a way and for a relation
  // that names that way.
  const Case cases[] = {
      {"point of interest on the largest node id",
       " <node id='9223372036854775806' lat='43.7301' lon='7.4210'>"
       "<tag k='amenity' v='cafe'/><tag k='name' v='Chez Max'/></node>\n",
       "Chez Max|"},
      {"point of interest on the smallest node id",
       " <node id='-9223372036854775807' lat='43.7301' lon='7.4210'>"
       "<tag k='amenity' v='cafe'/><tag k='name' v='Chez Min'/></node>\n",
       "Chez Min|"},
      {"road and restriction on the largest ids",
       " <node id='9223372036854775806' lat='43.7310' lon='7.4200'/>\n"
       " <way id='9223372036854775806'><nd ref='1'/><nd ref='9223372036854775806'/>"
       "<tag k='highway' v='residential'/><tag k='name' v='Rue Deux'/></way>\n"
       " <node id='7' lat='43.7301' lon='7.4211'><tag k='fuel' v='yes'/>"
       "<tag k='amenity' v='fuel'/><tag k='name' v='Station'/></node>\n"
       " <relation id='9223372036854775806'><member type='way' ref='1' role='from'/>"
       "<member type='node' ref='1' role='via'/>"
       "<member type='way' ref='9223372036854775806' role='to'/>"
       "<tag k='type' v='restriction'/><tag k='restriction' v='no_right_turn'/></relation>\n",
       "Station|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<mapgen::MapEntry> entries;
    std::string error;
    // The import must succeed for every case, not just refuse the file.
    ASSERT_TRUE(Build(Town(c.extra), &entries, &error)) << error;
    std::string content;
    for (const mapgen::MapEntry& entry : entries) {
      // The point names are looked for in the "poi.txt" entry. If that entry is absent, content
      // stays empty and the check fails.
      if (entry.name == "poi.txt") content = entry.bytes;
    }
    EXPECT_NE(content.find(c.listed), std::string::npos) << content;
  }
}

TEST_F(OsmImportHostile, LineBreaksInAPlaceNameStayInTheTitle) {
  std::vector<mapgen::MapEntry> entries;
  std::string error;
  // The character references give a line feed, a carriage return and a tab inside the names. The
  // English name puts "#version:7" after a line break.
  ASSERT_TRUE(Build(Town(" <node id='5' lat='43.7302' lon='7.4210'><tag k='place' v='town'/>"
                         "<tag k='name' v='Ville&#10;X&#13;Y&#9;Z'/>"
                         "<tag k='name:en' v='Town&#10;#version:7'/></node>\n"),
                    &entries, &error))
      << error;
  ASSERT_FALSE(entries.empty());
  ASSERT_EQ(entries.front().name, "Catalog");
  // The engine opens the map with the titles whole and the version the import gave it.
  testsupport::HeadlessContext context;
  jChartSet mapSet{&context};
  jCatalogExtras extras;
  ASSERT_EQ(ReadCatalogText(mapSet, entries.front().bytes, false, extras), kMapSetOk)
      << entries.front().bytes;
  // Each break becomes a space, so the name stays on its one catalog line.
  EXPECT_STREQ(mapSet.localTitle, "Ville X Y Z");
  EXPECT_STREQ(mapSet.title, "Town #version:7");
  // The text after the break in the English name does not become a catalog line of its own, so the
  // version stays the import's own.
  EXPECT_EQ(mapSet.version, osmimport::kOsmMapVersion);
}

TEST(MapgenOptions, OsmImportCommandLine) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    bool ok;
  };
  // Each argument list is parsed afresh. An empty file name, --grid with --osm, region nodes of 0
  // or not a number, 257 jobs, and --tracks, --overview or --jobs without --osm are all refused.
  const Case cases[] = {
      {"import", {"--osm", "a.osm.pbf", "--out", "a.dcm"}, true},
      {"with router and tracks",
       {"--osm", "a.osm", "--tracks", "--router", "--out", "a.dcm"},
       true},
      {"no file", {"--osm"}, false},
      {"empty file", {"--osm", "", "--out", "a.dcm"}, false},
      {"with a grid", {"--osm", "a.osm", "--grid", "5", "--out", "a.dcm"}, false},
      {"tracks without osm", {"--tracks", "--out", "a.dcm"}, false},
      {"overview", {"--osm", "a.osm.pbf", "--router", "--overview", "--out", "a.dcm"}, true},
      {"overview without osm", {"--overview", "--out", "a.dcm"}, false},
      {"no out", {"--osm", "a.osm"}, false},
      {"a set",
       {"--osm", "a.osm", "--region-nodes", "50000", "--jobs", "2", "--out", "a.dcm"},
       true},
      {"no region nodes", {"--osm", "a.osm", "--region-nodes", "0", "--out", "a.dcm"}, false},
      {"region nodes not a number",
       {"--osm", "a.osm", "--region-nodes", "4M", "--out", "a.dcm"},
       false},
      {"too many jobs", {"--osm", "a.osm", "--jobs", "257", "--out", "a.dcm"}, false},
      {"jobs without osm", {"--jobs", "2", "--out", "a.dcm"}, false},
  };
  for (const Case& c : cases) {
    mapgen::MapgenOptions options;
    std::string error;
    EXPECT_EQ(mapgen::ParseMapgenOptions(c.args, options, error), c.ok) << c.label << ": " << error;
  }
  // One options object is used for all three parses below, and each parse is checked on its own
  // fields.
  mapgen::MapgenOptions options;
  std::string error;
  ASSERT_TRUE(mapgen::ParseMapgenOptions({"--osm", "x.osm", "--tracks", "--out", "x.dcm"}, options,
                                         error));
  EXPECT_EQ(options.osm, "x.osm");
  EXPECT_TRUE(options.tracks);
  EXPECT_FALSE(options.overview);
  ASSERT_TRUE(mapgen::ParseMapgenOptions({"--osm", "x.osm", "--overview", "--out", "x.dcm"},
                                         options, error));
  EXPECT_TRUE(options.overview);
  // Without --region-nodes and --jobs, both read 0.
  EXPECT_EQ(options.regionNodes, 0);
  EXPECT_EQ(options.jobs, 0);
  ASSERT_TRUE(mapgen::ParseMapgenOptions(
      {"--osm", "x.osm", "--region-nodes", "123456", "--jobs", "3", "--out", "x.dcm"}, options,
      error));
  EXPECT_EQ(options.regionNodes, 123456);
  EXPECT_EQ(options.jobs, 3);
}

}  // namespace
