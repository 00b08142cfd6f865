// The road network of an overview, thinned for its routing chart: drawn and routed at
// 1:100 000, it needs neither the points of a street map nor an object per way. So each object's
// line is simplified (Douglas-Peucker within a tolerance, its two ends kept), and a chain of
// objects of one group that meet end to end where no other road does becomes one object. The
// nodes of the turn bans end objects still, and the bans are moved onto the merged objects (a
// restriction's via node on a road that was left out splits nothing). Far more roads then fit
// the 24 bits of the chart's body.
//
// Merged objects keep the order of their first piece; a chain of a one-way group is merged only
// along its direction, a two-way chain may turn pieces round. A chain closed on itself is left
// as it is (an object whose ends meet would be no road between two nodes), and a chain stops
// growing before its length or its travel cost would not fit the road graph's packed fields.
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

OsmRoadThinning ThinRoadNetwork(double toleranceUnits, OsmRoadNetwork* network,
                                std::vector<OsmTurnBan>* bans);

}  // namespace osmimport
