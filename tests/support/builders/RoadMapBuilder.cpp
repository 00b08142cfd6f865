/*
 * Builds small road charts for routing tests. Node names from ASCII art or explicit points become
 * object polylines, and each Road, Street or TurnBan call queues a feature that Chart() later
 * writes through ChartBuilder with its attributes. Objects are numbered from 1 in call order and
 * written in that order, so a returned road index is the chart object index that feature words
 * refer to. RoadMapFile packs such a chart into a map archive with a catalog. RoadMapSetup ties
 * the builder, a file description and a map host together to open the map or to build graph files
 * from it.
 */
#include "tests/support/builders/RoadMapBuilder.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <stdexcept>

#include "engine/core/text/jErrorLog.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/builders/CatalogBuilder.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/MemoryInStream.h"

namespace testsupport {

namespace {

using mapwriter::ChartAttr;
using mapwriter::ChartBuilder;
using mapwriter::ChartPoint;
using mapwriter::ChartWord;

// Every feature of kind 4 gets kClassRestriction and every other feature gets kClassRoad, as
// chosen in Chart().
constexpr uint16_t kClassRoad = 1700;
constexpr uint16_t kClassRestriction = 1659;
// These chart units are added on each side of the point bounds, so a node on the outermost row or
// column still lies inside the pixel box.
constexpr int32_t kPixelBoxMargin = 1000;

// Attributes go in a fixed order: kind, then speed when set, the name when not empty, and the type
// when set. oldKeys moves only the kind and the speed to their older keys, so a default spec gives
// two attributes, kind 1 and speed 50.
std::vector<ChartAttr> RoadAttributes(const RoadSpec& spec) {
  std::vector<ChartAttr> attrs;
  attrs.push_back(ChartAttr::Int(spec.oldKeys ? 1651 : 1698, spec.kind));
  if (spec.speedKmh) attrs.push_back(ChartAttr::Int(spec.oldKeys ? 1653 : 1699, *spec.speedKmh));
  if (!spec.name.empty()) attrs.push_back(ChartAttr::Text(102, spec.name));
  if (spec.type) attrs.push_back(ChartAttr::Int(1697, *spec.type));
  return attrs;
}

}  // namespace

// Every character moves one column and a newline restarts at column 0 of the next row, so spaces
// and road marks also set positions. With cellUnits 1000, "A-B\nC" puts A at (0,0), B at (2000,0)
// and C at (0,1000), and a leading newline moves every node one row down.
RoadMapBuilder::RoadMapBuilder(std::string_view art, int32_t cellUnits) {
  int32_t row = 0;
  int32_t column = 0;
  for (char c : art) {
    if (c == '\n') {
      ++row;
      column = 0;
      continue;
    }
    // The cast to unsigned char keeps isalnum defined for characters above 127, and a repeated
    // name keeps its last position.
    if (std::isalnum(static_cast<unsigned char>(c))) Node(c, column * cellUnits, row * cellUnits);
    ++column;
  }
}

RoadMapBuilder& RoadMapBuilder::Node(char name, int32_t x, int32_t y) {
  m_nodes[name] = jPoint{x, y};
  return *this;
}

jPoint RoadMapBuilder::At(char name) const {
  const auto found = m_nodes.find(name);
  // A node string with a name never placed throws here instead of building a road through some
  // other point.
  if (found == m_nodes.end()) throw std::invalid_argument(std::string("no node ") + name);
  return found->second;
}

std::vector<ChartPoint> RoadMapBuilder::PointsOf(std::string_view nodes) const {
  std::vector<ChartPoint> points;
  for (char name : nodes) {
    const jPoint p = At(name);
    points.push_back({p.x, p.y});
  }
  return points;
}

uint32_t RoadMapBuilder::AddObject(std::vector<ChartPoint> points) {
  m_objects.push_back(std::move(points));
  // The size after the push is the index, so the first object is 1 and 0 stays free for
  // RoadIndex's "none".
  return static_cast<uint32_t>(m_objects.size());
}

uint32_t RoadMapBuilder::Road(std::string_view nodes, const RoadSpec& spec) {
  const uint32_t road = AddObject(PointsOf(nodes));
  m_features.push_back({spec, false, {{road, spec.reversed}}});
  // emplace leaves an existing key alone, so calling Road twice with the same node string keeps
  // the first road's index for RoadIndex.
  m_roadsByNodes.emplace(std::string(nodes), road);
  return road;
}

// Like Road, but from raw chart points and with no entry that RoadIndex could find.
uint32_t RoadMapBuilder::RoadThrough(const std::vector<jPoint>& points, const RoadSpec& spec) {
  std::vector<ChartPoint> chartPoints;
  for (const jPoint& p : points) chartPoints.push_back({p.x, p.y});
  const uint32_t road = AddObject(std::move(chartPoints));
  m_features.push_back({spec, false, {{road, spec.reversed}}});
  return road;
}

// No feature lists this object, so it is chart geometry but no road.
uint32_t RoadMapBuilder::Object(std::string_view nodes) { return AddObject(PointsOf(nodes)); }

void RoadMapBuilder::Street(const std::vector<std::pair<uint32_t, bool>>& parts,
                            const RoadSpec& spec) {
  // The parts are stored as given; their indices are not checked against the objects here.
  m_features.push_back({spec, true, parts});
}

RoadMapBuilder& RoadMapBuilder::TurnBan(int32_t from, int32_t to) {
  // Kind 4 with no speed makes RoadAttributes write the kind alone for the restriction.
  RoadSpec spec;
  spec.kind = 4;
  spec.speedKmh.reset();
  // A signed reference becomes (index, reversed): 3 gives (3, false) and -3 gives (3, true).
  const auto part = [](int32_t road) {
    return std::pair<uint32_t, bool>{static_cast<uint32_t>(road < 0 ? -road : road), road < 0};
  };
  m_features.push_back({spec, true, {part(from), part(to)}});
  return *this;
}

uint32_t RoadMapBuilder::RoadIndex(std::string_view nodes) const {
  const auto found = m_roadsByNodes.find(nodes);
  // Only roads made by Road are found; roads from RoadThrough, objects and unknown strings give 0.
  return found != m_roadsByNodes.end() ? found->second : 0;
}

std::string RoadMapBuilder::Chart() const {
  ChartBuilder chart;
  int32_t minX = INT32_MAX;
  int32_t minY = INT32_MAX;
  int32_t maxX = INT32_MIN;
  int32_t maxY = INT32_MIN;
  for (const auto& object : m_objects) {
    for (const ChartPoint& p : object) {
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
  }
  // With no points the minimum stays above the maximum and the box is left as the builder has it.
  // Points (0,0) and (2000,1000) give (-1000,-1000,3000,2000).
  if (minX <= maxX) {
    chart.ProjectionFields().pixelBox = {
        static_cast<double>(minX) - kPixelBoxMargin, static_cast<double>(minY) - kPixelBoxMargin,
        static_cast<double>(maxX) + kPixelBoxMargin, static_cast<double>(maxY) + kPixelBoxMargin};
  }
  // Objects are written first and in builder order, so chart object i is the road index i handed
  // out earlier.
  for (const auto& object : m_objects) chart.AddObject(object);
  for (const Feature& feature : m_features) {
    const uint16_t classCode = feature.spec.kind == 4 ? kClassRestriction : kClassRoad;
    const uint32_t list = chart.AddAttrList(classCode, RoadAttributes(feature.spec));
    if (!feature.parts) {
      // Features from Road and RoadThrough hold exactly one object, and its reversed flag becomes
      // the kKindReversed bit.
      const auto& [road, reversed] = feature.objects.front();
      chart.AddFeature(list, static_cast<uint8_t>(kKindObject | (reversed ? kKindReversed : 0)),
                       road);
      continue;
    }
    // A Street or TurnBan feature becomes a parts block of one word per stored (road, reversed)
    // pair, in order, so a ban's words are from, then to.
    std::vector<ChartWord> words;
    for (const auto& [road, reversed] : feature.objects) {
      words.push_back(ChartWord::Part(road, reversed));
    }
    chart.AddPartsFeature(chart.AddPartsBlock(words), list);
  }
  return chart.Build();
}

// The casts narrow: version, subversion and code page must fit 16 bits and scale 32 bits.
NdxHeader RoadMapFile::Header() const {
  NdxHeader header;
  header.title = title;
  header.localTitle = localTitle;
  header.copyright = copyright;
  header.version = static_cast<uint16_t>(version);
  header.subversion = static_cast<uint16_t>(subversion);
  header.scale = static_cast<uint32_t>(scale);
  header.codePage = static_cast<uint16_t>(codePage);
  return header;
}

bool RoadMapFile::Write(std::u16string_view path, const std::string& chart) const {
  CatalogChart base;
  // The catalog names the base chart "@roads", while its archive entry below is "roads".
  base.name = "@roads";
  base.north = north;
  base.west = west;
  base.south = south;
  base.east = east;
  CatalogBuilder catalog;
  catalog.Title(title)
      .LocalTitle(localTitle)
      .Copyright(copyright)
      .Version(version)
      .Subversion(subversion)
      .Scale(scale)
      .CodePage(codePage)
      .Extent(north, west, south, east)
      .Chart(base);
  if (leftTraffic) catalog.LeftTraffic();
  if (laterChartDate) {
    // The "labels" chart copies the base chart's extent and is listed after it.
    CatalogChart labels = base;
    labels.name = "labels";
    catalog.Chart(labels);
  }
  mapwriter::MapArchiveBuilder archive;
  // The catalog is stored uncompressed and the charts and router deflated, each entry carrying its
  // own date from the description.
  archive.Add("Catalog", catalog.Build(), mapwriter::ArchiveMethod::Stored, chartDate)
      .Add("roads", chart, mapwriter::ArchiveMethod::Deflated, chartDate);
  if (laterChartDate) {
    archive.Add("labels", ChartBuilder().Build(), mapwriter::ArchiveMethod::Deflated,
                *laterChartDate);
  }
  if (router) archive.Add("Router.ndx", *router, mapwriter::ArchiveMethod::Deflated, routerDate);
  return archive.WriteTo(path);
}

bool LoadChartBytes(jChart& chart, const std::string& bytes) {
  MemoryInStream stream(bytes);
  if (chart.ReadStream(stream) == kChartOk) return true;
  // A failed read closes the chart before returning false.
  chart.Close();
  return false;
}

jUpdatableChart* OpenRoadMap(MapFixtureHost& host, std::u16string_view path) {
  jMapTable& table = host.context.MapTable();
  jMapTableEntry* entry = table.AddEntry();
  // No entry or a refused path ends here, before any map set is attached.
  if (entry == nullptr || !entry->SetPath(std::u16string(path).c_str())) return nullptr;
  entry->SetMapSet(new jChartSet(&host.context));
  // The new entry is the table's last, at count - 1.
  return BaseChartOf(host, table.count - 1);
}

jUpdatableChart* RoadMapSetup::Open(std::u16string_view name, const RoadMapFile& description) {
  const std::u16string path = folder.File(name);
  // The chart is rebuilt from the builder on each call, so roads added between calls reach the
  // next file.
  if (!description.Write(path, map.Chart())) return nullptr;
  return OpenRoadMap(host, path);
}

NdxArrays RoadMapSetup::BuiltArrays() const {
  jUpdatableChart chart;
  jRouter router;
  // A chart that does not load or a graph build that returns 0 gives empty arrays.
  if (!LoadChartBytes(chart, map.Chart()) || router.BuildGraph(&chart) == 0) return {};
  return NdxArrays::Of(router);
}

std::string RoadMapSetup::GraphFile(const NdxArrays& arrays) const {
  NdxWriter writer;
  // The header comes from this setup's own file member, not from a description passed to Open.
  writer.header = file.Header();
  writer.arrays = arrays;
  return writer.Build();
}

std::string RoadMapSetup::ErrorLog() const {
  const std::string text = ReadFileText(jErrorLogPath());
  // The text "<missing>" becomes an empty string, so a missing log reads the same as an empty one.
  return text == "<missing>" ? std::string() : text;
}

std::string GridRoadChart(int nodesPerSide, int32_t spacing) {
  static constexpr int32_t kSpeeds[] = {30, 50, 70};
  ChartBuilder chart;
  // For nodesPerSide 3 and spacing 100 the extent is 200 and the box (-1000,-1000,1200,1200); each
  // line adds two row and two column segments, 12 objects in all.
  const int32_t extent = (nodesPerSide - 1) * spacing;
  chart.ProjectionFields().pixelBox = {-1000.0, -1000.0, extent + 1000.0, extent + 1000.0};
  std::vector<std::vector<ChartWord>> streets;
  for (int line = 0; line < nodesPerSide; ++line) {
    std::vector<ChartWord> row;
    std::vector<ChartWord> column;
    for (int i = 0; i + 1 < nodesPerSide; ++i) {
      row.push_back(ChartWord::Part(chart.AddObject(
          {{i * spacing, line * spacing}, {(i + 1) * spacing, line * spacing}})));
      column.push_back(ChartWord::Part(chart.AddObject(
          {{line * spacing, i * spacing}, {line * spacing, (i + 1) * spacing}})));
    }
    streets.push_back(std::move(row));
    streets.push_back(std::move(column));
  }
  // Streets alternate row 0, column 0, row 1 and so on, and s % 3 gives them 30, 50, 70, 30 km/h
  // and onwards.
  for (size_t s = 0; s < streets.size(); ++s) {
    const uint32_t list = chart.AddAttrList(
        kClassRoad, {ChartAttr::Int(1698, 1), ChartAttr::Int(1699, kSpeeds[s % 3])});
    chart.AddPartsFeature(chart.AddPartsBlock(streets[s]), list);
  }
  return chart.Build();
}

}  // namespace testsupport
