// Road-graph edits and restores (engine/route/graph/jGraphEdits.cpp).
#include "engine/route/graph/jGraphEdits.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "tests/support/builders/NdxWriter.h"
#include "tests/support/builders/RoadMapBuilder.h"

namespace {

using testsupport::NdxArrays;
using testsupport::RoadMapBuilder;
using testsupport::RoadSpec;

class GraphEdits : public ::testing::Test {
 protected:
  // Builds the graph and keeps its arrays in built, the state that restores and rejected edits are
  // checked against.
  void Build(const RoadMapBuilder& map) {
    chart = std::make_unique<jUpdatableChart>();
    ASSERT_TRUE(testsupport::LoadChartBytes(*chart, map.Chart()));
    ASSERT_EQ(router.BuildGraph(chart.get()), 1);
    built = NdxArrays::Of(router);
  }
  // A road's backward direction sits roadCount entries after its forward one.
  uint32_t Reverse(uint32_t road) const { return router.roadCount + road; }
  const jRouterLink* Link(uint32_t from, uint32_t to) const {
    const uint32_t first = router.FirstLinkOf(from);
    // Starts one past the first link, skipping the U-turn that opens each direction's list, so a
    // road's link to itself is never returned.
    for (uint32_t l = first + 1; l < first + router.LinkCountOf(from); ++l) {
      if (router.links[l].Target() == to) return &router.links[l];
    }
    return nullptr;
  }

