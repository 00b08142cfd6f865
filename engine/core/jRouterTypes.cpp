/*
 * Implements the router's freeing and resetting, plus its cost, link and cache-path helpers. The
 * resets nest: FreeGraph runs Clear, and Clear runs FreePath and ResetSearch, so each wider reset
 * includes the narrower ones.
 */
#include "engine/core/jRouterTypes.h"

#include <cmath>

#include "engine/core/jAlloc.h"
#include "platform/files/Path.h"
#include "platform/Text.h"

namespace {

template <class T>
void FreeBlock(T*& block) {
  jFree(block, __FILE__, __LINE__);
  block = nullptr;
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() &&
         platform::EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

uint32_t RouteEdgeCost(double length, uint8_t speedKmh) {
  if (speedKmh == 0) return jRouterEdge::kMaxCost;
  // 1000 units at 50 km/h costs 1000; a cost above 0x3FFFFF, such as 1e6 units at 10 km/h, is
  // clamped.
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

void jRouter::FreePath() {
  FreeBlock(multiMapPoints);
  multiMapPointCount = 0;
  multiMapRemainingM = 0;
  multiMapRemainingS = 0;
  multiMapIdentity = 0;
  multiMapFinish = jGeoPoint{};
}

void jRouter::Clear() {
  FreeBlock(path);
  pathCount = 0;
  FreePath();
  FreeBlock(legPoints);
  legPointCount = 0;
  routeLength = 0.0;
  ResetSearch();
}

void jRouter::ResetSearch() {
  for (jRouteStep& step : steps) step = jRouteStep{};
  stepCount = 0;
  currentStep = -1;
  firstStep = -1;
  nearestPoint = jPointD{};
  nearestBearingDeg = kNoHeading;
  nearestSegment = 0;
  remainingM = 0;
  remainingS = 0;
  promptStage = kNoPromptStage;
  maneuverKind = 0;
  followingKind = 0;
  exitCount = 0;
  speak = 0;
}

void jRouter::FreeGraph() {
  Clear();
  // Saved words belong to the graph they were taken from; restoring them onto the next graph
  // would corrupt it.
  startRoad = 0;
  finishRoad = 0;
  startOffset = 0;
  finishOffset = 0;
  startSaveCount = 0;
  finishSaveCount = 0;
  if (graphMemory != nullptr) {
    // The arrays were carved from the mapped block, so only the block is dropped and the pointers
    // are nulled.
    graphMemory.reset();
    roadFeature = nullptr;
    edges = nullptr;
    linkHeads = nullptr;
    links = nullptr;
  } else {
    FreeBlock(roadFeature);
    FreeBlock(edges);
    FreeBlock(linkHeads);
    FreeBlock(links);
  }
  // roadInfo points into edges, so it is never freed on its own.
  roadInfo = nullptr;
  roadCount = 0;
  linkCount = 0;
  chart = nullptr;
  roadGrid.reset();
  hierarchy.reset();
}

void jRouter::WriteSpeed(uint32_t direction, uint32_t road, uint8_t speed) {
  jRouterEdge& edge = edges[direction];
  // The cost is at most 22 bits, so shifting it by 8 stops below the closed bit. Only that bit
  // survives from the old word.
  edge.word = (edge.word & jRouterEdge::kClosedBit) | speed |
              (RouteEdgeCost(RoadLength(road), speed) << 8);
}

jRouterLink* jRouter::FindLink(uint32_t from, uint32_t to) {
  // 64-bit arithmetic keeps 2 * roadCount and the end bound from wrapping.
  if (links == nullptr || from >= 2 * uint64_t{roadCount} || linkCount < 0) return nullptr;
  const uint64_t first = FirstLinkOf(from);
  const uint64_t end = first + LinkCountOf(from);
  if (end > static_cast<uint64_t>(linkCount) + kReservedLinks) return nullptr;
  for (uint64_t l = first + 1; l < end; ++l) {
    if (links[l].Target() == to) return &links[l];
  }
  return nullptr;
}

std::u16string jRouter::CachePath(std::u16string_view mapPath) {
  const std::u16string_view name = platform::FileNamePart(mapPath);
  if (!EndsWithNoCase(name, u".dcm") && !EndsWithNoCase(name, u".zip")) return {};
  const std::u16string stem = platform::MapStem(mapPath);
  if (stem.empty()) return {};
  std::u16string path(platform::FolderPart(mapPath));
  path += stem;
  path += u".ndx";
  return path;
}
