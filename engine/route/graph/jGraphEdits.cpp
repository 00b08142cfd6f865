/*
 * Edits a loaded road graph in memory. Each road has two edges: edges[road] for travel along the
 * road and edges[roadCount + road] for travel against it. The road's direction state is also kept
 * in the low byte of roadInfo. Speeds and direction states are written to these edges. A turn ban
 * is a bit on the link between the two directions that FindCommonNode picks at the roads' shared
 * end point. The Apply functions rebuild these values from the chart through each road's feature,
 * so they need router.chart to be set. The single-road edits pass IsEditableRoad first.
 */
#include "engine/route/graph/jGraphEdits.h"

#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChart.h"
#include "engine/route/graph/jRoadAttributes.h"
#include "engine/route/graph/jRoadEnds.h"

namespace {

bool IsEditableRoad(const jRouter& router, uint32_t road) {
  // Road 0 never counts as a road, even with a graph loaded; its slots edges[0] and edges[N] are
  // reset by the loader.
  return router.HasGraph() && road != 0 && road < router.roadCount;
}

void WriteState(jRouter& router, uint32_t road, uint8_t state) {
  // Only the low byte of roadInfo holds the state; the higher bits are kept. For kRoadNone, both
  // edge words are overwritten whole with kNotARoad instead of having a bit set.
  router.roadInfo[road] = (router.roadInfo[road] & ~0xFFu) | state;
  jRouterEdge& forward = router.edges[road];
  jRouterEdge& reverse = router.edges[router.roadCount + road];
  if (state == kRoadNone) {
    forward.word = jRouterEdge::kNotARoad;
    reverse.word = jRouterEdge::kNotARoad;
    return;
  }
  // Both closed bits are cleared first, so a switch from forward-only to backward-only does not
  // leave both directions closed. For example, state 1 clears both bits and then closes only the
  // reverse edge, while state 3 leaves both edges open.
  forward.word &= ~jRouterEdge::kClosedBit;
  reverse.word &= ~jRouterEdge::kClosedBit;
  if (state == kRoadForwardOnly) reverse.word |= jRouterEdge::kClosedBit;
  if (state == kRoadBackwardOnly) forward.word |= jRouterEdge::kClosedBit;
}

// The feature that listed the road, or null.
const jFeature* FeatureOf(const jRouter& router, uint32_t road) {
  // A feature index of 0 or below means no feature. A missing chart also gives null, and callers
  // then skip the road.
  const int32_t index = router.roadFeature[road];
  if (index <= 0 || router.chart == nullptr) return nullptr;
  return router.chart->Feature(static_cast<uint32_t>(index));
}

// The word with which the feature lists the road (its geometry word, or the part naming it);
// 0 when it does not list it.
jRefWord WordOfRoad(const jChart& chart, const jFeature& feature, uint32_t road) {
  const jRefWord geometry = feature.Geometry();
  // An Object geometry names a single object, so it lists the road only if its index is that road.
  // A Block geometry holds parts that are searched. Any other target lists nothing.
  if (geometry.Target() == jGeometryTarget::Object) {
    return geometry.Index() == road ? geometry : jRefWord{};
  }
  if (geometry.Target() != jGeometryTarget::Block) return {};
  const jAttrBlock* block = chart.AttrBlock(geometry.Index());
  if (block == nullptr) return {};
  // The first part naming the road wins. The caller reads Reversed() of whatever word comes back,
  // including the empty one.
  for (uint32_t i = 0; i < block->Count(); ++i) {
    const jRefWord word = block->Word(i, chart);
    if (word.Index() == road) return word;
  }
  return {};
}

// The direction state the build gives a road: from its feature's kind and the walking direction
// of the word that lists it; 0 for objects that are no roads or have no points.
uint8_t ChartState(const jRouter& router, uint32_t road) {
  // router.chart is dereferenced without a check; ApplyOneWays checks it before calling.
  const jChart& chart = *router.chart;
  const jFeature* feature = FeatureOf(router, road);
  const jObjectRecord* object = chart.Object(road);
  if (feature == nullptr || object == nullptr || object->PointCount() == 0) return kRoadNone;
  const int32_t kind = GetRoadKind(chart, *feature);
  if (kind == jRoadKind::kTwoWay) return kRoadBothWays;
  if (kind != jRoadKind::kOneWay && kind != jRoadKind::kOneWayAgainst) return kRoadNone;
  const bool reversed = WordOfRoad(chart, *feature, road).Reversed();
  // kOneWay is open in the direction of the listing word and kOneWayAgainst against it; a reversed
  // word flips either. For example, kOneWay with a reversed word gives along = false, which means
  // backward only.
  const bool along = (kind == jRoadKind::kOneWay) != reversed;
  return along ? kRoadForwardOnly : kRoadBackwardOnly;
}

}  // namespace

