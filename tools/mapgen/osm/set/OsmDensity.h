// How the nodes of an OpenStreetMap file are spread: one pass over the nodes alone counts them
// in a fixed grid of cells over the file's box, so a large extract can be planned into regions
// in memory that does not grow with the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapgen/osm/OsmData.h"

namespace osmimport {

// Cells a side: 1024 x 1024 counts (4 MiB) resolve a country of 400 km to 400 m.
inline constexpr int kDensityCells = 1024;

struct OsmDensity {
  OsmBox box;  // the file's header box, else that of its nodes; the cells divide it evenly
  int cells = kDensityCells;
  std::vector<uint32_t> counts;  // row by row from the south, west to east; cells x cells
  int64_t nodes = 0;             // with a position, inside box

  double CellWidth() const { return (box.east - box.west) / cells; }
  double CellHeight() const { return (box.north - box.south) / cells; }
  // Nodes in the cells [west, east) x [south, north) (cell indices, clamped to the grid).
  int64_t Count(int west, int south, int east, int north) const;
  // Counts a node with a position; one outside the box in the nearest edge cell.
  void Add(double lat, double lon);
};

// The file's box and its cells, all empty, for the nodes to be added to. False with a reason when
// the file cannot be read or has no node.
bool StartOsmDensity(const std::string& path, OsmDensity* density, std::string* error);

// Reads the file's nodes (ways and relations are not even decoded). The box is the header's when
// it gives one, else found by a first pass over the nodes; nodes outside it are counted in the
// nearest edge cell. False with a reason when the file cannot be read or has no node.
bool CountOsmNodes(const std::string& path, OsmDensity* density, std::string* error);

}  // namespace osmimport
