/*
 * Implements the matrix and quaternion helpers in row-vector form: a point is transformed as v ×
 * M, and a product a × b applies a first, then b. Any result that reads a matrix input is built in
 * a local and copied to out at the end, which lets out alias that input.
 */
#include "relief3d/math/Matrix4.h"

#include <cmath>

namespace relief3d {

void MatrixIdentity(Matrix4& out) {
  out = {};
  for (int i = 0; i < 4; ++i) out.m[i][i] = 1.0f;
}

void MatrixMultiply(Matrix4& out, const Matrix4& a, const Matrix4& b) {
  // Built aside first: out may be a or b.
  Matrix4 product;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      product.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                        a.m[r][3] * b.m[3][c];
    }
  }
  out = product;
}

bool MatrixInverse(Matrix4& out, float* determinant, const Matrix4& m) {
  const auto& a = m.m;
  // 2 × 2 sub-determinants of the upper two rows (s) and the lower two rows (c).
  const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  // Laplace expansion along the two upper rows: each upper 2 × 2 minor is multiplied by its
  // complementary lower minor, with the signs alternating.
  const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (determinant) *determinant = det;
  if (det == 0.0f) return false;
  const float inv = 1.0f / det;
  // A tiny nonzero determinant can still overflow its reciprocal. For example, a subnormal 1e-39
  // gives about 1e39, which is above FLT_MAX, so this check keeps infinities out of the result.
  if (!std::isfinite(inv)) return false;

  Matrix4 r;
  auto& b = r.m;
  // Each entry is a cofactor built from the shared minors, already in transposed (adjugate)
  // position and scaled by 1 / det.
  b[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * inv;
  b[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * inv;
  b[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * inv;
  b[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * inv;
  b[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * inv;
  b[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * inv;
  b[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * inv;
  b[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * inv;
  b[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * inv;
  b[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * inv;
  b[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * inv;
  b[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * inv;
  b[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * inv;
  b[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * inv;
  b[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * inv;
  b[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * inv;
  out = r;
  return true;
}

void MatrixTranspose(Matrix4& out, const Matrix4& m) {
  Matrix4 t;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) t.m[c][r] = m.m[r][c];
  }
  out = t;
}

void MatrixTranslation(Matrix4& out, float x, float y, float z) {
  MatrixIdentity(out);
  out.m[3][0] = x;
  out.m[3][1] = y;
  out.m[3][2] = z;
}

void MatrixPerspectiveFovLH(Matrix4& out, float fov, float aspect, float nearZ, float farZ) {
  float sine = 0.0f;
  float cosine = 0.0f;
  SinCos(fov * 0.5f, sine, cosine);
  // yScale is the cotangent of half the field of view: fov = π/2 gives a half angle of π/4 and
  // yScale = 1. xScale divides this by aspect, so a wider aspect shrinks x.
  const float yScale = cosine / sine;
  const float xScale = yScale / aspect;
  // After the divide by w = z, view depth nearZ maps to 0 and farZ maps to 1. For example, near 1
  // and far 101 give depth 1.01; z = 1 yields (1.01 − 1.01) / 1 = 0, and z = 101 yields (101 ×
  // 1.01 − 1.01) / 101 = 1.
  const float depth = farZ / (farZ - nearZ);
  out = {};
  out.m[0][0] = xScale;
  out.m[1][1] = yScale;
  out.m[2][2] = depth;
  out.m[2][3] = 1.0f;
  out.m[3][2] = -nearZ * depth;
}

void MatrixLookAtLH(Matrix4& out, const Vec3& eye, const Vec3& at, const Vec3& up) {
  Vec3 zAxis;
  Vec3Sub(zAxis, at, eye);
  Vec3Normalize(zAxis, zAxis);
  Vec3 xAxis;
  // x is up × forward and y is forward × x, so y is the up vector made perpendicular to the view.
  // The three axes fill the matrix's first three columns.
  Vec3Cross(xAxis, up, zAxis);
  Vec3Normalize(xAxis, xAxis);
  Vec3 yAxis;
  Vec3Cross(yAxis, zAxis, xAxis);
  out = {};
  const Vec3* axes[3] = {&xAxis, &yAxis, &zAxis};
  for (int c = 0; c < 3; ++c) {
    out.m[0][c] = axes[c]->x;
    out.m[1][c] = axes[c]->y;
    out.m[2][c] = axes[c]->z;
    // The translation row holds minus the eye's coordinate along each axis, so the eye maps to the
    // origin.
    out.m[3][c] = -Vec3Dot(*axes[c], eye);
  }
  out.m[3][3] = 1.0f;
}

void QuaternionYawPitchRoll(Quaternion& out, float yaw, float pitch, float roll) {
  float sy, cy, sp, cp, sr, cr;
  SinCos(yaw * 0.5f, sy, cy);
  SinCos(pitch * 0.5f, sp, cp);
  SinCos(roll * 0.5f, sr, cr);
  out.x = cy * sp * cr + sy * cp * sr;
  out.y = sy * cp * cr - cy * sp * sr;
  out.z = cy * cp * sr - sy * sp * cr;
  out.w = cy * cp * cr + sy * sp * sr;
}

void MatrixFromQuaternion(Matrix4& out, const Quaternion& q) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
  out = {};
  // The rotation matrix of the quaternion, laid out for row vectors, so that v × M rotates v.
  out.m[0][0] = 1.0f - 2.0f * (yy + zz);
  out.m[0][1] = 2.0f * (xy + zw);
  out.m[0][2] = 2.0f * (xz - yw);
  out.m[1][0] = 2.0f * (xy - zw);
  out.m[1][1] = 1.0f - 2.0f * (xx + zz);
  out.m[1][2] = 2.0f * (yz + xw);
  out.m[2][0] = 2.0f * (xz + yw);
  out.m[2][1] = 2.0f * (yz - xw);
  out.m[2][2] = 1.0f - 2.0f * (xx + yy);
  out.m[3][3] = 1.0f;
}

void MatrixYawPitchRoll(Matrix4& out, float yaw, float pitch, float roll) {
  Quaternion q;
  QuaternionYawPitchRoll(q, yaw, pitch, roll);
  MatrixFromQuaternion(out, q);
}

void Vec3Transform(Vec4& out, const Vec3& v, const Matrix4& m) {
  Vec4 r;
  r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
  r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
  r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
  r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
  out = r;
}

}  // namespace relief3d
