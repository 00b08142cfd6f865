// Building the road graph from a base chart's road objects (jRouter::BuildGraph).
//
// Each object of the chart is a road; the features of road kinds 1-3 give the roads they list
// their direction state, speed and feature, and the features of kind 4 list banned turns as
// pairs of parts. The end points of the roads become the nodes. Every direction arriving at a
// node gets its U-turn first (the placeholder the search never follows), then one link to every
// direction of another road that leaves the node, with the turn's class from its angle and the
// ban bit from the restriction pairs. Going on round a roundabout is no turn, however its pieces
// bend where other roads meet it: charged as a turn, leaving it and coming back over a side
// road's two one-way flares would cost less than staying on it. A link into a road open only to
// reach places on it, from a road that is not, gets the class that keeps routes from passing
// through. Links are reserved per direction for every road that
// touches the node, so M is the sum over nodes of (touching roads)^2.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jAlloc.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/geometry/jGeometry.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRoadAttributes.h"
#include "engine/route/graph/jRoadGraph.h"

namespace {

// A turn sharper than 20 degrees either way is a turn; anything within it goes straight on.
constexpr double kStraightLimitRadians = 20.0 * kRadiansPerDegree;
constexpr uint32_t kMaxRoadLength = 0xFFFFFF;  // chart units, the 24 bits of roadInfo

struct NodePoint {
  int32_t x;
  int32_t y;
  bool operator<(const NodePoint& other) const {
    return x != other.x ? x < other.x : y < other.y;
  }
  bool operator==(const NodePoint& other) const { return x == other.x && y == other.y; }
};

// A signed road reference of the routing layer: the object index, negative for travel from the
// object's last point to its first.
using RoadPair = std::pair<int32_t, int32_t>;

int32_t SignedRoad(jRefWord word) {
  const auto index = static_cast<int32_t>(word.Index());
  return word.Reversed() ? -index : index;
}

class GraphBuilder {
 public:
  GraphBuilder(jRouter& router, const jChart& chart, bool leftTraffic)
      : m_router(router), m_chart(chart), m_n(chart.ObjectCount()), m_leftTraffic(leftTraffic) {}

  // 1 built; 0 when memory runs out or the graph does not fit its packed fields. The router's
  // arrays are its own either way; the caller frees them on failure.
  int Run() {
    if (!AllocateRoadArrays()) return 0;
    ReadFeatures();
    MeasureRoads();
    FindNodes();
    if (!AllocateLinks()) return 0;
    ReserveLinks();
    std::sort(m_banned.begin(), m_banned.end());
    WriteLinks();
    return 1;
  }

 private:
  uint8_t State(uint32_t road) const { return static_cast<uint8_t>(m_router.roadInfo[road]); }

  bool AllocateRoadArrays() {
    m_router.roadCount = m_n;
    m_router.edges = static_cast<jRouterEdge*>(jCalloc(3 * m_n, 4, __FILE__, __LINE__));
    m_router.roadFeature = static_cast<int32_t*>(jCalloc(m_n, 4, __FILE__, __LINE__));
    if (m_router.edges == nullptr || m_router.roadFeature == nullptr) return false;
    m_router.roadInfo = reinterpret_cast<uint32_t*>(m_router.edges + 2 * uint64_t{m_n});
    m_banned.reserve(2 * size_t{m_n});
    m_roadFlags.assign(m_n, 0);
    return true;
  }

