// The road network of an overview, thinned for its routing chart: drawn and routed at
// 1:100 000, it needs neither the points of a street map nor an object per way. So each object's
// line is simplified (Douglas-Peucker within a tolerance, its two ends kept), and a chain of
// objects of one group that meet end to end where no other road does becomes one object. Nodes
// asked to be kept (the via nodes of turn restrictions) end objects still, and the turn bans are
// moved onto the merged objects. Far more roads then fit the 24 bits of the chart's body.
//
// Merged objects keep the order of their first piece; a chain of a one-way group is merged only
// along its direction, a two-way chain may turn pieces round. A chain closed on itself is left
// as it is (an object whose ends meet would be no road between two nodes).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mapgen/osm/roads/OsmRestrictions.h"
#include "tools/mapgen/osm/roads/OsmRoads.h"

namespace osmimport {

struct OsmRoadThinning {
  size_t pointsBefore = 0;
  size_t pointsAfter = 0;
  size_t objectsBefore = 0;
  size_t objectsAfter = 0;
};

OsmRoadThinning ThinRoadNetwork(double toleranceUnits, std::vector<int64_t> keepNodes,
                                OsmRoadNetwork* network, std::vector<OsmTurnBan>* bans);

}  // namespace osmimport
