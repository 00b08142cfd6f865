// The tiled test extracts (tools/osmtile): a 2 x 2 tiling of the hand-written town read back
// with the OpenStreetMap library (every copy moved and renumbered, the copies joined by primary
// roads, the file sorted as its header says although the town's is not), then imported whole;
// and the sources it refuses.
#include <gtest/gtest.h>

#include <osmium/io/any_input.hpp>
#include <osmium/osm.hpp>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/osm/OsmImport.h"
#include "tools/osmtile/OsmTiling.h"

namespace {

const std::string kTilingSource = std::string(OSM_TEST_DATA_DIR) + "/grid-town.osm";

struct OsmObjects {
  std::string sorting;
  osmium::Box box;
  std::map<int64_t, osmium::Location> nodes;
  std::map<int64_t, std::vector<int64_t>> ways;
  std::map<int64_t, std::string> highways;
  std::map<int64_t, std::vector<int64_t>> relationMembers;
  bool sorted = true;
};

OsmObjects ReadOsmObjects(const std::string& path) {
  OsmObjects objects;
  osmium::io::Reader reader{osmium::io::File{path}};
  objects.sorting = reader.header().get("sorting");
  objects.box = reader.header().box();
  int lastType = -1;
  int64_t lastId = 0;
  while (osmium::memory::Buffer buffer = reader.read()) {
    for (const osmium::OSMObject& object : buffer.select<osmium::OSMObject>()) {
      const int type = static_cast<int>(object.type());
      if (type < lastType || (type == lastType && object.id() <= lastId)) objects.sorted = false;
      lastType = type;
      lastId = object.id();
      if (const char* highway = object.tags()["highway"]) objects.highways[object.id()] = highway;
      if (object.type() == osmium::item_type::node) {
        objects.nodes[object.id()] = static_cast<const osmium::Node&>(object).location();
      } else if (object.type() == osmium::item_type::way) {
        for (const osmium::NodeRef& ref : static_cast<const osmium::Way&>(object).nodes()) {
          objects.ways[object.id()].push_back(ref.ref());
        }
      } else if (object.type() == osmium::item_type::relation) {
        for (const auto& member : static_cast<const osmium::Relation&>(object).members()) {
          objects.relationMembers[object.id()].push_back(member.ref());
        }
      }
    }
  }
  reader.close();
  return objects;
}

TEST(OsmTiling, CopiesAreMovedRenumberedAndJoinedByPrimaryRoads) {
  testsupport::TempFolder folder;
  osmtile::TilingOptions options;
  options.input = kTilingSource;
  options.output = platform::Utf16ToUtf8(folder.File(u"tiled.osm.pbf"));
  options.tiles = 2;
  osmtile::TilingSummary summary;
  std::string error;
  ASSERT_TRUE(osmtile::WriteTiling(options, &summary, &error)) << error;
  EXPECT_FALSE(platform::FileExists(folder.File(u"tiled.osm.pbf.part")));

  const OsmObjects source = ReadOsmObjects(kTilingSource);
  const OsmObjects tiled = ReadOsmObjects(options.output);
  const int64_t stride = summary.idStride;
  EXPECT_EQ(stride, 1000);  // the town's ids stay below 1000
  EXPECT_TRUE(tiled.sorted);
  EXPECT_EQ(tiled.sorting, "Type_then_ID");
  ASSERT_EQ(tiled.nodes.size(), 4 * source.nodes.size());
  EXPECT_EQ(summary.nodes, static_cast<int64_t>(tiled.nodes.size()));
  EXPECT_EQ(summary.joins, 4);  // two joins east, two north
  ASSERT_EQ(tiled.ways.size(), 4 * source.ways.size() + 4);
  EXPECT_EQ(tiled.relationMembers.size(), 4 * source.relationMembers.size());

  // Copy k = row * 2 + column: moved by its column and row times the source's box.
  const int32_t width = source.box.top_right().x() - source.box.bottom_left().x();
  const int32_t height = source.box.top_right().y() - source.box.bottom_left().y();
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const int column = k % 2;
    const int row = k / 2;
    for (const auto& [id, at] : source.nodes) {
      const auto it = tiled.nodes.find(id + k * stride);
      ASSERT_NE(it, tiled.nodes.end()) << id;
      EXPECT_EQ(it->second.x(), at.x() + column * width);
      EXPECT_EQ(it->second.y(), at.y() + row * height);
    }
    for (const auto& [id, refs] : source.ways) {
      const auto it = tiled.ways.find(id + k * stride);
      ASSERT_NE(it, tiled.ways.end()) << id;
      ASSERT_EQ(it->second.size(), refs.size());
      for (size_t i = 0; i < refs.size(); ++i) EXPECT_EQ(it->second[i], refs[i] + k * stride);
    }
    for (const auto& [id, refs] : source.relationMembers) {
      const auto it = tiled.relationMembers.find(id + k * stride);
      ASSERT_NE(it, tiled.relationMembers.end()) << id;
      for (size_t i = 0; i < refs.size(); ++i) EXPECT_EQ(it->second[i], refs[i] + k * stride);
    }
  }
  EXPECT_EQ(tiled.box.bottom_left(), source.box.bottom_left());
  EXPECT_EQ(tiled.box.top_right().x(), source.box.bottom_left().x() + 2 * width);
  EXPECT_EQ(tiled.box.top_right().y(), source.box.bottom_left().y() + 2 * height);

