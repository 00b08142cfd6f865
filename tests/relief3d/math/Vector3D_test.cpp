/*
 * Checks the vector helpers: Vec3Normalize's tolerance around unit length and its zero result for
 * tiny vectors, operations writing into their own inputs, and Vec4FromVec3's w of 0. It also
 * covers rectangles built from the x and z components, and Point2d's neutral value.
 */
#include "relief3d/math/Vector3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace relief3d {
namespace {

TEST(Vector3D, NormalizeLeavesNearUnitVectorsAndZeroesTinyOnes) {
  struct Case {
    const char* label;
    float lengthSq;
    bool unchanged;
  };
  const Case cases[] = {
      {"1.000005 is unit enough", 1.000005f, true},
      {"0.999995 is unit enough", 0.999995f, true},
      {"1.00002 is normalised", 1.00002f, false},
      {"4 is normalised", 4.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Vec3 v{0.0f, std::sqrt(c.lengthSq), 0.0f};
    Vec3 out;
    Vec3Normalize(out, v);
    if (c.unchanged) {
      // Inside the tolerance the output equals the input exactly: 1.000005 and 0.999995 stay,
      // while 1.00002 is scaled.
      EXPECT_EQ(out.y, v.y);
    } else {
      EXPECT_NE(out.y, v.y);
      EXPECT_NEAR(Vec3LengthSq(out), 1.0f, 1e-6f);
    }
  }
  Vec3 zero{1.0f, 1.0f, 1.0f};
  Vec3Normalize(zero, Vec3{});
  EXPECT_EQ(Vec3LengthSq(zero), 0.0f);
  Vec3 tiny;
  // A squared length of 1e-12 is zeroed, not scaled up to unit length.
  Vec3Normalize(tiny, Vec3{1e-6f, 0.0f, 0.0f});
  EXPECT_EQ(tiny.x, 0.0f);
}

TEST(Vector3D, OperationsMayWriteIntoTheirInputs) {
  Vec3 a{1.0f, 2.0f, 3.0f};
  // (1, 2, 3) × (0, 0, 1) = (2·1 − 3·0, 3·0 − 1·1, 0) = (2, −1, 0).
  Vec3Cross(a, a, Vec3{0.0f, 0.0f, 1.0f});
  EXPECT_FLOAT_EQ(a.x, 2.0f);
  EXPECT_FLOAT_EQ(a.y, -1.0f);
  EXPECT_FLOAT_EQ(a.z, 0.0f);
  Vec3 b{2.0f, 4.0f, 8.0f};
  Vec3DivScalar(b, b, 2.0f);
  EXPECT_FLOAT_EQ(b.z, 4.0f);
  // b is (1, 2, 4) here; the two-argument form lowers it in place to (0, 2, 1).
  Vec3Min(b, Vec3{0.0f, 5.0f, 1.0f});
  EXPECT_FLOAT_EQ(b.x, 0.0f);
  EXPECT_FLOAT_EQ(b.y, 2.0f);
  EXPECT_FLOAT_EQ(b.z, 1.0f);
  Vec4 w;
  Vec4FromVec3(w, Vec3{1.0f, 2.0f, 3.0f});
  EXPECT_EQ(w.w, 0.0f);
}

TEST(Vector3D, RectanglesExtendByGroundXAndZ) {
  Vec2 lo;
  Vec2 hi;
  // Only x and z are taken; the y of 100 is dropped.
  Vec2Set(lo, Vec4{5.0f, 100.0f, 5.0f, 0.0f});
  Vec2Set(hi, lo);
  RectExtendMin(lo, Vec4{3.0f, -50.0f, 7.0f, 0.0f});
  RectExtendMax(hi, Vec4{3.0f, -50.0f, 7.0f, 0.0f});
  EXPECT_EQ(lo.x, 3.0f);
  EXPECT_EQ(lo.z, 5.0f);
  EXPECT_EQ(hi.x, 5.0f);
  EXPECT_EQ(hi.z, 7.0f);
}

TEST(Vector3D, Point2dNeutralIsTheLargestDouble) {
  Point2d p;
  EXPECT_EQ(p.x, 1.7976931348623157e+308);
  Point2dSet(p, 1.5, -2.5);
  EXPECT_EQ(p.y, -2.5);
  Point2dReset(p);
  EXPECT_EQ(p.x, Point2d::kNeutral);
  EXPECT_EQ(p.y, Point2d::kNeutral);
}

}  // namespace
}  // namespace relief3d
