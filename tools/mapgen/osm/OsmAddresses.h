// The "address" entry of an import: every house with addr:street and addr:housenumber (a node,
// or a way at the centroid of its outline) is stored under the feature of the road of its
// street nearest to it, since the address lookup names a point by the feature of the nearest
// road and then looks for the nearest house of that feature. Streets match road names exactly,
// else without regard to case. Houses whose street has no road are left out and counted.
// Each house is also filed under the lowest feature of its street's name, the feature the
// address index lists for the street, so the street's entry holds all of its houses.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/mapgen/osm/OsmData.h"
#include "tools/mapgen/osm/OsmFrame.h"
#include "tools/mapgen/osm/roads/OsmRoads.h"
#include "tools/mapwriter/AddressWriter.h"

namespace osmimport {

// objectFeature: per network object, the routing chart's feature that lists it. House numbers
// are encoded in codePage. Records are in key order, houses in id order within a record.
std::vector<mapwriter::AddressRecord> BuildAddressRecords(
    const OsmData& data, const OsmRoadNetwork& network, const std::vector<uint32_t>& objectFeature,
    const OsmFrame& frame, int codePage, int* houseCount, std::map<std::string, int64_t>* skipped);

// Where a house stands: the node, or the centroid of the way's outline (the mean of its nodes
// for an open way or a degenerate ring). False when none of its nodes has a position.
bool HousePosition(const OsmHouse& house, const OsmData& data, const OsmFrame& frame,
                   OsmLatLon* at);

}  // namespace osmimport
