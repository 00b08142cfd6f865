#include "engine/core/jRouterTypes.h"

#include <gtest/gtest.h>

#include "engine/core/jAlloc.h"

namespace {

TEST(RouterTypes, EdgeCostIsLengthTimesFiftyOverSpeedRoundedAndCapped) {
  struct Case {
    const char* label;
    double length;
    uint8_t speed;
    uint32_t expected;
  };
  const Case cases[] = {
      {"plain", 100.0, 50, 100},
      {"rounded up", 1.0, 3, 17},
      {"rounded down", 1.0, 6, 8},
      {"closed road", 100.0, 0, 0x3FFFFF},
      {"largest that fits", 0x3FFFFF / 50.0, 1, 0x3FFFFF},
      {"too long", 1e9, 1, 0x3FFFFF},
      {"negative length", -5.0, 50, 0x3FFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(RouteEdgeCost(c.length, c.speed), c.expected) << c.label;
}

TEST(RouterTypes, RouterStartsEmptyAndFreesWhatItHolds) {
  jRouter router;
  EXPECT_FALSE(router.HasGraph());
  EXPECT_FALSE(router.HasRoute());
  EXPECT_EQ(router.currentStep, -1);
  router.roadCount = 4;
  router.edges = static_cast<jRouterEdge*>(jCalloc(8, sizeof(jRouterEdge), __FILE__, __LINE__));
  router.roadInfo = static_cast<uint32_t*>(jCalloc(4, sizeof(uint32_t), __FILE__, __LINE__));
  router.path = static_cast<int32_t*>(jCalloc(2, sizeof(int32_t), __FILE__, __LINE__));
  router.pathCount = 2;
  router.stepCount = 1;
  EXPECT_TRUE(router.HasGraph());
  router.Clear();
  EXPECT_FALSE(router.HasRoute());
  EXPECT_EQ(router.path, nullptr);
  EXPECT_EQ(router.stepCount, 0);
  EXPECT_TRUE(router.HasGraph());
  router.FreeGraph();
  EXPECT_FALSE(router.HasGraph());
  EXPECT_EQ(router.roadInfo, nullptr);
  // Without a routing layer there is no graph to load.
  EXPECT_EQ(router.LoadGraph(nullptr), 2);
  EXPECT_EQ(router.LoadCache(nullptr), 0);
  EXPECT_EQ(router.BuildGraph(nullptr), 0);
}

}  // namespace
