// The route tool: opens a map of a program folder as the program does, snaps two geographic
// points to its roads as the route computation does (nearest road, no distance limit worth the
// name), starts in both directions without a side penalty, searches and reports the route.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class jRouter;
struct jRouteSearchOptions;

namespace routetool {

struct RouteOptions {
  std::string folder;
  std::string map;  // file name in the folder; ".dcm" added when it has no extension
  double fromLatDeg = 0.0;
  double fromLonDeg = 0.0;
  double toLatDeg = 0.0;
  double toLonDeg = 0.0;
  bool distance = false;  // --mode distance: shortest instead of fastest
};

// Reads the command line (without the program name); false with a reason when it is wrong.
bool ParseRouteOptions(const std::vector<std::string>& args, RouteOptions& options,
                       std::string& error);

struct RouteResult {
  uint64_t cost = 0;
  double lengthM = 0.0;       // partial first and last roads included
  std::vector<int32_t> path;  // signed road references, finish end first
  uint32_t settled = 0;
  uint32_t timeMs = 0;
  uint32_t roadCount = 0;  // of the graph searched
};

// Opens the map, snaps, searches. False with a reason when the map cannot be opened or has no
// road graph, a point lies outside the map or snaps to no road, or no route exists.
bool FindRoute(const RouteOptions& options, RouteResult& result, std::string& error);

// A route from startOffset to finishOffset on one road of the router's graph: along the road
// when its direction allows, else (against a one-way road) on to its end and round to its
// beginning, searched. Fills the result's path (finish end first), cost and settled count;
// false when no route exists.
bool OneRoadRoute(jRouter& router, const jRouteSearchOptions& options, int32_t road,
                  int32_t startOffset, int32_t finishOffset, double metresPerChartUnit,
                  RouteResult& result);

// The result as one JSON object:
// {"cost":C,"length_m":L,"path":[...],"settled":S,"time_ms":T}
std::string RouteJson(const RouteResult& result);

// The whole tool: 0 with the JSON in json (or with the usage printed, for --help); 1 when no
// route could be found (reason on standard error); 2 for a wrong command line (usage on
// standard error).
int RunRoute(const std::vector<std::string>& args, std::string& json);

}  // namespace routetool
