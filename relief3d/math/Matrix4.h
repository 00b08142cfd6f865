// 4 × 4 matrices and quaternions in the conventions of the mobile 3D device: row vectors
// multiplied from the left (v × M), translation in row 3, a left-handed coordinate system, depth
// mapped to 0 … 1 by the projection. Every operation writes to an output the caller gives, which
// may be one of the inputs; only the inverse can fail.
#pragma once

#include "relief3d/math/Vector3D.h"

namespace relief3d {

struct Matrix4 {
  float m[4][4] = {};  // m[row][column]
};

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
};

void MatrixIdentity(Matrix4& out);
// out = a × b.
void MatrixMultiply(Matrix4& out, const Matrix4& a, const Matrix4& b);
// False, with out untouched, when the determinant is 0 or its reciprocal is not finite. The
// determinant is written to *determinant (when given) either way.
bool MatrixInverse(Matrix4& out, float* determinant, const Matrix4& m);
void MatrixTranspose(Matrix4& out, const Matrix4& m);
void MatrixTranslation(Matrix4& out, float x, float y, float z);
// fov: vertical field of view in radians; aspect: width ÷ height.
void MatrixPerspectiveFovLH(Matrix4& out, float fov, float aspect, float nearZ, float farZ);
void MatrixLookAtLH(Matrix4& out, const Vec3& eye, const Vec3& at, const Vec3& up);
// Roll about z, then pitch about x, then yaw about y; angles in radians.
void QuaternionYawPitchRoll(Quaternion& out, float yaw, float pitch, float roll);
void MatrixFromQuaternion(Matrix4& out, const Quaternion& q);
void MatrixYawPitchRoll(Matrix4& out, float yaw, float pitch, float roll);
// (x, y, z, 1) × M with all four components kept.
void Vec3Transform(Vec4& out, const Vec3& v, const Matrix4& m);

}  // namespace relief3d
