// The road network of an import: the highway ways cars use, split at every node where roads
// meet (a node named by two or more road ways, or twice by one), at their ends and at the via
// nodes of turn restrictions, into road objects; and the objects grouped by what the routing
// chart says of them (name, class, road kind, speed, road type), one group per feature, so a
// street whose parts differ in one-way, class or speed has several features and unnamed roads
// have features too.
//
// Objects keep the way's node order. Object i of the network is object i + 1 of the routing
// chart (object 0 is never a road). Everything is ordered by way id and position, so the same
// input gives the same network.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/mapgen/osm/OsmData.h"
#include "tools/mapgen/osm/OsmFrame.h"
#include "tools/mapgen/osm/roads/OsmRoadTags.h"
#include "tools/mapwriter/ChartBuilder.h"

namespace osmimport {

// More points than the 23 bits of an object's count hold start a new object.
inline constexpr size_t kMaxObjectPoints = 0x7FFFFF;

struct OsmRoadObject {
  std::vector<mapwriter::ChartPoint> points;  // at least two, no two neighbours equal
  int64_t way = 0;
  int64_t firstNode = 0;
  int64_t lastNode = 0;
  uint32_t group = 0;
};

struct OsmRoadGroup {
  std::u16string name;  // empty for unnamed roads
  OsmRoadClass roadClass = OsmRoadClass::Residential;
  bool link = false;
  int32_t kind = jRoadKind::kTwoWay;
  int32_t speedKmh = 0;
  int32_t type = jRoadType::kNone;
  std::vector<uint32_t> objects;  // network object indices, ascending
};

struct OsmRoadNetworkOptions {
  bool includeTracks = false;
  // Only classes ranked below this are kept (a routing chart too big sheds the lesser ones).
  int classLimit = kOsmRoadClassCount;
  std::vector<int64_t> splitNodes;  // further nodes where roads are split, any order
};

struct OsmRoadNetwork {
  std::vector<OsmRoadObject> objects;
  std::vector<OsmRoadGroup> groups;  // in feature order
  int roadWays = 0;                  // ways that gave objects
  std::map<std::string, int64_t> skipped;

  static uint32_t ChartObject(size_t index) { return static_cast<uint32_t>(index) + 1; }
};

OsmRoadNetwork BuildRoadNetwork(const OsmData& data, const OsmFrame& frame,
                                const OsmRoadNetworkOptions& options);

}  // namespace osmimport