int GetRoadSpeeds(const jRouter& router, uint32_t road, int32_t& forward, int32_t& reverse) {
  if (!IsEditableRoad(router, road)) return 0;
  forward = router.edges[road].Speed();
  reverse = router.edges[router.roadCount + road].Speed();
  return 1;
}

int SetRoadSpeeds(jRouter& router, uint32_t road, int32_t forward, int32_t reverse) {
  if (!IsEditableRoad(router, road)) return 0;
  int changed = 0;
  const uint32_t directions[2] = {road, router.roadCount + road};
  const int32_t speeds[2] = {forward, reverse};
  for (int i = 0; i < 2; ++i) {
    // Negative values read as large unsigned ones and fall out with the other bad speeds.
    const auto speed = static_cast<uint32_t>(speeds[i]);
    // An equal speed is skipped, so it neither counts as a change nor goes through WriteSpeed. For
    // example, forward 50 over a current 50 and reverse 60 over a current 40 give changed = 2.
    if (speed > kMaxEditSpeed || speed == router.edges[directions[i]].Speed()) continue;
    router.WriteSpeed(directions[i], road, static_cast<uint8_t>(speed));
    changed |= 1 << i;
  }
  // A change of the reverse speed alone reports 2; any forward change reports 1 or 3.
  return changed;
}

uint8_t GetRoadDirection(const jRouter& router, uint32_t road) {
  return IsEditableRoad(router, road) ? router.RoadState(road) : kRoadNone;
}

int CycleRoadDirection(jRouter& router, uint32_t road, int32_t state) {
  // state is range-checked as an int32 before it is narrowed to a byte, so a value such as 257
  // cannot wrap into a valid state.
  if (state < 0 || state > kRoadBothWays || !IsEditableRoad(router, road)) return 0;
  const uint8_t current = router.RoadState(road);
  // An object that is no road has neither length nor links: opening it would leave a dead end
  // that only looks like a road.
  if (current == kRoadNone) return 0;
  uint8_t next = static_cast<uint8_t>(state);
  // A state of 0 steps through the cycle 1, 2, 3, 1: a current 2 becomes 3, and a current 3
  // becomes 1. kRoadNone was already refused above, so the cycle never produces 0.
  if (next == 0) next = current == kRoadBothWays ? kRoadForwardOnly : current + 1;
  WriteState(router, road, next);
  return 1;
}

// Works on the chart, not the router, so reverse directions are numbered ObjectCount + road. These
// numbers match the router's only because the loader requires roadCount to equal ObjectCount.
int FindCommonNode(const jChart& chart, uint32_t a, uint32_t b, uint32_t& from, uint32_t& to) {
  const uint32_t n = chart.ObjectCount();
  const uint32_t roadA = a & kRoadIndexMask;
  const uint32_t roadB = b & kRoadIndexMask;
  if (roadA == 0 || roadB == 0 || roadA >= n || roadB >= n) return 0;
  jRoadEnds ea, eb;
  if (!GetRoadEnds(chart, roadA, ea) || !GetRoadEnds(chart, roadB, eb)) return 0;

  // Picks the end b leaves from: the one end that touches a, or, when both ends touch, the last
  // end if b carries kRoadPreferReverse.
  const bool bFirstTouches = ea.Touches(eb.first);
  const bool bLastTouches = ea.Touches(eb.last);
  if (!bFirstTouches && !bLastTouches) return 0;
  const bool bReversed = (bLastTouches && !bFirstTouches) ||
                         (bFirstTouches && bLastTouches && (b & kRoadPreferReverse) != 0);
  const jPoint departure = bReversed ? eb.last : eb.first;

  // Then picks a's arriving end. If only the first end touches, a is travelled backwards. If both
  // ends touch, the flag, or a first point equal to b's departure point, picks the reverse. For
  // example, with both of a's ends touching, no flag, and ea.first equal to the departure point:
  // arrival = ea.first and from = n + roadA.
  const bool aFirstTouches = eb.Touches(ea.first);
  const bool aLastTouches = eb.Touches(ea.last);
  const bool aReversed = (aFirstTouches && !aLastTouches) ||
                         (aFirstTouches && aLastTouches &&
                          ((a & kRoadPreferReverse) != 0 || SamePoint(ea.first, departure)));
  const jPoint arrival = aReversed ? ea.first : ea.last;

  // from and to are written before the final comparison, so when it returns 0 they still hold the
  // rejected pair; only the early returns leave them untouched.
  from = aReversed ? n + roadA : roadA;
  to = bReversed ? n + roadB : roadB;
  return SamePoint(arrival, departure) ? 1 : 0;
}

