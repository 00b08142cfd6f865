/*
 * Computes plane geometry on chart points: bounding boxes, Douglas-Peucker simplification of open
 * lines and closed rings, twice a ring's signed area, and its area centroid. SimplifyLine and
 * SimplifyRing mark the points to keep in a bool vector through the stack-driven MarkKept, then
 * copy the marked points in their original order. RingMiddle builds on BoxOf and RingArea2 and
 * falls back to the box middle. Coordinates are int32 but all differences and products are taken
 * in double, so they cannot overflow.
 */
#include "tools/mapgen/osm/OsmGeometry.h"

#include <algorithm>
#include <cmath>

namespace osmimport {

namespace {

using mapwriter::ChartPoint;

// Squared distance of p from the segment a-b.
double SegmentDistance2(ChartPoint p, ChartPoint a, ChartPoint b) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  double px = static_cast<double>(p.x) - a.x;
  double py = static_cast<double>(p.y) - a.y;
  const double length2 = dx * dx + dy * dy;
  // A zero-length segment leaves the plain distance from a. Otherwise t projects p onto the line,
  // clamped so a point beyond an end is measured to that end: a=(0,0), b=(10,0), p=(15,3) gives
  // t=1.5, clamped to 1, so 5²+3²=34.
  if (length2 > 0.0) {
    const double t = std::clamp((px * dx + py * dy) / length2, 0.0, 1.0);
    px -= t * dx;
    py -= t * dy;
  }
  return px * px + py * py;
}

// Marks the points of [first, last] to keep, with an explicit stack (no recursion depth to
// run out of on a long coastline).
void MarkKept(const std::vector<ChartPoint>& points, double tolerance2, std::vector<bool>& keep) {
  // Needs a non-empty list, or size()-1 wraps. Callers pass at least two points: SimplifyLine
  // returns early otherwise, and each ring half holds the split point and one end.
  std::vector<std::pair<size_t, size_t>> stack = {{0, points.size() - 1}};
  while (!stack.empty()) {
    const auto [first, last] = stack.back();
    stack.pop_back();
    // A span with no interior point has nothing to test.
    if (last <= first + 1) continue;
    double farthest = -1.0;
    size_t index = first;
    for (size_t i = first + 1; i < last; ++i) {
      const double d = SegmentDistance2(points[i], points[first], points[last]);
      if (d > farthest) {
        farthest = d;
        index = i;
      }
    }
    // Only a point farther out than the tolerance splits the span; otherwise every interior point
    // of it is dropped. Squared distances spare the square root.
    if (farthest > tolerance2) {
      keep[index] = true;
      stack.push_back({first, index});
      stack.push_back({index, last});
    }
  }
}

}  // namespace

ChartBox BoxOf(const std::vector<ChartPoint>& points) {
  ChartBox box;
  // An empty list gives the all-zero box.
  if (points.empty()) return box;
  box = {points[0].x, points[0].y, points[0].x, points[0].y};
  for (const ChartPoint& p : points) {
    box.minX = std::min(box.minX, p.x);
    box.minY = std::min(box.minY, p.y);
    box.maxX = std::max(box.maxX, p.x);
    box.maxY = std::max(box.maxY, p.y);
  }
  return box;
}

std::vector<ChartPoint> SimplifyLine(const std::vector<ChartPoint>& points, double tolerance) {
  // Two or fewer points, or a non-positive tolerance, come back unchanged.
  if (points.size() <= 2 || tolerance <= 0.0) return points;
  std::vector<bool> keep(points.size(), false);
  keep.front() = true;
  keep.back() = true;
  MarkKept(points, tolerance * tolerance, keep);
  std::vector<ChartPoint> out;
  for (size_t i = 0; i < points.size(); ++i) {
    if (keep[i]) out.push_back(points[i]);
  }
  return out;
}

