// Command line of the demo city generator:
//   mapgen --grid N --seed S [--router] --out NAME.dcm
// N blocks per side (3 to 30, default 10), S any unsigned 64-bit decimal seed (default 1),
// --router to put the road graph into the map as "Router.ndx", and the map file to write, whose
// name ends in ".dcm" or ".dcm.zip".
#pragma once

#include <string>
#include <vector>

#include "tools/mapgen/CityModel.h"

namespace mapgen {

struct MapgenOptions {
  CityOptions city;
  std::string out;  // UTF-8 path
  bool router = false;
  bool help = false;
};

inline constexpr char kMapgenUsage[] =
    "usage: mapgen --grid N --seed S [--router] --out NAME.dcm\n"
    "  --grid N   blocks per side, 3 to 30 (default 10)\n"
    "  --seed S   unsigned decimal seed (default 1)\n"
    "  --router   put the road graph into the map (\"Router.ndx\"); without it the\n"
    "             navigator builds the graph and caches it beside the map\n"
    "  --out F    map file to write, ending in .dcm or .dcm.zip\n";

// False with a reason for anything it cannot take.
bool ParseMapgenOptions(const std::vector<std::string>& args, MapgenOptions& options,
                        std::string& error);

}  // namespace mapgen
