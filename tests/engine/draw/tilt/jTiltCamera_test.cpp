#include "engine/draw/tilt/jTiltCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "tests/engine/draw/Relief3DStubControl.h"

namespace {

constexpr double kDegToRad = kRadiansPerDegreeShortPi;

// A camera of its own over a binding without a library.
struct Camera {
  explicit Camera(int32_t width = 240, int32_t height = 320, double tilt = 80.0) {
    EXPECT_EQ(perspective.SetTilt(tilt), 1);
    perspective.Setup(width, height, 135.0);
  }
  Scene3DLibrary library;
  jPerspective perspective{library};
};

TEST(jPerspective, SetTiltTakesOnly78To88Degrees) {
  struct Case {
    double degrees;
    int result;
  } cases[] = {{77.9, 0},
               {78.0, 1},
               {83.5, 1},
               {88.0, 1},
               {88.1, 0},
               {-80.0, 0},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    Scene3DLibrary library;
    jPerspective perspective(library);
    ASSERT_EQ(perspective.SetTilt(82.0), 1);
    EXPECT_EQ(perspective.SetTilt(c.degrees), c.result) << c.degrees;
    EXPECT_EQ(perspective.GetTilt(), c.result ? c.degrees : 82.0) << c.degrees;
  }
}

TEST(jPerspective, SetupFixesTheCameraForTheView) {
  Camera portrait(240, 320, 80.0);
  const jPerspective& p = portrait.perspective;
  EXPECT_EQ(p.CentreX(), 120.0);
  EXPECT_EQ(p.CentreY(), 320.0);
  // Diagonal 400 and the default field of view.
  EXPECT_NEAR(p.CameraDistance(),
              400.0 / std::tan(jPerspective::kDefaultFieldOfView * kDegToRad) * 0.5, 1e-9);
  EXPECT_NEAR(p.EffectiveTilt(), 80.0 + 3.2 * 320.0 / 240.0, 1e-12);
  EXPECT_NEAR(p.DistanceSinTilt(), p.CameraDistance() * std::sin(p.EffectiveTilt() * kDegToRad),
              1e-9);

  // A tall view at the steepest tilt is held at 89 degrees.
  Camera steep(240, 320, 88.0);
  EXPECT_EQ(steep.perspective.EffectiveTilt(), 89.0);
  EXPECT_EQ(steep.perspective.SinTilt(), std::sin(89.0 * kDegToRad));
  EXPECT_EQ(steep.perspective.CosTilt(), std::cos(89.0 * kDegToRad));
  // A wide one is not.
  Camera wide(320, 240, 78.0);
  EXPECT_NEAR(wide.perspective.EffectiveTilt(), 80.4, 1e-12);
}

TEST(jPerspective, BottomRowKeepsItsPlaceAtZoomOne) {
  Camera camera;
  double x = 0.0, y = 0.0;
  for (double flatX : {0.0, 57.0, 120.0, 239.0}) {
    ASSERT_EQ(camera.perspective.MapToScreen(flatX, 320.0, x, y), 1);
    EXPECT_NEAR(x, flatX, 1e-9);
    EXPECT_NEAR(y, 320.0, 1e-9);
  }
  // Further up the flat view, things shrink towards the middle and move down the screen.
  ASSERT_EQ(camera.perspective.MapToScreen(0.0, 0.0, x, y), 1);
  EXPECT_GT(x, 0.0);
  EXPECT_GT(y, 0.0);
}

TEST(jPerspective, PointsAtOrBehindTheEyeAndAboveTheHorizonAreRefused) {
  Camera camera(240, 320, 88.0);
  const jPerspective& p = camera.perspective;
  // Depth D - cos t * dy, dy measured down from the bottom edge: it shrinks towards the eye,
  // below the view, and reaches 0 at dy = D / cos t.
  double eyeDy = p.CameraDistance() / p.CosTilt();
  struct Case {
    const char* label;
    double dy;
    int result;
  } cases[] = {
      {"far up the view", -10.0 * eyeDy, 1},
      {"depth 1", eyeDy - 1.0 / p.CosTilt(), 1},
      {"depth 0.02", eyeDy - 0.02 / p.CosTilt(), 1},
      {"depth 0", eyeDy, 0},
      {"behind the eye", 2.0 * eyeDy, 0},
  };
  for (const Case& c : cases) {
    double x = -5.0, y = -5.0;
    EXPECT_EQ(p.MapToScreen(10.0, p.CentreY() + c.dy, x, y), c.result) << c.label;
    if (c.result == 0) {
      EXPECT_EQ(y, jPerspective::kBeyondHorizonY) << c.label;
      EXPECT_EQ(x, -5.0) << c.label << ": x stays unwritten";
    } else {
      EXPECT_EQ(y > p.CentreY(), c.dy > 0.0) << c.label;
    }
  }
  int32_t ix = -5, iy = -5;
  EXPECT_EQ(p.MapToScreenInt(10, static_cast<int32_t>(p.CentreY() + 2.0 * eyeDy), ix, iy), 0);
  EXPECT_EQ(iy, INT32_MAX);
  EXPECT_EQ(ix, -5);

  // Far up the view the points crowd under the horizon line; the screen above that line has no
  // flat point under it.
  double horizonY = p.CentreY() - p.GetZoom() * p.DistanceSinTilt() / p.CosTilt();
  double x = 0.0, y = 0.0;
  ASSERT_EQ(p.MapToScreen(120.0, p.CentreY() - 1e10, x, y), 1);
  EXPECT_NEAR(y, horizonY, 0.1);
  EXPECT_GT(y, horizonY);
  x = -5.0;
  EXPECT_EQ(p.ScreenToMap(120.0, horizonY - 1.0, x, y), 0);
  EXPECT_EQ(y, jPerspective::kAboveHorizonY);
  EXPECT_EQ(x, -5.0);
  EXPECT_EQ(p.ScreenToMapInt(120, static_cast<int32_t>(horizonY - 1.0), ix, iy), 0);
  EXPECT_EQ(iy, INT32_MIN);
  EXPECT_EQ(p.ScreenToMap(120.0, horizonY + 1.0, x, y), 1);
}

TEST(jPerspective, ScreenToMapUndoesMapToScreen) {
  struct Case {
    int32_t width, height;
    double tilt, zoom;
  } cases[] = {{240, 320, 78.0, 1.0},
               {240, 320, 88.0, 1.0},
               {320, 240, 83.0, 0.3},
               {480, 640, 80.0, 2.5},
               {800, 480, 85.0, 0.08}};
  for (const Case& c : cases) {
    Scene3DLibrary library;
    jPerspective p(library);
    ASSERT_EQ(p.SetTilt(c.tilt), 1);
    ASSERT_EQ(p.SetZoom(c.zoom), 1);
    // A far camera: at every zoom of the table the whole screen lies below the horizon.
    ASSERT_EQ(p.SetFieldOfView(30.0), 1);
    p.Setup(c.width, c.height, 200.0);
    double eyeDy = p.CameraDistance() / p.CosTilt();
    int checked = 0;
    // From far up the view to 90 % of the way down to the eye.
    for (double fy = -3.0; fy <= 0.9; fy += 0.15) {
      for (double fx = -1.0; fx <= 2.0; fx += 0.25) {
        double x = fx * c.width;
        double y = p.CentreY() + fy * eyeDy;
        double sx = 0.0, sy = 0.0, mx = 0.0, my = 0.0;
        ASSERT_EQ(p.MapToScreen(x, y, sx, sy), 1);
        ASSERT_EQ(p.ScreenToMap(sx, sy, mx, my), 1);
        double tolerance = 1e-9 * (1.0 + std::fabs(x) + std::fabs(y));
        EXPECT_NEAR(mx, x, tolerance) << c.width << "x" << c.height << " tilt " << c.tilt;
        EXPECT_NEAR(my, y, tolerance) << c.width << "x" << c.height << " tilt " << c.tilt;
        ++checked;
      }
    }
    EXPECT_GT(checked, 100);
    // Integer points come back to themselves too, on the screen.
    for (int32_t sy = 0; sy < c.height; sy += 7) {
      int32_t mx = 0, my = 0, bx = 0, by = 0;
      ASSERT_EQ(p.ScreenToMapInt(c.width / 3, sy, mx, my), 1);
      ASSERT_EQ(p.MapToScreenInt(mx, my, bx, by), 1);
      EXPECT_NEAR(bx, c.width / 3, 1);
      EXPECT_NEAR(by, sy, 1);
    }
  }
}

TEST(jPerspective, RaisedPointsRiseOnTheScreen) {
  Camera camera;
  jPointD foot{100.0, 200.0};
  jPointD flat, ground, top;
  ASSERT_EQ(camera.perspective.MapToScreenPt(foot, flat), 1);
  ASSERT_EQ(camera.perspective.MapToScreen3D(foot, 0.0, ground), 1);
  EXPECT_DOUBLE_EQ(ground.x, flat.x);
  EXPECT_DOUBLE_EQ(ground.y, flat.y);
  ASSERT_EQ(camera.perspective.MapToScreen3D(foot, 30.0, top), 1);
  EXPECT_LT(top.y, ground.y);
  // So high that it passes the camera's plane: refused.
  jPointD unseen{0.0, 0.0};
  EXPECT_EQ(camera.perspective.MapToScreen3D(foot, 1e6, unseen), 0);
  EXPECT_EQ(unseen.y, jPerspective::kBeyondHorizonY);
}

TEST(jPerspective, ArrayProjectsEveryPointAndReportsAnyFailure) {
  Camera camera;
  const jPerspective& p = camera.perspective;
  double behind = p.CentreY() + 2.0 * p.CameraDistance() / p.CosTilt();
  std::vector<jPointD> points = {{10.0, 300.0}, {50.0, behind}, {200.0, 100.0}, {120.0, 320.0}};
  std::vector<jPointD> expected(points.size());
  for (size_t i = 0; i < points.size(); ++i) p.MapToScreenPt(points[i], expected[i]);

  std::vector<jPointD> out(points.size());
  EXPECT_EQ(p.MapToScreenArray(static_cast<int>(points.size()), points.data(), out.data()), 0);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(out[i].y, expected[i].y) << i;
    if (i != 1) {
      EXPECT_EQ(out[i].x, expected[i].x) << i;
    }
  }
  // In place, without the failing point.
  points.erase(points.begin() + 1);
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(p.MapToScreenArray(static_cast<int>(points.size()), points.data(), points.data()), 1);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].x, expected[i].x) << i;
    EXPECT_EQ(points[i].y, expected[i].y) << i;
  }
  EXPECT_EQ(p.MapToScreenArray(0, nullptr, nullptr), 1);
  EXPECT_EQ(p.MapToScreenArray(2, nullptr, nullptr), 0);
  EXPECT_EQ(p.MapToScreenArray(-1, points.data(), points.data()), 0);
}

