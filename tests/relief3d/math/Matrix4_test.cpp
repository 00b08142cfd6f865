/*
 * Checks the 4x4 float matrices: inversion with its determinant and failures, multiplication whose
 * output may alias its inputs, and the order of yaw, pitch and roll. It also covers translation
 * kept in the bottom row for row vectors, a left-handed look-at and a perspective projection.
 */
#include "relief3d/math/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

#include "relief3d/math/Angles.h"

namespace relief3d {
namespace {

Matrix4 Sample() {
  Matrix4 m;
  // Rows are listed in order. The upper 3x3 has determinant 2·12 − 1·(0 − 1) = 25 and the last
  // column is (0, 0, 0, 1), so the whole determinant is 25.
  const float values[16] = {2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 4, 0, 5, -2, 3, 1};
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = values[i];
  return m;
}

void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
  }
}

TEST(Matrix4, InverseTimesMatrixIsIdentity) {
  const Matrix4 m = Sample();
  Matrix4 inverse;
  float det = 0.0f;
  ASSERT_TRUE(MatrixInverse(inverse, &det, m));
  EXPECT_FLOAT_EQ(det, 25.0f);
  Matrix4 product;
  MatrixMultiply(product, m, inverse);
  Matrix4 identity;
  MatrixIdentity(identity);
  ExpectNear(product, identity, 1e-5f);
}

TEST(Matrix4, SingularInverseFailsAndLeavesTheOutputAlone) {
  Matrix4 singular = Sample();
  // Row 1 becomes twice row 0, so the determinant is exactly 0.
  for (int c = 0; c < 4; ++c) singular.m[1][c] = 2.0f * singular.m[0][c];
  Matrix4 out;
  // A marker value that a failed inverse must not overwrite.
  out.m[0][0] = 42.0f;
  float det = 1.0f;
  EXPECT_FALSE(MatrixInverse(out, &det, singular));
  EXPECT_EQ(det, 0.0f);
  EXPECT_EQ(out.m[0][0], 42.0f);
  // A determinant whose reciprocal overflows fails the same way.
  Matrix4 tiny;
  MatrixIdentity(tiny);
  for (int i = 0; i < 4; ++i) tiny.m[i][i] = 1e-10f;  // determinant 1e-40: not 0, reciprocal infinite
  // The determinant pointer may be null.
  EXPECT_FALSE(MatrixInverse(out, nullptr, tiny));
  EXPECT_EQ(out.m[0][0], 42.0f);
}

TEST(Matrix4, SquaringIntoItselfGivesTheSquare) {
  const Matrix4 m = Sample();
  Matrix4 expected;
  MatrixMultiply(expected, m, m);
  Matrix4 inPlace = m;
  // The output aliases both inputs, yet the result must match the separate product exactly, with
  // tolerance 0.
  MatrixMultiply(inPlace, inPlace, inPlace);
  ExpectNear(inPlace, expected, 0.0f);
  // Row 3 of m times column 0: 5·2 + (−2)·0 + 3·1 + 1·5 = 18.
  EXPECT_EQ(expected.m[3][0], 5 * 2 + -2 * 0 + 3 * 1 + 1 * 5);
}

TEST(Matrix4, YawOfAQuarterTurnTurnsXIntoMinusZ) {
  Matrix4 m;
  MatrixYawPitchRoll(m, kPiF / 2, 0.0f, 0.0f);
  Vec4 x;
  Vec3Transform(x, Vec3{1.0f, 0.0f, 0.0f}, m);
  EXPECT_NEAR(x.x, 0.0f, 1e-6f);
  EXPECT_NEAR(x.y, 0.0f, 1e-6f);
  EXPECT_NEAR(x.z, -1.0f, 1e-6f);
  // Vec3Transform treats its input as a point with w 1.
  EXPECT_EQ(x.w, 1.0f);
  // Roll first, then pitch, then yaw: roll a quarter turn takes x to y, which pitch keeps off
  // the x axis and yaw leaves alone.
  MatrixYawPitchRoll(m, 0.0f, 0.0f, kPiF / 2);
  Vec3Transform(x, Vec3{1.0f, 0.0f, 0.0f}, m);
  EXPECT_NEAR(x.y, 1.0f, 1e-6f);
}

TEST(Matrix4, TranslationAndTransposeKeepRowConventions) {
  Matrix4 t;
  MatrixTranslation(t, 1.0f, 2.0f, 3.0f);
  Vec4 p;
  Vec3Transform(p, Vec3{1.0f, 1.0f, 1.0f}, t);
  EXPECT_EQ(p.x, 2.0f);
  EXPECT_EQ(p.z, 4.0f);
  MatrixTranspose(t, t);
  EXPECT_EQ(t.m[2][3], 3.0f);
  EXPECT_EQ(t.m[3][2], 0.0f);
}

TEST(Matrix4, LookAtAndPerspectiveMapTheTargetAheadIntoDepthRange) {
  Matrix4 view;
  MatrixLookAtLH(view, Vec3{0.0f, 10.0f, -10.0f}, Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.0f, 1.0f, 0.0f});
  Vec4 target;
  Vec3Transform(target, Vec3{}, view);
  EXPECT_NEAR(target.x, 0.0f, 1e-5f);
  EXPECT_NEAR(target.y, 0.0f, 1e-5f);
  // The eye at (0, 10, −10) is √(100 + 100) from the target, which lands straight ahead on the
  // view z axis.
  EXPECT_NEAR(target.z, std::sqrt(200.0f), 1e-4f);

  Matrix4 projection;
  MatrixPerspectiveFovLH(projection, kPiF / 2, 2.0f, 1.0f, 100.0f);
  // A quarter-turn field of view gives a y scale of 1/tan(π/4) = 1; aspect 2 halves it for x.
  EXPECT_NEAR(projection.m[1][1], 1.0f, 1e-6f);
  EXPECT_NEAR(projection.m[0][0], 0.5f, 1e-6f);
  Vec4 nearPoint;
  Vec4 farPoint;
  Vec3Transform(nearPoint, Vec3{0.0f, 0.0f, 1.0f}, projection);
  Vec3Transform(farPoint, Vec3{0.0f, 0.0f, 100.0f}, projection);
  // After dividing by w, the near distance 1 maps to depth 0 and the far distance 100 to depth 1.
  EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-6f);
  EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace relief3d
