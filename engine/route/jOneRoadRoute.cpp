#include "engine/route/jOneRoadRoute.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/route/jRouteSearch.h"

namespace {

bool StorePath(jRouter& router, const std::vector<int32_t>& entries) {
  jFree(router.path, __FILE__, __LINE__);
  router.pathCount = 0;
  router.path = static_cast<int32_t*>(
      jAlloc(static_cast<uint32_t>(entries.size() * sizeof(int32_t)), __FILE__, __LINE__));
  if (router.path == nullptr) return false;
  std::copy(entries.begin(), entries.end(), router.path);
  router.pathCount = static_cast<int32_t>(entries.size());
  return true;
}

}  // namespace

int OneRoadRoute(jRouter& router, const jRouteSearchOptions& options, int32_t road,
                 int32_t startOffset, int32_t finishOffset, double metresPerChartUnit) {
  router.searchCost = 0;
  router.searchSettled = 0;
  jFree(router.path, __FILE__, __LINE__);
  router.path = nullptr;
  router.pathCount = 0;
  const uint32_t n = router.roadCount;
  if (!router.HasGraph() || road < 1 || static_cast<uint32_t>(road) >= n) return 0;
  const auto r = static_cast<uint32_t>(road);
  const double length = std::fmax(1.0, router.RoadLength(r));
  auto setEnds = [&]() {
    router.startRoad = router.finishRoad = road;
    router.startOffset = std::clamp<int32_t>(startOffset, 0, static_cast<int32_t>(length));
    router.finishOffset = std::clamp<int32_t>(finishOffset, 0, static_cast<int32_t>(length));
  };
  setEnds();
  auto open = [&](uint32_t direction) {
    return options.ignoreOneWay || !router.edges[direction].IsClosed();
  };
  // The cost of a part of the road in one direction, in the search's own units for the mode.
  auto partCost = [&](uint32_t direction, double part) {
    return options.shortestDistance
               ? static_cast<uint64_t>(std::llround(part))
               : static_cast<uint64_t>(
                     std::llround(router.edges[direction].Cost() * part / length));
  };
  auto entryOf = [&](uint32_t direction) {
    return direction < n ? -static_cast<int32_t>(direction) : static_cast<int32_t>(direction - n);
  };
  // Forwards when the finish lies ahead; at the same point, backwards unless that is closed.
  const bool ahead =
      startOffset < finishOffset || (startOffset == finishOffset && !open(r + n) && open(r));
  uint32_t along = ahead ? r : r + n;
  if (open(along)) {
    if (!StorePath(router, {entryOf(along), -entryOf(along)})) return 0;
    router.searchCost =
        partCost(along, std::fabs(static_cast<double>(finishOffset) - startOffset));
    return 2;
  }
  // Against the road's one way: drive on to its end and come round to its beginning.
  along = along == r ? r + n : r;
  if (!open(along)) return 0;
  const uint32_t directionCount = 2 * n;
  const uint64_t linkEnd = static_cast<uint64_t>(std::max(router.linkCount, 0)) + kReservedLinks;
  const bool skipBanned = !options.ignoreTurnBans;
  std::vector<uint32_t> into;
  for (uint32_t d = 1; d < directionCount; ++d) {
    if (d == n || d == r || d == r + n) continue;
    const uint32_t head = router.linkHeads[d];
    const uint32_t first = head >> 8;
    const uint32_t count = head & 0xFFu;
    if (count <= 1 || first + count > linkEnd) continue;
    for (uint32_t l = first + 1; l < first + count; ++l) {
      const jRouterLink link = router.links[l];
      if (skipBanned && link.IsBanned()) continue;
      if (link.Target() == along) {
        into.push_back(d);
        break;
      }
    }
  }
  // The finish's part, from where the direction travelled enters the road.
  const double finishPart = along == r ? finishOffset : length - finishOffset;
  jRouteSearch search(router, options);
  std::vector<int32_t> best;
  uint64_t bestCost = 0;
  uint32_t settled = 0;
  for (const uint32_t d : into) {
    const uint32_t q = d < n ? d : d - n;
    search.AttachStart(road, startOffset, along == r ? 1 : -1);
    // The finish where d ends, that is where it meets the road.
    search.AttachFinish(static_cast<int32_t>(q),
                        d < n ? static_cast<int32_t>(router.RoadLength(q)) : 0, 0,
                        metresPerChartUnit);
    const int count = search.Search();
    settled += search.Stats().settled;
    // Arriving by the other direction of q stands at the junction without having driven q into
    // the road; the search to that road covers it.
    if (count <= 0 || router.path[0] != entryOf(d)) continue;
    const uint64_t cost = search.Stats().finishCost + partCost(along, finishPart);
    if (!best.empty() && cost >= bestCost) continue;
    bestCost = cost;
    best.assign(1, entryOf(along));
    best.insert(best.end(), router.path, router.path + count);
  }
  // The searches attached their own finishes; the route's ends are the two points.
  setEnds();
  if (best.empty() || !StorePath(router, best)) {
    jFree(router.path, __FILE__, __LINE__);
    router.path = nullptr;
    router.pathCount = 0;
    router.searchSettled = settled;
    return 0;
  }
  router.searchCost = bestCost;
  router.searchSettled = settled;
  return router.pathCount;
}
