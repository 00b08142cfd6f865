// The sea of an imported map, from its coastline ways. A coastline runs with the land on its
// left and the sea on its right; an extract cuts it at its edge, so the sea is closed along the
// map's box: the coastline ways are joined into chains by their end nodes, each chain is cut to
// the box (a chain that ends inside the box is carried on to the nearest edge), and every sea
// ring follows a chain and then the box's edge clockwise (as the map shows it) to the start of
// the next chain. A chain that closes on itself is an island (land on its left, so it turns
// anticlockwise) or, turning the other way, a sea or lake ring of its own. Data with islands
// and no open chain is an island in a sea that fills the box.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mapgen/osm/drawing/OsmDrawingData.h"
#include "tools/mapgen/osm/OsmGeometry.h"

namespace osmimport {

struct CoastResult {
  std::vector<ChartPoints> seaRings;     // closed, clockwise as shown
  std::vector<ChartPoints> islandRings;  // closed
  int64_t unclosedChains = 0;            // chains the walk along the box could not close
};

// ways sorted by id; box the map's box in chart units. With apartMargin of 0 or more, a chain
// with an end inside the box further than apartMargin from its edge is closed along its own
// box instead: extracts laid side by side (an overview over a tiling) end their coasts inside
// the map, and carried to the map's edge each copy's sea would run across all the others.
CoastResult BuildSea(const std::vector<CoastWay>& ways, const ChartBox& box,
                     int64_t apartMargin = -1);

}  // namespace osmimport
