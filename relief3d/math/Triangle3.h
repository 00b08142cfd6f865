// A triangle of the scene with its plane kept beside it: N = (v1 − v0) × (v2 − v0), not
// normalised, and d = −N · v0. Setting the vertices always recomputes the plane, so the
// visibility tests read it ready-made. A triangle never set has d = FLT_MAX.
#pragma once

#include <cfloat>

#include "relief3d/math/Vector3D.h"

namespace relief3d {

struct Triangle3 {
  Vec3 v0;
  Vec3 v1;
  Vec3 v2;
  Vec3 normal;
  float d = FLT_MAX;

  void Set(const Vec3& a, const Vec3& b, const Vec3& c);
};
static_assert(sizeof(Triangle3) == 52);

// 1 when the ray O + t·D (t ≥ 0, no upper bound) meets the triangle, edges included; the point
// met is written to *hit when given. A ray parallel to the plane, and a degenerate triangle,
// miss.
int RayHitsTriangle(const Triangle3& triangle, const Vec3& origin, const Vec3& direction,
                    Vec3* hit = nullptr);

// The interval test of triangle against triangle by Möller (1997), with the intervals computed
// directly; touching counts as intersecting.
int TrianglesIntersect(const Triangle3& a, const Triangle3& b);

}  // namespace relief3d
