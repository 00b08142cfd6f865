/*
 * Finds where a point lies along a segment's span, and where two lines, each given by two points,
 * cross. IntersectLines reports failure on near-parallel lines; IntersectLinesF falls back to the
 * first line's second point.
 */
#include "engine/draw/polylines/jLineIntersection.h"

#include <cmath>

namespace {

// The line p*x + q*y + r = 0.
struct LineCoefficients {
  double p;
  double q;
  double r;
};

// Both given points satisfy the equation, e.g. (x2, y2): (x2-x1)/dx + (y2-y1)/(y1-y2) = 1 - 1 = 0.
LineCoefficients LineThrough(double x1, double y1, double x2, double y2) {
  if (x1 == x2) return {1.0, 0.0, -x1};
  if (y1 == y2) return {0.0, 1.0, -y1};
  const double dx = x2 - x1;
  const double dy = y1 - y2;
  return {1.0 / dx, 1.0 / dy, -(y1 / dy) - (x1 / dx)};
}

double Determinant(const LineCoefficients& a, const LineCoefficients& b) {
  return a.p * b.q - b.p * a.q;
}

}  // namespace

// Compares along x, or along y when the segment is vertical: -1 before the start, 1 past the end,
// 0 within. For start 10 and end 0, -2 gives 1. A zero-length segment gives 0.
int SegmentSide(double startX, double startY, double px, double py, double endX, double endY) {
  double from = startX;
  double to = endX;
  double at = px;
  if (startX == endX) {
    from = startY;
    to = endY;
    at = py;
  }
  if (from < to) {
    if (at < from) return -1;
    if (at > to) return 1;
    return 0;
  }
  if (from > to) {
    if (at < to) return 1;
    if (at > from) return -1;
  }
  return 0;
}

int IntersectLines(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                   double b2x, double b2y, double& outX, double& outY) {
  const LineCoefficients a = LineThrough(a1x, a1y, a2x, a2y);
  const LineCoefficients b = LineThrough(b1x, b1y, b2x, b2y);
  const double d = Determinant(a, b);
  // The coefficients grow as 1/length, so d alone shrinks with long segments: two long
  // perpendicular diagonals would look parallel. Against the normals' lengths d is the sine
  // of the angle between the lines.
  const double normals = std::hypot(a.p, a.q) * std::hypot(b.p, b.q);
  // The negated test also rejects a NaN determinant. On failure the outputs are left untouched.
  if (!(std::fabs(d) >= kParallelSine * normals)) return 0;
  const double x = (b.r * a.q - b.q * a.r) / d;
  const double y = (b.p * a.r - a.p * b.r) / d;
  if (!std::isfinite(x) || !std::isfinite(y)) return 0;
  outX = x;
  outY = y;
  return 1;
}

double IntersectLinesF(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                       double b2x, double b2y, double& outX, double& outY) {
  const LineCoefficients a = LineThrough(a1x, a1y, a2x, a2y);
  const LineCoefficients b = LineThrough(b1x, b1y, b2x, b2y);
  const double d = Determinant(a, b);
  // Kept when the determinant is zero or the crossing is not finite.
  double x = a2x;
  double y = a2y;
  if (d != 0.0) {
    const double cx = (b.r * a.q - b.q * a.r) / d;
    const double cy = (b.p * a.r - a.p * b.r) / d;
    if (std::isfinite(cx) && std::isfinite(cy)) {
      x = cx;
      y = cy;
    }
  }
  outX = x;
  outY = y;
  return y;
}
