// The road graph and found route of one map set. Every map set holds one jRouter as a member;
// the engine context reaches it through jContext::RouterOf.
//
// For N road objects of the map set's base chart (object 0 is never a road), direction r
// (r < N) is road r travelled from its first point to its last and direction N + r the same
// road backwards. During a search direction 0 stands for the route's start and direction N for
// its finish. The graph is four arrays of packed little-endian 32-bit words:
//   roadFeature N words: the chart feature that listed each road (0 = none);
//   edges       3N words: 2N jRouterEdge, one per direction, then the N roadInfo words
//               (bits 0-7 direction state: 0 not a road, 1 open forwards only, 2 open backwards
//               only, 3 both; bits 8-31 road length in chart units); roadInfo points there;
//   linkHeads   2N words, one per direction: bits 0-7 link count, bits 8-31 first link;
//   links       M + 5 jRouterLink entries. The first link of every direction is a placeholder
//               the search never follows (a U-turn in built graphs). Links 0-4 are reserved:
//               0-2 hold the start's list during a search, 3 is the placeholder of every finish
//               attachment (target N, banned) and 4 leads to the finish (target N).
// The arrays are either four engine heap blocks or carved, in that order, out of one mapped
// block (graphMemory). Only the routing layer (engine/route/graph) loads, builds and caches
// graphs; this record frees them, so a map set can be destroyed by any layer.
//
// The found route is the path (signed road references from the finish end to the start end:
// -r = road r travelled from its first point to its last, r = from its last to its first), the
// attachments of its two ends, the points of a route that continues on other maps, the leg
// points of the route calculation, and the manoeuvre steps with the guidance state.
//
// Callers hold the context's LockRoute while they read or change a router.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"

class jChart;
class jDrawContext;
class jUpdatableChart;

// One direction of a road: bits 0-7 speed in km/h (0 = impassable), bits 8-29 travel cost,
// bit 30 the direction is closed, bit 31 always 0 in a graph as loaded or built.
struct jRouterEdge {
  uint32_t word = 0;

  static constexpr uint32_t kClosedBit = 0x40000000u;
  static constexpr uint32_t kChangeBit = 0x80000000u;
  static constexpr uint32_t kMaxCost = 0x3FFFFFu;
  // The word of a direction that belongs to no road: closed, with the largest cost.
  static constexpr uint32_t kNotARoad = 0x7FFFFF00u;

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
  static constexpr uint32_t kTargetMask = 0x7FFFFFu;

  // Turn classes.
  static constexpr uint8_t kNoPenalty = 0;
  static constexpr uint8_t kStraight = 1;        // within 20 degrees
  static constexpr uint8_t kWithTraffic = 2;     // right turn, or left where traffic keeps left
  static constexpr uint8_t kAcrossTraffic = 6;   // left turn, or right where traffic keeps left
  static constexpr uint8_t kUTurn = 255;         // onto the other direction of the same road
  // Into a road open only to reach places on it, from one that is not: charged so much in
  // either route mode that only a route ending there takes it.
  static constexpr uint8_t kDestinationOnly = 254;

  static jRouterLink Make(uint32_t target, uint8_t turnClass, bool banned) {
    return {((target & kTargetMask) << 8) | turnClass | (banned ? kBannedBit : 0u)};
  }
  uint8_t Class() const { return static_cast<uint8_t>(word & 0xFFu); }
  uint32_t Target() const { return (word >> 8) & kTargetMask; }
  bool IsBanned() const { return (word & kBannedBit) != 0; }
};
static_assert(sizeof(jRouterLink) == 4);

// Direction states of roadInfo.
inline constexpr uint8_t kRoadNone = 0;
inline constexpr uint8_t kRoadForwardOnly = 1;
inline constexpr uint8_t kRoadBackwardOnly = 2;
inline constexpr uint8_t kRoadBothWays = 3;

