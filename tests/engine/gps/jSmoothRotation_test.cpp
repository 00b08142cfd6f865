/*
 * Tests rotation smoothing: SmoothRotationSteps turns a heading change and the last redraw time
 * into a step size and a count of in-between frames, and RotationDifference gives the signed
 * shorter turn between two angles in radians.
 */
#include "engine/gps/jSmoothRotation.h"
#include "engine/core/geometry/jTrig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SmoothRotation, StepsFollowTheTurnAndTheRedrawTime) {
  struct Case {
    const char* label;
    double fromDeg;
    double toDeg;
    uint32_t redrawMs;
    int steps;
    double stepDeg;
  };
  // The step is 4.5° up to 50 ms and grows by 0.09° per ms beyond (60 ms gives 5.4°); the count is
  // the turn over the step rounded down, so 46/5.4 ≈ 8.5 gives 8 and 100/180 gives 0.
  const Case cases[] = {
      {"fast frames take 4.5 degree steps", 0, 46, 0, 10, 4.5},
      {"50 ms counts as fast", 0, 46, 50, 10, 4.5},
      {"51 ms is measured", 0, 46, 51, 10, 4.59},
      {"60 ms: 5.4 degrees", 0, 46, 60, 8, 5.4},
      {"100 ms: 9 degrees", 0, 46, 100, 5, 9.0},
      {"a slow frame: one step", 0, 100, 1000, 1, 90.0},
      {"a frame slower than the turn: none", 0, 100, 2000, 0, 180.0},
      {"below one step: none", 10, 13, 0, 0, 4.5},
      {"turning back", 350, 320, 0, 6, 4.5},
      {"the shorter way over north", 350, 10, 0, 4, 4.5},
      {"no turn", 30, 30, 0, 0, 4.5},
  };
  for (const Case& c : cases) {
    const jRotationSteps steps =
        SmoothRotationSteps(c.fromDeg * kRadiansPerDegree, c.toDeg * kRadiansPerDegree, c.redrawMs);
    EXPECT_EQ(steps.count, c.steps) << c.label;
    EXPECT_NEAR(steps.stepDeg, c.stepDeg, 1e-9) << c.label;
    // The steps and the final frame share the turn evenly.
    const double turnRad =
        RotationDifference(c.fromDeg * kRadiansPerDegree, c.toDeg * kRadiansPerDegree);
    // The count steps and the final frame all turn by the same amount: 46° in 10 steps turns
    // 46/11° per frame.
    EXPECT_NEAR(steps.perFrameRad * (steps.count + 1), turnRad, 1e-12) << c.label;
  }
}

TEST(SmoothRotation, DifferenceIsTheShorterSignedTurn) {
  struct Case {
    double fromDeg;
    double toDeg;
    double expectedDeg;
  };
  const Case cases[] = {{0, 90, 90},     {90, 0, -90},   {350, 10, 20},
                        {10, 350, -20},  {0, 180, 180},  {0, -180, 180},
                        {720, 30, 30},   {-90, 90, 180}};
  for (const Case& c : cases) {
    EXPECT_NEAR(RotationDifference(c.fromDeg * kRadiansPerDegree, c.toDeg * kRadiansPerDegree) /
                    kRadiansPerDegree,
                c.expectedDeg, 1e-9)
        << c.fromDeg << " -> " << c.toDeg;
  }
  // A NaN target gives no turn at all.
  EXPECT_EQ(RotationDifference(0.0, std::nan("")), 0.0);
}

}  // namespace
