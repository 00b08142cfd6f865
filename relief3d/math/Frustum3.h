// The camera's view volume: the eye as apex, the four far corners (upper left, upper right,
// lower right, lower left), the point straight ahead, the bounding box of the five points and six
// triangles: the four sides (apex, 1, 2), (apex, 2, 3), (apex, 3, 4), (apex, 4, 1), then the two
// halves of the far end (1, 2, 3), (1, 3, 4). The camera rebuilds it; the renderer may overwrite
// it whole.
#pragma once

#include "relief3d/math/Box3.h"
#include "relief3d/math/Triangle3.h"
#include "relief3d/math/Vector3D.h"

namespace relief3d {

struct Frustum3 {
  Vec3 points[5];  // apex, then the far corners 1 … 4
  Vec3 ahead;
  AxisBox3 box;
  Triangle3 triangles[6];

  // Rebuilds the box and the triangles from the five points.
  void Build(const Vec3& apex, const Vec3& upperLeft, const Vec3& upperRight,
             const Vec3& lowerRight, const Vec3& lowerLeft);
};

constexpr int kBoxHidden = 0;
constexpr int kBoxInside = 1;
constexpr int kBoxPartly = 2;

// A view's box tests for many boxes in one frame, with what is the same for every box worked
// out once: the eye's rays at the two far halves. The view must stay as it is while they are
// used. The answers are those of BoxInsideView and BoxVisible.
class FrustumTests {
 public:
  explicit FrustumTests(const Frustum3& view);
  int BoxInside(const Box3& box) const;
  int BoxVisible(const Box3& box) const;

 private:
  bool PointInside(const Vec3& point) const;
  bool FacesCutSides(const Box3& box) const;

  const Frustum3& m_view;
  RayTarget m_farHalves[2];
};

// kBoxHidden, kBoxInside (all four test points inside) or kBoxPartly.
int BoxInsideView(const Frustum3& view, const Box3& box);
// 1 when any test point is inside or any face cuts a side of the view.
int BoxVisible(const Frustum3& view, const Box3& box);

}  // namespace relief3d