std::vector<ChartPoint> SimplifyRing(const std::vector<ChartPoint>& ring, double tolerance) {
  // Under four points no closed triangle fits, so the ring is dropped.
  if (ring.size() < 4) return {};
  if (tolerance <= 0.0) return ring;
  // A closed ring's two ends coincide: split it at the point farthest from its start, so that
  // both halves have distinct ends.
  size_t split = 0;
  double farthest = -1.0;
  for (size_t i = 1; i + 1 < ring.size(); ++i) {
    const double dx = static_cast<double>(ring[i].x) - ring[0].x;
    const double dy = static_cast<double>(ring[i].y) - ring[0].y;
    if (dx * dx + dy * dy > farthest) {
      farthest = dx * dx + dy * dy;
      split = i;
    }
  }
  // The first half's indices match the ring's directly. The second half's are offset by split,
  // because both halves share the split point.
  std::vector<bool> keep(ring.size(), false);
  keep.front() = true;
  keep.back() = true;
  keep[split] = true;
  const auto middle = ring.begin() + static_cast<ptrdiff_t>(split);
  const std::vector<ChartPoint> first(ring.begin(), middle + 1);
  const std::vector<ChartPoint> second(middle, ring.end());
  std::vector<bool> keepFirst(first.size(), false);
  std::vector<bool> keepSecond(second.size(), false);
  MarkKept(first, tolerance * tolerance, keepFirst);
  MarkKept(second, tolerance * tolerance, keepSecond);
  for (size_t i = 0; i < keepFirst.size(); ++i) keep[i] = keep[i] || keepFirst[i];
  for (size_t i = 0; i < keepSecond.size(); ++i) keep[split + i] = keep[split + i] || keepSecond[i];
  std::vector<ChartPoint> out;
  for (size_t i = 0; i < ring.size(); ++i) {
    if (keep[i]) out.push_back(ring[i]);
  }
  // A ring reduced below a closed triangle vanishes.
  if (out.size() < 4) return {};
  return out;
}

double RingArea2(const std::vector<ChartPoint>& ring) {
  if (ring.empty()) return 0.0;
  // Relative to the first point, so the products stay small and exact.
  const double ox = ring[0].x;
  const double oy = ring[0].y;
  double sum = 0.0;
  // Shoelace sum over consecutive pairs; the closing point repeats the first, so no wrap-around
  // term is needed. The square (0,0),(10,0),(10,10),(0,10),(0,0) gives 200.
  for (size_t i = 0; i + 1 < ring.size(); ++i) {
    sum += (ring[i].x - ox) * (ring[i + 1].y - oy) - (ring[i + 1].x - ox) * (ring[i].y - oy);
  }
  return sum;
}

ChartPoint RingMiddle(const std::vector<ChartPoint>& ring) {
  const ChartBox box = BoxOf(ring);
  const ChartPoint boxMiddle{static_cast<int32_t>((int64_t{box.minX} + box.maxX) / 2),
                             static_cast<int32_t>((int64_t{box.minY} + box.maxY) / 2)};
  const double area2 = RingArea2(ring);
  // An area under half a square unit would make the division below unstable.
  if (ring.size() < 4 || std::fabs(area2) < 1.0) return boxMiddle;
  // Relative to the first point, so the products stay small.
  double sumX = 0.0;
  double sumY = 0.0;
  const double ox = ring[0].x;
  const double oy = ring[0].y;
  for (size_t i = 0; i + 1 < ring.size(); ++i) {
    const double x0 = ring[i].x - ox;
    const double y0 = ring[i].y - oy;
    const double x1 = ring[i + 1].x - ox;
    const double y1 = ring[i + 1].y - oy;
    const double cross = x0 * y1 - x1 * y0;
    sumX += (x0 + x1) * cross;
    sumY += (y0 + y1) * cross;
  }
  // Centroid = Σ(xi+xi+1)·cross / 6A, and 6A is 3·area2.
  const double x = ox + sumX / (3.0 * area2);
  const double y = oy + sumY / (3.0 * area2);
  if (!std::isfinite(x) || !std::isfinite(y)) return boxMiddle;
  // Clamping keeps float error from placing the point outside the ring's box.
  const double cx = std::clamp(x, static_cast<double>(box.minX), static_cast<double>(box.maxX));
  const double cy = std::clamp(y, static_cast<double>(box.minY), static_cast<double>(box.maxY));
  return {static_cast<int32_t>(std::lround(cx)), static_cast<int32_t>(std::lround(cy))};
}

}  // namespace osmimport
