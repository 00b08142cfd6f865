// Lines that run alongside others: seen from a country's distance a motorway's two
// carriageways, or two roads of one class a few dozen metres apart, fall on the same pixels,
// and the second stroke draws nothing the first did not.
#pragma once

#include <vector>

#include "tools/mapgen/osm/OsmGeometry.h"

namespace osmimport {

// For each line (in the order given, the first ones kept first), whether all of it lies within
// `within` chart units of the lines kept before it; such a line may be left out. Lines of
// fewer than two points are never alongside.
std::vector<bool> LinesAlongsideOthers(const std::vector<const ChartPoints*>& lines, double within);

}  // namespace osmimport
