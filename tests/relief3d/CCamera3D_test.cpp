#include "relief3d/CCamera3D.h"

#include <gtest/gtest.h>

#include <cmath>

#include "relief3d/math/Angles.h"

namespace relief3d {
namespace {

TEST(CCamera3D, ConstructionDefaults) {
  CCamera3D camera;
  EXPECT_FLOAT_EQ(camera.Heading(), 3.9269910f);
  EXPECT_FLOAT_EQ(camera.Tilt(), 0.15707964f);
  EXPECT_FLOAT_EQ(camera.Eye().y, 0.05f);
  EXPECT_FLOAT_EQ(camera.Distance(), 0.5f);
  EXPECT_FLOAT_EQ(camera.DepthFactor(), 3.0f);
  EXPECT_FLOAT_EQ(camera.FieldOfView(), 0.7853982f);
  EXPECT_EQ(camera.UpAxisFlag(), 1);
  EXPECT_FLOAT_EQ(camera.World().m[3][3], 1.0f);
  EXPECT_EQ(camera.Frustum().box.minimum.x, 3.4028235e+38f);
  EXPECT_EQ(camera.Frustum().box.maximum.y, -3.4028235e+38f);
}

TEST(CCamera3D, HeadingWrapsAndTiltIsBounded) {
  struct Case {
    float heading;
    float tilt;
    float expectedHeading;
    float expectedTilt;
  };
  const Case cases[] = {
      {-0.5f, 0.3f, 5.7831855f, 0.3f},
      {7.0f, 0.3f, 0.7168145f, 0.3f},
      {1.0f, 2.0f, 1.0f, 1.5707964f},
      // With distance 0.5 the eye must stay 0.005 above the ground.
      {1.0f, 0.0f, 1.0f, 0.0100002f},
  };
  for (const Case& c : cases) {
    CCamera3D camera;
    camera.SetAngles(c.heading, c.tilt);
    EXPECT_NEAR(camera.Heading(), c.expectedHeading, 2e-6f) << c.heading;
    EXPECT_NEAR(camera.Tilt(), c.expectedTilt, 1e-6f) << c.tilt;
  }
  CCamera3D camera;
  camera.SetAngles(1e30f, 0.3f);  // must not spin for ever
  EXPECT_GE(camera.Heading(), 0.0f);
  EXPECT_LE(camera.Heading(), CCamera3D::kFullTurn);
  camera.SetAngles(NAN, 0.3f);
  EXPECT_FLOAT_EQ(camera.Heading(), 0.0f);
}

TEST(CCamera3D, ConstrainKeepsTheEyeAboveTheMinimumHeight) {
  CCamera3D camera;
  camera.SetPosition(1.0f, 0.004f, 2.0f);  // closer than the minimum height: no constraint
  camera.SetAngles(0.0f, 0.0f);
  EXPECT_FLOAT_EQ(camera.Tilt(), 0.0f);
  camera.SetPosition(1.0f, 2.0f, 2.0f);
  camera.SetAngles(0.5f, 0.0f);
  camera.Update();
  EXPECT_NEAR(camera.Eye().y, 0.005f, 1e-6f);
  EXPECT_FLOAT_EQ(camera.Target().x, 1.0f);
  EXPECT_FLOAT_EQ(camera.Target().z, 2.0f);
}

TEST(CCamera3D, UpdatePlacesTheEyeAndViewVolume) {
  CCamera3D camera;
  camera.SetProjectionParams(1.0f, kPiF / 2);
  camera.SetPosition(0.0f, 10.0f, 0.0f);
  camera.SetAngles(0.0f, kPiF / 4);
  camera.Update();
  // Heading 0 looks north (+z) and down.
  EXPECT_NEAR(camera.Eye().y, 7.0710678f, 1e-4f);
  EXPECT_NEAR(camera.Eye().z, -7.0710678f, 1e-4f);
  EXPECT_NEAR(camera.ViewDirection().y, -0.7071068f, 1e-5f);
  const Frustum3& f = camera.Frustum();
  EXPECT_NEAR(f.points[0].y, camera.Eye().y, 1e-4f);
  Vec3 toCorner;
  Vec3Sub(toCorner, f.points[1], f.points[0]);
  EXPECT_NEAR(std::sqrt(Vec3LengthSq(toCorner)), CCamera3D::kFarCornerLength, 0.05f);
  // Upper left is left (west) of upper right and above lower left.
  EXPECT_LT(f.points[1].x, f.points[2].x);
  EXPECT_GT(f.points[1].y, f.points[4].y);
  // The target lies ahead, so a small box round it is wholly visible.
  Box3 box;
  SetBoxCorners(box, {-0.1f, 0.0f, -0.1f}, {0.1f, 0.1f, 0.1f});
  EXPECT_EQ(BoxInsideView(f, box), kBoxInside);

  // Turning the heading moves the eye round the target but not the yaw-free view.
  const Matrix4 yawFree = camera.YawFreeView();
  camera.SetAngles(kPiF / 2, kPiF / 4);
  camera.Update();
  EXPECT_NEAR(camera.Eye().x, -7.0710678f, 1e-4f);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(camera.YawFreeView().m[r][c], yawFree.m[r][c]);
  }
}

TEST(CCamera3D, PickRayThroughTheCentreMeetsTheTarget) {
  CCamera3D camera;
  camera.SetProjectionParams(0.75f, 0.7853982f);
  camera.SetPosition(3.0f, 10.0f, -2.0f);
  camera.SetAngles(1.0f, 0.6f);
  camera.Update();
  for (bool withHeading : {true, false}) {
    Vec3 origin;
    Vec3 direction;
    camera.PickRay(0.5f, 0.5f, withHeading, origin, direction);
    ASSERT_LT(direction.y, 0.0f);
    const float t = -origin.y / direction.y;
    const float x = origin.x + direction.x * t;
    const float z = origin.z + direction.z * t;
    EXPECT_NEAR(x, 3.0f, 1e-3f) << withHeading;
    EXPECT_NEAR(z, -2.0f, 1e-3f) << withHeading;
  }
  // A point higher on the screen reaches the ground further away.
  Vec3 origin;
  Vec3 near;
  Vec3 far;
  camera.PickRay(0.5f, 0.9f, true, origin, near);
  camera.PickRay(0.5f, 0.3f, true, origin, far);
  EXPECT_LT(std::fabs(far.y) / std::hypot(far.x, far.z),
            std::fabs(near.y) / std::hypot(near.x, near.z));
}

}  // namespace
}  // namespace relief3d
