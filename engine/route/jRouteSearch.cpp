#include "engine/route/jRouteSearch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/jAlloc.h"
#include "engine/core/jContext.h"
#include "engine/core/jErrorLog.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/jChart.h"

namespace {

constexpr uint64_t kUnreached = jRouteSearchStats::kNoRouteCost;
// Speed assumed for an attached road whose speed byte says nothing.
constexpr uint8_t kDefaultAttachSpeedKmh = 50;
constexpr int kStartPairWords = 2;   // direction, old cost field
constexpr int kFinishQuadWords = 4;  // direction, old cost field, old link count, old first link
// Which attachment went on last, kept in the save area's last word (the lists never reach it):
// 1 when the start was attached while the finish was in place.
constexpr int kOrderWord = kRouterSaveWords - 1;
constexpr uint32_t kCostFieldMask = 0xFFFFFF00u;

uint32_t CostField(const jRouterEdge& edge) { return edge.word >> 8; }
void SetCostField(jRouterEdge& edge, uint32_t field) {
  edge.word = (edge.word & ~kCostFieldMask) | (field << 8);
}
// Replaces only the 22-bit cost, keeping the closed bit.
void SetCost(jRouterEdge& edge, uint32_t cost) {
  edge.word = (edge.word & ~(jRouterEdge::kMaxCost << 8)) | ((cost & jRouterEdge::kMaxCost) << 8);
}
uint8_t AttachSpeed(const jRouterEdge& edge) {
  return edge.Speed() == 0 ? kDefaultAttachSpeedKmh : edge.Speed();
}

bool StartOnTop(const jRouter& router) { return router.saveArea[kOrderWord] == 1; }

// The save-area word holding the old cost field of direction in the finish's list, or null.
uint32_t* FinishSavedCost(jRouter& router, uint32_t direction) {
  for (int w = 0; w + kFinishQuadWords <= router.finishSaveCount; w += kFinishQuadWords) {
    uint32_t* quad = &router.saveArea[kFinishSaveStart + w];
    if (quad[0] == direction) return &quad[1];
  }
  return nullptr;
}
uint32_t* StartSavedCost(jRouter& router, uint32_t direction) {
  for (int w = 0; w + kStartPairWords <= router.startSaveCount; w += kStartPairWords) {
    uint32_t* pair = &router.saveArea[w];
    if (pair[0] == direction) return &pair[1];
  }
  return nullptr;
}

int32_t ClampOffset(int32_t offset, uint32_t length) {
  if (offset < 0) return 0;
  if (static_cast<uint32_t>(offset) > length) return static_cast<int32_t>(length);
  return offset;
}

uint64_t NonNegative(int16_t value) { return value < 0 ? 0u : static_cast<uint64_t>(value); }

}  // namespace

jRouteSearchOptions RouteSearchOptionsOf(const jContextDefaults& defaults) {
  jRouteSearchOptions options;
  options.shortestDistance = defaults.routeMode[0] != 0;
  options.ignoreTurnBans = defaults.routeMode[1] != 0;
  options.ignoreOneWay = defaults.routeMode[2] != 0;
  options.cross2Left = defaults.cross2Left;
  options.cross2Right = defaults.cross2Right;
  options.cross2Forward = defaults.cross2Forward;
  options.cross2UTurn = defaults.cross2UTurn;
  return options;
}

double MetresPerChartUnit(const jChart& chart) {
  const jMercatorProjection* projection = chart.Projection();
  if (projection == nullptr) return 0.0;
  const double ratio = projection->Scale() / (1000.0 * projection->PixelsPerMm());
  return std::isfinite(ratio) && ratio > 0.0 ? ratio : 0.0;
}

jRouteSearch::jRouteSearch(jRouter& router, const jRouteSearchOptions& options)
    : m_router(router), m_options(options) {}

jRouteSearch::~jRouteSearch() { jFree(m_nodes, __FILE__, __LINE__); }

uint64_t jRouteSearch::DistanceOf(uint32_t direction) const {
  return Reached(direction) ? m_nodes[direction].distance : kUnreached;
}

int32_t jRouteSearch::PredecessorOf(uint32_t direction) const {
  return Reached(direction) ? m_nodes[direction].predecessor : -1;
}

