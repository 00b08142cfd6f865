/*
 * Holds an orbiting camera's target, distance, heading and tilt and turns them into view matrices
 * and a view volume. SetPosition and SetAngles store their inputs and call Constrain. Update must
 * follow them to rebuild the views, eye, direction and frustum, which PickRay then reads together
 * with the projection from SetProjectionParams.
 */
#include "relief3d/CCamera3D.h"

#include <algorithm>
#include <cmath>

namespace relief3d {

namespace {

constexpr float kMaxWrapTurns = 64.0f;

Vec3 TransformPoint(const Vec3& v, const Matrix4& m) {
  Vec4 out;
  Vec3Transform(out, v, m);
  return {out.x, out.y, out.z};
}

}  // namespace

CCamera3D::CCamera3D() { MatrixIdentity(m_world); }

void CCamera3D::SetProjectionParams(float aspect, float fieldOfViewRadians) {
  m_aspect = aspect;
  m_fieldOfView = fieldOfViewRadians;
  MatrixPerspectiveFovLH(m_projection, fieldOfViewRadians, aspect, kNearPlane, kFarPlane);
}

void CCamera3D::SetPosition(float x, float distance, float z) {
  Vec3Set(m_target, x, 0.0f, z);
  m_distance = distance;
  Constrain();
}

void CCamera3D::SetAngles(float heading, float tilt) {
  // A non-finite heading would never come into range, and a huge one would take as long as it
  // is large: fold both before the turn-by-turn wrap.
  if (!std::isfinite(heading)) heading = 0.0f;
  // fmod keeps the sign, so a large negative heading leaves a remainder above −kFullTurn that one
  // pass of the loop below lifts into range.
  if (std::fabs(heading) > kMaxWrapTurns * kFullTurn) heading = std::fmod(heading, kFullTurn);
  while (heading < 0.0f) heading += kFullTurn;
  while (heading > kFullTurn) heading -= kFullTurn;
  m_heading = heading;
  m_tilt = tilt;
  Constrain();
}

void CCamera3D::Constrain() {
  m_tilt = std::min(m_tilt, m_maxTilt);
  if (m_target.y < m_minEyeHeight) {
    const float b = m_minEyeHeight - m_target.y;
    if (m_distance > b) {
      // atan2(b, √(d²−b²)) is asin(b/d), the tilt at which distance × sin(tilt) equals b; d 0.5
      // and b 0.005 give about 0.01 rad. When d ≤ b no floor is set.
      const float lowest = std::atan2(b, std::sqrt(m_distance * m_distance - b * b));
      m_tilt = std::max(m_tilt, lowest);
    }
  }
}

void CCamera3D::LookFrom(float heading, Matrix4& view, Vec3& eye, Vec3& forward) const {
  Matrix4 rotation;
  MatrixYawPitchRoll(rotation, heading, m_tilt, 0.0f);
  const Vec3 up0 = m_upAxisFlag ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{1.0f, 0.0f, 0.0f};
  const Vec3 up = TransformPoint(up0, rotation);
  forward = TransformPoint({0.0f, 0.0f, 1.0f}, rotation);
  Vec3 back;
  Vec3Scale(back, forward, m_distance);
  Vec3Sub(eye, m_target, back);
  MatrixLookAtLH(view, eye, m_target, up);
}

void CCamera3D::Update() {
  LookFrom(m_heading, m_view, m_eye, m_viewDirection);
  Vec3 yawFreeEye;
  Vec3 yawFreeForward;
  LookFrom(0.0f, m_yawFreeView, yawFreeEye, yawFreeForward);

  // The top-left far-corner direction in view space at depth 1, stretched to kFarCornerLength;
  // sign flips give the other three corners, and its z sets the depth of the ahead point.
  Vec3 c{-1.0f / m_projection.m[0][0], 1.0f / m_projection.m[1][1], 1.0f};
  Vec3Normalize(c, c);
  Vec3Scale(c, c, kFarCornerLength);
  Matrix4 worldView;
  MatrixMultiply(worldView, m_world, m_view);
  Matrix4 inverse;
  // A singular view (a zero distance) keeps the last view volume.
  if (!MatrixInverse(inverse, nullptr, worldView)) return;
  m_frustum.Build(TransformPoint({0.0f, 0.0f, 0.0f}, inverse), TransformPoint(c, inverse),
                  TransformPoint({-c.x, c.y, c.z}, inverse),
                  TransformPoint({-c.x, -c.y, c.z}, inverse),
                  TransformPoint({c.x, -c.y, c.z}, inverse));
  m_frustum.ahead = TransformPoint({0.0f, 0.0f, c.z}, inverse);
}

void CCamera3D::PickRay(float x, float y, bool withHeading, Vec3& origin,
                        Vec3& direction) const {
  // x from 0 to 1 maps to −1/m00 up to 1/m00, and y to 1/m11 down to −1/m11, so the screen centre
  // (0.5, 0.5) gives (0, 0, 1), straight ahead.
  Vec3 v{(2.0f * x - 1.0f) / m_projection.m[0][0], (1.0f - 2.0f * y) / m_projection.m[1][1],
         1.0f};
  Vec3Normalize(v, v);
  Matrix4 worldView;
  MatrixMultiply(worldView, m_world, withHeading ? m_view : m_yawFreeView);
  Matrix4 inverse;
  if (!MatrixInverse(inverse, nullptr, worldView)) {
    origin = m_eye;
    direction = {0.0f, 0.0f, 0.0f};
    return;
  }
  origin = TransformPoint({0.0f, 0.0f, 0.0f}, inverse);
  Matrix4 transposed;
  MatrixTranspose(transposed, worldView);
  direction = TransformPoint(v, transposed);
}

}  // namespace relief3d
