// Turn restrictions as banned pairs of road objects. A restriction names a from-way, a via node
// and a to-way; its pairs join the objects of those ways that end at the via node, each with its
// travel flag: the from-object is walked backwards when it reaches the node with its first
// point, the to-object when it leaves the node from its last point. "no_*" bans the turns from
// the from-way into the to-way; "only_*" bans every other exit of the node. Restrictions over a
// via way, for other vehicles, or naming ways that are no imported road are left out and
// counted. A "no_*" turn that an "only_*" restriction requires is not banned (the "only" wins),
// and counted.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/mapgen/osm/OsmData.h"
#include "tools/mapgen/osm/roads/OsmRoads.h"

namespace osmimport {

struct OsmTurnPart {
  uint32_t object = 0;  // chart object index
  bool reversed = false;

  bool operator==(const OsmTurnPart& other) const {
    return object == other.object && reversed == other.reversed;
  }
};

struct OsmTurnBan {
  int64_t relation = 0;
  std::vector<std::pair<OsmTurnPart, OsmTurnPart>> pairs;  // (from, to)
};

// The via nodes of the restrictions: roads are split there so the pairs have object ends.
std::vector<int64_t> RestrictionViaNodes(const std::vector<OsmRestriction>& restrictions);

std::vector<OsmTurnBan> BuildTurnBans(const OsmRoadNetwork& network,
                                      const std::vector<OsmRestriction>& restrictions,
                                      std::map<std::string, int64_t>* skipped);

}  // namespace osmimport