TEST(jPerspective, CameraWithoutAViewProjectsNothing) {
  Scene3DLibrary library;
  jPerspective p(library);
  double x = 0.0, y = 0.0;
  EXPECT_EQ(p.MapToScreen(1.0, 2.0, x, y), 0);
  EXPECT_EQ(p.ScreenToMap(1.0, 2.0, x, y), 0);
  p.Setup(0, 320, 135.0);
  EXPECT_EQ(p.MapToScreen(1.0, 2.0, x, y), 0);
  EXPECT_EQ(p.ScreenToMap(1.0, 2.0, x, y), 0);
  double view = 0.0, light = 0.0;
  EXPECT_EQ(p.ScalarViewLight({0.0, 0.0}, {0.0, 0.0}, view, light), 0);
  EXPECT_EQ(p.SetZoom(0.0), 0);
  EXPECT_EQ(p.SetZoom(-1.0), 0);
  EXPECT_EQ(p.SetFieldOfView(90.0), 0);
  EXPECT_EQ(p.SetFieldOfView(0.0), 0);
  EXPECT_EQ(p.GetZoom(), jPerspective::kDefaultZoom);
  EXPECT_EQ(p.GetFieldOfView(), jPerspective::kDefaultFieldOfView);
}

TEST(jPerspective, FlatAreaOfScreenRectStopsTheGroundShortOfTheHorizon) {
  // Without a view set up nothing is written.
  Scene3DLibrary none;
  jPerspective unset(none);
  double left = 0.0, top = 0.0, right = 239.0, bottom = 319.0;
  uint8_t clipped = 7;
  double sky = -1.0;
  EXPECT_EQ(unset.FlatAreaOfScreenRect(left, top, right, bottom, &clipped, &sky), 0);
  EXPECT_EQ(clipped, 0);
  EXPECT_EQ(top, 0.0);
  EXPECT_EQ(sky, -1.0);

  // The program's camera sees no horizon: the whole rectangle is ground, its top the far edge.
  Camera flat;
  const jPerspective& p = flat.perspective;
  left = 0.0, top = 0.0, right = 239.0, bottom = 319.0;
  ASSERT_EQ(p.FlatAreaOfScreenRect(left, top, right, bottom, &clipped, &sky), 1);
  EXPECT_EQ(clipped, 0);
  EXPECT_EQ(sky, -25.0);
  double x = 0.0, y = 0.0;
  ASSERT_EQ(p.ScreenToMap(0.0, 0.0, x, y), 1);
  EXPECT_DOUBLE_EQ(left, x);
  EXPECT_DOUBLE_EQ(top, y);
  ASSERT_EQ(p.ScreenToMap(239.0, 0.0, x, y), 1);
  EXPECT_DOUBLE_EQ(right, x);
  EXPECT_NEAR(bottom, 319.0, 0.5);  // the bottom row is the camera's own
  // Null outputs are allowed.
  left = 0.0, top = 0.0, right = 239.0, bottom = 319.0;
  EXPECT_EQ(p.FlatAreaOfScreenRect(left, top, right, bottom, nullptr, nullptr), 1);

  // A wide field of view brings the horizon down: the ground ends six sevenths of the way there.
  Scene3DLibrary library;
  jPerspective wide(library);
  ASSERT_EQ(wide.SetTilt(78.0), 1);
  ASSERT_EQ(wide.SetFieldOfView(80.0), 1);
  wide.Setup(240, 320, 135.0);
  const double horizon = 320.0 - wide.DistanceSinTilt() / wide.CosTilt();
  ASSERT_GT(horizon, 0.0);
  const double groundTop = 320.0 - 1.0 / 7.0 - 6.0 / 7.0 * (320.0 - horizon);
  left = 0.0, top = 0.0, right = 239.0, bottom = 319.0;
  ASSERT_EQ(wide.FlatAreaOfScreenRect(left, top, right, bottom, &clipped, &sky), 1);
  EXPECT_EQ(clipped, 1);
  EXPECT_NEAR(sky, groundTop - 25.0, 1e-9);
  ASSERT_EQ(wide.ScreenToMap(239.0, groundTop, x, y), 1);
  EXPECT_NEAR(top, y, 1e-6);
  EXPECT_NEAR(right, x, 1e-6);
  // A rectangle wholly below that row keeps its top.
  left = 0.0, top = 300.0, right = 239.0, bottom = 319.0;
  ASSERT_EQ(wide.FlatAreaOfScreenRect(left, top, right, bottom, &clipped, nullptr), 1);
  EXPECT_EQ(clipped, 0);
}