  // The joining roads come after the last copy: each a primary road from a node of one copy to
  // a node of its east or north neighbour.
  int east = 0;
  int north = 0;
  for (int64_t id = 4 * stride + 1; id <= 4 * stride + 4; ++id) {
    SCOPED_TRACE(id);
    const auto it = tiled.ways.find(id);
    ASSERT_NE(it, tiled.ways.end());
    EXPECT_EQ(tiled.highways.at(id), "primary");
    ASSERT_EQ(it->second.size(), 2u);
    ASSERT_EQ(tiled.nodes.count(it->second[0]), 1u);
    ASSERT_EQ(tiled.nodes.count(it->second[1]), 1u);
    const int64_t from = it->second[0] / stride;
    const int64_t to = it->second[1] / stride;
    if (to == from + 1) ++east;
    if (to == from + 2) ++north;
    // Neighbours' edges meet: the road is far shorter than a copy.
    const osmium::Location a = tiled.nodes.at(it->second[0]);
    const osmium::Location b = tiled.nodes.at(it->second[1]);
    EXPECT_LT(std::abs(b.x() - a.x()), width);
    EXPECT_LT(std::abs(b.y() - a.y()), height);
  }
  EXPECT_EQ(east, 2);
  EXPECT_EQ(north, 2);

  // The tiling imports as one map, its copies' streets all kept and joined.
  platform::SetDebugOutputSink([](std::string_view) {});
  osmimport::OsmImportOptions import;
  import.input = kTilingSource;
  osmimport::OsmImportSummary one;
  std::vector<mapgen::MapEntry> entries;
  ASSERT_TRUE(osmimport::BuildOsmArchive(import, &entries, &one, &error)) << error;
  import.input = options.output;
  osmimport::OsmImportSummary four;
  ASSERT_TRUE(osmimport::BuildOsmArchive(import, &entries, &four, &error)) << error;
  platform::SetDebugOutputSink({});
  EXPECT_EQ(four.roadWays, 4 * one.roadWays + 4);
  EXPECT_EQ(four.houses, 4 * one.houses);
  EXPECT_TRUE(four.notes.empty());
}

