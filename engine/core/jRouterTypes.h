// The road graph and found route of one map set, as far as the map engine below routing reads
// and writes them. Every map set holds one jRouter as a member; the engine context reaches it
// through jContext::RouterOf.
//
// For N road objects of the map set's base chart, direction r (r < N) is road r travelled from
// its first point to its last and direction N + r the same road backwards. The graph is four
// engine blocks owned by the router:
//   roadInfo   N words: bits 0-7 direction state (0 not a road, 1 open forwards only,
//              2 open backwards only, 3 both), bits 8-31 road length in chart units;
//   edges      2N jRouterEdge, one per direction;
//   linkHeads  2N words: bits 0-7 link count, bits 8-31 index of the first link;
//   links      jRouterLink entries.
// The found route is the path (signed road references in route order, negative = travelled
// from the road's last point to its first), the road-to-feature table, the attachment distances
// of the first and last road, the route points in tenths of an arc-second and the manoeuvre
// steps. pathCount 0 means no route.
//
// The route search, the graph loader and builder and the cache file belong to the routing
// layer, which is built later; until then the operations that need it answer as a map set
// without a road graph would (see docs/STANDINS.md).
#pragma once

#include <cstdint>

#include "engine/core/jTypes.h"

class jChart;

// One direction of a road: bits 0-7 speed in km/h (0 = impassable), bits 8-29 travel cost,
// bit 30 the direction is closed, bit 31 cleared by any change of direction.
struct jRouterEdge {
  uint32_t word = 0;

  static constexpr uint32_t kClosedBit = 0x40000000u;
  static constexpr uint32_t kChangeBit = 0x80000000u;
  static constexpr uint32_t kMaxCost = 0x3FFFFFu;

  uint8_t Speed() const { return static_cast<uint8_t>(word & 0xFFu); }
  uint32_t Cost() const { return (word >> 8) & kMaxCost; }
  bool IsClosed() const { return (word & kClosedBit) != 0; }
};
static_assert(sizeof(jRouterEdge) == 4);

// One possible turn: bits 0-7 turn class, bits 8-30 target direction (N or more = the backward
// direction of road index - N), bit 31 the turn is banned.
struct jRouterLink {
  uint32_t word = 0;

  static constexpr uint32_t kBannedBit = 0x80000000u;

  uint32_t Target() const { return (word >> 8) & 0x7FFFFFu; }
  bool IsBanned() const { return (word & kBannedBit) != 0; }
};
static_assert(sizeof(jRouterLink) == 4);

// One manoeuvre of the found route. The drawing reads pathIndex: the manoeuvre runs from path
// road pathIndex through the junction into path road pathIndex - 1.
struct jRouteStep {
  uint8_t flags = 0;  // low 4 bits allowed branches, high 4 bits forbidden branches
  uint8_t kind = 0;
  uint16_t pathIndex = 0;
  int16_t turnAngleDeg = 0;  // negative = left, 180 = straight back
  int16_t allowedAnglesDeg[16] = {};
  int16_t forbiddenAnglesDeg[16] = {};
  int32_t distanceToFinishM = 0;
  int32_t lengthM = 0;
  int32_t timeToFinishS = 0;
};

inline constexpr int kMaxRouteSteps = 64;

// Cost of one direction: length * 50.0 / speed rounded to the nearest integer; 0x3FFFFF when
// the speed is 0 or the cost does not fit in 22 bits.
uint32_t RouteEdgeCost(double length, uint8_t speedKmh);

class jRouter {
 public:
  jRouter();
  ~jRouter();
  jRouter(const jRouter&) = delete;
  jRouter& operator=(const jRouter&) = delete;

  // Frees the graph and the route.
  void Destroy();
  // Drops the current route and the search state; callers hold LockRoute.
  void Clear();
  // Resets the search and guidance state.
  void ResetSearch();
  // Frees the graph arrays (and with them the route, which refers to them) so that a new graph
  // can be loaded.
  void FreeGraph();

  // 0 when the graph was read from the archive's "Router.ndx", 2 when the archive has no such
  // entry, another value for any other failure.
  int LoadGraph(jChart* chart);
  // Non-zero when the graph was read from the router cache file beside the map.
  int LoadCache(jChart* chart);
  // Non-zero when the graph was built from the chart's road objects.
  int BuildGraph(jChart* chart);
  // Non-zero when the router cache file was written.
  int SaveCache();

  bool HasGraph() const { return roadCount != 0 && edges != nullptr; }
  bool HasRoute() const { return pathCount != 0; }

  // Graph (engine blocks, owned).
  jChart* chart = nullptr;  // the base chart whose graph this is; not owned
  uint32_t roadCount = 0;   // N
  uint32_t* roadInfo = nullptr;
  jRouterEdge* edges = nullptr;
  uint32_t* linkHeads = nullptr;
  jRouterLink* links = nullptr;
  int32_t linkCount = 0;
  uint32_t headerFlags = 0;

  // Found route (engine blocks, owned).
  int32_t pathCount = 0;
  int32_t* path = nullptr;
  int32_t* roadFeature = nullptr;  // N entries: the feature that listed each road, 0 = none
  double firstAttachDistance = 0.0;
  double lastAttachDistance = 0.0;
  int32_t routePointCount = 0;
  jPoint* routePoints = nullptr;  // tenths of an arc-second, latitude as x
  jRouteStep steps[kMaxRouteSteps] = {};
  int32_t stepCount = 0;
  int32_t currentStep = -1;
  int32_t firstStep = -1;  // currentStep - firstStep is the index of the next manoeuvre
};
