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

FrustumTests::FrustumTests(const Frustum3& view)
    : m_view(view),
      m_farHalves{RayTarget(view.triangles[kFarHalves[0]], view.points[0]),
                  RayTarget(view.triangles[kFarHalves[1]], view.points[0])} {}

// The ray from the eye has no far limit, so a point past the far end but within the pyramid is
// inside.
bool FrustumTests::PointInside(const Vec3& point) const {
  Vec3 direction;
  Vec3Sub(direction, point, m_view.points[0]);
  for (const RayTarget& half : m_farHalves) {
    if (half.Hits(direction)) return true;
  }
  return false;
}

// A face cuts a side only where neither lies wholly on one side of the other's plane. The eight
// corners' distances to a side's plane are the faces' vertex distances, so each is computed once
// a box instead of once a face; a side with all corners on one side is cut by no face, and only
// the faces the side's plane crosses go through the whole triangle test.
bool FrustumTests::FacesCutSides(const Box3& box) const {
  const Vec3& lo = box.bounds.minimum;
  const Vec3& hi = box.bounds.maximum;
  for (int side = 0; side < kSides; ++side) {
    const Triangle3& plane = m_view.triangles[side];
    // N · corner + d, summed in the order PlaneSide sums it, from the six products of the
    // normal with the box's two values on each axis.
    const Vec3& n = plane.normal;
    const float xs[2] = {n.x * lo.x, n.x * hi.x};
    const float ys[2] = {n.y * lo.y, n.y * hi.y};
    const float zs[2] = {n.z * lo.z, n.z * hi.z};
    float distance[8];
    for (int code = 0; code < 8; ++code) {
      const float dot = xs[code >> 2] + ys[(code >> 1) & 1] + zs[code & 1];
      distance[code] = SnappedPlaneSide(dot + plane.d);
    }
    bool crossed = false;
    for (int code = 1; code < 8 && !crossed; ++code) {
      crossed = !(distance[0] * distance[code] > 0.0f);
    }
    if (!crossed) continue;
    for (int face = 0; face < 12; ++face) {
      const int* codes = kBoxFaceCorners[face];
      if (StrictlyOneSide(distance[codes[0]], distance[codes[1]], distance[codes[2]])) continue;
      if (TrianglesIntersect(box.faces[face], plane)) return true;
    }
  }
  return false;
}

int FrustumTests::BoxInside(const Box3& box) const {
  if (!BoxOverlaps(m_view.box, box.bounds)) return kBoxHidden;
  if (!WithinBounds(m_view.box, box.bounds)) return kBoxPartly;
  Vec3 points[kTestPoints];
  TestPoints(box, points);
  int inside = 0;
  for (const Vec3& p : points) inside += PointInside(p) ? 1 : 0;
  if (inside == kTestPoints) return kBoxInside;
  if (inside > 0) return kBoxPartly;
  return FacesCutSides(box) ? kBoxPartly : kBoxHidden;
}

int FrustumTests::BoxVisible(const Box3& box) const {
  if (!BoxOverlaps(m_view.box, box.bounds)) return 0;
  Vec3 points[kTestPoints];
  TestPoints(box, points);
  for (const Vec3& p : points) {
    if (PointInside(p)) return 1;
  }
  return FacesCutSides(box) ? 1 : 0;
}

int BoxInsideView(const Frustum3& view, const Box3& box) {
  return FrustumTests(view).BoxInside(box);
}

int BoxVisible(const Frustum3& view, const Box3& box) { return FrustumTests(view).BoxVisible(box); }

}  // namespace relief3d
