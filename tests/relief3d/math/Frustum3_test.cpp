#include "relief3d/math/Frustum3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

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

// The box tests as plainly stated, every test point's two rays and every face against every
// side: the shortcuts of the prepared tests must give the same answers, float for float.
struct PlainAnswer {
  int inside;
  int visible;
  bool byFaces;  // visible only through a face cutting a side
};

PlainAnswer PlainBoxTests(const Frustum3& f, const Box3& box) {
  const Vec3& lo = box.bounds.minimum;
  const Vec3& hi = box.bounds.maximum;
  const Vec3 points[4] = {lo, hi, {lo.x, lo.y, hi.z}, {hi.x, hi.y, lo.z}};
  int inside = 0;
  for (const Vec3& p : points) {
    Vec3 direction;
    Vec3Sub(direction, p, f.points[0]);
    inside += (RayHitsTriangle(f.triangles[4], f.points[0], direction) ||
               RayHitsTriangle(f.triangles[5], f.points[0], direction))
                  ? 1
                  : 0;
  }
  bool cut = false;
  for (const Triangle3& face : box.faces) {
    for (int side = 0; side < 4; ++side) cut = cut || TrianglesIntersect(face, f.triangles[side]);
  }
  PlainAnswer answer{};
  const bool overlaps = BoxOverlaps(f.box, box.bounds) != 0;
  const AxisBox3& o = f.box;
  const bool within = lo.x >= o.minimum.x && hi.x <= o.maximum.x && lo.y >= o.minimum.y &&
                      hi.y <= o.maximum.y && lo.z >= o.minimum.z && hi.z <= o.maximum.z;
  answer.visible = overlaps && (inside > 0 || cut) ? 1 : 0;
  answer.byFaces = overlaps && inside == 0 && cut;
  if (!overlaps) {
    answer.inside = kBoxHidden;
  } else if (!within) {
    answer.inside = kBoxPartly;
  } else if (inside == 4) {
    answer.inside = kBoxInside;
  } else {
    answer.inside = inside > 0 || cut ? kBoxPartly : kBoxHidden;
  }
  return answer;
}

// Many views (eyes anywhere, looking any way, narrow and wide) and boxes of every size around
// them: on real coordinates, and on a small integer grid where corners lie exactly on the
// sides' planes and faces are coplanar with them.
TEST(Frustum3, PreparedTestsAnswerAsThePlainTestsOverManyViews) {
  std::mt19937 random(20261214);
  for (const bool grid : {false, true}) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto value = [&](float scale) {
      const float v = unit(random) * scale;
      return grid ? static_cast<float>(static_cast<int>(v)) : v;
    };
    auto point = [&](float scale) { return Vec3{value(scale), value(scale), value(scale)}; };
    int compared = 0;
    int visible = 0;
    int byFaces = 0;
    int hiddenInBounds = 0;
    for (int view = 0; view < 300; ++view) {
      const Vec3 apex = point(grid ? 6.0f : 50.0f);
      // Far corners about a far centre: a pyramid that may be skewed, narrow or wide.
      const Vec3 centre = point(grid ? 12.0f : 100.0f);
      const Vec3 right = point(grid ? 6.0f : 60.0f);
      const Vec3 up = point(grid ? 6.0f : 60.0f);
      Vec3 farCorner[4];
      const float signs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
      for (int i = 0; i < 4; ++i) {
        farCorner[i] = {centre.x + signs[i][0] * right.x + signs[i][1] * up.x,
                        centre.y + signs[i][0] * right.y + signs[i][1] * up.y,
                        centre.z + signs[i][0] * right.z + signs[i][1] * up.z};
      }
      Frustum3 f;
      f.Build(apex, farCorner[0], farCorner[1], farCorner[2], farCorner[3]);
      const FrustumTests tests(f);
      for (int b = 0; b < 200; ++b) {
        const float size = grid ? 4.0f : (b % 3 == 0 ? 2.0f : (b % 3 == 1 ? 20.0f : 120.0f));
        // Near the pyramid: somewhere along a ray from the eye through or past the far end.
        const float t = (unit(random) + 1.0f) * 0.7f;
        const float a = unit(random) * 1.5f;
        const float c = unit(random) * 1.5f;
        const Vec3 aim{centre.x + a * right.x + c * up.x, centre.y + a * right.y + c * up.y,
                       centre.z + a * right.z + c * up.z};
        Vec3 at{apex.x + t * (aim.x - apex.x), apex.y + t * (aim.y - apex.y),
                apex.z + t * (aim.z - apex.z)};
        if (grid) at = {std::round(at.x), std::round(at.y), std::round(at.z)};
        const Vec3 extent = point(size);
        Box3 box;
        // Corners are kept as given, so some boxes have their minimum above their maximum.
        SetBoxCorners(box, at, {at.x + extent.x, at.y + extent.y, at.z + extent.z});
        const PlainAnswer plain = PlainBoxTests(f, box);
        ASSERT_EQ(tests.BoxVisible(box), plain.visible) << "view " << view << " box " << b;
        ASSERT_EQ(tests.BoxInside(box), plain.inside) << "view " << view << " box " << b;
        ASSERT_EQ(BoxVisible(f, box), plain.visible);
        ASSERT_EQ(BoxInsideView(f, box), plain.inside);
        ++compared;
        visible += plain.visible;
        byFaces += plain.byFaces ? 1 : 0;
        hiddenInBounds += !plain.visible && BoxOverlaps(f.box, box.bounds) ? 1 : 0;
      }
    }
    // Every route of the tests was taken often enough to matter.
    SCOPED_TRACE(grid ? "integer grid" : "real coordinates");
    EXPECT_EQ(compared, 60000);
    EXPECT_GT(visible, 5000);
    EXPECT_GT(byFaces, 500);
    EXPECT_GT(hiddenInBounds, 5000);
  }
}

}  // namespace
}  // namespace relief3d