  // Features from the last to the first, so the first feature that lists a road has the last
  // word. Meanwhile the forward edge holds only the speed byte and roadInfo only the state.
  void ReadFeatures() {
    for (uint32_t f = m_chart.FeatureCount(); f-- > 1;) {
      const jFeature* feature = m_chart.Feature(f);
      if (feature == nullptr) continue;
      const int32_t kind = GetRoadKind(m_chart, *feature);
      const jRefWord geometry = feature->Geometry();
      if (kind == jRoadKind::kTurnBan) {
        if (geometry.Target() != jGeometryTarget::Block) continue;
        const jAttrBlock* block = m_chart.AttrBlock(geometry.Index());
        if (block == nullptr) continue;
        for (uint32_t i = 0; i + 1 < block->Count(); i += 2) {
          m_banned.emplace_back(SignedRoad(block->Word(i, m_chart)),
                                SignedRoad(block->Word(i + 1, m_chart)));
        }
        continue;
      }
      if (!IsRoadKind(kind)) continue;
      const auto speed = static_cast<uint8_t>(GetRoadSpeedAttr(m_chart, *feature) & 0xFF);
      const int32_t type = GetRoadTypeAttr(m_chart, *feature);
      const auto flags = static_cast<uint8_t>(
          ((type & jRoadType::kTypeMask) == jRoadType::kRoundabout ? kRoundaboutRoad : 0) |
          ((type & jRoadType::kDestinationOnly) != 0 ? kDestinationOnlyRoad : 0));
      if (geometry.Target() == jGeometryTarget::Object) {
        ApplyRoad(geometry, kind, speed, flags, f);
      } else if (geometry.Target() == jGeometryTarget::Block) {
        const jAttrBlock* block = m_chart.AttrBlock(geometry.Index());
        if (block == nullptr) continue;
        for (uint32_t i = 0; i < block->Count(); ++i) {
          ApplyRoad(block->Word(i, m_chart), kind, speed, flags, f);
        }
      }
    }
  }

  void ApplyRoad(jRefWord word, int32_t kind, uint8_t speed, uint8_t flags, uint32_t feature) {
    const uint32_t road = word.Index();
    if (road == 0 || road >= m_n) return;
    uint8_t state = kRoadBothWays;
    if (kind == jRoadKind::kOneWay) {
      state = word.Reversed() ? kRoadBackwardOnly : kRoadForwardOnly;
    } else if (kind == jRoadKind::kOneWayAgainst) {
      state = word.Reversed() ? kRoadForwardOnly : kRoadBackwardOnly;
    }
    m_router.roadFeature[road] = static_cast<int32_t>(feature);
    m_roadFlags[road] = flags;
    m_router.edges[road].word = speed;
    m_router.roadInfo[road] = state;
  }

  void MeasureRoads() {
    m_ends.reserve(2 * size_t{m_n});
    for (uint32_t road = m_n; road-- > 1;) {
      jRouterEdge& forward = m_router.edges[road];
      jRouterEdge& backward = m_router.edges[m_n + road];
      const jObjectRecord* object = m_chart.Object(road);
      const uint32_t points = object != nullptr ? object->PointCount() : 0;
      // An object without points cannot meet another one: it is no road.
      if (State(road) == kRoadNone || points == 0) {
        m_router.roadInfo[road] = 0;
        forward.word = jRouterEdge::kNotARoad;
        backward.word = jRouterEdge::kNotARoad;
        continue;
      }
      const uint32_t length = std::min(PolylineLengthUnits(m_chart, road), kMaxRoadLength);
      m_router.roadInfo[road] = State(road) | (length << 8);
      const uint8_t speed = forward.Speed();
      forward.word = speed | (RouteEdgeCost(length, speed) << 8);
      backward.word = forward.word;
      if (State(road) == kRoadForwardOnly) backward.word |= jRouterEdge::kClosedBit;
      if (State(road) == kRoadBackwardOnly) forward.word |= jRouterEdge::kClosedBit;
      const jPoint first = object->PointAt(0, m_chart);
      const jPoint last = object->PointAt(points - 1, m_chart);
      m_ends.push_back({first.x, first.y});
      m_ends.push_back({last.x, last.y});
    }
  }

  uint32_t NodeOf(jPoint p) const {
    const NodePoint key{p.x, p.y};
    return static_cast<uint32_t>(std::lower_bound(m_nodes.begin(), m_nodes.end(), key) -
                                 m_nodes.begin());
  }

