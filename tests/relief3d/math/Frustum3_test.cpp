#include "relief3d/math/Frustum3.h"

#include <gtest/gtest.h>

#include "relief3d/math/Box3.h"

namespace relief3d {
namespace {

// A square pyramid from the origin looking along +z, far end at z = 10 spanning ±10.
Frustum3 Pyramid() {
  Frustum3 f;
  f.Build({0, 0, 0}, {-10, 10, 10}, {10, 10, 10}, {10, -10, 10}, {-10, -10, 10});
  return f;
}

Box3 MakeBox(Vec3 lo, Vec3 hi) {
  Box3 b;
  SetBoxCorners(b, lo, hi);
  return b;
}

TEST(Frustum3, BuildsBoundsAndTrianglesInOrder) {
  const Frustum3 f = Pyramid();
  EXPECT_FLOAT_EQ(f.box.minimum.x, -10.0f);
  EXPECT_FLOAT_EQ(f.box.minimum.z, 0.0f);
  EXPECT_FLOAT_EQ(f.box.maximum.y, 10.0f);
  EXPECT_FLOAT_EQ(f.triangles[1].v1.x, 10.0f);  // (apex, upper right, lower right)
  EXPECT_FLOAT_EQ(f.triangles[1].v2.y, -10.0f);
  EXPECT_FLOAT_EQ(f.triangles[5].v2.x, -10.0f);  // (upper left, lower right, lower left)
}

TEST(Frustum3, FarEndRaysHaveNoLimitButStopAtTheEye) {
  const Frustum3 f = Pyramid();
  // A point beyond the far end inside the pyramid.
  EXPECT_EQ(RayHitsTriangle(f.triangles[4], f.points[0], {1, 2, 30}) ||
                RayHitsTriangle(f.triangles[5], f.points[0], {1, 2, 30}),
            1);
  EXPECT_EQ(BoxInsideView(f, MakeBox({-1, -1, 4}, {1, 1, 6})), kBoxInside);
  EXPECT_EQ(RayHitsTriangle(f.triangles[4], f.points[0], {0, 0, -5}), 0);  // behind the eye
  EXPECT_EQ(BoxVisible(f, MakeBox({-1, -1, -3}, {1, 1, -2})), 0);
}

TEST(Frustum3, BoxInsideViewStages) {
  const Frustum3 f = Pyramid();
  struct Case {
    const char* label;
    Vec3 lo, hi;
    int inside;
    int visible;
  };
  const Case cases[] = {
      {"wholly inside", {-1, -1, 4}, {1, 1, 6}, kBoxInside, 1},
      {"outside the bounds", {20, 20, 20}, {21, 21, 21}, kBoxHidden, 0},
      {"touching the bounds from outside", {10, 10, 10}, {11, 11, 11}, kBoxPartly, 1},
      {"enclosing the eye", {-20, -20, -5}, {20, 20, 5}, kBoxPartly, 1},
      {"crossing the far end", {-1, -1, 9}, {1, 1, 11}, kBoxPartly, 1},
      {"in a corner of the bounds, outside", {8, 8, 1}, {9, 9, 2}, kBoxHidden, 0},
      {"one test point inside", {-1, -1, 5}, {12, 0, 6}, kBoxPartly, 1},
      // No test point lies inside, but the box's faces cut the sides near the apex.
      {"faces cutting the sides", {-3, -0.2f, 0}, {3, 0.2f, 1}, kBoxPartly, 1},
  };
  for (const Case& c : cases) {
    const Box3 box = MakeBox(c.lo, c.hi);
    EXPECT_EQ(BoxInsideView(f, box), c.inside) << c.label;
    EXPECT_EQ(BoxVisible(f, box), c.visible) << c.label;
  }
}

TEST(Frustum3, ContainedBoxWithPointsInsideAndOutsideIsPartly) {
  const Frustum3 f = Pyramid();
  // Within the bounds; the max corner (3, 3, 2) lies outside the pyramid, the min corner inside.
  EXPECT_EQ(BoxInsideView(f, MakeBox({-0.5f, -0.5f, 1.5f}, {3, 3, 2})), kBoxPartly);
}

}  // namespace
}  // namespace relief3d
