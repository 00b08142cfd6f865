// jRouter::BuildGraph (engine/route/graph/jGraphBuilder.cpp).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRoadGraph.h"
#include "tests/support/builders/NdxWriter.h"
#include "tests/support/builders/RoadMapBuilder.h"
#include "tests/support/fakes/HeapFailures.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::NdxArrays;
using testsupport::RoadMapBuilder;
using testsupport::RoadSpec;

class GraphBuild : public ::testing::Test {
 protected:
  // Builds the graph of the map's chart; the router then refers to the fixture's chart.
  void Build(const RoadMapBuilder& map, uint16_t chartFlags = 0) {
    chart = std::make_unique<jUpdatableChart>();
    ASSERT_TRUE(testsupport::LoadChartBytes(*chart, map.Chart()));
    chart->SetFlags(chartFlags);
    ASSERT_EQ(router.BuildGraph(chart.get()), 1);
  }
  // The link from one direction to another, or null.
  const jRouterLink* Link(uint32_t from, uint32_t to) const {
    const uint32_t first = router.FirstLinkOf(from);
    for (uint32_t l = first; l < first + router.LinkCountOf(from); ++l) {
      if (router.links[l].Target() == to) return &router.links[l];
    }
    return nullptr;
  }
  uint32_t Backward(uint32_t road) const { return router.roadCount + road; }

  std::unique_ptr<jUpdatableChart> chart;
  jRouter router;
};

