// The route tool: opens maps of a program folder as the program does (the first current, the
// others there for routes that end beyond it), plans the route through its points with the
// context's route computation (CalcRoute) in a headless drawing context, and reports the route with the
// manoeuvres guidance would announce on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/draw/route/jRouteLine.h"

class jDrawContext;

namespace routetool {

struct RouteOptions {
  std::string folder;
  std::string map;                     // the current map: file name in the folder; ".dcm" added
                                       // when it has no extension
  std::vector<std::string> otherMaps;  // further maps, larger ones a route may continue on
  double fromLatDeg = 0.0;
  double fromLonDeg = 0.0;
  double toLatDeg = 0.0;
  double toLonDeg = 0.0;
  std::vector<jGeoPoint> viaDeg;  // intermediate points, degrees (latitude, longitude)
  std::string wayFile;            // a route file: start, intermediate points, finish; when set,
                                  // the points above are not used
  double headingDeg = kNoHeadingDeg;  // compass bearing at the start, kNoHeadingDeg none
  bool distance = false;          // --mode distance: shortest instead of fastest
  bool usage = false;             // --usage: the route's own CPU time and page faults on
                                  // standard error
  bool help = false;              // --help (or -h): the usage; the rest is left unread
};

// Reads the command line (without the program name); false with a reason when it is wrong.
bool ParseRouteOptions(const std::vector<std::string>& args, RouteOptions& options,
                       std::string& error);

struct RouteManeuver {
  int kind = 0;
  std::string word;  // the prompt word of the kind, empty for a route ending at a map's edge
  int angleDeg = 0;
  int exits = 0;           // roundabout exits counted, 0 none
  bool sidePass = false;   // a turn into a side road
  std::string then;        // the manoeuvre announced with it, empty none
  std::string street;      // UTF-8
  int32_t fromStartM = 0;  // along the route from its start
};

struct RouteResult {
  uint64_t cost = 0;          // the searches' costs, summed over the legs
  double lengthM = 0.0;       // partial first and last roads included
  std::vector<int32_t> path;  // signed road references, finish end first, legs in turn
  uint32_t settled = 0;
  uint32_t timeMs = 0;
  double userS = 0.0;    // CPU time and page faults of the process while the route was planned,
  double systemS = 0.0;  // the listing of the manoeuvres left out, as in timeMs
  uint64_t pageFaults = 0;
  uint32_t roadCount = 0;  // of the graph searched
  int32_t remainingM = 0;  // from the start, the part beyond the current map included
  int32_t remainingS = 0;
  int endKind = 1;  // 1 the finish, 11 the edge of the current map (the route goes on beyond)
  std::vector<RouteManeuver> maneuvers;
  std::vector<jGeoPoint> lineDeg;  // the route's line, start first, degrees (not in the JSON)
};

// Opens the maps and plans. False with a reason when a map cannot be opened or has no road
// graph, the start lies outside the current map, a point snaps to no road, or no route exists.
bool FindRoute(const RouteOptions& options, RouteResult& result, std::string& error);

// The route through points (radians) in turn on the context's current map, planned by the
// context's CalcRoute from the start, the intermediate points and the finish it is given: the
// first plan covers every leg, and each time a leg is done its intermediate point is dropped and
// the rest planned again from it, as guidance does when the car reaches it. headingDeg applies to
// the first start. onLeg is called after each leg is planned, while its route is the current
// map's router's. False with a reason at the first leg that cannot be routed.
bool PlanLegs(jDrawContext& context, const std::vector<jGeoPoint>& points, double headingDeg,
              const std::function<void()>& onLeg, std::string& error);

// The result as one JSON object:
// {"cost":C,"end_kind":K,"length_m":L,"maneuvers":[{...}],"path":[...],"remaining_m":M,
//  "remaining_s":S,"settled":N,"time_ms":T}
std::string RouteJson(const RouteResult& result);

// The whole tool: 0 with the JSON in json (or with the usage printed, for --help); 1 when no
// route could be found (reason on standard error); 2 for a wrong command line (usage on
// standard error).
int RunRoute(const std::vector<std::string>& args, std::string& json);

}  // namespace routetool
