// A triangle of the scene with its plane kept beside it: N = (v1 − v0) × (v2 − v0), not
// normalised, and d = −N · v0. Setting the vertices always recomputes the plane, so the
// visibility tests read it ready-made. A triangle never set has d = FLT_MAX.
#pragma once

#include <cfloat>
#include <cmath>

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

// A point's signed distance to the triangle's plane (in units of |N|) as the intersection test
// reads it: within kPlaneEpsilon of 0 it is 0, on the plane.
inline constexpr float kPlaneEpsilon = 1.1920928955078125e-06f;
inline float SnappedPlaneSide(float distance) {
  return std::fabs(distance) < kPlaneEpsilon ? 0.0f : distance;
}
inline float PlaneSide(const Triangle3& plane, const Vec3& point) {
  return SnappedPlaneSide(Vec3Dot(plane.normal, point) + plane.d);
}
// True when the three distances lie strictly on one side of the plane.
inline bool StrictlyOneSide(float d0, float d1, float d2) {
  return d0 * d1 > 0.0f && d0 * d2 > 0.0f;
}

// Rays from one origin against one triangle, with what does not depend on the direction worked
// out once: the visibility tests cast many rays from the eye at the same two triangles. Hits()
// gives what RayHitsTriangle gives for the same triangle, origin and direction.
class RayTarget {
 public:
  RayTarget(const Triangle3& triangle, const Vec3& origin);
  int Hits(const Vec3& direction, Vec3* hit = nullptr) const;

 private:
  Vec3 m_origin;
  Vec3 m_v0;
  Vec3 m_normal;
  Vec3 m_u;
  Vec3 m_v;
  float m_originSide = 0.0f;  // −N · (O − v0)
  float m_uu = 0.0f;
  float m_uv = 0.0f;
  float m_vv = 0.0f;
  float m_den = 0.0f;  // uv² − uu·vv, 0 for a degenerate triangle
};

// 1 when the ray O + t·D (t ≥ 0, no upper bound) meets the triangle, edges included; the point
// met is written to *hit when given. A ray parallel to the plane, and a degenerate triangle,
// miss.
int RayHitsTriangle(const Triangle3& triangle, const Vec3& origin, const Vec3& direction,
                    Vec3* hit = nullptr);

// The interval test of triangle against triangle by Möller (1997), with the intervals computed
// directly; touching counts as intersecting.
int TrianglesIntersect(const Triangle3& a, const Triangle3& b);

}  // namespace relief3d