  void FindNodes() {
    m_nodes = std::move(m_ends);
    std::sort(m_nodes.begin(), m_nodes.end());
    m_nodes.erase(std::unique(m_nodes.begin(), m_nodes.end()), m_nodes.end());
    m_startNode.assign(m_n, 0);
    m_endNode.assign(m_n, 0);
    m_touching.assign(m_nodes.size(), 0);
    for (uint32_t road = 1; road < m_n; ++road) {
      if (State(road) == kRoadNone) continue;
      const jObjectRecord* object = m_chart.Object(road);
      m_startNode[road] = NodeOf(object->PointAt(0, m_chart));
      m_endNode[road] = NodeOf(object->PointAt(object->PointCount() - 1, m_chart));
      ++m_touching[m_startNode[road]];
      ++m_touching[m_endNode[road]];
    }
  }

  // Link entries of a direction arriving at the node: one per road end touching it, at most
  // what a head can count.
  uint32_t Reserved(uint32_t node) const {
    return std::min(m_touching[node], kMaxLinksPerDirection);
  }

  bool AllocateLinks() {
    uint64_t m = 0;
    for (uint32_t road = 1; road < m_n; ++road) {
      if (State(road) != kRoadNone) m += Reserved(m_endNode[road]) + Reserved(m_startNode[road]);
    }
    if (m + kReservedLinks > kMaxLinkEntries) {
      jErrorLogDated("road graph: %llu links do not fit", static_cast<unsigned long long>(m));
      return false;
    }
    m_router.linkCount = static_cast<int32_t>(m);
    m_router.links = static_cast<jRouterLink*>(
        jCalloc(static_cast<uint32_t>(m) + kReservedLinks, 4, __FILE__, __LINE__));
    m_router.linkHeads = static_cast<uint32_t*>(jCalloc(2 * m_n, 4, __FILE__, __LINE__));
    if (m_router.links == nullptr || m_router.linkHeads == nullptr) return false;
    m_router.links[kFinishPlaceholderLink] = jRouterLink::Make(m_n, jRouterLink::kNoPenalty, true);
    m_router.links[kFinishLink] = jRouterLink::Make(m_n, jRouterLink::kNoPenalty, false);
    return true;
  }

  // First links of the directions, road by road from the last, and the directions that leave
  // each node: a road starting there leaves forwards, one ending there backwards.
  void ReserveLinks() {
    m_listStart.assign(m_nodes.size() + 1, 0);
    for (size_t node = 0; node < m_nodes.size(); ++node) {
      m_listStart[node + 1] = m_listStart[node] + m_touching[node];
    }
    m_leaving.assign(m_listStart.back(), 0);
    std::vector<uint32_t> filled(m_nodes.size(), 0);
    uint32_t next = kReservedLinks;
    for (uint32_t road = m_n; road-- > 1;) {
      if (State(road) == kRoadNone) continue;
      m_router.linkHeads[road] = next << 8;
      next += Reserved(m_endNode[road]);
      m_router.linkHeads[m_n + road] = next << 8;
      next += Reserved(m_startNode[road]);
      const uint32_t start = m_startNode[road];
      const uint32_t end = m_endNode[road];
      m_leaving[m_listStart[start] + filled[start]++] = road;
      m_leaving[m_listStart[end] + filled[end]++] = m_n + road;
    }
  }

  uint8_t TurnClass(int32_t fromRoad, int32_t toRoad) const {
    jPoint ends[3];
    if (m_chart.SegmentEnds(fromRoad, toRoad, ends) == 0) return jRouterLink::kStraight;
    const double angle = TurnAngle(ends[0], ends[1], ends[2]);  // negative = left
    if (angle < -kStraightLimitRadians) {
      return m_leftTraffic ? jRouterLink::kWithTraffic : jRouterLink::kAcrossTraffic;
    }
    if (angle > kStraightLimitRadians) {
      return m_leftTraffic ? jRouterLink::kAcrossTraffic : jRouterLink::kWithTraffic;
    }
    return jRouterLink::kStraight;
  }