TEST(jPerspective, WallShadingFollowsTheWallAndTheLight) {
  Scene3DLibrary library;
  jPerspective p(library);
  p.Setup(240, 320, 135.0);
  double view = 9.0, light = 9.0;
  // An edge of no length has no wall.
  EXPECT_EQ(p.ScalarViewLight({5.0, 5.0}, {5.0, 5.0}, view, light), 0);
  EXPECT_EQ(view, 9.0);

  // Light from 135 degrees falls along the normal's y: an edge running east faces -y.
  struct Case {
    const char* label;
    double shadingDeg;
    jPointD p, q;
    double light;
  } cases[] = {
      {"east edge, light 135", 135.0, {0.0, 0.0}, {10.0, 0.0}, -1.0},
      {"west edge, light 135", 135.0, {10.0, 0.0}, {0.0, 0.0}, 1.0},
      {"north edge, light 135", 135.0, {0.0, 0.0}, {0.0, 10.0}, 0.0},
      {"north edge, light 225", 225.0, {0.0, 0.0}, {0.0, 10.0}, 1.0},
      {"east edge, light 45", 45.0, {0.0, 0.0}, {10.0, 0.0}, 0.0},
  };
  for (const Case& c : cases) {
    p.Setup(240, 320, c.shadingDeg);
    ASSERT_EQ(p.ScalarViewLight(c.p, c.q, view, light), 1) << c.label;
    EXPECT_NEAR(light, c.light, 1e-6) << c.label;
  }

  // A wall straight ahead facing the eye, and the same wall seen from behind.
  p.Setup(240, 320, 135.0);
  double front = 0.0, back = 0.0, frontLight = 0.0, backLight = 0.0;
  ASSERT_EQ(p.ScalarViewLight({130.0, 100.0}, {110.0, 100.0}, front, frontLight), 1);
  ASSERT_EQ(p.ScalarViewLight({110.0, 100.0}, {130.0, 100.0}, back, backLight), 1);
  EXPECT_LT(front, 0.0);
  EXPECT_DOUBLE_EQ(back, -front);
  EXPECT_DOUBLE_EQ(backLight, -frontLight);
  EXPECT_LE(std::fabs(front), 1.0);
  // A wall seen edge-on from the eye (its normal across the line of sight) scores 0.
  double side = 1.0;
  ASSERT_EQ(p.ScalarViewLight({120.0, 100.0}, {120.0, 80.0}, side, light), 1);
  EXPECT_NEAR(side, 0.0, 1e-12);
}

class jPerspectiveWithLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_stub.Ready());
    m_stub.Reset();
    ASSERT_TRUE(m_library.IsLoaded());
    ASSERT_EQ(m_library.Initialize(nullptr, 1, 45.0f), 1);
    m_perspective.Setup(240, 320, 135.0);
  }
  int SetProjection() {
    return m_library.SetProjection(37.6, 55.7, 2000.0, 60.0f, 0.1f, 240, 320, 0.0f, 35.0f, 4.0f, 1);
  }

  stubtest::StubControl m_stub{stubtest::CompleteStubPath()};
  Scene3DLibrary m_library{stubtest::CompleteStubPath()};
  jPerspective m_perspective{m_library};
};

TEST_F(jPerspectiveWithLibrary, LibraryAnswersOnceItsProjectionIsSet) {
  // Until the projection is set the camera computes for itself.
  double x = 0.0, y = 0.0;
  ASSERT_EQ(m_perspective.MapToScreen(120.0, 320.0, x, y), 1);
  EXPECT_NEAR(x, 120.0, 1e-9);
  EXPECT_EQ(m_stub.Calls("TransUnit"), 0);

  ASSERT_EQ(SetProjection(), 1);
  // The stub maps x -> 2x + 1, y -> 3y + 2 and lifts a raised point by its height.
  EXPECT_EQ(m_perspective.MapToScreen(3.0, 4.0, x, y), 1);
  EXPECT_EQ(x, 7.0);
  EXPECT_EQ(y, 14.0);
  int32_t ix = 0, iy = 0;
  EXPECT_EQ(m_perspective.MapToScreenInt(3, 4, ix, iy), 1);
  EXPECT_EQ(ix, 7);
  EXPECT_EQ(iy, 14);
  jPointD raised;
  EXPECT_EQ(m_perspective.MapToScreen3D({3.0, 4.0}, 5.0, raised), 1);
  EXPECT_EQ(raised.y, 9.0);
  EXPECT_EQ(m_perspective.ScreenToMap(7.0, 14.0, x, y), 1);
  EXPECT_EQ(x, 3.0);
  EXPECT_EQ(y, 4.0);
  std::vector<jPointD> points = {{1.0, 1.0}, {2.0, 2.0}, {3.0, 3.0}};
  EXPECT_EQ(m_perspective.MapToScreenArray(3, points.data(), points.data()), 1);
  EXPECT_EQ(points[2].x, 7.0);
  EXPECT_EQ(points[2].y, 11.0);
  EXPECT_EQ(m_stub.Calls("TransUnits"), 1);
  double view = 0.0, light = 0.0;
  EXPECT_EQ(m_perspective.ScalarViewLight({0.0, 0.0}, {0.0, 0.0}, view, light), 1);
  EXPECT_EQ(view, 0.25);
  EXPECT_EQ(light, -0.5);

  // The library's refusal is the camera's.
  m_stub.SetResults(1, 1, 0);
  EXPECT_EQ(m_perspective.MapToScreen(3.0, 4.0, x, y), 0);
  EXPECT_EQ(m_perspective.ScreenToMap(3.0, 4.0, x, y), 0);
  EXPECT_EQ(m_perspective.MapToScreenArray(3, points.data(), points.data()), 0);

  // A refused projection hands the work back to the camera.
  m_stub.SetResults(1, 0, 1);
  EXPECT_EQ(SetProjection(), 0);
  int before = m_stub.Calls("TransUnit");
  ASSERT_EQ(m_perspective.MapToScreen(120.0, 320.0, x, y), 1);
  EXPECT_NEAR(x, 120.0, 1e-9);
  EXPECT_EQ(m_stub.Calls("TransUnit"), before);
}

}  // namespace

TEST(jPerspective, HorizonRowIsWhereTheGroundEnds) {
  Scene3DLibrary none;
  jPerspective unset(none);
  EXPECT_EQ(unset.HorizonRow(), jPerspective::kAboveHorizonY);
  // A wide field of view at the lowest tilt brings the horizon into a 240 x 320 view; a narrow
  // one keeps it far above the top.
  for (const double fieldOfView : {80.0, 30.0}) {
    jPerspective p(none);
    ASSERT_EQ(p.SetTilt(jPerspective::kMinTilt), 1);
    ASSERT_EQ(p.SetFieldOfView(fieldOfView), 1);
    p.Setup(240, 320, 0.0);
    const double row = p.HorizonRow();
    double x = 0.0, y = 0.0;
    EXPECT_EQ(p.ScreenToMap(120.0, row + 1.0, x, y), 1);
    EXPECT_EQ(p.ScreenToMap(120.0, row - 0.01, x, y), 0);
    if (fieldOfView > 45.0) {
      EXPECT_GT(row, 0.0);
      EXPECT_LT(row, 320.0);
    } else {
      EXPECT_LT(row, -320.0);
    }
  }
}
