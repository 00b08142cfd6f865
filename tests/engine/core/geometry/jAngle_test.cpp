/*
 * Tests NormalizeAngle(angle, half), which brings an angle into (-half, half] for degrees or
 * radians. A table covers bounds, whole and half turns and negative angles, and a few checks cover
 * NaN, infinity and a huge angle.
 */
#include "engine/core/geometry/jAngle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/geometry/jTrig.h"

namespace {

TEST(NormalizeAngle, BringsAnglesIntoTheHalfOpenRange) {
  struct Case {
    const char* label;
    double angle;
    double half;
    double expected;
  };
  // -half maps to +half, not to itself. A half range of zero or below returns the angle unchanged.
  const Case cases[] = {
      {"inside stays", 45.0, 180.0, 45.0},
      {"upper bound stays", 180.0, 180.0, 180.0},
      {"lower bound becomes the upper", -180.0, 180.0, 180.0},
      {"just above wraps", 190.0, 180.0, -170.0},
      {"just below wraps", -190.0, 180.0, 170.0},
      {"one turn", 360.0, 180.0, 0.0},
      {"one and a half turns", 540.0, 180.0, 180.0},
      {"many turns", 3600.0 + 10.0, 180.0, 10.0},
      {"many turns negative", -3600.0 - 10.0, 180.0, -10.0},
      {"radians", 3.0 * kPi, kPi, kPi},
      {"radians lower bound", -kPi, kPi, kPi},
      {"radians quarter", -2.5 * kPi, kPi, -0.5 * kPi},
      {"no half range leaves the angle", 500.0, 0.0, 500.0},
      {"negative half range leaves the angle", 500.0, -180.0, 500.0},
  };
  for (const Case& c : cases) {
    // 1e-9 allows for rounding in the multiples of kPi and in repeated turns.
    EXPECT_NEAR(NormalizeAngle(c.angle, c.half), c.expected, 1e-9) << c.label;
  }
  // NaN stays NaN and infinity stays infinite, but 1e300 must still land inside the range.
  EXPECT_TRUE(std::isnan(NormalizeAngle(std::nan(""), 180.0)));
  EXPECT_TRUE(std::isinf(NormalizeAngle(INFINITY, 180.0)));
  const double huge = NormalizeAngle(1e300, 180.0);
  EXPECT_TRUE(huge > -180.0 && huge <= 180.0);
}

}  // namespace
