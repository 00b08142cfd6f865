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
