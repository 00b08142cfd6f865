#include "relief3d/math/Frustum3.h"

namespace relief3d {

namespace {

constexpr int kTestPoints = 4;
constexpr int kSides = 4;
constexpr int kFarHalves[2] = {4, 5};

// Opposite corners first, then the two mixed ones.
void TestPoints(const Box3& box, Vec3 points[kTestPoints]) {
  const Vec3& lo = box.bounds.minimum;
  const Vec3& hi = box.bounds.maximum;
  points[0] = lo;
  points[1] = hi;
  points[2] = {lo.x, lo.y, hi.z};
  points[3] = {hi.x, hi.y, lo.z};
}

// The ray from the eye has no far limit, so a point past the far end but within the pyramid is
// inside.
bool PointInside(const Frustum3& view, const Vec3& point) {
  Vec3 direction;
  Vec3Sub(direction, point, view.points[0]);
  for (int half : kFarHalves) {
    if (RayHitsTriangle(view.triangles[half], view.points[0], direction)) return true;
  }
  return false;
}

bool FacesCutSides(const Frustum3& view, const Box3& box) {
  for (const Triangle3& face : box.faces) {
    for (int side = 0; side < kSides; ++side) {
      if (TrianglesIntersect(face, view.triangles[side])) return true;
    }
  }
  return false;
}

bool WithinBounds(const AxisBox3& outer, const AxisBox3& inner) {
  return inner.minimum.x >= outer.minimum.x && inner.maximum.x <= outer.maximum.x &&
         inner.minimum.y >= outer.minimum.y && inner.maximum.y <= outer.maximum.y &&
         inner.minimum.z >= outer.minimum.z && inner.maximum.z <= outer.maximum.z;
}

}  // namespace

void Frustum3::Build(const Vec3& apex, const Vec3& upperLeft, const Vec3& upperRight,
                     const Vec3& lowerRight, const Vec3& lowerLeft) {
  points[0] = apex;
  points[1] = upperLeft;
  points[2] = upperRight;
  points[3] = lowerRight;
  points[4] = lowerLeft;
  box = AxisBox3{};
  for (const Vec3& p : points) box.Extend(p);
  triangles[0].Set(apex, upperLeft, upperRight);
  triangles[1].Set(apex, upperRight, lowerRight);
  triangles[2].Set(apex, lowerRight, lowerLeft);
  triangles[3].Set(apex, lowerLeft, upperLeft);
  triangles[4].Set(upperLeft, upperRight, lowerRight);
  triangles[5].Set(upperLeft, lowerRight, lowerLeft);
}

int BoxInsideView(const Frustum3& view, const Box3& box) {
  if (!BoxOverlaps(view.box, box.bounds)) return kBoxHidden;
  if (!WithinBounds(view.box, box.bounds)) return kBoxPartly;
  Vec3 points[kTestPoints];
  TestPoints(box, points);
  int inside = 0;
  for (const Vec3& p : points) inside += PointInside(view, p) ? 1 : 0;
  if (inside == kTestPoints) return kBoxInside;
  if (inside > 0) return kBoxPartly;
  return FacesCutSides(view, box) ? kBoxPartly : kBoxHidden;
}

int BoxVisible(const Frustum3& view, const Box3& box) {
  if (!BoxOverlaps(view.box, box.bounds)) return 0;
  Vec3 points[kTestPoints];
  TestPoints(box, points);
  for (const Vec3& p : points) {
    if (PointInside(view, p)) return 1;
  }
  return FacesCutSides(view, box) ? 1 : 0;
}

}  // namespace relief3d
