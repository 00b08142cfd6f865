// Both points on one road: along it where its direction allows, else round the block.
#include "engine/route/jOneRoadRoute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jMetresPerUnit.h"
#include "engine/route/jRouteSearch.h"
#include "tests/support/builders/RoadMapBuilder.h"

namespace {

TEST(OneRoadRoute, HonoursTheRoadsDirection) {
  testsupport::RoadMapBuilder map(R"(
A-------B---C
|           |
D-----------E
)");
  // Five roads form one loop, and only A-B is one-way; going against it means driving round the
  // whole block.
  const int32_t ab = int32_t(map.Road("AB", testsupport::RoadSpec().Kind(2)));  // one-way A to B
  const int32_t bc = int32_t(map.Road("BC"));
  const int32_t ce = int32_t(map.Road("CE"));
  const int32_t ed = int32_t(map.Road("ED"));
  const int32_t da = int32_t(map.Road("DA"));
  jUpdatableChart chart;
  ASSERT_TRUE(testsupport::LoadChartBytes(chart, map.Chart()));
  jRouter router;
  ASSERT_EQ(router.BuildGraph(&chart), 1);
  // Offset at a number of quarters of a road's length, truncated to whole chart units.
  const auto at = [&](int32_t road, int quarters) {
    return static_cast<int32_t>(router.RoadLength(static_cast<uint32_t>(road)) * quarters / 4);
  };
  struct Case {
    const char* label;
    int32_t road;
    int32_t from, to;  // quarters of the road
    std::vector<int32_t> path;
  };
  // Paths list roads from the finish back to the start; a route within one road names that road
  // twice.
  const Case cases[] = {
      {"with the one way", ab, 1, 3, {-ab, ab}},
      {"against the one way", ab, 3, 1, {-ab, -da, -ed, -ce, -bc, -ab}},
      {"two-way, backwards", ce, 3, 1, {ce, -ce}},
  };
  // The time search and the distance search must both give these paths.
  for (const bool shortest : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (shortest ? ", distance" : ", time"));
      jRouteSearchOptions options;
      options.shortestDistance = shortest;
      const int count = OneRoadRoute(router, options, c.road, at(c.road, c.from),
                                     at(c.road, c.to), MetresPerChartUnit(chart));
      ASSERT_EQ(count, static_cast<int>(c.path.size()));
      EXPECT_EQ(std::vector<int32_t>(router.path, router.path + count), c.path);
      // Every successful run has a positive search cost.
      EXPECT_GT(router.searchCost, 0u);
      // The route's ends are the two points, whatever the searches attached.
      EXPECT_EQ(router.startOffset, at(c.road, c.from));
      EXPECT_EQ(router.finishOffset, at(c.road, c.to));
    }
  }
  // A one-way road closed both ways: no route.
  jRouteSearchOptions options;
  // With the one road's edge closed, neither way along it nor the round is allowed.
  router.edges[ab].word |= jRouterEdge::kClosedBit;
  EXPECT_EQ(OneRoadRoute(router, options, ab, at(ab, 1), at(ab, 3), MetresPerChartUnit(chart)), 0);
  // A failed search also resets pathCount, so no path is left over from the earlier runs.
  EXPECT_EQ(router.pathCount, 0);
}

}  // namespace
