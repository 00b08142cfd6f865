// Flat roofs as triangles: ear clipping of a building's outline, its holes first bridged into the
// outline so that one ring remains. Points are in any plane frame whose axes have the same unit
// (model units of a tile: x east, y north). Rings may repeat their first point at the end and
// may run either way round; the triangles come out counter-clockwise.
//
// A ring that will not triangulate (fewer than three distinct corners, no area, crossing edges
// that leave no ear, more than kMaxRoofCorners corners) gives false: the building gets walls only.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace dc3gen {

struct PlanePoint {
  double x = 0.0;
  double y = 0.0;
};

// Corners of an outline and its holes together.
constexpr size_t kMaxRoofCorners = 4000;

using RoofTriangle = std::array<PlanePoint, 3>;

// outline first, then its holes. False when no triangulation was found (triangles is then empty).
bool TriangulateRoof(const std::vector<std::vector<PlanePoint>>& rings,
                     std::vector<RoofTriangle>& triangles);

// Twice the signed area of a ring (positive counter-clockwise), closing point or not.
double SignedArea2(const std::vector<PlanePoint>& ring);

}  // namespace dc3gen
