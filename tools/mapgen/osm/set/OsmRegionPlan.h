// The regions of a map set: the extract's box split as a quadtree, by the density of its nodes,
// until each part holds at most the region budget of nodes and spans at most a region's side.
// The leaves tile the box without overlap; leaves without a node are dropped (they would be
// empty maps).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mapgen/osm/OsmData.h"
#include "tools/mapgen/osm/set/OsmDensity.h"

namespace osmimport {

// A region's nodes, by default: a region's routing chart then holds its roads with room to spare
// (about 60 000 of its 260 000 road objects on a city's density) and its import stays within a
// few hundred megabytes.
inline constexpr int64_t kDefaultRegionNodes = 4000000;
// A region's side at most: half a map's, since the ways that cross its edge are kept whole and
// reach beyond it.
inline constexpr double kOsmMaxRegionSideM = 200000.0;

struct OsmRegion {
  OsmBox box;         // degrees
  int64_t nodes = 0;  // as the density counts them
};

// Leaves in quadtree order (north-west, north-east, south-west, south-east at every level).
// A single cell is never split, however many nodes it holds.
std::vector<OsmRegion> PlanOsmRegions(const OsmDensity& density, int64_t regionNodes);

// The box's four quarters in the same order.
std::vector<OsmBox> QuartersOf(const OsmBox& box);

// Width and height of a box on the ground, in metres, at its middle latitude.
double BoxWidthM(const OsmBox& box);
double BoxHeightM(const OsmBox& box);

}  // namespace osmimport
