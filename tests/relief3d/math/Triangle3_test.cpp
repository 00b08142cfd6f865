/*
 * Checks Triangle3's plane, RayHitsTriangle and TrianglesIntersect. Set stores an unnormalised
 * normal N and an offset d with N·v0 + d = 0. Rays hit on edges and vertices, miss when parallel
 * or pointing away, have no far limit and can report the hit point. TrianglesIntersect is checked
 * both ways round on listed cases, and on random pairs against a double-precision
 * edge-through-triangle reference that skips near-ties.
 */
#include "relief3d/math/Triangle3.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <random>

namespace relief3d {
namespace {

Triangle3 Tri(Vec3 a, Vec3 b, Vec3 c) {
  Triangle3 t;
  t.Set(a, b, c);
  return t;
}

TEST(Triangle3, PlaneIsRecomputedOnEverySetAndUnsetHasMaxOffset) {
  Triangle3 t;
  EXPECT_EQ(t.d, FLT_MAX);
  t.Set({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_FLOAT_EQ(t.normal.z, 1.0f);
  EXPECT_FLOAT_EQ(t.d, 0.0f);
  t.Set({0, 0, 2}, {2, 0, 2}, {0, 2, 2});  // not normalised: |N| = 4
  EXPECT_FLOAT_EQ(t.normal.z, 4.0f);
  // d = −N·v0 = −(4 · 2) = −8.
  EXPECT_FLOAT_EQ(t.d, -8.0f);
}

TEST(RayHitsTriangle, EdgesCountParallelAndBackwardRaysMiss) {
  const Triangle3 t = Tri({0, 0, 5}, {4, 0, 5}, {0, 4, 5});
  struct Case {
    const char* label;
    Vec3 origin;
    Vec3 direction;
    int expected;
  };
  // Edge, hypotenuse (x + y = 4 at (2, 2)) and vertex hits all count. The unnormalised last ray
  // reaches z = 5 only at t = 5000, where x = y = 0.51.
  const Case cases[] = {
      {"through the middle", {1, 1, 0}, {0, 0, 1}, 1},
      {"through an edge", {2, 0, 0}, {0, 0, 1}, 1},
      {"through the hypotenuse", {2, 2, 0}, {0, 0, 1}, 1},
      {"through a vertex", {0, 0, 0}, {0, 0, 1}, 1},
      {"beside it", {3, 3, 0}, {0, 0, 1}, 0},
      {"pointing away", {1, 1, 0}, {0, 0, -1}, 0},
      {"parallel in the plane", {1, 1, 5}, {1, 0, 0}, 0},
      {"parallel above it", {1, 1, 0}, {0, 1, 0}, 0},
      {"no far limit", {0.01f, 0.01f, 0}, {0.0001f, 0.0001f, 0.001f}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RayHitsTriangle(t, c.origin, c.direction), c.expected) << c.label;
  }
  Vec3 hit;
  // The hit point is origin + t·direction, with t = 5 for this unnormalised direction, giving (1,
  // 2, 5).
  ASSERT_EQ(RayHitsTriangle(t, {1, 2, -5}, {0, 0, 2}, &hit), 1);
  EXPECT_FLOAT_EQ(hit.x, 1.0f);
  EXPECT_FLOAT_EQ(hit.y, 2.0f);
  EXPECT_FLOAT_EQ(hit.z, 5.0f);
}

TEST(RayHitsTriangle, DegenerateTriangleMisses) {
  // Collinear vertices: the plane normal is zero, so only the parameter guard decides.
  Triangle3 t = Tri({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
  t.normal = {0, 0, 1};  // a stale plane as a hostile frustum overwrite could leave
  // The ray meets z = 0 at (0.5, 0, 0), on the collinear vertices' segment, yet it must miss.
  EXPECT_EQ(RayHitsTriangle(t, {0.5f, 0, -1}, {0, 0, 1}), 0);
}

TEST(TrianglesIntersect, CrossingTouchingAndCoplanarCases) {
  const Triangle3 base = Tri({0, 0, 0}, {4, 0, 0}, {0, 4, 0});
  struct Case {
    const char* label;
    Triangle3 other;
    int expected;
  };
  // Touching at a point or along an edge counts as intersecting; coplanar pairs must detect
  // overlap, containment either way and a shared vertex.
  const Case cases[] = {
      {"crossing through", Tri({1, 1, -1}, {1, 1, 1}, {2, 0.5f, 1}), 1},
      {"above, not reaching", Tri({1, 1, 0.5f}, {1, 1, 2}, {2, 0.5f, 2}), 0},
      {"touching at a vertex", Tri({1, 1, 0}, {1, 1, 2}, {2, 1, 2}), 1},
      {"touching along an edge", Tri({0, 0, 0}, {4, 0, 0}, {0, 0, 3}), 1},
      {"beside, crossing the plane", Tri({5, 5, -1}, {5, 5, 1}, {6, 5, 1}), 0},
      {"parallel plane", Tri({0, 0, 1}, {4, 0, 1}, {0, 4, 1}), 0},
      {"coplanar overlapping", Tri({1, 1, 0}, {5, 1, 0}, {1, 5, 0}), 1},
      {"coplanar inside", Tri({0.5f, 0.5f, 0}, {1, 0.5f, 0}, {0.5f, 1, 0}), 1},
      {"coplanar enclosing", Tri({-1, -1, 0}, {9, -1, 0}, {-1, 9, 0}), 1},
      {"coplanar apart", Tri({5, 5, 0}, {6, 5, 0}, {5, 6, 0}), 0},
      {"coplanar sharing a vertex", Tri({4, 0, 0}, {6, 0, 0}, {6, 2, 0}), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrianglesIntersect(base, c.other), c.expected) << c.label;
    EXPECT_EQ(TrianglesIntersect(c.other, base), c.expected) << c.label << " (swapped)";
  }
}

// Two triangles in general position meet exactly when an edge of one passes through the other.
// Returns the answer and how far the pair lies from a borderline case, so near-ties are skipped.
struct BruteResult {
  bool intersect = false;
  // The smallest distance to a borderline case seen so far; it starts large and only shrinks.
  double margin = 1e9;
};

using D3 = std::array<double, 3>;
// Double-precision helpers, so the reference answer does not share the float rounding of the
// tested code.
D3 Sub(const D3& a, const D3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const D3& a, const D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
D3 Cross(const D3& a, const D3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
D3 ToD(const Vec3& v) { return {v.x, v.y, v.z}; }

// For each edge of a that reaches b's plane, finds the crossing point and its barycentric
// coordinates in b. It records in r how near a's vertices come to b's plane and how near those
// coordinates come to zero.
void EdgesAgainst(const Triangle3& a, const Triangle3& b, BruteResult& r) {
  const D3 p0 = ToD(b.v0);
  const D3 e1 = Sub(ToD(b.v1), p0);
  const D3 e2 = Sub(ToD(b.v2), p0);
  const D3 n = Cross(e1, e2);
  const double nLen = std::sqrt(Dot(n, n));
  const D3 verts[3] = {ToD(a.v0), ToD(a.v1), ToD(a.v2)};
  // Distance of each vertex of a from b's plane is |n·(v − p0)| / |n|. A vertex lying on the plane
  // makes the margin 0, so such pairs are skipped.
  for (const D3& v : verts) r.margin = std::min(r.margin, std::fabs(Dot(n, Sub(v, p0))) / nLen);
  for (int i = 0; i < 3; ++i) {
    const D3& p = verts[i];
    const D3& q = verts[(i + 1) % 3];
    const double dp = Dot(n, Sub(p, p0));
    const double dq = Dot(n, Sub(q, p0));
    // With both ends strictly on one side, the edge cannot cross the plane.
    if (dp * dq > 0) continue;
    // This is the fraction along the edge where it meets the plane; for example, dp = 2 and dq =
    // −6 give t = 0.25.
    const double t = dp / (dp - dq);
    const D3 x = {p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t, p[2] + (q[2] - p[2]) * t};
    const D3 w = Sub(x, p0);
    const double uu = Dot(e1, e1), uv = Dot(e1, e2), vv = Dot(e2, e2);
    const double wu = Dot(w, e1), wv = Dot(w, e2);
    const double den = uv * uv - uu * vv;
    // s and u are the weights of e1 and e2; the point lies in b when both are at least 0 and their
    // sum is at most 1.
    const double s = (uv * wv - vv * wu) / den;
    const double u = (uv * wu - uu * wv) / den;
    r.margin = std::min({r.margin, std::fabs(s), std::fabs(u), std::fabs(1 - s - u)});
    if (s >= 0 && u >= 0 && s + u <= 1) r.intersect = true;
  }
}

TEST(TrianglesIntersect, AgreesWithEdgeThroughTriangleOnRandomPairs) {
  std::mt19937 random(20261213);
  std::uniform_real_distribution<float> coordinate(0.0f, 1.0f);
  auto point = [&] { return Vec3{coordinate(random), coordinate(random), coordinate(random)}; };
  int compared = 0;
  int hits = 0;
  for (int i = 0; i < 10000; ++i) {
    const Triangle3 a = Tri(point(), point(), point());
    const Triangle3 b = Tri(point(), point(), point());
    BruteResult brute;
    EdgesAgainst(a, b, brute);
    EdgesAgainst(b, a, brute);
    // Pairs within 1e-4 of a borderline case could go either way under float rounding.
    if (brute.margin < 1e-4) continue;
    ++compared;
    hits += brute.intersect ? 1 : 0;
    ASSERT_EQ(TrianglesIntersect(a, b), brute.intersect ? 1 : 0) << "pair " << i;
  }
  // Most pairs must be compared, and hits and misses must each exceed 500, so both answers are
  // exercised.
  EXPECT_GT(compared, 9000);
  EXPECT_GT(hits, 500);
  EXPECT_LT(hits, compared - 500);
}

}  // namespace
}  // namespace relief3d
