/*
 * Checks the degree-table sine and cosine, the rounding of radians to whole degrees, the Atan2
 * approximation and two square roots, all against the standard library. SinDeg and CosDeg must
 * land within half a float ulp of std::sin and std::cos, mirror exactly about 360 degrees, and
 * wrap any int into one turn. SinRad and CosRad must read the same entry that
 * RadiansToWholeDegrees picks. Atan2 is checked for its quadrants, for a tenth-of-a-degree sweep
 * and for sides far outside float range. ISqrtNewton is checked with IsNearestRoot, and FastSqrt
 * for its tenth-of-a-unit resolution.
 */
#include "engine/core/geometry/jTrig.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// Half a float ulp at 1.0: the most a correctly rounded float table entry can be off.
constexpr double kTableError = 2.9802322387695312e-08;

// The integer nearest to sqrt(a): r*r - r < a <= r*r + r.
bool IsNearestRoot(uint64_t a, uint64_t r) {
  // Zero needs its own case because the lower bound below would ask for 1 <= a when r is 0. For r
  // >= 1, r*r >= r, so the unsigned r*r - r cannot wrap.
  if (a == 0) return r == 0;
  // The strict r*r - r < a is written as r*r - r + 1 <= a for integers. For a = 12, r = 3 gives 7
  // <= 12 <= 12. For a = 13, r = 4 gives 13 <= 13 <= 20. (r + 0.5)^2 is never an integer, so no a
  // ties between two roots.
  return r >= 1 && r * r - r + 1 <= a && a <= r * r + r;
}

