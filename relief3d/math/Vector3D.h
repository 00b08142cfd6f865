// Vectors of the 3D scene in the conventions of the mobile 3D device: single-precision floats,
// y up, ground points held as (x, 0, z, 0). Every operation writes to an output the caller
// gives, which may be one of the inputs; nothing allocates and nothing fails.
#pragma once

namespace relief3d {

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;  // height in the scene
  float z = 0.0f;
};

struct Vec4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
};

// A corner of the visible ground rectangle: the x and z of a scene point.
struct Vec2 {
  float x = 0.0f;
  float z = 0.0f;
};

// Geographic degrees or the caller's own units; the neutral value is the largest double on both.
struct Point2d {
  double x = kNeutral;
  double y = kNeutral;
  static constexpr double kNeutral = 1.7976931348623157e+308;
};

void Vec3Set(Vec3& out, float x, float y, float z);
void Vec4Set(Vec4& out, float x, float y, float z, float w);
void Vec3Copy(Vec3& out, const Vec3& v);
void Vec4Copy(Vec4& out, const Vec4& v);
void Vec4FromVec3(Vec4& out, const Vec3& v);  // w = 0
// The small operations the visibility tests run per triangle are inline (a call each cost as
// much as the arithmetic); the results are the same floats.
inline void Vec3Add(Vec3& out, const Vec3& a, const Vec3& b) {
  out = {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline void Vec3Sub(Vec3& out, const Vec3& a, const Vec3& b) {
  out = {a.x - b.x, a.y - b.y, a.z - b.z};
}
void Vec4Add(Vec4& out, const Vec4& a, const Vec4& b);
inline void Vec3Scale(Vec3& out, const Vec3& v, float s) { out = {v.x * s, v.y * s, v.z * s}; }
// v × (1 ÷ s), so a zero divisor gives infinities as the device's own helper does.
void Vec3DivScalar(Vec3& out, const Vec3& v, float s);
inline float Vec3Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Vec3LengthSq(const Vec3& v);
inline void Vec3Cross(Vec3& out, const Vec3& a, const Vec3& b) {
  out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Leaves a vector within 1e-5 of unit squared length as it is; a vector of squared length up to
// 1e-10 becomes the zero vector.
void Vec3Normalize(Vec3& out, const Vec3& v);
void Vec3Min(Vec3& inOut, const Vec3& v);
void Vec3Max(Vec3& inOut, const Vec3& v);
void RectExtendMin(Vec2& inOut, const Vec4& v);
void RectExtendMax(Vec2& inOut, const Vec4& v);
// Computed in doubles, returned as floats.
void SinCos(float angle, float& sine, float& cosine);
void Vec2Set(Vec2& out, float x, float z);
void Vec2Set(Vec2& out, const Vec2& v);
void Vec2Set(Vec2& out, const Vec4& ground);
void Point2dSet(Point2d& out, double x, double y);
void Point2dReset(Point2d& out);

}  // namespace relief3d
