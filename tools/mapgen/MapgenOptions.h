// Command line of the map generator:
//   mapgen --grid N --seed S [--router] --out NAME.dcm          the synthetic demo city
//   mapgen --osm FILE [--tracks] [--router] [--region-nodes N] [--jobs J] --out NAME.dcm
//                                                               an OpenStreetMap import: one map,
//                                                               or a set of region maps and an
//                                                               overview when it is larger
//   mapgen --osm FILE [--router] --overview --out NAME.dcm      its overview map
//   mapgen [--grid N --seed S] --jam FILE                       the demo city's jam file
//   mapgen --names N [--kinds K] [--seed S] --out NAME.dcm      N named features in K kinds
// N blocks per side (3 to 30, default 10), S any unsigned 64-bit decimal seed (default 1);
// FILE an OpenStreetMap file (.osm.pbf or .osm XML), --tracks to take tracks as roads;
// --router to put the road graph into the map as "Router.ndx", and the map file to write, whose
// name ends in ".dcm" or ".dcm.zip".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mapgen/city/CityModel.h"
#include "tools/mapgen/city/NamesMap.h"

namespace mapgen {

inline constexpr unsigned long long kMaxRegionNodes = 1000000000;
inline constexpr unsigned long long kMaxOsmJobs = 256;

struct MapgenOptions {
  CityOptions city;
  std::string osm;  // UTF-8 path of an OpenStreetMap file; empty for the demo city
  bool tracks = false;
  int64_t regionNodes = 0;  // with --osm: a region's nodes at most; 0: the import's default
  int jobs = 0;             // with --osm: regions imported at once; 0: by memory and cores
  bool overview = false;  // the overview map of the whole file (main roads and places)
  NamesMapOptions names;  // names.names > 0: the names map
  std::string out;  // UTF-8 path
  std::string jam;  // UTF-8 path of the demo city's jam file to write
  bool router = false;
  bool help = false;
};

inline constexpr char kMapgenUsage[] =
    "usage: mapgen --grid N --seed S [--router] --out NAME.dcm\n"
    "       mapgen --osm FILE [--tracks] [--router] [--region-nodes N] [--jobs J]\n"
    "              --out NAME.dcm\n"
    "       mapgen --osm FILE [--router] --overview --out NAME.dcm\n"
    "       mapgen [--grid N --seed S] --jam FILE.jam\n"
    "       mapgen --names N [--kinds K] [--seed S] --out NAME.dcm\n"
    "  --grid N   blocks per side, 3 to 30 (default 10)\n"
    "  --seed S   unsigned decimal seed (default 1)\n"
    "  --osm F    import an OpenStreetMap file (.osm.pbf or .osm) instead of the demo city\n"
    "  --tracks   with --osm: tracks are roads too\n"
    "  --region-nodes N  with --osm: an extract of more nodes becomes a set of maps in the\n"
    "             output's folder: NAME.dcm the overview, NAME-01.dcm... the regions, each of\n"
    "             at most N nodes (default 4000000)\n"
    "  --jobs J   with --osm: regions imported at once (default: within about 2 GB of memory)\n"
    "  --overview with --osm: the overview map of the whole file at 1:100000: main roads\n"
    "             (motorway to secondary), place names and the coastline, for routes\n"
    "             between region maps and for viewing a country from afar\n"
    "  --names N  a map of N named features (1 to 2000000) for measuring the address index:\n"
    "             streets crossing in clusters with houses, points, a content entry of N/10\n"
    "  --kinds K  with --names: kinds of feature, the street among them (1 to 64, default 8)\n"
    "  --router   put the road graph into the map (\"Router.ndx\"); without it the\n"
    "             navigator builds the graph and caches it beside the map\n"
    "  --out F    map file to write, ending in .dcm or .dcm.zip\n"
    "  --jam F    write the demo city's jam file (jammed and closed streets, no expiry);\n"
    "             with --out, the map is written too\n";

// False with a reason for anything it cannot take.
bool ParseMapgenOptions(const std::vector<std::string>& args, MapgenOptions& options,
                        std::string& error);

}  // namespace mapgen