void jRouteSearch::RestoreStartEdges() {
  jRouter& r = m_router;
  const uint32_t directionCount = 2 * r.roadCount;
  const bool finishAbove = r.finishSaveCount > 0 && !StartOnTop(r);
  for (int w = 0; w + kStartPairWords <= r.startSaveCount; w += kStartPairWords) {
    const uint32_t direction = r.saveArea[w];
    const uint32_t old = r.saveArea[w + 1];
    if (r.edges == nullptr || direction >= directionCount) continue;
    uint32_t* beneath = finishAbove ? FinishSavedCost(r, direction) : nullptr;
    if (beneath != nullptr) {
      *beneath = old;  // the finish's patch stays; it restores the original word later
    } else {
      SetCostField(r.edges[direction], old);
    }
  }
  r.startSaveCount = 0;
  r.saveArea[kOrderWord] = 0;
}

void jRouteSearch::RestoreFinishEdges() {
  jRouter& r = m_router;
  const uint32_t directionCount = 2 * r.roadCount;
  const bool startAbove = r.startSaveCount > 0 && StartOnTop(r);
  for (int w = 0; w + kFinishQuadWords <= r.finishSaveCount; w += kFinishQuadWords) {
    const uint32_t* quad = &r.saveArea[kFinishSaveStart + w];
    const uint32_t direction = quad[0];
    if (r.edges == nullptr || r.linkHeads == nullptr || direction >= directionCount) continue;
    uint32_t* beneath = startAbove ? StartSavedCost(r, direction) : nullptr;
    if (beneath != nullptr) {
      *beneath = quad[1];
    } else {
      SetCostField(r.edges[direction], quad[1]);
    }
    r.linkHeads[direction] = (quad[2] & 0xFFu) | (quad[3] << 8);
  }
  r.finishSaveCount = 0;
  r.saveArea[kOrderWord] = 0;
}

void jRouteSearch::RestoreAttachments() {
  if (StartOnTop(m_router)) {
    RestoreStartEdges();
    RestoreFinishEdges();
  } else {
    RestoreFinishEdges();
    RestoreStartEdges();
  }
}

int jRouteSearch::AttachStart(int32_t road, int32_t offset, int direction) {
  jRouter& r = m_router;
  RestoreStartEdges();
  if (!r.HasGraph() || r.links == nullptr || r.linkHeads == nullptr) return 0;
  const uint32_t n = r.roadCount;
  // The start list holds only its placeholder until a direction is offered.
  r.links[0] = jRouterLink::Make(0, jRouterLink::kNoPenalty, true);
  r.linkHeads[0] = 1;
  if (road < 1 || static_cast<uint32_t>(road) >= n) {
    r.startRoad = 0;
    r.startOffset = 0;
    return 0;
  }
  const uint32_t length = r.RoadLength(static_cast<uint32_t>(road));
  r.startRoad = road;
  r.startOffset = ClampOffset(offset, length);
  r.saveArea[kOrderWord] = r.finishSaveCount > 0 ? 1u : 0u;

  uint32_t count = 1;
  auto offer = [&](uint32_t dir, double partLength) {
    jRouterEdge& edge = r.edges[dir];
    if (!m_options.ignoreOneWay && edge.IsClosed()) return;
    r.links[count++] = jRouterLink::Make(dir, jRouterLink::kNoPenalty, false);
    r.saveArea[r.startSaveCount] = dir;
    r.saveArea[r.startSaveCount + 1] = CostField(edge);
    r.startSaveCount = static_cast<int16_t>(r.startSaveCount + kStartPairWords);
    SetCost(edge, RouteEdgeCost(partLength, AttachSpeed(edge)));
  };
  const uint32_t forward = static_cast<uint32_t>(road);
  if (direction >= 0) offer(forward, static_cast<double>(length) - r.startOffset);
  if (direction <= 0) offer(forward + n, static_cast<double>(r.startOffset));
  r.linkHeads[0] = count;  // first link 0
  return 1;
}

