/*
 * Implements triangle geometry for the visibility tests. Set caches each triangle's plane as a
 * normal and d. RayTarget precomputes a triangle's edge terms, so each later ray from the same
 * origin costs only a few dot products. TrianglesIntersect first rejects triangles lying wholly on
 * one side of the other's plane. It then compares the intervals each triangle cuts on the line
 * where the planes meet, and falls back to a 2D test when the triangles are coplanar.
 */
#include "relief3d/math/Triangle3.h"

#include <cmath>
#include <utility>

namespace relief3d {

namespace {

constexpr float kParallelEpsilon = 1.1920929e-06f;

float Component(const Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// One edge (v0 → v1, projected on axes i0, i1) against one edge u0 → u1 of the other triangle.
bool EdgeEdgeTest(float ax, float ay, const Vec3& v0, const Vec3& u0, const Vec3& u1, int i0,
                  int i1) {
  const float bx = Component(u0, i0) - Component(u1, i0);
  const float by = Component(u0, i1) - Component(u1, i1);
  const float cx = Component(v0, i0) - Component(u0, i0);
  const float cy = Component(v0, i1) - Component(u0, i1);
  // f, d and e locate where the two projected edges cross. The crossing lies within both edges
  // when d / f and e / f are both in 0 … 1, and f's sign decides which way the inequalities run.
  // When f = 0 (parallel edges), neither branch holds and the result is false.
  const float f = ay * bx - ax * by;
  const float d = by * cx - bx * cy;
  if ((f > 0.0f && d >= 0.0f && d <= f) || (f < 0.0f && d <= 0.0f && d >= f)) {
    const float e = ax * cy - ay * cx;
    if (f > 0.0f) {
      if (e >= 0.0f && e <= f) return true;
    } else {
      if (e <= 0.0f && e >= f) return true;
    }
  }
  return false;
}

bool EdgeAgainstTriangleEdges(const Vec3& v0, const Vec3& v1, const Vec3& u0, const Vec3& u1,
                              const Vec3& u2, int i0, int i1) {
  const float ax = Component(v1, i0) - Component(v0, i0);
  const float ay = Component(v1, i1) - Component(v0, i1);
  return EdgeEdgeTest(ax, ay, v0, u0, u1, i0, i1) || EdgeEdgeTest(ax, ay, v0, u1, u2, i0, i1) ||
         EdgeEdgeTest(ax, ay, v0, u2, u0, i0, i1);
}

float EdgeSide(const Vec3& p, const Vec3& from, const Vec3& to, int i0, int i1) {
  const float a = Component(to, i1) - Component(from, i1);
  const float b = -(Component(to, i0) - Component(from, i0));
  // a and b form the edge's normal in the projection plane, and c places the line through from.
  // The result is therefore positive on one side of the edge, negative on the other and zero on
  // it.
  const float c = -a * Component(from, i0) - b * Component(from, i1);
  return a * Component(p, i0) + b * Component(p, i1) + c;
}

bool PointInTriangle(const Vec3& p, const Vec3& u0, const Vec3& u1, const Vec3& u2, int i0,
                     int i1) {
  const float d0 = EdgeSide(p, u0, u1, i0, i1);
  const float d1 = EdgeSide(p, u1, u2, i0, i1);
  const float d2 = EdgeSide(p, u2, u0, i0, i1);
  // A point lying exactly on an edge gives a zero product and counts as outside.
  return d0 * d1 > 0.0f && d0 * d2 > 0.0f;
}

int CoplanarTrianglesIntersect(const Vec3& n, const Triangle3& a, const Triangle3& b) {
  const float nx = std::fabs(n.x);
  const float ny = std::fabs(n.y);
  const float nz = std::fabs(n.z);
  int i0 = 0;
  int i1 = 1;
  // Drops the axis where the normal is largest and keeps the other two. A largest |n.x| keeps y
  // and z, a largest |n.y| keeps x and z, and otherwise x and y are kept.
  if (nx > ny) {
    if (nx > nz) {
      i0 = 1;
      i1 = 2;
    }
  } else if (!(nz > ny)) {
    i1 = 2;
  }
  if (EdgeAgainstTriangleEdges(a.v0, a.v1, b.v0, b.v1, b.v2, i0, i1) ||
      EdgeAgainstTriangleEdges(a.v1, a.v2, b.v0, b.v1, b.v2, i0, i1) ||
      EdgeAgainstTriangleEdges(a.v2, a.v0, b.v0, b.v1, b.v2, i0, i1)) {
    return 1;
  }
  if (PointInTriangle(a.v0, b.v0, b.v1, b.v2, i0, i1) ||
      PointInTriangle(b.v0, a.v0, a.v1, a.v2, i0, i1)) {
    return 1;
  }
  return 0;
}

// Where the triangle's two edges from the lone vertex vv0 cross the other plane, on the line.
void Crossings(float vv0, float vv1, float vv2, float d0, float d1, float d2, float& t0,
               float& t1) {
  // Interpolates along each edge to where the signed distance reaches 0. For example, d0 = 2 and
  // d1 = −2 give the midpoint (vv0 + vv1) / 2.
  t0 = vv0 + (vv1 - vv0) * d0 / (d0 - d1);
  t1 = vv0 + (vv2 - vv0) * d0 / (d0 - d2);
}

// False when the triangle is coplanar with the other (all three distances 0).
bool Interval(const float vp[3], const float dist[3], float& t0, float& t1) {
  const float d0 = dist[0];
  const float d1 = dist[1];
  const float d2 = dist[2];
  // Picks the vertex that is alone on its side of the plane as the lone vertex. If d0 and d1 share
  // a sign, vertex 2 is the lone one; when vertices touch the plane, a vertex off it is chosen.
  if (d0 * d1 > 0.0f) {
    Crossings(vp[2], vp[0], vp[1], d2, d0, d1, t0, t1);
  } else if (d0 * d2 > 0.0f) {
    Crossings(vp[1], vp[0], vp[2], d1, d0, d2, t0, t1);
  } else if (d1 * d2 > 0.0f || d0 != 0.0f) {
    Crossings(vp[0], vp[1], vp[2], d0, d1, d2, t0, t1);
  } else if (d1 != 0.0f) {
    Crossings(vp[1], vp[0], vp[2], d1, d0, d2, t0, t1);
  } else if (d2 != 0.0f) {
    Crossings(vp[2], vp[0], vp[1], d2, d0, d1, t0, t1);
  } else {
    return false;
  }
  return true;
}

// Signed distances of the three vertices of t to the plane of p; true when they all lie on one
// strict side.
bool OneSide(const Triangle3& p, const Triangle3& t, float dist[3]) {
  dist[0] = PlaneSide(p, t.v0);
  dist[1] = PlaneSide(p, t.v1);
  dist[2] = PlaneSide(p, t.v2);
  return StrictlyOneSide(dist[0], dist[1], dist[2]);
}

}  // namespace

void Triangle3::Set(const Vec3& a, const Vec3& b, const Vec3& c) {
  v0 = a;
  v1 = b;
  v2 = c;
  Vec3 e1;
  Vec3 e2;
  Vec3Sub(e1, b, a);
  Vec3Sub(e2, c, a);
  Vec3Cross(normal, e1, e2);
  d = -Vec3Dot(normal, a);
}

RayTarget::RayTarget(const Triangle3& triangle, const Vec3& origin)
    : m_origin(origin), m_v0(triangle.v0), m_normal(triangle.normal) {
  Vec3 w0;
  Vec3Sub(w0, origin, triangle.v0);
  m_originSide = -Vec3Dot(triangle.normal, w0);
  Vec3Sub(m_u, triangle.v1, triangle.v0);
  Vec3Sub(m_v, triangle.v2, triangle.v0);
  m_uu = Vec3Dot(m_u, m_u);
  m_uv = Vec3Dot(m_u, m_v);
  m_vv = Vec3Dot(m_v, m_v);
  // m_den is minus the Gram determinant of the two edges, so it is 0 only for a collinear or
  // zero-area triangle.
  m_den = m_uv * m_uv - m_uu * m_vv;
}

int RayTarget::Hits(const Vec3& direction, Vec3* hit) const {
  // A degenerate triangle would give NaN parameters, which pass every comparison below.
  if (m_den == 0.0f) return 0;
  const float den = Vec3Dot(m_normal, direction);
  if (den > -kParallelEpsilon && den < kParallelEpsilon) return 0;
  // t is where origin + t × direction meets the plane; a negative t means the plane lies behind
  // the origin.
  const float t = m_originSide / den;
  if (t < 0.0f) return 0;
  Vec3 p;
  Vec3Scale(p, direction, t);
  Vec3Add(p, m_origin, p);
  Vec3 w;
  Vec3Sub(w, p, m_v0);
  const float wu = Vec3Dot(w, m_u);
  const float wv = Vec3Dot(w, m_v);
  // s and r are the hit's weights along the edges u and v. The hit is inside when both are
  // non-negative and s + r ≤ 1, so hits on an edge or a vertex count, and NaN fails every test.
  const float s = (m_uv * wv - m_vv * wu) / m_den;
  const float r = (m_uv * wu - m_uu * wv) / m_den;
  if (!(s >= 0.0f && s <= 1.0f)) return 0;
  if (!(r >= 0.0f && s + r <= 1.0f)) return 0;
  if (hit != nullptr) *hit = p;
  return 1;
}

int RayHitsTriangle(const Triangle3& triangle, const Vec3& origin, const Vec3& direction,
                    Vec3* hit) {
  return RayTarget(triangle, origin).Hits(direction, hit);
}

int TrianglesIntersect(const Triangle3& a, const Triangle3& b) {
  float du[3];
  if (OneSide(a, b, du)) return 0;
  float dv[3];
  if (OneSide(b, a, dv)) return 0;

  Vec3 line;
  // The planes meet along a line in this direction. Comparing positions only on its largest
  // component keeps them in the same order as positions along the line.
  Vec3Cross(line, a.normal, b.normal);
  int axis = 0;
  float largest = std::fabs(line.x);
  if (std::fabs(line.y) > largest) {
    largest = std::fabs(line.y);
    axis = 1;
  }
  if (std::fabs(line.z) > largest) axis = 2;

  const float vp[3] = {Component(a.v0, axis), Component(a.v1, axis), Component(a.v2, axis)};
  const float up[3] = {Component(b.v0, axis), Component(b.v1, axis), Component(b.v2, axis)};
  float a0 = 0.0f;
  float a1 = 0.0f;
  if (!Interval(vp, dv, a0, a1)) return CoplanarTrianglesIntersect(a.normal, a, b);
  float b0 = 0.0f;
  float b1 = 0.0f;
  if (!Interval(up, du, b0, b1)) return CoplanarTrianglesIntersect(a.normal, a, b);
  if (a0 > a1) std::swap(a0, a1);
  if (b0 > b1) std::swap(b0, b1);
  // Intervals that only touch still count as intersecting.
  if (a1 < b0 || b1 < a0) return 0;
  return 1;
}

}  // namespace relief3d