// Links 0-4 are reserved (see above); the first link of a graph's own lists is 5.
inline constexpr uint32_t kReservedLinks = 5;
// jRouter::promptStage: how far the announcements of the next manoeuvre have gone. Each prompt
// is said once, in this order; a new manoeuvre starts again from none.
inline constexpr int16_t kNoPromptStage = 0;     // nothing said yet
inline constexpr int16_t kFarPromptStage = 1;    // "in 1000 m", said on fast roads only
inline constexpr int16_t kNearPromptStage = 2;   // "in 200".."in 500 m"
inline constexpr int16_t kFinalPromptStage = 3;  // at the manoeuvre
inline constexpr uint32_t kFinishPlaceholderLink = 3;
inline constexpr uint32_t kFinishLink = 4;
// Limits of the packed fields: 2N directions in a 23-bit target, M + 5 links in a 24-bit index,
// at most 255 links in a head.
inline constexpr uint32_t kMaxRoadCount = 0x3FFFFFu;
inline constexpr uint32_t kMaxLinkEntries = 0x1000000u;
inline constexpr uint32_t kMaxLinksPerDirection = 255;

// One manoeuvre of the found route: the junction at the end of a path road. The drawing reads
// pathIndex: the manoeuvre runs from path road pathIndex through the junction into path road
// pathIndex - 1. A record of all zeros after the last road stands for the route's end.
struct jRouteStep {
  uint8_t flags = 0;  // low 4 bits allowed branches, high 4 bits forbidden branches
  uint8_t kind = 0;   // low 4 bits: attribute 1697 of the arriving road
  uint16_t pathIndex = 0;
  int16_t turnAngleDeg = 0;  // negative = left, 180 = straight back
  int16_t allowedAnglesDeg[16] = {};
  int16_t forbiddenAnglesDeg[16] = {};
  int32_t distanceToFinishM = 0;
  int32_t lengthM = 0;
  int32_t timeToFinishS = 0;
};

inline constexpr int kMaxRouteSteps = 64;
inline constexpr int kRouterSaveWords = 256;
// The finish attachment's saved quadruples start at this word of the save area.
inline constexpr int kFinishSaveStart = 64;
// Heading and bearing value for "none", degrees.
inline constexpr double kNoHeading = -7200.0;

// The direction a found-path entry travels on a graph of roadCount roads: -r is road r from its
// first point to its last (direction r), r from its last point to its first (direction N + r).
inline uint32_t PathEntryDirection(int32_t entry, uint32_t roadCount) {
  return entry < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(entry))
                   : static_cast<uint32_t>(entry) + roadCount;
}

// True when a found-path entry travels its road from the first point to the last.
inline bool PathEntryForward(int32_t entry) { return entry < 0; }

// The road a found-path entry travels, whichever way.
inline uint32_t PathEntryRoad(int32_t entry) {
  return static_cast<uint32_t>(entry < 0 ? -static_cast<int64_t>(entry) : entry);
}

// Cost of one direction: length * 50.0 / speed rounded to the nearest integer; 0x3FFFFF when
// the speed is 0 or the cost does not fit in 22 bits.
uint32_t RouteEdgeCost(double length, uint8_t speedKmh);

// The one mapped block the four graph arrays may be carved from. The routing layer makes it;
// destroying it closes the mapping and deletes the scratch file behind it, if any.
class jGraphMemory {
 public:
  jGraphMemory() = default;
  virtual ~jGraphMemory() = default;
  jGraphMemory(const jGraphMemory&) = delete;
  jGraphMemory& operator=(const jGraphMemory&) = delete;

  virtual void* View() const = 0;
};

// What the routing layer derives from a graph's chart and keeps beside the graph (the grid of
// road objects that route ends are snapped with); freed with the graph.
class jGraphAid {
 public:
  jGraphAid() = default;
  virtual ~jGraphAid() = default;
  jGraphAid(const jGraphAid&) = delete;
  jGraphAid& operator=(const jGraphAid&) = delete;
};

class jRouter {
 public:
  // Empty: no graph, no route, search state reset, step indices -1.
  jRouter();
  ~jRouter();
  jRouter(const jRouter&) = delete;
  jRouter& operator=(const jRouter&) = delete;

  // ---- Lifetime (this layer) ----

  // Frees the graph and the route.
  void Destroy();
  // Frees the found path, the multi-map buffer and the leg points, zeroes the route length,
  // then resets the search state.
  void Clear();
  // Resets the search and guidance state: current and manoeuvre index -1, bearing none,
  // counts, stages and flags 0, the step records cleared.
  void ResetSearch();
  // Frees the multi-map route buffer and zeroes its count, remaining distance and time, map
  // identity and finish copy.
  void FreePath();
  // Clear, then frees the four graph arrays (closing the mapped block when they lie in one) and
  // drops the attachments, so that a new graph can be loaded. penaltyScale is kept.
  void FreeGraph();