int jRouteSearch::AttachFinish(int32_t road, int32_t offset, int32_t sidePenaltyM,
                               double metresPerChartUnit) {
  jRouter& r = m_router;
  RestoreFinishEdges();
  if (!r.HasGraph() || r.links == nullptr || r.linkHeads == nullptr) return 0;
  const uint32_t n = r.roadCount;
  if (road < 1 || static_cast<uint32_t>(road) >= n) {
    r.finishRoad = 0;
    r.finishOffset = 0;
    return 0;
  }
  const uint32_t forward = static_cast<uint32_t>(road);
  const uint32_t backward = forward + n;
  const uint32_t length = r.RoadLength(forward);
  r.finishRoad = road;
  r.finishOffset = ClampOffset(offset, length);
  r.saveArea[kOrderWord] = 0;
  // The reserved finish links: a placeholder, then the one followed link.
  r.links[kFinishPlaceholderLink] = jRouterLink::Make(n, jRouterLink::kNoPenalty, true);
  r.links[kFinishLink] = jRouterLink::Make(n, jRouterLink::kNoPenalty, false);

  const bool oneWay = r.edges[forward].IsClosed() || r.edges[backward].IsClosed();
  if (!m_options.ignoreOneWay && oneWay) sidePenaltyM = 0;
  double penaltyUnits = 0.0;
  if (sidePenaltyM != 0 && metresPerChartUnit > 0.0) {
    penaltyUnits = std::round(std::abs(static_cast<double>(sidePenaltyM)) / metresPerChartUnit);
  }

  auto attach = [&](uint32_t dir, double partLength) {
    jRouterEdge& edge = r.edges[dir];
    if (!m_options.ignoreOneWay && edge.IsClosed()) return;
    uint32_t* quad = &r.saveArea[kFinishSaveStart + r.finishSaveCount];
    quad[0] = dir;
    quad[1] = CostField(edge);
    quad[2] = r.LinkCountOf(dir);
    quad[3] = r.FirstLinkOf(dir);
    r.finishSaveCount = static_cast<int16_t>(r.finishSaveCount + kFinishQuadWords);
    SetCost(edge, RouteEdgeCost(partLength, AttachSpeed(edge)));
    r.linkHeads[dir] = 2u | (kFinishPlaceholderLink << 8);
  };
  attach(forward, r.finishOffset + (sidePenaltyM > 0 ? penaltyUnits : 0.0));
  attach(backward, static_cast<double>(length) - r.finishOffset +
                       (sidePenaltyM < 0 ? penaltyUnits : 0.0));
  return 1;
}

bool jRouteSearch::PrepareArrays(uint32_t directionCount) {
  if (directionCount > m_capacity) {
    jFree(m_nodes, __FILE__, __LINE__);
    m_capacity = 0;
    m_nodes = static_cast<Node*>(
        jCalloc(directionCount, static_cast<uint32_t>(sizeof(Node)), __FILE__, __LINE__));
    if (m_nodes == nullptr) return false;
    m_capacity = directionCount;
    m_stamp = 0;
  }
  if (++m_stamp == 0) {
    // The stamps went round: clear them so that no old node passes for a current one.
    for (uint32_t d = 0; d < m_capacity; ++d) m_nodes[d].stamp = 0;
    m_stamp = 1;
  }
  m_open.Clear();
  return true;
}