TEST(OsmTiling, SourcesThatCannotBeTiledAreRefused) {
  testsupport::TempFolder folder;
  struct Case {
    const char* label;
    std::string xml;
    int tiles;
    const char* says;
  };
  const std::string head = "<?xml version='1.0'?><osm version='0.6'>";
  const std::string street =
      "<way id='5'><nd ref='1'/><nd ref='2'/><tag k='highway' v='residential'/></way>";
  const Case cases[] = {
      {"an id twice",
       head + "<node id='2' lat='1' lon='1'/><node id='1' lat='1' lon='2'/>" +
           "<node id='2' lat='1' lon='1'/>" + street + "</osm>",
       2, "node 2 comes twice"},
      {"negative ids",
       head + "<node id='-1' lat='1' lon='1'/><node id='2' lat='1' lon='2'/>" + street + "</osm>",
       2, "not positive"},
      {"no road", head + "<node id='1' lat='1' lon='1'/><node id='2' lat='1.1' lon='2'/></osm>", 2,
       "no car road"},
      {"past the east edge",
       head + "<node id='1' lat='1' lon='100'/><node id='2' lat='2' lon='150'/>" + street +
           "</osm>",
       2, "past 180"},
      {"too many tiles",
       head + "<node id='1' lat='1' lon='1'/><node id='2' lat='1' lon='2'/>" + street + "</osm>",
       osmtile::kMaxTiles + 1, "copies a side"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::u16string source = folder.File(u"source.osm");
    ASSERT_TRUE(platform::WriteFileAtomically(source, c.xml));
    osmtile::TilingOptions options;
    options.input = platform::Utf16ToUtf8(source);
    options.output = platform::Utf16ToUtf8(folder.File(u"tiled.osm.pbf"));
    options.tiles = c.tiles;
    osmtile::TilingSummary summary;
    std::string error;
    EXPECT_FALSE(osmtile::WriteTiling(options, &summary, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_FALSE(platform::FileExists(folder.File(u"tiled.osm.pbf")));
    EXPECT_FALSE(platform::FileExists(folder.File(u"tiled.osm.pbf.part")));
  }
}

// An extract cuts roads at its edge: the node furthest east may be all that is left of a road,
// or the end of a one-way piece. The joining roads end where a car can come and go all the same,
// and on the main roads (which an overview map keeps) when they have such a network, so a route
// can cross from copy to copy on every map of a set.
TEST(OsmTiling, JoiningRoadsEndOnTheMainRoadsWhereACarCanComeAndGo) {
  testsupport::TempFolder folder;
  const std::string xml =
      "<?xml version='1.0'?><osm version='0.6'>"
      "<node id='1' lat='1.0' lon='1.0'/><node id='2' lat='1.1' lon='1.5'/>"
      "<node id='3' lat='1.2' lon='1.1'/><node id='4' lat='1.05' lon='2.0'/>"
      "<node id='5' lat='0.9' lon='1.9'/><node id='6' lat='1.3' lon='1.95'/>"
      "<node id='7' lat='0.5' lon='1.2'/><node id='9' lat='1.02' lon='1.2'/>"
      "<node id='10' lat='1.15' lon='1.4'/>"
      "<way id='10'><nd ref='1'/><nd ref='2'/><nd ref='3'/><nd ref='9'/>"
      "<tag k='highway' v='residential'/></way>"
      "<way id='11'><nd ref='4'/><tag k='highway' v='primary'/></way>"
      "<way id='12'><nd ref='5'/><nd ref='6'/><tag k='highway' v='primary'/>"
      "<tag k='oneway' v='yes'/></way>"
      "<way id='13'><nd ref='7'/><nd ref='8'/><tag k='highway' v='primary'/></way>"
      "<way id='14'><nd ref='9'/><nd ref='10'/><tag k='highway' v='primary'/></way>"
      "</osm>";
  const std::u16string source = folder.File(u"source.osm");
  ASSERT_TRUE(platform::WriteFileAtomically(source, xml));
  osmtile::TilingOptions options;
  options.input = platform::Utf16ToUtf8(source);
  options.output = platform::Utf16ToUtf8(folder.File(u"tiled.osm.pbf"));
  options.tiles = 2;
  osmtile::TilingSummary summary;
  std::string error;
  ASSERT_TRUE(osmtile::WriteTiling(options, &summary, &error)) << error;
  const OsmObjects tiled = ReadOsmObjects(options.output);
  const int64_t stride = summary.idStride;
  // Road 14 (nodes 9 and 10) is the main network: east and north end at 10, west and south at 9,
  // though the residential street reaches further.
  const std::map<int64_t, std::vector<int64_t>> joins = {
      {4 * stride + 1, {10, 9 + stride}},
      {4 * stride + 2, {10, 9 + 2 * stride}},
      {4 * stride + 3, {10 + stride, 9 + 3 * stride}},
      {4 * stride + 4, {10 + 2 * stride, 9 + 3 * stride}},
  };
  for (const auto& [id, ends] : joins) {
    SCOPED_TRACE(id);
    const auto it = tiled.ways.find(id);
    ASSERT_NE(it, tiled.ways.end());
    EXPECT_EQ(it->second, ends);
  }
}

}  // namespace
