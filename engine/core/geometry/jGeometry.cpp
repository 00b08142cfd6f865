#include "engine/core/geometry/jGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/jHelpers.h"
#include "engine/core/geometry/jTrig.h"

namespace {

// Differences of two 32-bit coordinates need 33 bits, their products 65 with the sign.
__extension__ typedef __int128 Wide;

int Sign(Wide value) { return (value > 0) - (value < 0); }

int64_t Diff(int32_t a, int32_t b) { return static_cast<int64_t>(a) - b; }

Wide Product(int64_t a, int64_t b) { return static_cast<Wide>(a) * b; }

// u.x * v.y - u.y * v.x for u = a - o, v = b - o.
Wide Cross(const jPoint& o, const jPoint& a, const jPoint& b) {
  return Product(Diff(a.x, o.x), Diff(b.y, o.y)) - Product(Diff(a.y, o.y), Diff(b.x, o.x));
}

// Inside the segment's closed box and on its line, but not one of its ends.
bool StrictlyInside(const jPoint& s, const jPoint& q, const jPoint& e) {
  return OnSegment(s, q, e) && !PointsEqual(q, s) && !PointsEqual(q, e);
}

// Quadrants around p, numbered counter-clockwise from the upper right. A point on a half-axis
// from p counts as left of it or below it, so p itself lies in quadrant 2.
int Quadrant(const jPoint& v, const jPoint& p) {
  const bool right = v.x > p.x;
  if (v.y > p.y) return right ? 0 : 1;
  return right ? 3 : 2;
}

// Directions for RingOrientation: the upper half holds the positive x axis, the lower half the
// negative x axis; the zero vector (a repeated point) belongs to neither.
bool UpperHalf(int64_t x, int64_t y) { return y > 0 || (y == 0 && x > 0); }
bool LowerHalf(int64_t x, int64_t y) { return y < 0 || (y == 0 && x < 0); }

double BringIntoPi(double angle) {
  if (angle > kPi) return angle - 2 * kPi;
  if (angle < -kPi) return angle + 2 * kPi;
  return angle;
}

}  // namespace

int Orientation(const jPoint& p, const jPoint& q, const jPoint& r) {
  // The cross product (r - q) x (p - q): positive when p -> q -> r turns counter-clockwise.
  return Sign(Product(Diff(r.x, q.x), Diff(p.y, q.y)) - Product(Diff(r.y, q.y), Diff(p.x, q.x)));
}

bool InBox(const jPoint& p, const jPoint& q, const jPoint& r) {
  return q.x >= std::min(p.x, r.x) && q.x <= std::max(p.x, r.x) && q.y >= std::min(p.y, r.y) &&
         q.y <= std::max(p.y, r.y);
}

bool OnSegment(const jPoint& p, const jPoint& q, const jPoint& r) {
  return InBox(p, q, r) && Cross(q, p, r) == 0;
}

bool NotCollinear(const jPoint& p, const jPoint& q, const jPoint& r) { return Cross(q, p, r) != 0; }

int PathSide(const jPoint& a, const jPoint& b, const jPoint& c, const jPoint& p) {
  const int s1 = Orientation(a, b, p);
  const int s2 = Orientation(b, c, p);
  if (s1 == s2) return s1;
  const int turn = Orientation(a, b, c);
  // On the outer side of the corner one segment's side decides; p on the extension of a-b
  // beyond b is judged by b-c alone.
  if (s1 == turn || (s1 == 0 && InBox(a, b, p))) return s2;
  if (s2 != turn && (s2 != 0 || !InBox(p, b, c))) return 0;
  return s1;
}

