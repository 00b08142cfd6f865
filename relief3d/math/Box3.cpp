/*
 * Keeps a Box3 consistent: setting its corners or its offset recomputes the bounds as corner plus
 * offset and rebuilds all twelve faces from the corner codes.
 */
#include "relief3d/math/Box3.h"

namespace relief3d {

namespace {

void Rebuild(Box3& box) {
  // corner1 plus offset becomes the minimum and corner2 plus offset the maximum, exactly as given;
  // nothing sorts them.
  Vec3Add(box.bounds.minimum, box.corner1, box.offset);
  Vec3Add(box.bounds.maximum, box.corner2, box.offset);
  for (int i = 0; i < 12; ++i) {
    const int* codes = kBoxFaceCorners[i];
    box.faces[i].Set(BoxCorner(box.bounds, codes[0]), BoxCorner(box.bounds, codes[1]),
                     BoxCorner(box.bounds, codes[2]));
  }
}

}  // namespace

void AxisBox3::Set(const Vec3& low, const Vec3& high) {
  minimum = low;
  maximum = high;
}

void AxisBox3::Extend(const Vec3& point) {
  // From the default FLT_MAX and −FLT_MAX bounds, the first point extended becomes both the
  // minimum and the maximum.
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
