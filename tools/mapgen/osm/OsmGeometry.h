// Plane geometry of imported lines and rings in chart units: simplification for the charts
// seen from further away, the middle of a ring for its symbol or label, and boxes.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mapwriter/ChartBuilder.h"

namespace osmimport {

using ChartPoints = std::vector<mapwriter::ChartPoint>;

struct ChartBox {
  int32_t minX = 0;
  int32_t minY = 0;
  int32_t maxX = 0;
  int32_t maxY = 0;

  int64_t Width() const { return int64_t{maxX} - minX; }
  int64_t Height() const { return int64_t{maxY} - minY; }
};

ChartBox BoxOf(const std::vector<mapwriter::ChartPoint>& points);

// Douglas-Peucker: the points of a polyline (or a closed ring, first point repeated at the
// end) that keep it within tolerance chart units of the original; the ends always stay. A ring
// keeps at least four points (a triangle closed) or becomes empty when it cannot.
std::vector<mapwriter::ChartPoint> SimplifyLine(const std::vector<mapwriter::ChartPoint>& points,
                                                double tolerance);
std::vector<mapwriter::ChartPoint> SimplifyRing(const std::vector<mapwriter::ChartPoint>& ring,
                                                double tolerance);

// Twice the signed area of a closed ring, in square chart units: positive when the ring turns
// clockwise as the map shows it (x east, y south).
double RingArea2(const std::vector<mapwriter::ChartPoint>& ring);

// The centroid of a closed ring, or the middle of its box when it has no area.
mapwriter::ChartPoint RingMiddle(const std::vector<mapwriter::ChartPoint>& ring);

}  // namespace osmimport