// A T-junction worked out by hand from the format's rules: roads are reserved from the last to
// the first, each direction's links start with its U-turn, and the other directions follow in
// the order the roads entered the node's list.
TEST_F(GraphBuild, TJunctionGivesTheArraysWorkedOutByHand) {
  RoadMapBuilder map(R"(
A---B---C
    |
    D
)");
  map.Road("AB");
  map.Road("BC");
  map.Road("BD");
  Build(map);

  using A = NdxArrays;
  const uint32_t ab = A::Edge(50, 4000, false);
  const uint32_t bd = A::Edge(50, 2000, false);
  const std::vector<uint32_t> edges = {0, ab, ab, bd, 0, ab, ab, bd,
                                       0, A::Road(3, 4000), A::Road(3, 4000), A::Road(3, 2000)};
  const std::vector<uint32_t> heads = {0,           A::Head(3, 13), A::Head(1, 9), A::Head(1, 5),
                                       0,           A::Head(1, 16), A::Head(3, 10),
                                       A::Head(3, 6)};
  const std::vector<uint32_t> links = {
      0, 0, 0, A::Link(4, 0, true), A::Link(4, 0),
      // BD forwards, arriving at D: only its U-turn.
      A::Link(7, 255),
      // BD backwards, arriving at B from the south: right into BC, left into AB backwards.
      A::Link(3, 255), A::Link(2, 2), A::Link(5, 6),
      // BC forwards, arriving at C.
      A::Link(6, 255),
      // BC backwards, arriving at B from the east: left into BD, straight on into AB.
      A::Link(2, 255), A::Link(3, 6), A::Link(5, 1),
      // AB forwards, arriving at B from the west: right into BD, straight on into BC.
      A::Link(5, 255), A::Link(3, 2), A::Link(2, 1),
      // AB backwards, arriving at A.
      A::Link(1, 255)};
  const NdxArrays built = NdxArrays::Of(router);
  EXPECT_EQ(router.roadCount, 4u);
  EXPECT_EQ(router.linkCount, 12);
  EXPECT_EQ(built.roadFeature, (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(built.edges, edges);
  EXPECT_EQ(built.linkHeads, heads);
  EXPECT_EQ(built.links, links);
  EXPECT_EQ(router.chart, chart.get());
  EXPECT_EQ(router.RoadLength(3), 2000u);
}

TEST_F(GraphBuild, OneWayKindsCloseTheDirectionAgainstTheTrafficAndKeepItsCost) {
  struct Case {
    const char* label;
    int32_t kind;
    bool reversed;
    uint8_t state;
  };
  const Case cases[] = {
      {"two-way", 1, false, kRoadBothWays},
      {"kind 2 along the points", 2, false, kRoadForwardOnly},
      {"kind 2 walked backwards", 2, true, kRoadBackwardOnly},
      {"kind 3 along the points", 3, false, kRoadBackwardOnly},
      {"kind 3 walked backwards", 3, true, kRoadForwardOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RoadMapBuilder map("A-B");
    map.Road("AB", RoadSpec().Kind(c.kind).Speed(40).Reversed(c.reversed));
    Build(map);
    EXPECT_EQ(router.RoadState(1), c.state);
    const jRouterEdge forward = router.edges[1];
    const jRouterEdge backward = router.edges[Backward(1)];
    EXPECT_EQ(forward.IsClosed(), c.state == kRoadBackwardOnly);
    EXPECT_EQ(backward.IsClosed(), c.state == kRoadForwardOnly);
    EXPECT_EQ(forward.Cost(), 2500u);  // 2000 units at 40 km/h
    EXPECT_EQ(backward.Cost(), forward.Cost());
    EXPECT_EQ(backward.Speed(), 40);
  }
}

TEST_F(GraphBuild, RoadsOfStreetsAndFeaturesReadTheirKindsSpeedsAndFeature) {
  RoadMapBuilder map(R"(
A-B-C-D-E
)");
  const uint32_t ab = map.Object("AB");
  const uint32_t bc = map.Object("BC");
  const uint32_t cd = map.Road("CD", RoadSpec().Speed(std::nullopt));
  const uint32_t de = map.Road("DE", RoadSpec().Kind(2).Speed(20).OldKeys());
  const uint32_t lone = map.Object("AE");  // listed by no feature: not a road
  map.Street({{ab, false}, {bc, true}}, RoadSpec().Kind(2).Speed(70));
  // A later feature listing a road again loses to the earlier one.
  map.Street({{cd, false}}, RoadSpec().Kind(3).Speed(90));
  Build(map);

  EXPECT_EQ(router.RoadState(ab), kRoadForwardOnly);
  EXPECT_EQ(router.RoadState(bc), kRoadBackwardOnly);  // the street walks it backwards
  EXPECT_EQ(router.edges[ab].Speed(), 70);
  EXPECT_EQ(router.roadFeature[ab], 3);  // features: CD, DE, the street, CD again
  EXPECT_EQ(router.roadFeature[bc], 3);
  // An absent speed attribute is its low byte, 255.
  EXPECT_EQ(router.RoadState(cd), kRoadBothWays);
  EXPECT_EQ(router.edges[cd].Speed(), 255);
  EXPECT_EQ(router.edges[cd].Cost(), RouteEdgeCost(2000, 255));
  EXPECT_EQ(router.roadFeature[cd], 1);
  // Kind and speed under the older keys.
  EXPECT_EQ(router.RoadState(de), kRoadForwardOnly);
  EXPECT_EQ(router.edges[de].Speed(), 20);

  EXPECT_EQ(router.RoadState(lone), kRoadNone);
  EXPECT_EQ(router.roadFeature[lone], 0);
  EXPECT_EQ(router.edges[lone].word, jRouterEdge::kNotARoad);
  EXPECT_EQ(router.edges[Backward(lone)].word, jRouterEdge::kNotARoad);
  EXPECT_EQ(router.linkHeads[lone], 0u);
  // The non-road does not join A and E to anything.
  EXPECT_EQ(router.LinkCountOf(Backward(ab)), 1);
}

TEST_F(GraphBuild, TurnsBeyondTwentyDegreesAreClassedBySideAndTraffic) {
  // The incoming road runs east; y grows south, so a positive y turns right.
  struct Case {
    const char* label;
    int32_t dy;  // per 10000 units east after the node
    uint8_t rightHand;
    uint8_t leftHand;
  };
  const Case cases[] = {
      {"straight", 0, 1, 1},
      {"19 degrees right", 3443, 1, 1},
      {"21 degrees right", 3839, 2, 6},
      {"19 degrees left", -3443, 1, 1},
      {"21 degrees left", -3839, 6, 2},
      {"right angle left", -10000, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const bool leftTraffic : {false, true}) {
      RoadMapBuilder map;
      map.Node('A', 0, 0).Node('B', 10000, 0).Node('C', 20000, c.dy);
      map.Road("AB");
      map.Road("BC");
      Build(map, leftTraffic ? kChartFlagLeftTraffic : 0);
      const jRouterLink* link = Link(1, 2);
      ASSERT_NE(link, nullptr);
      EXPECT_EQ(link->Class(), leftTraffic ? c.leftHand : c.rightHand) << leftTraffic;
      EXPECT_EQ(router.links[router.FirstLinkOf(1)].Class(), jRouterLink::kUTurn);
    }
  }
}

// Pieces of a roundabout meet at a bend wherever a road joins it: going on round is no turn,
// however sharp the bend, while leaving or joining it stays one.
TEST_F(GraphBuild, GoingOnRoundARoundaboutIsStraightOn) {
  RoadMapBuilder map(R"(
  B---C
  |   |
  A---D---E
)");
  const RoadSpec ring = RoadSpec().Kind(jRoadKind::kOneWay).Type(jRoadType::kRoundabout);
  const uint32_t ab = map.Road("AB", ring);
  const uint32_t bc = map.Road("BC", ring);
  const uint32_t cd = map.Road("CD", ring);
  const uint32_t da = map.Road("DA", ring);
  const uint32_t de = map.Road("DE");
  Build(map);
  for (const auto& [from, to] : {std::pair{ab, bc}, {bc, cd}, {cd, da}, {da, ab}}) {
    const jRouterLink* link = Link(from, to);
    ASSERT_NE(link, nullptr) << from << " " << to;
    EXPECT_EQ(link->Class(), jRouterLink::kStraight) << from << " " << to;
  }
  // Off the ring to the east and back onto it: turns by their angles.
  ASSERT_NE(Link(cd, de), nullptr);
  EXPECT_EQ(Link(cd, de)->Class(), jRouterLink::kAcrossTraffic);
  ASSERT_NE(Link(Backward(de), da), nullptr);
  EXPECT_EQ(Link(Backward(de), da)->Class(), jRouterLink::kStraight);
}

// Links into a road open only to reach places on it carry the class the search charges as a
// way through; links out of it and along a run of such roads are turns as any other.
TEST_F(GraphBuild, OnlyTheWayIntoADestinationOnlyRoadIsMarked) {
  RoadMapBuilder map("A---B---C---D");
  const RoadSpec closed = RoadSpec().Type(jRoadType::kDestinationOnly);
  const uint32_t ab = map.Road("AB");
  const uint32_t bc = map.Road("BC", closed);
  const uint32_t cd =
      map.Road("CD", RoadSpec().Type(jRoadType::kSideRoad | jRoadType::kDestinationOnly));
  Build(map);
  struct Case {
    const char* label;
    uint32_t from, to;
    uint8_t cls;
  };
  const Case cases[] = {
      {"into it", ab, bc, jRouterLink::kDestinationOnly},
      {"out of it", Backward(bc), Backward(ab), jRouterLink::kStraight},
      {"along two of them", bc, cd, jRouterLink::kStraight},
      {"back along them", Backward(cd), Backward(bc), jRouterLink::kStraight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const jRouterLink* link = Link(c.from, c.to);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Class(), c.cls);
  }
}

TEST_F(GraphBuild, RestrictionPairsBanExactlyTheirTurns) {
  RoadMapBuilder map(R"(
A---B---C
    |
    D
)");
  const int32_t ab = static_cast<int32_t>(map.Road("AB"));
  const int32_t bc = static_cast<int32_t>(map.Road("BC"));
  const int32_t bd = static_cast<int32_t>(map.Road("BD"));
  map.TurnBan(ab, bd);    // west to south
  map.TurnBan(-bc, -ab);  // east to west, both travelled backwards
  map.TurnBan(bd, bc);    // BD forwards ends at D: no such turn, no effect
  Build(map);

  int banned = 0;
  for (uint32_t l = kReservedLinks; l < static_cast<uint32_t>(router.linkCount) + kReservedLinks;
       ++l) {
    if (router.links[l].IsBanned()) ++banned;
  }
  EXPECT_EQ(banned, 2);
  EXPECT_TRUE(Link(1, 3)->IsBanned());
  EXPECT_TRUE(Link(Backward(2), Backward(1))->IsBanned());
  EXPECT_FALSE(Link(1, 2)->IsBanned());
  EXPECT_FALSE(Link(Backward(3), 2)->IsBanned());
}

TEST_F(GraphBuild, NodeLinksStopAtWhatAHeadCanCount) {
  // 300 spokes meet at one hub: every direction arriving there keeps 255 links.
  RoadMapBuilder map;
  map.Node('H', 0, 0);
  for (int i = 0; i < 300; ++i) map.RoadThrough({{0, 0}, {1000 + i, 5000}});
  Build(map);
  EXPECT_EQ(router.LinkCountOf(Backward(1)), 255);
  EXPECT_EQ(router.LinkCountOf(1), 1);
  for (uint32_t road = 1; road <= 300; ++road) {
    const uint32_t first = router.FirstLinkOf(Backward(road));
    for (uint32_t l = first; l < first + router.LinkCountOf(Backward(road)); ++l) {
      EXPECT_LT(router.links[l].Target(), 2 * router.roadCount);
    }
  }
  EXPECT_EQ(router.linkCount, 300 * 255 + 300);
}

TEST_F(GraphBuild, ABuiltGraphChargesTurnsLikeALoadedOne) {
  RoadMapBuilder map("A-B");
  map.Road("AB");
  Build(map);
  EXPECT_EQ(router.penaltyScale, PenaltyScaleOf(*chart));
  // About 11.1 km of latitude at 0.1 m per unit, over the factor.
  EXPECT_GT(router.penaltyScale, 280u);
  EXPECT_LT(router.penaltyScale, 320u);
}

TEST_F(GraphBuild, RunningOutOfMemoryFreesEverything) {
  testsupport::HeapFailures heapFailures;
  testsupport::ScopedProgramFolder folder;  // the error log goes there
  RoadMapBuilder map(R"(
A---B---C
)");
  map.Road("AB");
  map.Road("BC");
  chart = std::make_unique<jUpdatableChart>();
  ASSERT_TRUE(testsupport::LoadChartBytes(*chart, map.Chart()));
  for (int allowed = 0; allowed < 4; ++allowed) {
    SCOPED_TRACE(allowed);
    int calls = 0;
    heapFailures.Fail([&](uint32_t) { return calls++ >= allowed; });
    const int built = router.BuildGraph(chart.get());
    heapFailures.Stop();
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(router.HasGraph());
    EXPECT_EQ(router.links, nullptr);
    EXPECT_EQ(router.roadFeature, nullptr);
  }
  EXPECT_EQ(router.BuildGraph(chart.get()), 1);
  EXPECT_EQ(router.BuildGraph(nullptr), 0);
  EXPECT_FALSE(router.HasGraph());
}

}  // namespace
