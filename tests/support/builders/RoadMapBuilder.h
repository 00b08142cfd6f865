// Small road maps for routing tests, described as ASCII art or coordinate lists and turned into
// a base chart by the chart builder, and map files around that chart.
//
//   RoadMapBuilder map(R"(
//       A---B---C
//           |
//           D
//   )");
//   const uint32_t ab = map.Road("AB");
//   const uint32_t bc = map.Road("BC", RoadSpec().Kind(2));  // one-way from B to C
//   const uint32_t bd = map.Road("BD", RoadSpec().Speed(30).Name(u"Side"));
//   map.TurnBan(ab, bd);  // no turn from A-B into B-D
//
// Every letter or digit of the drawing is a node at (column x cell, row x cell) chart units, so
// x grows east and y south, as chart units do (one unit is 0.1 m at the default projection,
// 55 degrees north). Other characters are only there for the reader. Road i is object i of the
// chart (from 1, in the order of the calls); each road is its own feature unless it is a part of
// a street (Street). Turn bans and parts use the graph's signed references: r travels road r
// from its first point to its last, -r from its last to its first.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/jTypes.h"
#include "tests/support/builders/MapFixtures.h"
#include "tests/support/builders/NdxWriter.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapwriter/ChartBuilder.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

class jChart;
class jUpdatableChart;

namespace testsupport {

// What a road feature says, set in a chain: RoadSpec().Kind(2).Speed(30).
struct RoadSpec {
  int32_t kind = 1;                      // 1 two-way, 2 and 3 one-way, 4 a turn restriction
  std::optional<int32_t> speedKmh = 50;  // none writes no speed attribute
  std::u16string name;                   // attribute 102 when not empty
  std::optional<int32_t> type;           // attribute 1697
  bool reversed = false;                 // the geometry word walks the object backwards
  bool oldKeys = false;                  // kind and speed under 1651 and 1653

  RoadSpec& Kind(int32_t value) { kind = value; return *this; }
  RoadSpec& Speed(std::optional<int32_t> value) { speedKmh = value; return *this; }
  RoadSpec& Name(std::u16string_view value) { name = value; return *this; }
  RoadSpec& Type(int32_t value) { type = value; return *this; }
  RoadSpec& Reversed(bool value = true) { reversed = value; return *this; }
  RoadSpec& OldKeys(bool value = true) { oldKeys = value; return *this; }
};

class RoadMapBuilder {
 public:
  static constexpr int32_t kDefaultCellUnits = 1000;  // 100 m

  explicit RoadMapBuilder(std::string_view art = {}, int32_t cellUnits = kDefaultCellUnits);

  // A node at a chart point (replacing one of the same name).
  RoadMapBuilder& Node(char name, int32_t x, int32_t y);
  jPoint At(char name) const;

  // A road through the named nodes in order, with its own feature; its road index.
  uint32_t Road(std::string_view nodes, const RoadSpec& spec = {});
  uint32_t RoadThrough(const std::vector<jPoint>& points, const RoadSpec& spec = {});
  // An object through the nodes that no feature lists: not a road.
  uint32_t Object(std::string_view nodes);
  // One feature listing earlier objects as its parts; each part is (road, reversed).
  void Street(const std::vector<std::pair<uint32_t, bool>>& parts, const RoadSpec& spec = {});
  // A restriction feature (kind 4) with the pair as its two parts.
  RoadMapBuilder& TurnBan(int32_t from, int32_t to);
  // The index of the road made by Road(nodes); 0 when there is none.
  uint32_t RoadIndex(std::string_view nodes) const;

  // The chart stream; its pixel box holds every node with a margin.
  std::string Chart() const;
  uint32_t ObjectCount() const { return static_cast<uint32_t>(m_objects.size()) + 1; }

 private:
  struct Feature {
    RoadSpec spec;
    bool parts = false;
    std::vector<std::pair<uint32_t, bool>> objects;
  };

  std::vector<mapwriter::ChartPoint> PointsOf(std::string_view nodes) const;
  uint32_t AddObject(std::vector<mapwriter::ChartPoint> points);

  std::map<char, jPoint> m_nodes;
  std::vector<std::vector<mapwriter::ChartPoint>> m_objects;
  std::vector<Feature> m_features;
  std::map<std::string, uint32_t, std::less<>> m_roadsByNodes;
};

// A map file around a road chart: a "Catalog" whose values the road graph's files carry, the
// base chart entry "roads" ("@roads" in the catalog), optionally a later chart entry and a
// "Router.ndx" entry, each with its own zip date.
struct RoadMapFile {
  std::string title = "Road test";
  std::string localTitle = "Road test local";
  std::string copyright = "Test maps";
  int version = 3;
  int subversion = 7;
  int scale = 10000;
  // The catalog extent and base chart box, degrees: also the map's coverage.
  double north = 56.0;
  double west = 36.0;
  double south = 54.0;
  double east = 38.0;
  int codePage = 1251;
  bool leftTraffic = false;
  mapwriter::ArchiveDate chartDate{2020, 6, 1, 12, 0, 0};
  // A second chart entry ("labels", an empty chart) after the base one.
  std::optional<mapwriter::ArchiveDate> laterChartDate;
  std::optional<std::string> router;  // the bytes of "Router.ndx"
  mapwriter::ArchiveDate routerDate{2020, 6, 1, 12, 0, 0};

  // The header a graph file for this map carries.
  NdxHeader Header() const;
  bool Write(std::u16string_view path, const std::string& chart) const;
};

// Reads a chart stream into a chart: true when it loaded.
bool LoadChartBytes(jChart& chart, const std::string& bytes);
// Adds a map-table entry for the map file, opens it and returns its base chart, loaded and
// attached; null when any step fails. The entry's index is the table's last.
jUpdatableChart* OpenRoadMap(MapFixtureHost& host, std::u16string_view path);

// A road map ready for the graph's loaders: a temporary program folder for its map files and
// the error log, a map host over a headless context, the map and its file description. Declared
// members are destroyed map host first, folder last.
class RoadMapSetup {
 public:
  explicit RoadMapSetup(RoadMapBuilder roadMap) : map(std::move(roadMap)) {}

  // Writes the map file (a name in the folder) as described and opens it as a new map-table
  // entry: its base chart, or null.
  jUpdatableChart* Open(std::u16string_view name, const RoadMapFile& description);
  jUpdatableChart* Open(std::u16string_view name) { return Open(name, file); }
  // The arrays the builder makes of the map's chart.
  NdxArrays BuiltArrays() const;
  // A "Router.ndx" or cache file for the map file's catalog.
  std::string GraphFile(const NdxArrays& arrays) const;
  std::string ErrorLog() const;

  ScopedProgramFolder folder;
  MapFixtureHost host;
  RoadMapBuilder map;
  RoadMapFile file;
};

// A square grid of nodesPerSide x nodesPerSide nodes spacing chart units apart, joined by
// two-way roads between neighbours (one street feature per row and per column, with speeds
// cycling through 30, 50 and 70 km/h): 2 x side x (side - 1) roads.
std::string GridRoadChart(int nodesPerSide, int32_t spacing);

}  // namespace testsupport
