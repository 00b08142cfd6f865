/*
 * Checks NextScaleDown and NextScaleUp, which move a scale in place along a ladder of zoom steps
 * and report whether they moved it. Zooming in below the ladder's first step finds nothing and
 * leaves the scale alone. Between steps the result depends on which side of the midpoint the scale
 * lies. Past the last step the scale is halved or doubled.
 */
#include "engine/core/geometry/jZoomSteps.h"

#include <gtest/gtest.h>

namespace {

TEST(ZoomSteps, StepDownAndUpFollowTheLadder) {
  struct Case {
    const char* label;
    bool down;
    double scale;
    bool found;
    double expected;
  };
  const Case cases[] = {
      {"in at 2000 reaches the first step", true, 2000, true, 1000},
      {"in at 1750 finds nothing", true, 1750, false, 1750},
      {"in at 1000 finds nothing", true, 1000, false, 1000},
      {"in below the ladder finds nothing", true, 400, false, 400},
      {"in above a midpoint snaps to the step below", true, 70000, true, 50000},
      {"in below a midpoint goes one step further", true, 60000, true, 30000},
      {"in on a step goes to the previous one", true, 50000, true, 30000},
      {"in at the last step halves", true, 50000000, true, 25000000},
      {"in above the ladder halves", true, 100000000, true, 50000000},
      {"out at 1000 goes to 2500", false, 1000, true, 2500},
      {"out below 500 goes to 1000", false, 400, true, 1000},
      {"out at 600 goes to 2500", false, 600, true, 2500},
      {"out on a step goes to the next one", false, 50000, true, 75000},
      {"out above a midpoint skips a step", false, 70000, true, 125000},
      {"out at 25000000 doubles", false, 25000000, true, 50000000},
      {"out at 40000000 doubles", false, 40000000, true, 80000000},
  };
  for (const Case& c : cases) {
    // The functions take the scale by reference. When nothing is found, the expected value equals
    // the input, so the scale must be left untouched.
    double scale = c.scale;
    const bool found = c.down ? NextScaleDown(scale) : NextScaleUp(scale);
    EXPECT_EQ(found, c.found) << c.label;
    EXPECT_DOUBLE_EQ(scale, c.expected) << c.label;
  }
}

}  // namespace