  uint8_t LinkClass(int32_t fromRoad, int32_t toRoad) const {
    const uint8_t from = m_roadFlags[static_cast<uint32_t>(std::abs(fromRoad))];
    const uint8_t to = m_roadFlags[static_cast<uint32_t>(std::abs(toRoad))];
    if ((to & kDestinationOnlyRoad) != 0 && (from & kDestinationOnlyRoad) == 0) {
      return jRouterLink::kDestinationOnly;
    }
    if ((from & to & kRoundaboutRoad) != 0) return jRouterLink::kStraight;
    return TurnClass(fromRoad, toRoad);
  }

  // The links of one arriving direction: its U-turn, then every direction of another road that
  // leaves the node.
  void WriteDirection(uint32_t direction, uint32_t road, uint32_t node, int32_t fromRoad) {
    const uint32_t first = m_router.FirstLinkOf(direction);
    const uint32_t capacity = Reserved(node);
    const uint32_t uTurn = direction < m_n ? m_n + road : road;
    uint32_t count = 0;
    m_router.links[first + count++] = jRouterLink::Make(uTurn, jRouterLink::kUTurn, false);
    for (uint32_t i = m_listStart[node]; i < m_listStart[node + 1] && count < capacity; ++i) {
      const uint32_t target = m_leaving[i];
      const uint32_t targetRoad = target < m_n ? target : target - m_n;
      if (targetRoad == road) continue;
      const int32_t toRoad =
          target < m_n ? static_cast<int32_t>(targetRoad) : -static_cast<int32_t>(targetRoad);
      const bool banned = std::binary_search(m_banned.begin(), m_banned.end(),
                                             RoadPair{fromRoad, toRoad});
      m_router.links[first + count++] =
          jRouterLink::Make(target, LinkClass(fromRoad, toRoad), banned);
    }
    m_router.linkHeads[direction] |= count;
  }

  void WriteLinks() {
    for (uint32_t road = m_n; road-- > 1;) {
      if (State(road) == kRoadNone) continue;
      const auto signedRoad = static_cast<int32_t>(road);
      WriteDirection(m_n + road, road, m_startNode[road], -signedRoad);
      WriteDirection(road, road, m_endNode[road], signedRoad);
    }
  }

  jRouter& m_router;
  const jChart& m_chart;
  const uint32_t m_n;
  const bool m_leftTraffic;
  static constexpr uint8_t kRoundaboutRoad = 1;
  static constexpr uint8_t kDestinationOnlyRoad = 2;

  std::vector<RoadPair> m_banned;  // (from, to) signed road references
  std::vector<uint8_t> m_roadFlags;  // per road, k...Road bits from its feature's road type
  std::vector<NodePoint> m_ends;
  std::vector<NodePoint> m_nodes;  // sorted, distinct
  std::vector<uint32_t> m_startNode;
  std::vector<uint32_t> m_endNode;
  std::vector<uint32_t> m_touching;   // road ends per node
  std::vector<uint32_t> m_listStart;  // per node, into m_leaving
  std::vector<uint32_t> m_leaving;    // directions leaving each node
};

}  // namespace

int jRouter::BuildGraph(jUpdatableChart* baseChart) {
  FreeGraph();
  if (baseChart == nullptr || !baseChart->IsLoaded()) return 0;
  const uint32_t n = baseChart->ObjectCount();
  if (n == 0 || n > kMaxRoadCount) {
    jErrorLogDated("road graph: %u objects do not fit", n);
    return 0;
  }
  const jChartSet* mapSet = MapSetOfChart(baseChart);
  const bool leftTraffic =
      baseChart->HasFlag(kChartFlagLeftTraffic) ||
      (mapSet != nullptr && (mapSet->flags & jChartSetBase::kFlagLeftTraffic) != 0);
  int built = 0;
  try {
    built = GraphBuilder(*this, *baseChart, leftTraffic).Run();
  } catch (const std::bad_alloc&) {
    built = 0;
  }
  if (built == 0) {
    FreeGraph();
    return 0;
  }
  chart = baseChart;
  // Computed here as well, so a built graph charges turns as a loaded one does.
  penaltyScale = PenaltyScaleOf(*baseChart);
  return 1;
}
