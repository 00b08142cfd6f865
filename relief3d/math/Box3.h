// Axis-aligned boxes of the visibility tests. `AxisBox3` is a bare minimum and maximum (y is the
// height); `Box3` is a model's or tile's box that keeps the two corners it was given (not
// sorted), an offset that moves it, and its twelve face triangles rebuilt whenever it moves.
#pragma once

#include <cfloat>

#include "relief3d/math/Triangle3.h"
#include "relief3d/math/Vector3D.h"

namespace relief3d {

struct AxisBox3 {
  Vec3 minimum{FLT_MAX, FLT_MAX, FLT_MAX};
  Vec3 maximum{-FLT_MAX, -FLT_MAX, -FLT_MAX};

  void Set(const Vec3& low, const Vec3& high);
  void Extend(const Vec3& point);
};

// Corner codes xyz (0 minimum, 1 maximum; y is the height) of a box's twelve face triangles.
inline constexpr int kBoxFaceCorners[12][3] = {
    {0b000, 0b101, 0b100}, {0b000, 0b001, 0b101}, {0b000, 0b011, 0b010}, {0b000, 0b011, 0b001},
    {0b000, 0b010, 0b110}, {0b000, 0b110, 0b100}, {0b111, 0b010, 0b011}, {0b111, 0b110, 0b010},
    {0b111, 0b011, 0b001}, {0b111, 0b001, 0b101}, {0b111, 0b100, 0b110}, {0b111, 0b101, 0b100},
};

inline Vec3 BoxCorner(const AxisBox3& b, int code) {
  return {(code & 0b100) ? b.maximum.x : b.minimum.x, (code & 0b010) ? b.maximum.y : b.minimum.y,
          (code & 0b001) ? b.maximum.z : b.minimum.z};
}

// faces[i] is always (BoxCorner(bounds, kBoxFaceCorners[i][0]), … [1], … [2]): the visibility
// tests read a face's vertices from its corner codes.
struct Box3 {
  AxisBox3 bounds{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  Vec3 corner1;
  Vec3 corner2;
  Vec3 offset;
  Triangle3 faces[12];
};

void SetBoxCorners(Box3& box, const Vec3& corner1, const Vec3& corner2);
// An offset equal to the current one in all three components leaves the box untouched.
void SetBoxOffset(Box3& box, const Vec3& offset);

// Inclusive on every axis, so boxes that only touch overlap.
int BoxOverlaps(const AxisBox3& a, const AxisBox3& b);

}  // namespace relief3d
