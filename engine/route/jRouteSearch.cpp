#include "engine/route/jRouteSearch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/jAlloc.h"
#include "engine/core/jContext.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/jRouterTypes.h"
#include "engine/route/jRouteHierarchy.h"
#include "platform/LargeBlocks.h"

namespace {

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

// A partial road's length in chart units, within what one distance-mode step may add.
uint64_t PartUnits(double partLength) {
  return static_cast<uint64_t>(std::clamp(std::llround(partLength), 0LL, 0xFFFFFFLL));
}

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

jRouteSearch::jRouteSearch(jRouter& router, const jRouteSearchOptions& options)
    : m_router(router), m_options(options) {}

jRouteSearch::~jRouteSearch() { FreeBlock(); }

void jRouteSearch::FreeBlock() {
  if (m_blockBytes != 0) {
    platform::UnmapLargeBlock(m_block, m_blockBytes);
  } else {
    jFree(m_block, __FILE__, __LINE__);
  }
  m_block = nullptr;
  m_blockBytes = 0;
}

uint64_t jRouteSearch::DistanceOf(uint32_t direction) const {
  return ~m_distance[direction];  // unreached (0) is kNoRouteCost
}

int32_t jRouteSearch::PredecessorOf(uint32_t direction) const {
  return Reached(direction) ? m_predecessor[direction] : -1;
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
  m_startParts.count = 0;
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
  m_finishParts.count = 0;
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
    m_startParts.Add(dir, PartUnits(partLength));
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
    m_finishParts.Add(dir, PartUnits(partLength));
  };
  attach(forward, r.finishOffset + (sidePenaltyM > 0 ? penaltyUnits : 0.0));
  attach(backward, static_cast<double>(length) - r.finishOffset +
                       (sidePenaltyM < 0 ? penaltyUnits : 0.0));
  return 1;
}

bool jRouteSearch::PrepareArrays(uint32_t directionCount) {
  if (directionCount <= m_capacity) {
    ForgetLastSearch();
    return true;
  }
  FreeBlock();
  m_distance = nullptr;
  m_settled = nullptr;
  m_predecessor = nullptr;
  m_touched = nullptr;
  m_touchedCount = 0;
  m_capacity = 0;
  const uint64_t words = (uint64_t{directionCount} + 63) / 64;
  const uint64_t bytes = uint64_t{directionCount} * (sizeof(uint64_t) + 2 * sizeof(uint32_t)) +
                         words * sizeof(uint64_t);
  if (bytes > 0xFFFFFFFFu) return false;
  auto* block = bytes >= platform::kLargeArrayBytes
                    ? static_cast<uint8_t*>(platform::MapLargeBlock(static_cast<size_t>(bytes)))
                    : nullptr;
  if (block != nullptr) {
    m_blockBytes = static_cast<size_t>(bytes);
  } else {
    block = static_cast<uint8_t*>(jAlloc(static_cast<uint32_t>(bytes), __FILE__, __LINE__));
    // Fresh pages of a block of its own are zero already; a heap block is not.
    if (block != nullptr) {
      std::memset(block, 0,
                  static_cast<size_t>(uint64_t{directionCount} * sizeof(uint64_t) +
                                      words * sizeof(uint64_t)));
    }
  }
  if (block == nullptr) return false;
  m_block = block;
  m_distance = reinterpret_cast<uint64_t*>(block);
  m_settled = m_distance + directionCount;
  m_predecessor = reinterpret_cast<int32_t*>(m_settled + words);
  m_touched = reinterpret_cast<uint32_t*>(m_predecessor + directionCount);
  m_capacity = directionCount;
  return true;
}

void jRouteSearch::ForgetLastSearch() {
  // Putting back each direction reached costs a scattered write; past an eighth of the array
  // plain filling is cheaper.
  if (m_touchedCount <= m_capacity / 8) {
    for (uint32_t i = 0; i < m_touchedCount; ++i) {
      const uint32_t d = m_touched[i];
      m_distance[d] = kUnreached;
      m_settled[d >> 6] = 0;
    }
  } else {
    std::fill_n(m_distance, m_capacity, kUnreached);
    std::fill_n(m_settled, (uint64_t{m_capacity} + 63) / 64, uint64_t{0});
  }
  m_touchedCount = 0;
}

