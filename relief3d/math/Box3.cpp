#include "relief3d/math/Box3.h"

namespace relief3d {

namespace {

// Corner codes xyz (0 minimum, 1 maximum; y is the height) of the twelve face triangles.
constexpr int kFaceCorners[12][3] = {
    {0b000, 0b101, 0b100}, {0b000, 0b001, 0b101}, {0b000, 0b011, 0b010}, {0b000, 0b011, 0b001},
    {0b000, 0b010, 0b110}, {0b000, 0b110, 0b100}, {0b111, 0b010, 0b011}, {0b111, 0b110, 0b010},
    {0b111, 0b011, 0b001}, {0b111, 0b001, 0b101}, {0b111, 0b100, 0b110}, {0b111, 0b101, 0b100},
};

Vec3 Corner(const AxisBox3& b, int code) {
  return {(code & 0b100) ? b.maximum.x : b.minimum.x, (code & 0b010) ? b.maximum.y : b.minimum.y,
          (code & 0b001) ? b.maximum.z : b.minimum.z};
}

void Rebuild(Box3& box) {
  Vec3Add(box.bounds.minimum, box.corner1, box.offset);
  Vec3Add(box.bounds.maximum, box.corner2, box.offset);
  for (int i = 0; i < 12; ++i) {
    box.faces[i].Set(Corner(box.bounds, kFaceCorners[i][0]), Corner(box.bounds, kFaceCorners[i][1]),
                     Corner(box.bounds, kFaceCorners[i][2]));
  }
}

}  // namespace

void AxisBox3::Set(const Vec3& low, const Vec3& high) {
  minimum = low;
  maximum = high;
}

void AxisBox3::Extend(const Vec3& point) {
  Vec3Min(minimum, point);
  Vec3Max(maximum, point);
}

void SetBoxCorners(Box3& box, const Vec3& corner1, const Vec3& corner2) {
  box.corner1 = corner1;
  box.corner2 = corner2;
  Rebuild(box);
}

void SetBoxOffset(Box3& box, const Vec3& offset) {
  if (offset.x == box.offset.x && offset.y == box.offset.y && offset.z == box.offset.z) return;
  box.offset = offset;
  Rebuild(box);
}

int BoxOverlaps(const AxisBox3& a, const AxisBox3& b) {
  return a.minimum.x <= b.maximum.x && a.maximum.x >= b.minimum.x &&
         a.minimum.y <= b.maximum.y && a.maximum.y >= b.minimum.y &&
         a.minimum.z <= b.maximum.z && a.maximum.z >= b.minimum.z;
}

}  // namespace relief3d
