// The route search over a router's road graph: the cheapest sequence of road directions from a
// start point to a finish point, each lying somewhere along a road.
//
// The search patches the graph for its two ends. The start attachment makes direction 0 (road
// 0's forward direction, never a road) the virtual start: its link list (reserved links 0-2)
// leads to the start road's allowed directions, whose costs become those of the part of the
// road ahead of the start point. The finish attachment gives each allowed direction of the
// finish road the cost of the part up to the finish point and points its head at the reserved
// links 3-4, whose only followed link leads to direction N, the virtual finish. The old words
// are kept in the router's save area; restoring writes them back. Both attachments may patch the
// same direction (start and finish on one road): whichever was applied last is on top, and
// undoing the one beneath hands its saved word to the one on top, so the graph comes back
// whole in any order of undoing.
//
// Costs are charged when a direction is expanded: in time mode the direction's cost field plus,
// for the turn into the next direction, the turn class's penalty times the router's
// penaltyScale; in distance mode the length of the direction's road, without penalties. The
// attached start and finish directions count with the part of the road they cover, in both
// modes, so a route from a junction does not go the wrong way round.
// Sums are 64-bit. The found path is written into the router as signed road references from the
// finish end to the start end (PathEntryDirection reads one back).
//
// A jRouteSearch keeps its scratch arrays (sized for the largest graph it searched) between
// searches and puts back only what a search touched, so a caller that searches often keeps one
// and a short search on a large graph costs little.
//
// The caller holds the context's LockRoute for attaching, searching and restoring.
#pragma once

#include <cstdint>

#include "engine/core/jRouterTypes.h"
#include "engine/route/graph/jMetresPerUnit.h"
#include "engine/route/jOpenList.h"

class jRouter;
struct jContextDefaults;

struct jRouteSearchOptions {
  // Route-mode flags (setting "RouteMode", bits 0-2).
  bool shortestDistance = false;
  bool ignoreTurnBans = false;
  bool ignoreOneWay = false;
  // Turn penalties in setting units; the search multiplies them by the router's penaltyScale.
  // A negative value counts as 0: a cost that falls along the way could make the search loop.
  int16_t cross2Left = 12;
  int16_t cross2Right = 4;
  int16_t cross2Forward = 2;
  int16_t cross2UTurn = 255;
};

// The options the context holds: its three route-mode bytes and four turn settings.
jRouteSearchOptions RouteSearchOptionsOf(const jContextDefaults& defaults);

// What one search did, for measurements.
struct jRouteSearchStats {
  uint32_t settled = 0;       // directions expanded (stale open-list entries not counted)
  uint32_t pushed = 0;        // open-list insertions
  uint32_t peakOpenSize = 0;  // largest open-list size, stale entries included
  uint64_t finishCost = kNoRouteCost;  // cost at which the finish was reached
  bool usedHierarchy = false;          // answered through the router's hierarchy

  static constexpr uint64_t kNoRouteCost = ~uint64_t{0};
};

class jRouteSearch {
 public:
  // The search works on the router's graph; it keeps its scratch arrays between searches.
  jRouteSearch(jRouter& router, const jRouteSearchOptions& options);
  ~jRouteSearch();
  jRouteSearch(const jRouteSearch&) = delete;
  jRouteSearch& operator=(const jRouteSearch&) = delete;

  // Makes the road the start, offset chart units from its first point (clamped to the road).
  // direction > 0 allows only forward travel, < 0 only backward travel, 0 both; a direction that
  // is closed is not offered unless one-way roads are ignored. Undoes the previous start
  // attachment first. 1 attached; 0 without a graph or for a road outside 1..N-1 (the start
  // then leads nowhere).
  int AttachStart(int32_t road, int32_t offset, int direction);
  // Makes the road the finish, offset chart units from its first point (clamped). sidePenaltyM
  // (metres, 0 none) is added to the approach on the wrong side: positive charges the forward
  // direction, negative the backward one; a road with a closed direction gets none unless
  // one-way roads are ignored. metresPerChartUnit converts the penalty (0 or less: none).
  // Undoes the previous finish attachment first. 1 attached; 0 without a graph or for a road
  // outside 1..N-1.
  int AttachFinish(int32_t road, int32_t offset, int32_t sidePenaltyM, double metresPerChartUnit);
  // Write the saved words back and empty the save lists.
  void RestoreStartEdges();
  void RestoreFinishEdges();
  // Both, the one applied last first.
  void RestoreAttachments();

  // Frees the previous path, searches from the start to the finish and stores the path in the
  // router. The number of path entries, 0 for no route (also when memory runs out). Always
  // leaves the graph unpatched.
  int Search();

  const jRouteSearchStats& Stats() const { return m_stats; }
  // Searches from now on with other options (the scratch arrays stay).
  void SetOptions(const jRouteSearchOptions& options) { m_options = options; }

 private:
  struct Pass;
  // The search proper over the prepared arrays with one of the open lists; false when memory
  // ran out.
  template <typename OpenList>
  bool Run(OpenList& open, const Pass& pass);
  bool PrepareArrays(uint32_t directionCount);
  // Puts every direction the last search reached back to unreached.
  void ForgetLastSearch();
  int StorePath(uint32_t roadCount);

  // The directions an attachment patched and the length of their part, chart units.
  struct Parts {
    uint32_t direction[2] = {};
    uint64_t units[2] = {};
    uint32_t count = 0;
    void Add(uint32_t dir, uint64_t partUnits) {
      direction[count] = dir;
      units[count] = partUnits;
      ++count;
    }
  };

  jRouter& m_router;
  jRouteSearchOptions m_options;
  Parts m_startParts;
  Parts m_finishParts;
  jRouteSearchStats m_stats;

  bool Reached(uint32_t direction) const { return m_distance[direction] != kUnreached; }
  uint64_t DistanceOf(uint32_t direction) const;
  int32_t PredecessorOf(uint32_t direction) const;

  // Scratch of the searches, carved from one engine block of m_capacity directions and kept
  // between searches. Between searches every distance is kUnreached and every settled bit clear,
  // except for the directions listed in m_touched (those the last search reached), which the next
  // search puts back: a short search in a large graph costs nothing per direction it never reached.
  // A predecessor counts only where the distance is set.
  //   m_distance    per direction, the cost at which it is reached, inverted (~cost), so that
  //                 an unreached direction is 0 (8 bytes: what the search reads for every link
  //                 it follows, so as many as possible share the cache);
  //   m_predecessor per direction, the direction it was reached from;
  //   m_settled     one bit per direction: taken off the open list with its final cost;
  //   m_touched     the directions reached, in the order they were first reached.
  // A block of a megabyte or more is one of its own (platform::MapLargeBlock): its fresh pages
  // are zero, all unreached, so the first search in a large graph makes only the pages of the
  // directions it reaches, not the whole block.
  static constexpr uint64_t kUnreached = 0;
  void FreeBlock();
  void* m_block = nullptr;
  size_t m_blockBytes = 0;  // of a block of its own, 0 for an engine block
  uint64_t* m_distance = nullptr;
  uint64_t* m_settled = nullptr;
  int32_t* m_predecessor = nullptr;
  uint32_t* m_touched = nullptr;
  uint32_t m_touchedCount = 0;
  uint32_t m_capacity = 0;
  // The open lists: the narrow one unless a single step can cost 2^31 or more.
  jNarrowOpenList m_narrowOpen;
  jOpenList m_open;
};