int ToggleTurnBan(jRouter& router, uint32_t a, uint32_t b) {
  if (!router.HasGraph() || router.chart == nullptr) return 0;
  const uint32_t roadA = a & kRoadIndexMask;
  const uint32_t roadB = b & kRoadIndexMask;
  // The same road on both sides is refused.
  if (!IsEditableRoad(router, roadA) || !IsEditableRoad(router, roadB) || roadA == roadB) {
    return 0;
  }
  uint32_t from = 0;
  uint32_t to = 0;
  if (FindCommonNode(*router.chart, a, b, from, to) == 0) return 0;
  // FindLink returns null when the graph holds no link from that direction into the other; nothing
  // is then toggled.
  jRouterLink* link = router.FindLink(from, to);
  if (link == nullptr) return 0;
  // XOR flips the bit, so a second call with the same pair restores the earlier state.
  link->word ^= jRouterLink::kBannedBit;
  return 1;
}

void ApplyChartSpeeds(jRouter& router) {
  if (!router.HasGraph() || router.chart == nullptr) return;
  for (uint32_t road = 1; road < router.roadCount; ++road) {
    // Objects that are no roads of the graph keep their closed, costliest words.
    if (router.RoadState(road) == kRoadNone) continue;
    const jFeature* feature = FeatureOf(router, road);
    // Only features whose kind IsRoadKind accepts get a speed; other roads keep their current
    // speeds.
    if (feature == nullptr || !IsRoadKind(GetRoadKind(*router.chart, *feature))) continue;
    // Only the attribute's low 8 bits are kept. No kMaxEditSpeed limit applies here, so values
    // above 120 are written as they are.
    const auto speed = static_cast<uint8_t>(GetRoadSpeedAttr(*router.chart, *feature) & 0xFF);
    // Both directions get the same speed. WriteSpeed takes the direction and the road whose length
    // sets the cost.
    router.WriteSpeed(road, road, speed);
    router.WriteSpeed(router.roadCount + road, road, speed);
  }
}

void ApplyOneWays(jRouter& router) {
  if (!router.HasGraph() || router.chart == nullptr) return;
  for (uint32_t road = 1; road < router.roadCount; ++road) {
    const uint8_t state = ChartState(router, road);
    // A road the graph holds as no road has neither length nor links; the chart cannot make it
    // one short of a rebuild.
    if (router.RoadState(road) == kRoadNone && state != kRoadNone) continue;
    // Roads the graph holds as roads take the chart's state even when it is kRoadNone. For
    // example, a two-way road whose feature kind is not a road kind gets kNotARoad on both edges.
    WriteState(router, road, state);
  }
}

void ApplyTurnBans(jRouter& router) {
  if (!router.HasGraph() || router.chart == nullptr || router.links == nullptr) return;
  // Links below kReservedLinks belong to the search patches and keep their bits. The end index is
  // computed in 64 bits.
  const uint64_t end = static_cast<uint64_t>(router.linkCount) + kReservedLinks;
  for (uint64_t l = kReservedLinks; l < end; ++l) router.links[l].word &= ~jRouterLink::kBannedBit;

  const jChart& chart = *router.chart;
  // Feature 0 is skipped, as road 0 is.
  for (uint32_t f = 1; f < chart.FeatureCount(); ++f) {
    const jFeature* feature = chart.Feature(f);
    if (feature == nullptr || GetRoadKind(chart, *feature) != jRoadKind::kTurnBan) continue;
    const jRefWord geometry = feature->Geometry();
    if (geometry.Target() != jGeometryTarget::Block) continue;
    const jAttrBlock* block = chart.AttrBlock(geometry.Index());
    if (block == nullptr) continue;
    // Parts are taken in pairs (0,1), (2,3), and so on; each pair bans the turn from the first
    // part into the second. An odd last part is ignored.
    for (uint32_t i = 0; i + 1 < block->Count(); i += 2) {
      const jRefWord first = block->Word(i, chart);
      const jRefWord second = block->Word(i + 1, chart);
      // The part's Reversed flag becomes kRoadPreferReverse, so a restriction can choose which end
      // of a road it means when both ends touch the other road.
      const uint32_t a =
          (first.Index() & kRoadIndexMask) | (first.Reversed() ? kRoadPreferReverse : 0);
      const uint32_t b =
          (second.Index() & kRoadIndexMask) | (second.Reversed() ? kRoadPreferReverse : 0);
      if (!IsEditableRoad(router, a & kRoadIndexMask) ||
          !IsEditableRoad(router, b & kRoadIndexMask)) {
        continue;
      }
      uint32_t from = 0;
      uint32_t to = 0;
      if (FindCommonNode(chart, a, b, from, to) == 0) continue;
      // The bit is set, not toggled, so a pair listed twice still leaves the turn banned.
      if (jRouterLink* link = router.FindLink(from, to)) link->word |= jRouterLink::kBannedBit;
    }
  }
}
