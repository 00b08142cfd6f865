/*
 * Checks axis-aligned box overlap and the Box3 built from two corners. BoxOverlaps counts touching
 * faces as overlapping. SetBoxCorners keeps the corners unsorted in bounds and builds the face
 * triangles from them. SetBoxOffset shifts the box, rebuilding only when the offset differs from
 * the stored one.
 */
#include "relief3d/math/Box3.h"

#include <gtest/gtest.h>

namespace relief3d {
namespace {

void ExpectVec(const Vec3& v, float x, float y, float z, const char* label) {
  EXPECT_FLOAT_EQ(v.x, x) << label;
  EXPECT_FLOAT_EQ(v.y, y) << label;
  EXPECT_FLOAT_EQ(v.z, z) << label;
}

TEST(BoxOverlaps, TouchingFacesOverlapAGapDoesNot) {
  AxisBox3 a;
  a.Set({0, 0, 0}, {1, 1, 1});
  AxisBox3 b;
  b.Set({1, 0, 0}, {2, 1, 1});
  EXPECT_EQ(BoxOverlaps(a, b), 1);
  EXPECT_EQ(BoxOverlaps(b, a), 1);
  // A gap of 0.0001 on x alone is enough to separate the boxes.
  b.Set({1.0001f, 0, 0}, {2, 1, 1});
  EXPECT_EQ(BoxOverlaps(a, b), 0);
  b.Set({0, 0, -2}, {1, 1, -1});  // apart on z alone
  EXPECT_EQ(BoxOverlaps(a, b), 0);
}

TEST(Box3, CornersAreKeptUnsortedAndFacesFollowTheCornerCodes) {
  Box3 box;
  SetBoxCorners(box, {0, 0, 0}, {1, 2, 3});
  // Face 0 is (000, 101, 100), face 6 is (111, 010, 011).
  ExpectVec(box.faces[0].v1, 1, 0, 3, "face 0 vertex 1");
  ExpectVec(box.faces[0].v2, 1, 0, 0, "face 0 vertex 2");
  ExpectVec(box.faces[6].v0, 1, 2, 3, "face 6 vertex 0");
  ExpectVec(box.faces[6].v2, 0, 2, 3, "face 6 vertex 2");
  // An unset triangle keeps the largest float as its plane offset, so this shows the last face's
  // plane was computed.
  EXPECT_NE(box.faces[11].d, 3.4028235e+38f);

  SetBoxCorners(box, {5, 5, 5}, {1, 1, 1});
  ExpectVec(box.bounds.minimum, 5, 5, 5, "minimum is corner 1");
  ExpectVec(box.bounds.maximum, 1, 1, 1, "maximum is corner 2");
}

TEST(Box3, OffsetMovesTheBoxAndAnEqualOffsetChangesNothing) {
  Box3 box;
  SetBoxCorners(box, {0, 0, 0}, {1, 1, 1});
  SetBoxOffset(box, {10, 0, -5});
  ExpectVec(box.bounds.minimum, 10, 0, -5, "moved minimum");
  ExpectVec(box.faces[6].v0, 11, 1, -4, "moved face");

  box.corner2 = {7, 7, 7};  // only a rebuild would show this
  SetBoxOffset(box, {10, 0, -5});
  // The offset equals the stored one, so nothing is rebuilt and corner2 is ignored: the maximum
  // stays (1 + 10, 1 + 0, 1 - 5).
  ExpectVec(box.bounds.maximum, 11, 1, -4, "equal offset: no rebuild");
  SetBoxOffset(box, {10, 0, -4});
  // Only z differs, and the rebuild uses corner2 plus the offset: (7 + 10, 7 + 0, 7 - 4) = (17, 7,
  // 3).
  ExpectVec(box.bounds.maximum, 17, 7, 3, "one component differs: rebuilt");
}

}  // namespace
}  // namespace relief3d
