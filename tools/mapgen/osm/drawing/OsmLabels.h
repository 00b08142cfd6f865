// Street names along the roads. A street is mapped as many ways (split wherever a tag changes),
// and a name is drawn on a stretch of road only when the stretch is long enough for it, so the
// ways of one name are first joined end to end at their shared nodes into the longest chains
// they make; each chain carries the name once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapgen/osm/drawing/OsmDrawingData.h"

namespace osmimport {

struct NameChain {
  int64_t firstWay = 0;  // the lowest way id of the chain, for a stable order
  std::u16string name;
  bool path = false;  // footways and the like: named only close up
  ChartPoints points;
};

// Chains of the named roads and paths (not tunnels), sorted by name then first way id.
std::vector<NameChain> BuildNameChains(const std::vector<DrawnLine>& lines);

}  // namespace osmimport