int jRouteSearch::Search() {
  jRouter& r = m_router;
  jFree(r.path, __FILE__, __LINE__);
  r.path = nullptr;
  r.pathCount = 0;
  m_stats = jRouteSearchStats{};

  const uint32_t n = r.roadCount;
  // Two directions per road must fit the graph's 23-bit link targets and 32-bit sizes.
  if (!r.HasGraph() || r.links == nullptr || r.linkHeads == nullptr || n > kMaxRoadCount ||
      !PrepareArrays(2 * n)) {
    RestoreAttachments();
    return 0;
  }
  const uint32_t directionCount = 2 * n;
  const uint64_t linkEnd = static_cast<uint64_t>(std::max(r.linkCount, 0)) + kReservedLinks;

  const bool distanceMode = m_options.shortestDistance;
  const bool skipClosed =
      !distanceMode || !(m_options.ignoreTurnBans && m_options.ignoreOneWay);
  const bool skipBanned = !distanceMode || !m_options.ignoreTurnBans;
  const uint64_t scale = r.penaltyScale;
  const uint64_t forwardPenalty = distanceMode ? 0 : NonNegative(m_options.cross2Forward) * scale;
  const uint64_t rightPenalty = distanceMode ? 0 : NonNegative(m_options.cross2Right) * scale;
  const uint64_t leftPenalty = distanceMode ? 0 : NonNegative(m_options.cross2Left) * scale;
  const uint64_t uTurnPenalty = distanceMode ? 0 : NonNegative(m_options.cross2UTurn) * scale;

  bool outOfMemory = !m_open.Reserve(std::min<uint32_t>(directionCount, 1u << 16));
  m_nodes[0] = Node{0, -1, m_stamp};
  if (!outOfMemory) outOfMemory = !m_open.Push(0, 0);
  m_stats.pushed = 1;

  while (!outOfMemory && !m_open.Empty()) {
    m_stats.peakOpenSize = std::max(m_stats.peakOpenSize, m_open.Size());
    const jOpenList::Entry entry = m_open.Pop();
    const uint32_t c = entry.direction;
    if (entry.cost != m_nodes[c].distance) continue;  // improved since it was pushed
    if (!m_open.Empty()) {
      // Most likely the next direction expanded: fetch its links while this one is worked on.
      const uint32_t nextDirection = m_open.Top().direction;
      const uint64_t nextLinks = r.linkHeads[nextDirection] >> 8;
      if (nextLinks < linkEnd) __builtin_prefetch(&r.links[nextLinks]);
    }
    ++m_stats.settled;
    if (c == n) break;

    // Direction 0 is the virtual start: open, and free whatever road 0's words say.
    uint64_t w = entry.cost;
    if (c != 0) {
      const jRouterEdge edge = r.edges[c];
      if (skipClosed && edge.IsClosed()) continue;
      w += distanceMode ? r.RoadLength(c < n ? c : c - n) : edge.Cost();
    }
    const uint32_t head = r.linkHeads[c];
    const uint32_t count = head & 0xFFu;
    const uint32_t first = head >> 8;
    if (count <= 1 || first + count > linkEnd) continue;

    for (uint32_t l = first + 1; l < first + count; ++l) {
      const jRouterLink link = r.links[l];
      if (skipBanned && link.IsBanned()) continue;
      const uint32_t x = link.Target();
      if (x >= directionCount) continue;
      uint64_t next = w;
      if (!distanceMode) {
        switch (link.Class()) {
          case jRouterLink::kNoPenalty: break;
          case jRouterLink::kStraight: next += forwardPenalty; break;
          case jRouterLink::kWithTraffic: next += rightPenalty; break;
          case jRouterLink::kAcrossTraffic: next += leftPenalty; break;
          case jRouterLink::kUTurn: next += uTurnPenalty; break;
          default: next += link.Class() * scale; break;
        }
      }
      Node& node = m_nodes[x];
      if (node.stamp == m_stamp && next >= node.distance) continue;
      node = Node{next, static_cast<int32_t>(c), m_stamp};
      // Its words are read when it comes off the list; start fetching them now.
      __builtin_prefetch(&r.linkHeads[x]);
      __builtin_prefetch(&r.edges[x]);
      if (!m_open.Push(next, x)) {
        outOfMemory = true;
        break;
      }
      ++m_stats.pushed;
    }
  }

  int result = 0;
  if (outOfMemory) {
    jErrorLogDated("route search ran out of memory (%u directions)", directionCount);
  } else {
    result = StorePath(n);
    if (result > 0) m_stats.finishCost = DistanceOf(n);
  }
  RestoreAttachments();
  return result;
}

int jRouteSearch::StorePath(uint32_t roadCount) {
  jRouter& r = m_router;
  const uint32_t directionCount = 2 * roadCount;
  // Count first; a walk longer than the graph or one that breaks off is no path.
  uint32_t count = 0;
  int32_t p = PredecessorOf(roadCount);
  while (p > 0 && count < directionCount) {
    ++count;
    p = PredecessorOf(static_cast<uint32_t>(p));
  }
  if (p != 0 || count == 0) return 0;
  auto* path = static_cast<int32_t*>(
      jAlloc(count * static_cast<uint32_t>(sizeof(int32_t)), __FILE__, __LINE__));
  if (path == nullptr) return 0;
  uint32_t i = 0;
  for (p = PredecessorOf(roadCount); p > 0; p = PredecessorOf(static_cast<uint32_t>(p))) {
    const uint32_t d = static_cast<uint32_t>(p);
    path[i++] = d < roadCount ? -static_cast<int32_t>(d) : static_cast<int32_t>(d - roadCount);
  }
  r.path = path;
  r.pathCount = static_cast<int32_t>(count);
  return static_cast<int>(count);
}