  std::unique_ptr<jUpdatableChart> chart;
  jRouter router;
  NdxArrays built;
};

// A---B---C with B-D south; AB 4000 units at 50 km/h.
RoadMapBuilder TJunction() {
  RoadMapBuilder map(R"(
A---B---C
    |
    D
)");
  map.Road("AB");
  map.Road("BC", RoadSpec().Kind(2).Speed(70));
  map.Road("BD", RoadSpec().Speed(30));
  return map;
}

TEST_F(GraphEdits, SetRoadSpeedsWritesEachValidChangedDirection) {
  struct Case {
    const char* label;
    uint32_t road;
    int32_t forward;
    int32_t reverse;
    int result;
    uint8_t forwardAfter;
    uint8_t reverseAfter;
  };
  // The result has 1 for a changed forward direction and 2 for a changed reverse one, so "both"
  // gives 3; -1, any negative value or a speed above 120 leaves that direction as it was. The
  // T-junction has 3 roads and a roadCount of 4, so road 4 is out of range like road 0.
  const Case cases[] = {
      {"120 written, 121 ignored", 1, 120, 121, 1, 120, 50},
      {"reverse only", 1, -1, 30, 2, 50, 30},
      {"both", 1, 20, 40, 3, 20, 40},
      {"same speeds change nothing", 1, 50, 50, 0, 50, 50},
      {"negative values are ignored", 1, -5, -120, 0, 50, 50},
      {"0 km/h closes by cost", 1, 0, -1, 1, 0, 50},
      {"road 0", 0, 10, 10, 0, 0, 0},
      {"road N", 4, 10, 10, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Build(TJunction());
    EXPECT_EQ(SetRoadSpeeds(router, c.road, c.forward, c.reverse), c.result);
    int32_t forward = 0;
    int32_t reverse = 0;
    // Out-of-range roads give 0 from both calls and leave every array as built.
    if (c.road == 0 || c.road >= router.roadCount) {
      EXPECT_EQ(GetRoadSpeeds(router, c.road, forward, reverse), 0);
      EXPECT_EQ(NdxArrays::Of(router), built);
      continue;
    }
    ASSERT_EQ(GetRoadSpeeds(router, c.road, forward, reverse), 1);
    EXPECT_EQ(forward, c.forwardAfter);
    EXPECT_EQ(reverse, c.reverseAfter);
    // Costs are recomputed from AB's 4000 units and the speed now held, so 0 km/h gives the cost
    // of RouteEdgeCost(4000, 0).
    EXPECT_EQ(router.edges[c.road].Cost(), RouteEdgeCost(4000, c.forwardAfter));
    EXPECT_EQ(router.edges[Reverse(c.road)].Cost(), RouteEdgeCost(4000, c.reverseAfter));
  }
}

// BC is one-way from B to C, so its reverse starts closed; a speed write changes the speed but
// keeps each direction's closed bit.
TEST_F(GraphEdits, SpeedEditsKeepTheClosedBit) {
  Build(TJunction());
  ASSERT_TRUE(router.edges[Reverse(2)].IsClosed());  // BC one-way from B to C
  EXPECT_EQ(SetRoadSpeeds(router, 2, 10, 20), 3);
  EXPECT_FALSE(router.edges[2].IsClosed());
  EXPECT_TRUE(router.edges[Reverse(2)].IsClosed());
  EXPECT_EQ(router.edges[Reverse(2)].Speed(), 20);
}

TEST_F(GraphEdits, CyclingGoesForwardOnlyReverseOnlyAndBothAgain) {
  Build(TJunction());
  struct Step {
    int32_t state;
    int result;
    uint8_t after;
  };
  // With state 0 a two-way road steps through forward only, backward only and both ways again;
  // state 2 sets backward only and 3 both ways directly, while 4 and -1 return 0 and keep the
  // current state.
  const Step steps[] = {{0, 1, kRoadForwardOnly},  {0, 1, kRoadBackwardOnly},
                        {0, 1, kRoadBothWays},     {2, 1, kRoadBackwardOnly},
                        {4, 0, kRoadBackwardOnly}, {-1, 0, kRoadBackwardOnly},
                        {3, 1, kRoadBothWays}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.state);
    EXPECT_EQ(CycleRoadDirection(router, 1, s.state), s.result);
    EXPECT_EQ(GetRoadDirection(router, 1), s.after);
    EXPECT_EQ(router.edges[1].IsClosed(), s.after == kRoadBackwardOnly);
    EXPECT_EQ(router.edges[Reverse(1)].IsClosed(), s.after == kRoadForwardOnly);
    EXPECT_EQ(router.RoadLength(1), 4000u);
    // Direction changes touch only the closed bits: length and cost stay as built.
    EXPECT_EQ(router.edges[1].Cost(), RouteEdgeCost(4000, 50));  // costs stay
  }
  // Road 0 and roadCount are rejected, and the direction query gives 0 beyond the last road.
  EXPECT_EQ(CycleRoadDirection(router, 0, 0), 0);
  EXPECT_EQ(CycleRoadDirection(router, router.roadCount, 0), 0);
  EXPECT_EQ(GetRoadDirection(router, router.roadCount), 0);
}

// An object that no feature lists as a road cannot be opened by cycling, whatever the state, and
// the graph stays as built.
TEST_F(GraphEdits, AnObjectThatIsNoRoadIsNotOpened) {
  RoadMapBuilder map("A---B---C");
  map.Road("AB");
  const uint32_t lone = map.Object("BC");
  Build(map);
  EXPECT_EQ(CycleRoadDirection(router, lone, 0), 0);
  EXPECT_EQ(CycleRoadDirection(router, lone, 3), 0);
  EXPECT_EQ(NdxArrays::Of(router), built);
}

TEST_F(GraphEdits, FindCommonNodeChoosesTheDirectionsThatMeet) {
  // Road 1 A-B; road 2 B-M-A (a loop with road 1); road 3 B-C; road 4 E-F apart; road 5 N-C.
  RoadMapBuilder map(R"(
A-------B---C
    M       N
E-F
)");
  map.Road("AB");
  map.Road("BMA");
  map.Road("BC");
  map.Road("EF");
  map.Road("NC");
  Build(map);
  // The backward direction of road r is n + r, as in the expected from and to values below.
  const uint32_t n = router.roadCount;
  const uint32_t p = kRoadPreferReverse;
  struct Case {
    const char* label;
    uint32_t a;
    uint32_t b;
    int result;
    uint32_t from;
    uint32_t to;
  };
  // from is a's direction that ends at the shared node and to is b's direction that starts there:
  // for roads 1 and 3 that is AB forwards then BC forwards. Roads 1 and 2 touch at both A and B;
  // without flags the forward directions are chosen, and kRoadPreferReverse on b picks n + 1 and n
  // + 2. Flags change nothing where the roads touch at one node only.
  const Case cases[] = {
      {"end meets start", 1, 3, 1, 1, 3},
      {"start meets start", 3, 1 + 0, 1, n + 3, n + 1},
      {"end meets end: b backwards", 3, 5, 1, 3, n + 5},
      {"end meets end, the other way", 5, 3, 1, 5, n + 3},
      {"both ends touch, no flags", 1, 2, 1, 1, 2},
      {"both ends touch, b prefers reverse", 1, 2 | p, 1, n + 1, n + 2},
      {"both ends touch, a prefers reverse", 1 | p, 2, 0, n + 1, 2},
      {"flags on single touches change nothing", 1 | p, 3 | p, 1, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    uint32_t from = 0;
    uint32_t to = 0;
    EXPECT_EQ(FindCommonNode(*chart, c.a, c.b, from, to), c.result);
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
  }
  // When no common node is found, for roads that do not touch or for road 0 or n, the outputs keep
  // their earlier values.
  uint32_t from = 77;
  uint32_t to = 77;
  EXPECT_EQ(FindCommonNode(*chart, 1, 4, from, to), 0);
  EXPECT_EQ(FindCommonNode(*chart, 0, 1, from, to), 0);
  EXPECT_EQ(FindCommonNode(*chart, 1, n, from, to), 0);
  EXPECT_EQ(from, 77u);
  EXPECT_EQ(to, 77u);
}

TEST_F(GraphEdits, ToggleTurnBanFlipsTheTurnBetweenTheRoads) {
  RoadMapBuilder map = TJunction();
  map.TurnBan(1, 3);  // A-B into B-D
  Build(map);
  ASSERT_TRUE(Link(1, 3)->IsBanned());
  EXPECT_EQ(ToggleTurnBan(router, 1, 3), 1);
  EXPECT_FALSE(Link(1, 3)->IsBanned());
  // BD starts at B where AB ends, so the turn toggled is from BD backwards into AB backwards,
  // directions n + 3 and n + 1.
  EXPECT_EQ(ToggleTurnBan(router, 3, 1), 1);  // from D into B-A: the reverse of A-B
  EXPECT_TRUE(Link(3 + router.roadCount, 1 + router.roadCount)->IsBanned());
  EXPECT_EQ(ToggleTurnBan(router, 1, 3), 1);
  EXPECT_TRUE(Link(1, 3)->IsBanned());
  // A road with itself and road 0 share no turn to flip and return 0.
  EXPECT_EQ(ToggleTurnBan(router, 1, 1), 0);
  EXPECT_EQ(ToggleTurnBan(router, 0, 1), 0);
}

TEST_F(GraphEdits, ApplyTurnBansRestoresExactlyTheChartsBans) {
  RoadMapBuilder map = TJunction();
  map.Node('E', 12000, 0);
  const uint32_t ce = map.Road("CE");
  map.TurnBan(1, 3);
  map.TurnBan(-2, -1);  // from C back along B-C into B-A
  map.TurnBan(2, static_cast<int32_t>(ce));
  Build(map);
  ASSERT_TRUE(Link(2, ce)->IsBanned());
  // Flip every link of the graph's own lists, the last ones of the array included.
  for (int32_t l = kReservedLinks; l < router.linkCount + static_cast<int32_t>(kReservedLinks);
       ++l) {
    router.links[l].word ^= jRouterLink::kBannedBit;
  }
  EXPECT_EQ(ToggleTurnBan(router, 3, 2), 1);
  ApplyTurnBans(router);
  EXPECT_EQ(NdxArrays::Of(router), built);
}

TEST_F(GraphEdits, ChartSpeedsAndOneWaysComeBackAsBuilt) {
  RoadMapBuilder map(R"(
A---B---C---D---E
)");
  map.Road("AB");
  map.Road("BC", RoadSpec().Kind(2).Reversed());
  map.Road("CD", RoadSpec().Kind(3).Speed(std::nullopt));
  map.Road("DE", RoadSpec().Kind(3).Speed(90));
  map.Object("AE");
  Build(map);
  // Only roads 1 to 4 are edited; the object AE is never touched.
  for (uint32_t road = 1; road < 5; ++road) {
    SetRoadSpeeds(router, road, 7, 9);
    CycleRoadDirection(router, road, 0);
  }
  ApplyOneWays(router);
  ApplyChartSpeeds(router);
  EXPECT_EQ(NdxArrays::Of(router), built);
  // CD has no speed attribute, so the restored speed is 255, as the builder first set it.
  EXPECT_EQ(router.edges[3].Speed(), 255);  // no speed attribute
}

// A router that never built a graph rejects every edit with 0, and the three restores leave it
// without a graph.
TEST_F(GraphEdits, EditsWithoutAGraphDoNothing) {
  int32_t forward = 0;
  int32_t reverse = 0;
  EXPECT_EQ(GetRoadSpeeds(router, 1, forward, reverse), 0);
  EXPECT_EQ(SetRoadSpeeds(router, 1, 10, 10), 0);
  EXPECT_EQ(CycleRoadDirection(router, 1, 0), 0);
  EXPECT_EQ(ToggleTurnBan(router, 1, 2), 0);
  ApplyChartSpeeds(router);
  ApplyOneWays(router);
  ApplyTurnBans(router);
  EXPECT_FALSE(router.HasGraph());
}

}  // namespace