// What one search reads, fixed before it starts.
struct jRouteSearch::Pass {
  const jRouterLink* links;
  const uint32_t* heads;
  const jRouterEdge* edges;
  const uint32_t* roadInfo;
  uint32_t roadCount;       // N: the finish is direction N
  uint32_t directionCount;  // 2N
  uint64_t linkEnd;         // M + 5
  bool distanceMode;
  bool skipClosed;
  // Distance mode: the attached directions with the length of their part of the road, the
  // attachment on top first (as its patched cost is the one time mode reads).
  uint32_t partDirection[4];
  uint64_t partUnits[4];
  uint32_t partCount;
  uint32_t bannedMask;      // the ban bit when banned links are skipped, else 0
  uint64_t penalty[256];    // the turn penalty of each link class
};

template <typename OpenList>
bool jRouteSearch::Run(OpenList& open, const Pass& pass) {
  const jRouterLink* const links = pass.links;
  const uint32_t* const heads = pass.heads;
  const uint32_t n = pass.roadCount;
  const uint32_t directionCount = pass.directionCount;
  uint64_t* const distance = m_distance;
  uint64_t* const settled = m_settled;
  int32_t* const predecessor = m_predecessor;
  uint32_t* const touched = m_touched;
  uint32_t touchedCount = 0;
  uint32_t pushed = 1;
  uint32_t settledCount = 0;
  uint32_t peakOpenSize = 0;

  open.Clear();
  bool outOfMemory = !open.Reserve(std::min<uint32_t>(directionCount, 1u << 16));
  distance[0] = ~uint64_t{0};  // cost 0
  predecessor[0] = -1;
  touched[touchedCount++] = 0;
  if (!outOfMemory) outOfMemory = !open.Push(0, 0);

  while (!outOfMemory && !open.Empty()) {
    peakOpenSize = std::max(peakOpenSize, open.Size());
    const jOpenList::Entry entry = open.Pop();
    const uint32_t c = entry.direction;
    // Costs never fall along a route, so the first entry of a direction to come off carries
    // its final cost and any later one is stale.
    uint64_t& settledWord = settled[c >> 6];
    const uint64_t settledBit = uint64_t{1} << (c & 63u);
    if ((settledWord & settledBit) != 0) continue;
    settledWord |= settledBit;
    if (!open.Empty()) {
      // The directions expanded next are most likely the list's first two entries. Their links
      // and the distances the links lead to are scattered over arrays larger than the cache:
      // fetch the second one's links, and (its links fetched an expansion ago) the distances
      // the first one's links lead to, while this one is worked on.
      if (open.Size() > 1) {
        const uint64_t at = heads[open.DirectionAt(1)] >> 8;
        if (at < pass.linkEnd) __builtin_prefetch(&links[at]);
      }
      const uint32_t nextHead = heads[open.TopDirection()];
      const uint64_t at = nextHead >> 8;
      const uint64_t end = at + (nextHead & 0xFFu);
      if (end <= pass.linkEnd) {
        for (uint64_t l = at + 1; l < end; ++l) {
          const uint32_t x = (links[l].word >> 8) & jRouterLink::kTargetMask;
          if (x < directionCount) __builtin_prefetch(&distance[x]);
        }
      }
    }
    ++settledCount;
    if (c == n) break;

    // Direction 0 is the virtual start: open, and free whatever road 0's words say.
    uint64_t w = entry.cost;
    if (c != 0) {
      const jRouterEdge edge = pass.edges[c];
      if (pass.skipClosed && edge.IsClosed()) continue;
      if (pass.distanceMode) {
        uint64_t length = pass.roadInfo[c < n ? c : c - n] >> 8;
        for (uint32_t i = 0; i < pass.partCount; ++i) {
          if (pass.partDirection[i] == c) {
            length = pass.partUnits[i];
            break;
          }
        }
        w += length;
      } else {
        w += edge.Cost();
      }
    }
    const uint32_t head = heads[c];
    const uint32_t count = head & 0xFFu;
    const uint32_t first = head >> 8;
    // The loaders check every list against the link array; the attachments' lists are ours.
    if (count <= 1 || first + count > pass.linkEnd) continue;

    // Ask for every target's distance at once (again, when this direction was not the one
    // foreseen): waited for one by one, they are most of the search's time on a large graph.
    for (uint32_t l = first + 1; l < first + count; ++l) {
      const uint32_t x = (links[l].word >> 8) & jRouterLink::kTargetMask;
      if (x < directionCount) __builtin_prefetch(&distance[x]);
    }
    for (uint32_t l = first + 1; l < first + count; ++l) {
      const uint32_t link = links[l].word;
      if ((link & pass.bannedMask) != 0) continue;
      const uint32_t x = (link >> 8) & jRouterLink::kTargetMask;
      if (x >= directionCount || ((settled[x >> 6] >> (x & 63u)) & 1u) != 0) continue;
      const uint64_t next = w + pass.penalty[link & 0xFFu];
      uint64_t& known = distance[x];
      // Stored inverted: a cheaper cost is a larger word, and unreached (0) the smallest.
      if (~next <= known) continue;
      if (known == kUnreached) touched[touchedCount++] = x;
      known = ~next;
      predecessor[x] = static_cast<int32_t>(c);
      // Its words are read when it comes off the list; start fetching them now.
      __builtin_prefetch(&heads[x]);
      __builtin_prefetch(&pass.edges[x]);
      if (!open.Push(next, x)) {
        outOfMemory = true;
        break;
      }
      ++pushed;
    }
  }
  m_touchedCount = touchedCount;
  m_stats.pushed = pushed;
  m_stats.settled = settledCount;
  m_stats.peakOpenSize = peakOpenSize;
  return !outOfMemory;
}

