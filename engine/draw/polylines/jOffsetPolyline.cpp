#include "engine/draw/polylines/jOffsetPolyline.h"

#include <cmath>

#include "engine/core/geometry/jTrig.h"
#include "engine/draw/polylines/jFinitePoint.h"
#include "engine/draw/polylines/jLineIntersection.h"

namespace {

// Atan2 yields angles of float precision; the turn limits are taken at the same precision so
// that an axis-aligned right angle lands exactly on its limit and is mitred.
constexpr double kHalfPiF = kPiF / 2.0;
constexpr double kThreeHalfPiF = 3.0 * kHalfPiF;
constexpr double kTwoPiF = 2.0 * kPiF;

// One segment moved along its normal.
struct OffsetSegment {
  double angle;  // radians, from Atan2
  jPointD offset;
  jPointD start;
  jPointD end;
};

OffsetSegment MakeSegment(const jPointD& from, const jPointD& to, double dx, double dy,
                          double distance) {
  OffsetSegment s;
  s.angle = Atan2(dy, dx);
  s.offset = {-SinRad(s.angle) * distance, CosRad(s.angle) * distance};
  s.start = {from.x + s.offset.x, from.y + s.offset.y};
  s.end = {to.x + s.offset.x, to.y + s.offset.y};
  return s;
}

// The outer side of a turn sharper than 90 degrees: left turns for a negative distance,
// right turns for a positive one.
bool OuterBevel(double turn, double distance) {
  if (distance >= 0.0) return turn > kPiF && turn < kThreeHalfPiF;
  return turn > kHalfPiF && turn < kPiF;
}

}  // namespace

int OffsetPolyline(int n, const jPointD* points, double distance, jPointD* out) {
  if (n < 2 || points == nullptr || out == nullptr || !std::isfinite(distance)) return 0;

  // The first usable point, then the first point that differs from it.
  int i = 0;
  while (i < n && !IsFinitePoint(points[i])) ++i;
  if (i >= n) return 0;
  jPointD prev = points[i];
  OffsetSegment a{};
  bool haveSegment = false;
  for (++i; i < n; ++i) {
    const double dx = points[i].x - prev.x;
    const double dy = points[i].y - prev.y;
    // A non-finite difference means a non-finite point or one too far away to measure.
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0 && dy == 0.0)) continue;
    a = MakeSegment(prev, points[i], dx, dy, distance);
    prev = points[i];
    haveSegment = true;
    ++i;
    break;
  }
  if (!haveSegment) return 0;

  int count = 0;
  out[count++] = a.start;
  for (; i < n; ++i) {
    const double dx = points[i].x - prev.x;
    const double dy = points[i].y - prev.y;
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0 && dy == 0.0)) continue;
    const OffsetSegment b = MakeSegment(prev, points[i], dx, dy, distance);
    prev = points[i];
    double turn = b.angle - a.angle;
    if (turn < 0.0) turn += kTwoPiF;

    double cx = 0.0;
    double cy = 0.0;
    if (OuterBevel(turn, distance) ||
        !IntersectLines(a.start.x, a.start.y, a.end.x, a.end.y, b.start.x, b.start.y, b.end.x,
                        b.end.y, cx, cy)) {
      out[count++] = a.end;
      out[count++] = b.start;
    } else {
      const int sa = SegmentSide(a.start.x, a.start.y, cx, cy, a.end.x, a.end.y);
      const int sb = SegmentSide(b.start.x, b.start.y, cx, cy, b.end.x, b.end.y);
      out[count++] = sa < 0 ? a.start : jPointD{cx, cy};
      if (sb >= 1) out[count++] = b.end;
    }
    a = b;
  }
  out[count++] = {prev.x + a.offset.x, prev.y + a.offset.y};
  return count;
}
