#include "engine/core/jRouterTypes.h"

#include <cmath>

#include "engine/core/jAlloc.h"

namespace {

template <class T>
void FreeBlock(T*& block) {
  jFree(block, __FILE__, __LINE__);
  block = nullptr;
}

}  // namespace

uint32_t RouteEdgeCost(double length, uint8_t speedKmh) {
  if (speedKmh == 0) return jRouterEdge::kMaxCost;
  const double cost = std::round(length * 50.0 / speedKmh);
  // A negative or non-finite length is no cost that fits either.
  if (!(cost >= 0.0) || cost > static_cast<double>(jRouterEdge::kMaxCost)) {
    return jRouterEdge::kMaxCost;
  }
  return static_cast<uint32_t>(cost);
}

jRouter::jRouter() { ResetSearch(); }

jRouter::~jRouter() { Destroy(); }

void jRouter::Destroy() { FreeGraph(); }

void jRouter::Clear() {
  FreeBlock(path);
  pathCount = 0;
  FreeBlock(routePoints);
  routePointCount = 0;
  firstAttachDistance = 0.0;
  lastAttachDistance = 0.0;
  ResetSearch();
}

void jRouter::ResetSearch() {
  for (jRouteStep& step : steps) step = jRouteStep{};
  stepCount = 0;
  currentStep = -1;
  firstStep = -1;
}

void jRouter::FreeGraph() {
  Clear();
  FreeBlock(roadInfo);
  FreeBlock(edges);
  FreeBlock(linkHeads);
  FreeBlock(links);
  FreeBlock(roadFeature);
  roadCount = 0;
  linkCount = 0;
  headerFlags = 0;
  chart = nullptr;
}

// Stand-ins until the routing layer reads, builds and caches road graphs: a map set behaves as
// one whose archive has no "Router.ndx", with no cache and no routable roads.
int jRouter::LoadGraph(jChart*) { return 2; }

int jRouter::LoadCache(jChart*) { return 0; }

int jRouter::BuildGraph(jChart*) { return 0; }

int jRouter::SaveCache() { return 0; }