int jRouteSearch::Search() {
  jRouter& r = m_router;
  jFree(r.path, __FILE__, __LINE__);
  r.path = nullptr;
  r.pathCount = 0;
  r.searchCost = 0;
  r.searchSettled = 0;
  m_stats = jRouteSearchStats{};

  const uint32_t n = r.roadCount;
  // Two directions per road must fit the graph's 23-bit link targets and 32-bit sizes.
  if (!r.HasGraph() || r.links == nullptr || r.linkHeads == nullptr || n > kMaxRoadCount) {
    RestoreAttachments();
    return 0;
  }
  Pass pass;
  pass.links = r.links;
  pass.heads = r.linkHeads;
  pass.edges = r.edges;
  pass.roadInfo = r.roadInfo;
  pass.roadCount = n;
  pass.directionCount = 2 * n;
  pass.linkEnd = static_cast<uint64_t>(std::max(r.linkCount, 0)) + kReservedLinks;
  // The costs the options give, in one place for this search and the hierarchy's.
  const jRouteCosts costs = RouteCostsOf(m_options, r.penaltyScale);
  pass.distanceMode = costs.distanceMode;
  pass.skipClosed = costs.skipClosed;
  pass.partCount = 0;
  const bool startOnTop = StartOnTop(r);
  for (const Parts* parts : {startOnTop ? &m_startParts : &m_finishParts,
                             startOnTop ? &m_finishParts : &m_startParts}) {
    for (uint32_t i = 0; i < parts->count; ++i) {
      pass.partDirection[pass.partCount] = parts->direction[i];
      pass.partUnits[pass.partCount] = parts->units[i];
      ++pass.partCount;
    }
  }
  pass.bannedMask = costs.bannedMask;
  // The turn penalty of every class, so that following a link costs one table read.
  std::copy_n(costs.penalty, 256, pass.penalty);
  if (auto* hierarchy = dynamic_cast<jRouteHierarchy*>(r.hierarchy.get())) {
    int found = 0;
    uint64_t cost = 0;
    uint32_t settled = 0;
    if (hierarchy->Route(r, costs, pass.partDirection, pass.partUnits, pass.partCount,
                         m_finishParts.direction, m_finishParts.count, found, cost, settled)) {
      m_stats.settled = settled;
      m_stats.usedHierarchy = true;
      if (found > 0) m_stats.finishCost = cost;
      r.searchCost = found > 0 ? cost : 0;
      r.searchSettled = settled;
      RestoreAttachments();
      return found;
    }
  }
  if (!PrepareArrays(2 * n)) {
    RestoreAttachments();
    return 0;
  }
  const uint64_t largestPenalty = *std::max_element(pass.penalty, pass.penalty + 256);
  // The most one expansion adds: a direction's cost (or its road's length) and a turn. Below
  // the narrow list's spread, every open cost lies within one such step of the last cost
  // taken off, and the narrow list serves; only absurd penalty scales need the wide one.
  const uint64_t largestStep =
      (pass.distanceMode ? uint64_t{0xFFFFFF} : uint64_t{jRouterEdge::kMaxCost}) + largestPenalty;
  const bool done = largestStep < jNarrowOpenList::kMaxCostSpread ? Run(m_narrowOpen, pass)
                                                                  : Run(m_open, pass);
  int result = 0;
  if (!done) {
    jErrorLogDated("route search ran out of memory (%u directions)", pass.directionCount);
  } else {
    result = StorePath(n);
    if (result > 0) m_stats.finishCost = DistanceOf(n);
  }
  r.searchCost = result > 0 ? m_stats.finishCost : 0;
  r.searchSettled = m_stats.settled;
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