int SegmentsIntersect(const jPoint& a, const jPoint& b, const jPoint& c, const jPoint& d) {
  if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
      std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y)) {
    return 0;
  }
  const int s1 = Orientation(a, b, c);
  const int s2 = Orientation(a, b, d);

  if (s1 != 0 && s2 != 0) {
    if (s1 == s2) return 0;
    // c and d lie strictly on opposite sides of line a-b: where line c-d meets a-b decides.
    const int tb = Orientation(c, d, b);
    const int ta = Orientation(c, d, a);
    if (tb == 0) return kSegBInsideCD;
    if (ta != 0 && ta != tb) return kSegCross;
    if (ta == 0) return kSegAInsideCD;
    return 0;
  }

  if (s1 != 0 || s2 != 0) {
    // Exactly one end e of c-d lies on line a-b; the other end is off it, so the segments can
    // meet only at e.
    const bool atC = s1 == 0;
    const int tb = Orientation(d, c, b);
    const int ta = Orientation(d, c, a);
    if (tb == 0) return atC ? kSegBEqualsC : kSegBEqualsD;
    if (ta != 0 && ta != tb) return atC ? kSegCInsideAB : kSegDInsideAB;
    if (ta == 0) return atC ? kSegAEqualsC : kSegAEqualsD;
    return 0;
  }

  // All four points on one line (or a-b is a single point): overlaps by ends and insides.
  int bits = 0;
  if (StrictlyInside(a, c, b)) {
    bits |= kSegCInsideAB;
  } else {
    if (PointsEqual(a, c)) bits |= kSegAEqualsC;
    if (PointsEqual(b, c)) bits |= kSegBEqualsC;
  }
  if (StrictlyInside(a, d, b)) {
    bits |= kSegDInsideAB;
  } else {
    if (PointsEqual(a, d)) bits |= kSegAEqualsD;
    if (PointsEqual(b, d)) bits |= kSegBEqualsD;
  }
  if (StrictlyInside(c, a, d)) {
    bits |= kSegAInsideCD;
  } else {
    if (PointsEqual(c, a)) bits |= kSegAEqualsC;
    if (PointsEqual(d, a)) bits |= kSegAEqualsD;
  }
  if (StrictlyInside(c, b, d)) {
    bits |= kSegBInsideCD;
  } else {
    if (PointsEqual(c, b)) bits |= kSegBEqualsC;
    if (PointsEqual(d, b)) bits |= kSegBEqualsD;
  }
  return bits;
}

int PolygonContains(int32_t count, const jPoint* points, const jPoint& p) {
  if (points == nullptr || count < 2) return 0;
  // Net crossings of the four half-axes from p, indexed by the quadrant before each one
  // counter-clockwise: 0 up, 1 left, 2 down, 3 right. A closed ring leaves each at its winding
  // number; an edge chain that crosses and comes back leaves no trace.
  int32_t crossings[4] = {0, 0, 0, 0};
  for (int32_t i = 0; i + 1 < count; ++i) {
    const jPoint& s = points[i];
    const jPoint& e = points[i + 1];
    if (PointsEqual(s, p)) return -1;
    if (PointsEqual(s, e)) continue;
    const int qs = Quadrant(s, p);
    const int qe = Quadrant(e, p);
    const int step = (qe - qs) & 3;
    if (step == 0) continue;
    if (step == 2) {
      const int side = Orientation(s, p, e);
      if (side == 0) return -1;
      if (side < 0) {  // passes p counter-clockwise
        ++crossings[qs];
        ++crossings[(qs + 1) & 3];
      } else {
        --crossings[(qs + 3) & 3];
        --crossings[(qs + 2) & 3];
      }
      continue;
    }
    // A move to a neighbouring quadrant along p's own horizontal or vertical line passes p.
    if ((s.y == p.y && e.y == p.y) || (s.x == p.x && e.x == p.x)) return -1;
    if (step == 1) {
      ++crossings[qs];
    } else {
      --crossings[qe];
    }
  }
  // Only reached by a ring that is not closed and ends at p.
  if (PointsEqual(points[count - 1], p)) return -1;
  for (int32_t c : crossings) {
    if (c != 0) return 1;
  }
  return 0;
}

namespace {

// Appends r to the ring being cleaned in out[0..n): drops last points that r makes collinear
// middle points, and starts the ring over from out[0] and r when nothing else is left.
void PushCleaned(jPoint* out, int32_t& n, const jPoint r) {
  while (n >= 2 && !NotCollinear(out[n - 2], out[n - 1], r)) {
    if (n == 2) {
      n = 1;
      break;
    }
    --n;
  }
  if (!PointsEqual(r, out[n - 1])) out[n++] = r;
}

}  // namespace

