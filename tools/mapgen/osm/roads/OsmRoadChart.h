// The routing chart of an import (the '@' chart the road graph, the address lookup and the
// address index read; its painter draws only the route over it): one object per road object of
// the network, one feature per road group listing its objects as parts, with attributes
//   102 name, 148 "#" (the name already says what kind of street it is), 133 = 0  (named only)
//   1698 road kind, 1699 speed in km/h, 1697 road type (when not 0)
// and one not-drawn feature per turn restriction whose parts are its banned pairs (1698 = 4).
//
// The stream format counts in 24 bits and the body must fit 24 bits as well; a chart that would
// not fit is refused, so the caller can shed the lesser roads and try again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapgen/osm/roads/OsmRestrictions.h"
#include "tools/mapgen/osm/roads/OsmRoads.h"
#include "tools/mapwriter/ChartBuilder.h"

namespace osmimport {

inline constexpr uint32_t kMaxStreamCount = 0xFFFFFF;   // a u24 count, entry 0 included
inline constexpr uint32_t kMaxBodyBytes = 0xFFFFFF;     // the u24 body size
inline constexpr uint32_t kMaxBlockWords = kRecordCountMask;  // a block's word count
inline constexpr uint32_t kMaxAttrListEntries = kAttrListCountMask;

struct OsmRoadChart {
  std::string bytes;
  std::vector<uint32_t> objectFeature;  // per network object: the feature that lists it
  uint32_t roadFeatures = 0;
  uint32_t banFeatures = 0;
  uint32_t bannedPairs = 0;
};

// False, with the limit that was passed in *why, when the chart does not fit the format or the
// road graph's packed fields.
bool WriteRoadChart(const OsmRoadNetwork& network, const std::vector<OsmTurnBan>& bans,
                    const mapwriter::ChartProjection& projection, OsmRoadChart* chart,
                    std::string* why);

}  // namespace osmimport