// EXPECT_EQ rather than a tolerance: at these angles the table entries and the radian lookups must
// come out exactly 0, 0.5 or 1.
TEST(Trig, TableValuesAtQuadrantBoundariesAreExact) {
  struct Case {
    const char* label;
    double value;
    double expected;
  } cases[] = {
      {"sin 0", SinDeg(0), 0.0},
      {"sin 90", SinDeg(90), 1.0},
      {"sin 180", SinDeg(180), 0.0},
      {"sin 270", SinDeg(270), -1.0},
      {"sin 360", SinDeg(360), 0.0},
      {"cos 0", CosDeg(0), 1.0},
      {"cos 90", CosDeg(90), 0.0},
      {"cos 180", CosDeg(180), -1.0},
      {"cos 270", CosDeg(270), 0.0},
      {"cos 360", CosDeg(360), 1.0},
      {"sin 30", SinDeg(30), 0.5},
      {"cos 60", CosDeg(60), 0.5},
      {"sinrad -pi/2", SinRad(-kPi / 2), -1.0},
      {"cosrad pi", CosRad(kPi), -1.0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.label;
}

// Each whole degree from 0 to 359 is compared with the double result at the same angle, within the
// rounding error of one float entry.
TEST(Trig, EveryWholeDegreeIsWithinHalfAFloatUlp) {
  for (int d = 0; d < 360; ++d) {
    const double radians = d * kPi / 180.0;
    EXPECT_NEAR(SinDeg(d), std::sin(radians), kTableError) << d;
    EXPECT_NEAR(CosDeg(d), std::cos(radians), kTableError) << d;
    // Quadrant symmetry: a turn by d and by 360 - d are exact mirrors, as Rotate relies on.
    EXPECT_EQ(SinDeg(360 - d), -SinDeg(d)) << d;
    // Cosine is even, so the mirror leaves it unchanged. At d = 0 this reads CosDeg(360), which
    // only matches if 360 wraps to 0.
    EXPECT_EQ(CosDeg(360 - d), CosDeg(d)) << d;
  }
}

// INT_MIN % 360 is negative under C++ truncating division. Adding 360 and taking % 360 again puts
// the expected entry in 0..359. The extremes check that wrapping alone decides which entry is
// read.
TEST(Trig, DegreesOutsideOneTurnWrapInsteadOfReadingOutsideTheTables) {
  struct Case {
    int degrees;
    int equivalent;
  } cases[] = {{-90, 270},
               {-1, 359},
               {361, 1},
               {450, 90},
               {720, 0},
               {INT_MIN, ((INT_MIN % 360) + 360) % 360},
               {INT_MAX, INT_MAX % 360}};
  for (const Case& c : cases) {
    EXPECT_EQ(SinDeg(c.degrees), SinDeg(c.equivalent)) << c.degrees;
    EXPECT_EQ(CosDeg(c.degrees), CosDeg(c.equivalent)) << c.degrees;
  }
}

// Fractions of a degree round to the nearest whole degree, and negative results are then wrapped
// into 0..359. So -0.51 degrees rounds to -1 and reads as 359. NaN and infinity both give 0.
TEST(Trig, RadiansRoundToWholeDegreesHalvesAwayFromZero) {
  struct Case {
    const char* label;
    double radians;
    int degrees;
  } cases[] = {
      {"zero", 0.0, 0},
      {"just below half", 0.49 * kRadiansPerDegree, 0},
      {"just above half", 0.51 * kRadiansPerDegree, 1},
      {"minus half a degree and a bit", -0.51 * kRadiansPerDegree, 359},
      {"minus a quarter turn", -kPi / 2, 270},
      {"full turn", 2 * kPi, 0},
      {"several turns back", -3 * 2 * kPi - 10 * kRadiansPerDegree, 350},
      {"huge", 1e15 * kRadiansPerDegree + 45 * kRadiansPerDegree,
       static_cast<int>(std::fmod(1e15 + 45, 360.0))},
      {"nan", std::nan(""), 0},
      {"infinity", INFINITY, 0},
  };
  // The "huge" case expects the same answer as fmod(1e15 + 45, 360), so far-out angles are reduced
  // by whole turns, not clamped.
  for (const Case& c : cases) EXPECT_EQ(RadiansToWholeDegrees(c.radians), c.degrees) << c.label;
  // SinRad rounds just as RadiansToWholeDegrees does: 0.51 degrees of radians reads the entry for
  // 1.
  EXPECT_EQ(SinRad(0.51 * kRadiansPerDegree), SinDeg(1));
  EXPECT_EQ(CosRad(-0.51 * kRadiansPerDegree), CosDeg(359));
}

// The origin case expects pi/2, where std::atan2(0, 0) would give 0. The 2e-6 radian tolerance
// allows for the approximation.
TEST(Trig, Atan2PicksTheQuadrantFromTheSigns) {
  struct Case {
    const char* label;
    double y, x, expected;
  } cases[] = {
      {"negative x axis", 0, -1, kPi},
      {"positive y axis", 1, 0, kPi / 2},
      {"negative y axis", -1, 0, -kPi / 2},
      {"origin", 0, 0, kPi / 2},
      {"positive x axis", 0, 1, 0},
      {"first quadrant", 1, 1, kPi / 4},
      {"second quadrant", 1, -1, 3 * kPi / 4},
      {"third quadrant", -1, -1, -3 * kPi / 4},
      {"fourth quadrant", -1, 1, -kPi / 4},
      {"steep", 1000, 1, std::atan2(1000.0, 1.0)},
      {"shallow negative", -1, 1000, std::atan2(-1.0, 1000.0)},
  };
  for (const Case& c : cases) EXPECT_NEAR(Atan2(c.y, c.x), c.expected, 2e-6) << c.label;
}

// Tenths from -1799 to 1800 cover the half-open turn (-pi, pi]. tenth & 7 varies the vector's
// length among 1, 1001 … 7001; for example, tenth 9 gives 9 & 7 = 1 and length 1001. This shows
// the answer depends on direction, not size.
TEST(Trig, Atan2IsAccurateAllTheWayRound) {
  for (int tenth = -1799; tenth <= 1800; ++tenth) {
    const double angle = tenth * kPi / 1800.0;
    const double length = 1.0 + (tenth & 7) * 1000.0;
    EXPECT_NEAR(Atan2(length * std::sin(angle), length * std::cos(angle)), angle, 2e-6) << tenth;
  }
}

// Sides such as 1e-300 and 1e300 fall outside float range. The result must still be a finite angle
// in the right quadrant: a tiny x with y = 1 is a right angle, and a huge negative x with y = 1 is
// pi.
TEST(Trig, Atan2StaysANumberForSidesOutsideFloatRange) {
  struct Case {
    const char* label;
    double y, x, expected;
  } cases[] = {
      {"tiny x, zero y", 0, 1e-300, 0},
      {"tiny x, unit y", 1, 1e-300, kPi / 2},
      {"tiny negative x, unit y", 1, -1e-300, kPi / 2},
      {"both tiny, third quadrant", -1e-300, -1e-300, -3 * kPi / 4},
      {"both huge, first quadrant", 1e300, 1e300, kPi / 4},
      {"huge x, unit y", 1, -1e300, kPi},
      {"huge y, tiny x", -1e300, 1e-300, -kPi / 2},
  };
  for (const Case& c : cases) EXPECT_NEAR(Atan2(c.y, c.x), c.expected, 2e-6) << c.label;
}

// Roots are rounded to nearest, not truncated: 3 gives 2 and 7 gives 3, because the boundary r*r +
// r is 2 for r = 1 and 6 for r = 2. 4294901760 is 65535^2 + 65535, the last value with root 65535.
// One more gives 65536, so the result needs more than 16 bits.
TEST(Trig, ISqrtNewtonGivesTheNearestRoot) {
  struct Case {
    uint32_t a;
    uint32_t root;
  } cases[] = {{0, 0},
               {1, 1},
               {2, 1},
               {3, 2},
               {4, 2},
               {6, 2},
               {7, 3},
               {8, 3},
               {9, 3},
               {12, 3},
               {13, 4},
               {255, 16},
               {65535, 256},
               {16777215, 4096},
               {16777216, 4096},
               {4294836225u, 65535},
               {4294901760u, 65535},
               {4294901761u, 65536},
               {4294967295u, 65536}};
  for (const Case& c : cases) EXPECT_EQ(ISqrtNewton(c.a), c.root) << c.a;
}

TEST(Trig, ISqrtNewtonIsExactAcrossTheRange) {
  // Every value in the low range, where each first guess takes over, then a stride over the rest.
  for (uint32_t a = 0; a < (1u << 20); ++a) {
    ASSERT_TRUE(IsNearestRoot(a, ISqrtNewton(a))) << a;
  }
  // a is 64-bit, so adding the stride of 65521 past UINT32_MAX ends the loop instead of wrapping
  // back to small values.
  for (uint64_t a = 1u << 20; a <= UINT32_MAX; a += 65521) {
    ASSERT_TRUE(IsNearestRoot(a, ISqrtNewton(static_cast<uint32_t>(a)))) << a;
  }
  // For r = 65535, r*r + r + 1 is 4294901761, so every a in this sweep still fits the uint32_t
  // cast.
  for (uint64_t r = 1; r <= 65535; r += 97) {
    // Both sides of each rounding boundary r*r + r.
    for (uint64_t a = r * r + r - 1; a <= r * r + r + 1; ++a) {
      ASSERT_TRUE(IsNearestRoot(a, ISqrtNewton(static_cast<uint32_t>(a)))) << a;
    }
  }
}

// FastSqrt works in tenths: 2.0 becomes 200, ISqrtNewton(200) is 14, and 14 tenths is 1.4. Zero
// and negative inputs give 0. 42949672 is the largest value whose hundredfold, 4294967200, still
// fits in 32 bits. From there up the result must equal std::sqrt exactly.
TEST(Trig, FastSqrtIsTheRootToATenthBelowItsLimit) {
  EXPECT_EQ(FastSqrt(0.0), 0.0);
  EXPECT_EQ(FastSqrt(-4.0), 0.0);
  EXPECT_DOUBLE_EQ(FastSqrt(2.0), 1.4);  // ISqrtNewton(200) = 14
  EXPECT_DOUBLE_EQ(FastSqrt(100.0), 10.0);
  EXPECT_EQ(FastSqrt(42949672.0), std::sqrt(42949672.0));
  EXPECT_EQ(FastSqrt(1e12), 1e6);
  // Half a tenth from rounding the root, plus what truncating a * 100 costs near zero.
  for (double a = 0.001; a < 42949672.0; a *= 1.37) {
    // For example, at a = 0.001 the bound is 0.05 + 0.05 / sqrt(1.1), about 0.098. For large a it
    // shrinks to the half tenth that rounding the root can cost.
    EXPECT_NEAR(FastSqrt(a), std::sqrt(a), 0.05 + 0.05 / std::sqrt(1.0 + 100.0 * a)) << a;
  }
}

}  // namespace