int32_t CleanRing(jPoint* out, const jPoint* points, int32_t count) {
  if (out == nullptr || points == nullptr || count <= 0) return 0;
  // Every point is read before any write at or past its index, so out may be points.
  const jPoint first = points[0];
  out[0] = first;
  int32_t n = 1;
  int32_t i = 1;
  while (i < count && PointsEqual(points[i], first)) ++i;
  if (i == count) return 1;
  for (; i < count; ++i) PushCleaned(out, n, points[i]);
  // An input that was not closed is closed here, with the same collinearity test.
  if (!PointsEqual(out[n - 1], out[0])) PushCleaned(out, n, out[0]);
  // The first point itself may be a collinear middle point of the closing corner.
  while (n >= 4 && !NotCollinear(out[n - 2], out[0], out[1])) {
    out[0] = out[n - 2];
    --n;
  }
  return n;
}

int RingOrientation(const jPoint* points, int32_t count) {
  if (points == nullptr || count < 3) return 0;
  // The edge direction turns once around the circle; count how it passes the positive x axis.
  int sum = 0;
  for (int32_t i = 0; i < count; ++i) {
    const jPoint& prev = points[i == 0 ? count - 1 : i - 1];
    const jPoint& cur = points[i];
    const jPoint& next = points[i + 1 == count ? 0 : i + 1];
    const int64_t ux = Diff(cur.x, prev.x);
    const int64_t uy = Diff(cur.y, prev.y);
    const int64_t vx = Diff(next.x, cur.x);
    const int64_t vy = Diff(next.y, cur.y);
    const Wide cross = Product(ux, vy) - Product(uy, vx);
    if (UpperHalf(ux, uy) && LowerHalf(vx, vy) && cross < 0) {
      ++sum;
    } else if (LowerHalf(ux, uy) && UpperHalf(vx, vy) && cross > 0) {
      --sum;
    }
  }
  return -sum;
}

void ReversePoints(jPoint* points, int32_t count) {
  if (points == nullptr || count < 2) return;
  std::reverse(points, points + count);
}

double TurnAngle(const jPoint& p, const jPoint& q, const jPoint& r) {
  const double alpha =
      Atan2(static_cast<double>(Diff(q.y, p.y)), static_cast<double>(Diff(q.x, p.x)));
  const double beta =
      Atan2(static_cast<double>(Diff(r.y, q.y)), static_cast<double>(Diff(r.x, q.x)));
  return BringIntoPi(beta - alpha);
}

double DistanceSquared(double x1, double y1, double x2, double y2) {
  const double dx = x1 - x2;
  const double dy = y1 - y2;
  return dx * dx + dy * dy;
}

double PointSegmentDistance(double x1, double y1, double x2, double y2, double px, double py,
                            double& t) {
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const double lengthSquared = dx * dx + dy * dy;
  t = lengthSquared > 0 ? ((px - x1) * dx + (py - y1) * dy) / lengthSquared : 0.0;
  if (t <= 0) return DistanceSquared(px, py, x1, y1);
  if (t >= 1) return DistanceSquared(px, py, x2, y2);
  return DistanceSquared(px, py, x1 + t * dx, y1 + t * dy);
}

double TurnAngleD(const jPointD& p, const jPointD& q, const jPointD& r) {
  const double alpha = Atan2(q.y - p.y, q.x - p.x);
  const double beta = Atan2(r.y - q.y, r.x - q.x);
  return BringIntoPi(beta - alpha);
}

double AngleDifference(double a, double b, double h) {
  if (a > h) {
    a -= 2 * h;
  } else if (a < -h) {
    a += 2 * h;
  }
  if (b > h) {
    b -= 2 * h;
  } else if (b < -h) {
    b += 2 * h;
  }
  double d = a - b;
  if (d > h) {
    d -= 2 * h;
  } else if (d < -h) {
    d += 2 * h;
  }
  return d;
}
