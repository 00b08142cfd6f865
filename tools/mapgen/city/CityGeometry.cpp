/*
 * Plane geometry over LocalPoint: segment intersection, point, segment and ring distances, the
 * even-odd point-in-ring test, walking a polyline, and building rectangle and ellipse rings. The
 * distance functions stack: SegmentDistance uses SegmentIntersection and PointSegmentDistance, and
 * the ring distances add RingContains on top. The ring loops only visit consecutive point pairs,
 * so a ring must repeat its first point at the end or its closing edge is never seen.
 */
#include "tools/mapgen/city/CityGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/geometry/jTrig.h"

namespace mapgen {

namespace {

// Parameter slack at segment ends: a street that ends on another one still meets it.
constexpr double kParameterSlack = 1e-9;

}  // namespace

double Length(LocalPoint a) { return std::sqrt(a.x * a.x + a.y * a.y); }

double Distance(LocalPoint a, LocalPoint b) { return Length(b - a); }

LocalPoint Unit(LocalPoint a) {
  const double length = Length(a);
  return length > 0.0 ? a * (1.0 / length) : LocalPoint{};
}

bool SegmentIntersection(LocalPoint a0, LocalPoint a1, LocalPoint b0, LocalPoint b1, double& ta,
                         double& tb) {
  const LocalPoint r = a1 - a0;
  const LocalPoint s = b1 - b0;
  const double denominator = Cross(r, s);
  // The threshold scales with both lengths, so parallel or collinear segments of any size return
  // false here; collinear overlapping ones still get 0 from SegmentDistance through their endpoint
  // distances.
  if (std::fabs(denominator) < 1e-12 * Length(r) * Length(s)) return false;
  const LocalPoint q = b0 - a0;
  // Example: a from (0, 0) to (2, 0), b from (1, -1) to (1, 1): r = (2, 0), s = (0, 2),
  // denominator 4, q = (1, -1), so ta = 2 / 4 = 0.5 and tb = 2 / 4 = 0.5.
  ta = Cross(q, s) / denominator;
  tb = Cross(q, r) / denominator;
  if (ta < -kParameterSlack || ta > 1.0 + kParameterSlack) return false;
  if (tb < -kParameterSlack || tb > 1.0 + kParameterSlack) return false;
  // Clamped after the slack test, so callers always get parameters inside [0, 1].
  ta = std::clamp(ta, 0.0, 1.0);
  tb = std::clamp(tb, 0.0, 1.0);
  return true;
}

double PointSegmentDistance(LocalPoint p, LocalPoint s0, LocalPoint s1) {
  const LocalPoint d = s1 - s0;
  const double lengthSquared = Dot(d, d);
  // A zero-length segment gives t = 0, the distance to s0.
  double t = lengthSquared > 0.0 ? Dot(p - s0, d) / lengthSquared : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return Distance(p, s0 + d * t);
}

double SegmentDistance(LocalPoint a0, LocalPoint a1, LocalPoint b0, LocalPoint b1) {
  double ta = 0.0;
  double tb = 0.0;
  // For segments that do not cross, the nearest pair of points always includes an endpoint of one
  // of them, so these four distances suffice.
  if (SegmentIntersection(a0, a1, b0, b1, ta, tb)) return 0.0;
  return std::min({PointSegmentDistance(a0, b0, b1), PointSegmentDistance(a1, b0, b1),
                   PointSegmentDistance(b0, a0, a1), PointSegmentDistance(b1, a0, a1)});
}

bool RingContains(const Ring& ring, LocalPoint p) {
  bool inside = false;
  for (size_t i = 1; i < ring.size(); ++i) {
    const LocalPoint a = ring[i - 1];
    const LocalPoint b = ring[i];
    // The strict comparisons count a vertex on the ray's line only once and skip horizontal edges,
    // so the division below never has b.y == a.y.
    if ((a.y > p.y) != (b.y > p.y)) {
      const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

double RingSegmentDistance(const Ring& ring, LocalPoint s0, LocalPoint s1) {
  // A segment passing through the ring with both ends outside meets an edge, and that edge's
  // SegmentDistance gives 0.
  if (RingContains(ring, s0) || RingContains(ring, s1)) return 0.0;
  double best = INFINITY;
  for (size_t i = 1; i < ring.size(); ++i) {
    best = std::min(best, SegmentDistance(ring[i - 1], ring[i], s0, s1));
  }
  return best;
}

double RingDistance(const Ring& a, const Ring& b) {
  // A ring wholly inside the other has no edge near the outer one's, so checking one point of each
  // catches it; an empty ring gives INFINITY.
  if (!a.empty() && RingContains(b, a[0])) return 0.0;
  if (!b.empty() && RingContains(a, b[0])) return 0.0;
  double best = INFINITY;
  for (size_t i = 1; i < a.size(); ++i) {
    for (size_t j = 1; j < b.size(); ++j) {
      best = std::min(best, SegmentDistance(a[i - 1], a[i], b[j - 1], b[j]));
    }
  }
  return best;
}

double PolylineLength(const Polyline& line) {
  double length = 0.0;
  for (size_t i = 1; i < line.size(); ++i) length += Distance(line[i - 1], line[i]);
  return length;
}

LocalPoint PointAlong(const Polyline& line, double distance, LocalPoint* direction) {
  if (line.empty()) return {};
  if (line.size() == 1) {
    if (direction != nullptr) *direction = {1.0, 0.0};
    return line[0];
  }
  // Example: (0, 0), (10, 0), (10, 10) at 15 m: the first segment uses 10, the remaining 5 lands
  // at (10, 5) with direction (0, 1). Negative distances give the start; distances past the end
  // stop at the last point. A zero-length segment chosen here gives direction (0, 0).
  double remaining = std::max(distance, 0.0);
  for (size_t i = 1; i < line.size(); ++i) {
    const double length = Distance(line[i - 1], line[i]);
    if (remaining <= length || i + 1 == line.size()) {
      const LocalPoint u = Unit(line[i] - line[i - 1]);
      if (direction != nullptr) *direction = u;
      return line[i - 1] + u * std::min(remaining, length);
    }
    remaining -= length;
  }
  return line.back();
}

Ring OrientedRectangle(LocalPoint c, LocalPoint u, double halfAlong, double halfAcross) {
  const LocalPoint a = u * halfAlong;
  const LocalPoint n = LeftOf(u) * halfAcross;
  Ring ring = {c - a - n, c + a - n, c + a + n, c - a + n};
  ring.push_back(ring[0]);
  return ring;
}

Ring EllipseRing(LocalPoint c, double radiusX, double radiusY, int corners) {
  Ring ring;
  for (int i = 0; i < corners; ++i) {
    // Angles start due east and turn counter-clockwise; corners must be at least 1, since the
    // closing point copies ring[0].
    const double angle = 2.0 * kPi * i / corners;
    ring.push_back({c.x + radiusX * std::cos(angle), c.y + radiusY * std::sin(angle)});
  }
  ring.push_back(ring[0]);
  return ring;
}

}  // namespace mapgen
