// The orbiting camera of the 3D scene: it looks at a target on the ground from a distance,
// heading and tilt, keeps its eye at least the minimum height above the ground, and yields the
// view matrices (with the heading and with the heading taken as 0), the projection, the view
// volume and pick rays. Angles are radians; y is the height.
#pragma once

#include "relief3d/math/Angles.h"
#include "relief3d/math/Frustum3.h"
#include "relief3d/math/Matrix4.h"
#include "relief3d/math/Vector3D.h"

namespace relief3d {

class CCamera3D {
 public:
  static constexpr float kNearPlane = 0.0042426f;
  static constexpr float kFarPlane = 42.426f;
  static constexpr float kFarCornerLength = 636.39f;
  static constexpr float kFullTurn = 2.0f * kPiF;

  CCamera3D();

  void SetProjectionParams(float aspect, float fieldOfViewRadians);
  void SetPosition(float x, float distance, float z);
  void SetAngles(float heading, float tilt);
  void SetUpAxisFlag(int flag) { m_upAxisFlag = flag; }
  void Update();
  void Constrain();
  // x, y from 0 to 1 from the top left of the screen; the direction is not normalised.
  void PickRay(float x, float y, bool withHeading, Vec3& origin, Vec3& direction) const;

  float Heading() const { return m_heading; }
  float Tilt() const { return m_tilt; }
  float Distance() const { return m_distance; }
  float FieldOfView() const { return m_fieldOfView; }
  float Aspect() const { return m_aspect; }
  float DepthFactor() const { return m_depthFactor; }
  void SetDepthFactor(float factor) { m_depthFactor = factor; }
  int UpAxisFlag() const { return m_upAxisFlag; }
  const Vec3& Eye() const { return m_eye; }
  const Vec3& Target() const { return m_target; }
  const Vec3& ViewDirection() const { return m_viewDirection; }
  const Matrix4& View() const { return m_view; }
  const Matrix4& YawFreeView() const { return m_yawFreeView; }
  const Matrix4& Projection() const { return m_projection; }
  const Matrix4& World() const { return m_world; }
  // The renderer may replace the view volume before a frame.
  Frustum3& Frustum() { return m_frustum; }
  const Frustum3& Frustum() const { return m_frustum; }

 private:
  void LookFrom(float heading, Matrix4& view, Vec3& eye, Vec3& forward) const;

  float m_heading = 3.9269910f;
  float m_tilt = 0.15707964f;
  Vec3 m_eye{0.0f, 0.05f, 0.0f};
  Vec3 m_target{0.0f, 0.0f, 0.0f};
  float m_distance = 0.5f;
  Matrix4 m_view;
  Matrix4 m_yawFreeView;
  float m_depthFactor = 3.0f;
  Matrix4 m_projection;
  Matrix4 m_world;
  Vec3 m_viewDirection;
  Frustum3 m_frustum;
  float m_fieldOfView = kPiF / 4.0f;
  float m_maxTilt = kPiF / 2.0f;
  float m_minEyeHeight = 0.005f;
  int m_upAxisFlag = 1;
  float m_aspect = 1.0f;
};

}  // namespace relief3d
