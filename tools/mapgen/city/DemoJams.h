// The demo city's jam file: jammed streets (the avenue both ways, the main streets one way) and
// two closed minor streets (one both ways, one in one direction), none of them expiring, in the
// plain version-4 jam-file format of engine/map/update/jJamFile.h. The records name the road
// chart's objects, which are the road graph's roads: network road r is object r + 1.
#pragma once

#include <string>
#include <string_view>

#include "tools/mapgen/city/CityModel.h"

namespace mapgen {

// The jam speed of the avenue's roads, of the main streets (one way only) and of the closed
// streets, km/h.
inline constexpr int kDemoJamAvenueKmh = 8;
inline constexpr int kDemoJamMainKmh = 15;
inline constexpr int kDemoJamClosedKmh = 0;

// The whole file for the demo city of the options; *records tells how many it holds.
std::string BuildDemoJams(const CityOptions& options, int* records = nullptr);

// Writes it to path through a temporary file. False, with a reason, when it cannot be written.
bool WriteDemoJams(const CityOptions& options, std::u16string_view path, int* records,
                   std::string* error);

}  // namespace mapgen
