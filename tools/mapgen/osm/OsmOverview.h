// The overview map of a whole extract: one map over all of it, at 1:100000 with chart units of
// 1 m, that holds the main roads (with their routing chart and road graph, so that a route from
// one region map to another is found on it), the names of places and the coastline. Its
// drawing is made from what the road side read, so the file is read twice (ways, then nodes)
// and memory follows the main roads and places, never the streets, houses and buildings.
#pragma once

#include "tools/mapgen/osm/OsmData.h"
#include "tools/mapgen/osm/OsmFrame.h"
#include "tools/mapgen/osm/drawing/OsmDrawingData.h"
#include "tools/mapgen/osm/roads/OsmRoadTags.h"

namespace osmimport {

// The overview's catalog scale: larger than a region map's, so the route across maps takes it
// for the larger map that covers both ends.
inline constexpr int32_t kOsmOverviewCatalogScale = 100000;
// The road classes an overview reads: motorways, trunk, primary and secondary roads with
// their links; secondary ones are the first shed when the routing chart has no room for them.
inline constexpr int kOsmOverviewRoadClasses = static_cast<int>(OsmRoadClass::Secondary) + 1;

// The drawing of the roads of classes below roadClassLimit (as the routing chart kept them),
// the places (but hamlets) and the coastline of data, in the frame's chart units, names in the code
// page's reach; sorted by id as the drawing wants it.
OsmDrawingData OverviewDrawingData(const OsmData& data, const OsmFrame& frame, int codePage,
                                   int roadClassLimit);

}  // namespace osmimport
