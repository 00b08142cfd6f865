/*
 * Out-of-line vector helpers: setters, copies, componentwise min and max, normalisation, sine and
 * cosine, and the 2D point setters. Each one builds its whole result before assigning it to the
 * output, so the output may be one of the inputs without reading values it has already
 * overwritten.
 */
#include "relief3d/math/Vector3D.h"

#include <algorithm>
#include <cmath>

namespace relief3d {

namespace {
// Squared lengths this close to 1 count as unit already (1.0e-05 as a float).
constexpr float kUnitTolerance = 9.99999975e-06f;
constexpr float kZeroLengthSq = 1.0e-10f;
}  // namespace

void Vec3Set(Vec3& out, float x, float y, float z) { out = {x, y, z}; }
void Vec4Set(Vec4& out, float x, float y, float z, float w) { out = {x, y, z, w}; }
void Vec3Copy(Vec3& out, const Vec3& v) { out = v; }
void Vec4Copy(Vec4& out, const Vec4& v) { out = v; }
void Vec4FromVec3(Vec4& out, const Vec3& v) { out = {v.x, v.y, v.z, 0.0f}; }

void Vec4Add(Vec4& out, const Vec4& a, const Vec4& b) {
  out = {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
void Vec3DivScalar(Vec3& out, const Vec3& v, float s) { Vec3Scale(out, v, 1.0f / s); }

float Vec3LengthSq(const Vec3& v) { return Vec3Dot(v, v); }

// The division is done in double and each component is cast back. For example, (3, 4, 0) has s =
// 25, so off = 24 and the length is 5, which gives (0.6, 0.8, 0).
void Vec3Normalize(Vec3& out, const Vec3& v) {
  const float s = Vec3LengthSq(v);
  const float off = s - 1.0f;
  if (off >= -kUnitTolerance && off <= kUnitTolerance) {
    out = v;
  } else if (s > kZeroLengthSq) {
    const double length = std::sqrt(static_cast<double>(s));
    out = {static_cast<float>(v.x / length), static_cast<float>(v.y / length),
           static_cast<float>(v.z / length)};
  } else {
    out = {};
  }
}

void Vec3Min(Vec3& inOut, const Vec3& v) {
  inOut = {std::min(inOut.x, v.x), std::min(inOut.y, v.y), std::min(inOut.z, v.z)};
}
void Vec3Max(Vec3& inOut, const Vec3& v) {
  inOut = {std::max(inOut.x, v.x), std::max(inOut.y, v.y), std::max(inOut.z, v.z)};
}
// Only x and z of the ground point are read; y and w are ignored. A corner seeded at the first
// point grows outward with each later point.
void RectExtendMin(Vec2& inOut, const Vec4& v) {
  inOut = {std::min(inOut.x, v.x), std::min(inOut.z, v.z)};
}
void RectExtendMax(Vec2& inOut, const Vec4& v) {
  inOut = {std::max(inOut.x, v.x), std::max(inOut.z, v.z)};
}

void SinCos(float angle, float& sine, float& cosine) {
  const double a = angle;
  sine = static_cast<float>(std::sin(a));
  cosine = static_cast<float>(std::cos(a));
}

void Vec2Set(Vec2& out, float x, float z) { out = {x, z}; }
void Vec2Set(Vec2& out, const Vec2& v) { out = v; }
void Vec2Set(Vec2& out, const Vec4& ground) { out = {ground.x, ground.z}; }
void Point2dSet(Point2d& out, double x, double y) { out = {x, y}; }
// Both coordinates become kNeutral, the same as a default-constructed Point2d.
void Point2dReset(Point2d& out) { out = {Point2d::kNeutral, Point2d::kNeutral}; }

}  // namespace relief3d