  // The upper 24 bits of a packed entry.
  static uint32_t GetPacked24(const uint32_t* array, uint32_t index) { return array[index] >> 8; }
  // The router cache file of a map file: beside it, the map's stem and ".ndx" ("X.dcm",
  // "X.dcm.zip" and "X.zip" all give "X.ndx"). A name ending in neither ".dcm" nor ".zip"
  // (without regard to case) has no cache: empty.
  static std::u16string CachePath(std::u16string_view mapPath);

  // ---- Loading, building and caching ----
  // Defined by the road-graph library (engine/route/graph, ortnav_roadgraph), which a program
  // that calls them links. Each frees the graph held before. The chart is the map set's base chart; where the map set
  // is needed (archive, catalog, the map's path) it is the one the chart is attached to.

  // From the archive entry "Router.ndx": 0 loaded; 2 absent, older than the chart entry, not
  // matching the catalog or the chart, or malformed; 1 no readable archive or no memory.
  int LoadGraph(jUpdatableChart* chart);
  // From the router cache file beside the map: 1 loaded, 0 not.
  int LoadCache(jUpdatableChart* chart);
  // From the chart's road objects: 1 built, 0 out of memory or too large (everything freed).
  int BuildGraph(jUpdatableChart* chart);
  // Writes the graph to the router cache file (temporary file, then renamed): 1 written, 0 not.
  int SaveCache();
  // Places the four arrays of N roads and linkCount links in one mapped block chosen by
  // graphLocation: 1 when placed (the array pointers set), 0 when the caller allocates them
  // from the engine heap.
  int MapGraphMemory(const jChart* chart, uint32_t n);

  // ---- Steps and guidance ----
  // Defined by the routing layer (engine/route, ortnav_route). Positions and tolerances are in
  // chart units, headings compass bearings in degrees or kNoHeading.

  // Takes the context's LockRoute, locates the position on the path and brings the steps, the
  // street texts and the remaining distance and time up to date; off the route it clears the
  // texts and the guidance state.
  void ExtractSteps(jDrawContext& context, double x, double y, double headingDeg,
                    double tolerance);
  // Locates the position on the path (the caller holds LockRoute): currentStep, nearestPoint,
  // nearestBearingDeg, nearestSegment; currentStep -1 when off the route.
  void TrackProgress(double x, double y, double headingDeg, double tolerance);
  // The nearest point of path entry's road within best (a squared distance, lowered when a
  // nearer point is found), skipping segments more than 160 degrees off a known heading. True
  // when found; point, the segment's bearing along the travel, its index and the distance along
  // the road from its first point are written.
  bool NearestOnPolyline(int32_t entry, double x, double y, double headingDeg, double& best,
                         jPointD& point, double& bearingDeg, int32_t& segment,
                         double& alongUnits) const;
  // Chooses the next manoeuvre from the steps when needed, writes the metres to it (0 off the
  // route) and, while speak is set, says the prompt words through the context's named events.
  void AnnounceNextTurn(jDrawContext& context, int32_t& distanceOutM, int32_t speedMps);
  // The number of junctions before the manoeuvre with a branch on its side further out than
  // the route's own turn (0-8; 0 for 9 or more).
  int32_t TurnOrdinal(int16_t thresholdDeg) const;
  // The street after the manoeuvre at steps[stepIndex] into the context's next-street text.
  void UpdateNextStreet(jDrawContext& context, int32_t stepIndex) const;
  // Speed in metres per second of a path entry's direction for time estimates.
  double EdgeSpeed(int32_t entry, double firstReferenceMps, double secondReferenceMps) const;

  bool HasGraph() const { return roadCount != 0 && edges != nullptr; }
  bool HasRoute() const { return pathCount != 0; }
  // The route and its flags are on screen while the router holds a route (or one across maps),
  // not only while steps lie ahead: steps run out on the last road and off the route.
  bool RouteShown() const { return HasRoute() || multiMapPointCount > 1; }
  bool InMappedMemory() const { return graphMemory != nullptr; }

