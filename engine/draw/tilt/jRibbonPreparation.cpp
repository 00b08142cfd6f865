/*
 * Trims sharp turns at either end of a polyline and widens short polylines, working in place.
 * PrepareRibbonPolyline runs the end trims and then always calls ResampleShortPolyline. Only
 * ResampleShortPolyline writes past the first n points, so only it checks capacity.
 */
#include "engine/draw/tilt/jRibbonPreparation.h"

#include <cmath>

#include "engine/core/geometry/jGeometry.h"
#include "engine/core/geometry/jTrig.h"

namespace {

// A turn sharper than this (radians, 45 degrees) folds the ribbon.
constexpr double kSharpTurn = kPi / 4.0;

// The absolute value treats left and right turns alike.
bool SharpTurn(const jPointD& p, const jPointD& q, const jPointD& r) {
  return std::fabs(TurnAngleD(p, q, r)) > kSharpTurn;
}

// The five points at quarters of the segment from a to b.
void Quarters(jPointD a, jPointD b, jPointD* out) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  out[0] = a;
  out[1] = {a.x + 0.25 * dx, a.y + 0.25 * dy};
  out[2] = {a.x + 0.5 * dx, a.y + 0.5 * dy};
  out[3] = {a.x + 0.75 * dx, a.y + 0.75 * dy};
  out[4] = b;
}

}  // namespace

int32_t PrepareRibbonPolyline(int32_t n, jPointD* points, int32_t capacity) {
  if (points == nullptr) return n;
  if (n >= 4) {
    if (SharpTurn(points[0], points[1], points[2])) {
      // Shifting every later point down one slot drops the second point: five points become four.
      for (int32_t i = 1; i + 1 < n; ++i) points[i] = points[i + 1];
      --n;
    }
    // This test uses the shortened count, so it looks at the end of what the first trim left.
    if (SharpTurn(points[n - 3], points[n - 2], points[n - 1])) {
      points[n - 2] = points[n - 1];
      --n;
    }
  }
  // Two trims can shrink four points to two, which are then resampled to five.
  return ResampleShortPolyline(n, points, capacity);
}

int32_t ResampleShortPolyline(int32_t n, jPointD* points, int32_t capacity) {
  if (points == nullptr || capacity < kRibbonMinPoints) return n;
  if (n == 2) {
    // Quarters takes its end points by value, so writing the result over the same array is sound.
    Quarters(points[0], points[1], points);
    return kRibbonMinPoints;
  }
  if (n == 3) {
    // The three inputs are saved first because slots 1 to 4 are overwritten below.
    const jPointD p0 = points[0];
    const jPointD p1 = points[1];
    const jPointD p2 = points[2];
    if (SharpTurn(p0, p1, p2)) {
      Quarters(p0, p2, points);
    } else {
      points[0] = p0;
      points[1] = {(p0.x + p1.x) * 0.5, (p0.y + p1.y) * 0.5};
      points[2] = p1;
      points[3] = {(p1.x + p2.x) * 0.5, (p1.y + p2.y) * 0.5};
      points[4] = p2;
    }
    return kRibbonMinPoints;
  }
  return n;
}
