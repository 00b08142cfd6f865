// A road graph made by hand in a router: engine blocks for every array (the router frees them),
// every road open both ways at one speed, no links beyond the reserved ones unless asked.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"

namespace testsupport {

template <class T>
T* CallocBlock(uint32_t count) {
  return static_cast<T*>(jCalloc(count > 0 ? count : 1, sizeof(T), __FILE__, __LINE__));
}

// Replaces the router's graph by roads roads (road 0 included) and linkCount links behind the
// reserved ones; false when a block cannot be had.
inline bool InstallHandMadeGraph(jRouter& router, uint32_t roads, int32_t linkCount = 0,
                                 uint8_t speed = 50) {
  router.FreeGraph();
  router.roadCount = roads;
  router.linkCount = linkCount;
  router.edges = CallocBlock<jRouterEdge>(3 * roads);
  router.roadInfo = router.edges != nullptr ? reinterpret_cast<uint32_t*>(router.edges + 2 * roads)
                                            : nullptr;
  router.roadFeature = CallocBlock<int32_t>(roads);
  router.linkHeads = CallocBlock<uint32_t>(2 * roads);
  router.links = CallocBlock<jRouterLink>(kReservedLinks + static_cast<uint32_t>(linkCount));
  if (router.edges == nullptr || router.roadFeature == nullptr || router.linkHeads == nullptr ||
      router.links == nullptr) {
    return false;
  }
  for (uint32_t road = 1; road < roads; ++road) {
    router.roadInfo[road] = kRoadBothWays;
    router.edges[road].word = speed;
    router.edges[roads + road].word = speed;
    router.roadFeature[road] = static_cast<int32_t>(road);
  }
  return true;
}

// Gives the router a found path (signed road references, finish end first) and the offsets of
// its two ends; the router frees the path.
inline bool SetFoundPath(jRouter& router, const std::vector<int32_t>& entries,
                         int32_t startOffset, int32_t finishOffset) {
  jFree(router.path, __FILE__, __LINE__);
  router.path = CallocBlock<int32_t>(static_cast<uint32_t>(entries.size()));
  router.pathCount = router.path != nullptr ? static_cast<int32_t>(entries.size()) : 0;
  for (int32_t i = 0; i < router.pathCount; ++i) router.path[i] = entries[static_cast<size_t>(i)];
  router.startOffset = startOffset;
  router.finishOffset = finishOffset;
  return router.path != nullptr;
}

}  // namespace testsupport