  uint8_t LinkCountOf(uint32_t direction) const {
    return static_cast<uint8_t>(linkHeads[direction] & 0xFFu);
  }
  uint32_t FirstLinkOf(uint32_t direction) const { return GetPacked24(linkHeads, direction); }
  uint8_t RoadState(uint32_t road) const { return static_cast<uint8_t>(roadInfo[road] & 0xFFu); }
  uint32_t RoadLength(uint32_t road) const { return GetPacked24(roadInfo, road); }
  // Writes a speed into one direction of road, its cost from the road's length; the closed bit
  // stays, the change bit is cleared.
  void WriteSpeed(uint32_t direction, uint32_t road, uint8_t speed);
  // The link from one direction to another, past the placeholder every list starts with; null
  // when there are no links, there is no such link or the list does not lie inside the links.
  jRouterLink* FindLink(uint32_t from, uint32_t to);

  // ---- Graph ----
  jChart* chart = nullptr;  // the base chart whose graph this is; not owned
  jRouterLink* links = nullptr;
  uint32_t* linkHeads = nullptr;
  jRouterEdge* edges = nullptr;
  uint32_t* roadInfo = nullptr;  // the third part of edges
  int32_t* roadFeature = nullptr;
  int32_t linkCount = 0;   // M
  uint32_t roadCount = 0;  // N
  // Turns the turn-penalty settings into cost units (see the routing layer).
  uint32_t penaltyScale = 0;
  // Where MapGraphMemory places the arrays: the context's graph-memory location (setting
  // "MapperDir"). '*' the heap; '=' a file beside the map; '\' or '/' a folder; '#' the program
  // folder; empty (or anything else) paging memory.
  std::u16string graphLocation;
  std::unique_ptr<jGraphMemory> graphMemory;  // the mapped block, while the arrays lie in one
  std::unique_ptr<jGraphAid> roadGrid;        // made by the routing layer at its first route
  // The shortcuts over the graph that long routes are searched through (the routing layer's,
  // made or read at a large graph's first route); null: every search is the plain one.
  std::unique_ptr<jGraphAid> hierarchy;

  // ---- Found route ----
  int32_t pathCount = 0;
  int32_t* path = nullptr;  // engine block of pathCount signed road references
  // Multi-map route: points in tenths of an arc-second (latitude as x), the remaining distance
  // and time, the map it continues on and a copy of its finish.
  int32_t multiMapPointCount = 0;
  int32_t multiMapRemainingM = 0;
  int32_t multiMapRemainingS = 0;
  jPoint* multiMapPoints = nullptr;
  uint32_t multiMapIdentity = 0;
  jGeoPoint multiMapFinish;
  // Leg points of the route calculation, freed with the route.
  int32_t legPointCount = 0;
  jGeoPoint* legPoints = nullptr;
  // Current attachments of the start and finish (roads, chart units from the first point).
  int32_t startRoad = 0;
  int32_t finishRoad = 0;
  int32_t startOffset = 0;
  int32_t finishOffset = 0;
  // Words a search's attachments overwrote: the start's (direction, old cost) pairs from word 0,
  // the finish's (direction, old cost, old link count, old first link) from kFinishSaveStart.
  uint32_t saveArea[kRouterSaveWords] = {};
  int16_t startSaveCount = 0;
  int16_t finishSaveCount = 0;
  double routeLength = 0.0;  // chart units, of the last built route polyline
  // What the last route search did, for the tools and measurements: the cost it found the
  // finish at (0 without a search) and the directions it settled.
  uint64_t searchCost = 0;
  uint32_t searchSettled = 0;

  // ---- Steps and guidance state ----
  jRouteStep steps[kMaxRouteSteps] = {};
  int32_t stepCount = 0;
  int32_t currentStep = -1;  // path index of the road being driven, -1 off the route
  int32_t firstStep = -1;    // path index of the chosen manoeuvre, -1 none; the difference of
                             // the two is the manoeuvre's index in steps
  jPointD nearestPoint;      // on the route, chart units
  double nearestBearingDeg = kNoHeading;
  int32_t nearestSegment = 0;  // within the current road
  int32_t remainingM = 0;
  int32_t remainingS = 0;
  int16_t promptStage = kNoPromptStage;
  int16_t maneuverKind = 0;
  int16_t followingKind = 0;
  int16_t exitCount = 0;
  uint8_t speak = 0;
};
