/*
 * Tests CView3D's projection guards and its conversions between geographic, scene, screen and
 * caller-unit coordinates. The fixture's database lists no map, so the grid falls back to its own
 * area around 7.42, 43.73. Project calls SetProjection with a 480 × 640 viewport, a yaw and a
 * pitch. Clip calls GetClipGeoArea and then sets caller units of 0 to 10, in the same order the
 * other tests follow before SetClipUnits. The remaining tests round-trip points through each pair
 * of transforms and check what the failing conversions write.
 */
#include "relief3d/CView3D.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "relief3d/CCamera3D.h"
#include "relief3d/models/CModelDatabase.h"
#include "relief3d/CTileGrid3D.h"

namespace relief3d {
namespace {

// A view over an area without models (no map listed): the grid's fallback area.
struct ViewFixture {
  // Members are built in declaration order, so the grid and the view receive pointers to members
  // that already exist.
  CModelDatabase database;
  CTileGrid3D grid{&database};
  CCamera3D camera;
  CView3D view{&camera, &grid};

  int Project(float yaw, float pitch, double scale = 2000.0, float fov = 45.0f,
              float depthFactor = 3.0f) {
    // The viewport is 480 wide and 640 high, as GetViewPortSize later confirms.
    return view.SetProjection(7.42, 43.73, scale, fov, 1.0f, 480, 640, yaw, pitch, depthFactor,
                              1);
  }

  // Caller units of 0 … 10 on both axes, y running south.
  void Clip() {
    Point2d c1;
    Point2d c2;
    // Called only in preparation for SetClipUnits; the corners it returns are not used.
    view.GetClipGeoArea(c1, c2);
    view.SetClipUnits(0.0, 0.0, 10.0, 10.0);
  }
};

TEST(CView3D, ProjectionGuardsPitchAndScale) {
  struct Case {
    float pitch;
    double scale;
    int expected;
  };
  // The pitch limit lies between 1.1920929e-06 and 1.2e-06, and the scale limit between 999999.9
  // and 1e6. A NaN in either one is refused.
  const Case cases[] = {
      {0.0f, 2000.0, 0},     {1.1920929e-06f, 2000.0, 0}, {1.2e-06f, 2000.0, 1},
      {30.0f, 1e6, 0},       {30.0f, 999999.9, 1},        {NAN, 2000.0, 0},
      {30.0f, NAN, 0},
  };
  for (const Case& c : cases) {
    ViewFixture f;
    EXPECT_EQ(f.Project(0.0f, c.pitch, c.scale), c.expected) << c.pitch << " " << c.scale;
    if (!c.expected) {
      // After a refusal the camera keeps 0.5, the distance it has before any projection.
      EXPECT_FLOAT_EQ(f.camera.Distance(), 0.5f) << "state untouched";
    }
  }
  ViewFixture f;
  // A zero viewport width is refused as well.
  EXPECT_EQ(f.view.SetProjection(7.42, 43.73, 2000.0, 45.0f, 1.0f, 0, 640, 0.0f, 30.0f, 3.0f, 1),
            0);
}

TEST(CView3D, FirstProjectionUsesTheEarlierFieldOfView) {
  ViewFixture f;
  ASSERT_EQ(f.Project(0.0f, 30.0f, 2000.0, 60.0f), 1);
  // The first projection uses the field of view the view held before, π/4, to set the distance:
  // 2000 / tan(π/8) / 2 ≈ 2414.2. The second uses 60°: 2000 / tan(30°) / 2 ≈ 1732.1.
  const double firstD = 2000.0 / std::tan(0.7853982 / 2.0) / 2.0;  // the constructor's π/4
  EXPECT_NEAR(f.camera.Distance(), f.view.GeoToScene(0.0, 0.0, firstD).y, 1e-5);
  ASSERT_EQ(f.Project(0.0f, 30.0f, 2000.0, 60.0f), 1);
  const double secondD = 2000.0 / std::tan(60.0 * 0.017453292 / 2.0) / 2.0;
  EXPECT_NEAR(f.camera.Distance(), f.view.GeoToScene(0.0, 0.0, secondD).y, 1e-5);
  EXPECT_NEAR(f.camera.FieldOfView(), 60.0f * 0.017453292f, 1e-6f);
  // 480 / 640 = 0.75.
  EXPECT_FLOAT_EQ(f.camera.Aspect(), 0.75f);
  EXPECT_FLOAT_EQ(f.camera.DepthFactor(), 3.0f);
  uint32_t width = 0;
  uint32_t height = 0;
  f.view.GetViewPortSize(width, height);
  EXPECT_EQ(width, 480u);
  EXPECT_EQ(height, 640u);
}

TEST(CView3D, GeoAndSceneRoundTrip) {
  ViewFixture f;
  ASSERT_EQ(f.Project(0.0f, 30.0f), 1);
  const Vec3 centre = f.view.GeoToScene(7.42, 43.73, 0.0);
  EXPECT_NEAR(centre.x, -2.5f, 1e-4f);  // the fallback area's origin is the centre
  for (double dLon : {-0.01, 0.0, 0.004}) {
    const Vec3 s = f.view.GeoToScene(7.42 + dLon, 43.73 - dLon, 0.0);
    // SceneToGeo takes scene x and z; height plays no part in the round trip.
    const Point2d g = f.view.SceneToGeo(s.x, s.z);
    EXPECT_NEAR(g.x, 7.42 + dLon, 1e-6);
    EXPECT_NEAR(g.y, 43.73 - dLon, 1e-6);
  }
}

TEST(CView3D, CallerUnitsRoundTripThroughTheScreen) {
  for (float yaw : {0.0f, 30.0f, 180.0f, 290.0f}) {
    ViewFixture f;
    ASSERT_EQ(f.Project(yaw, 40.0f), 1);
    f.Clip();
    int checked = 0;
    for (double x = 0.5; x < 10.0; x += 1.5) {
      for (double y = 0.5; y < 10.0; y += 1.5) {
        Point2d screen;
        // Points that TransUnit refuses are skipped. Seven x values by seven y values give 49
        // points, of which more than five must convert.
        if (!f.view.TransUnit({x, y}, screen)) continue;
        Point2d back;
        ASSERT_EQ(f.view.TransInverseUnit(screen, back), 1);
        EXPECT_NEAR(back.x, x, 1e-3) << yaw;
        EXPECT_NEAR(back.y, y, 1e-3) << yaw;
        ++checked;
      }
    }
    EXPECT_GT(checked, 5) << yaw;
  }
}

TEST(CView3D, WithoutRotationTheClipAreaIgnoresTheYaw) {
  ViewFixture f;
  // With rotation off, a yaw of 10° and a yaw of 130° give the same clip area.
  f.view.SetRotation(0);
  Point2d a1, a2, b1, b2;
  ASSERT_EQ(f.Project(10.0f, 40.0f), 1);
  f.view.GetClipGeoArea(a1, a2);
  ASSERT_EQ(f.Project(130.0f, 40.0f), 1);
  f.view.GetClipGeoArea(b1, b2);
  EXPECT_NEAR(a1.x, b1.x, 1e-7);  // a centimetre of float noise in the turned corners
  EXPECT_NEAR(a1.y, b1.y, 1e-7);
  EXPECT_NEAR(a2.x, b2.x, 1e-7);
  EXPECT_NEAR(a2.y, b2.y, 1e-7);
  // GetClipGeoArea reads the rotation setting when called, so turning rotation on changes the
  // corners without a new projection.
  f.view.SetRotation(1);
  f.view.GetClipGeoArea(b1, b2);
  EXPECT_NE(a1.x, b1.x);
}

TEST(CView3D, AboveTheHorizonFailsAndUnitToGeoWritesTheNeutralPoint) {
  ViewFixture f;
  // A pitch of 10° is below half the field of view, 22.5°, so the top of the screen is above the
  // horizon.
  ASSERT_EQ(f.Project(0.0f, 10.0f), 1);  // half the field of view is 22.5°: the sky shows
  f.Clip();
  Point2d geo{1.0, 2.0};
  EXPECT_EQ(f.view.UnitToGeo({240.0, 0.0}, geo), 0);
  EXPECT_EQ(geo.x, Point2d::kNeutral);
  Point2d units{5.0, 5.0};
  // Unlike UnitToGeo, a failing TransInverseUnit leaves its output as it was.
  EXPECT_EQ(f.view.TransInverseUnit({240.0, 0.0}, units), 0);
  EXPECT_EQ(units.x, 5.0);
  // The middle of the screen shows the centre of the view.
  ASSERT_EQ(f.view.UnitToGeo({240.0, 320.0}, geo), 1);
  EXPECT_NEAR(geo.x, 7.42, 1e-4);
  EXPECT_NEAR(geo.y, 43.73, 1e-4);
}

TEST(CView3D, ClipHeightIsStrict) {
  ViewFixture f;
  // A short depth keeps the far edge of the ground below the top of the screen.
  ASSERT_EQ(f.Project(20.0f, 50.0f, 2000.0, 45.0f, 1.0f), 1);
  Point2d c1, c2;
  f.view.GetClipGeoArea(c1, c2);
  const Footprint3& fp = f.view.TrueFootprint();
  // Caller units equal to scene x and −z, so the far left point maps back exactly.
  float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
  for (const Vec4* p : {&fp.farLeft, &fp.farRight, &fp.nearRight, &fp.nearLeft}) {
    minX = std::fmin(minX, p->x);
    maxX = std::fmax(maxX, p->x);
    minZ = std::fmin(minZ, p->z);
    maxZ = std::fmax(maxZ, p->z);
  }
  // SetClipUnits returns the clip height in 16.16 fixed point. For example, a height of 1.5 gives
  // 98304.
  const int32_t fixed = f.view.SetClipUnits(minX, -maxZ, maxX, -minZ);
  ASSERT_GT(f.view.GetClipHeight(), 0.0);
  EXPECT_EQ(fixed, static_cast<int32_t>(f.view.GetClipHeight() * 65536.0));
  Point2d screen;
  // The far left corner lands exactly on the clip height, yet it is refused: the bound is strict.
  EXPECT_EQ(f.view.TransUnit({fp.farLeft.x, -fp.farLeft.z}, screen), 0);
  EXPECT_EQ(screen.y, f.view.GetClipHeight());
  EXPECT_EQ(f.view.TransUnit({fp.nearLeft.x, -fp.nearLeft.z}, screen), 1);
  EXPECT_LT(f.view.NearGroundDistance(), FLT_MAX);
  EXPECT_LE(f.view.NearGroundDistance(), f.view.FarGroundDistance());
}

TEST(CView3D, TransUnitsConvertsEveryPoint) {
  ViewFixture f;
  ASSERT_EQ(f.Project(0.0f, 40.0f), 1);
  f.Clip();
  // A count of zero with null arrays succeeds.
  EXPECT_EQ(f.view.TransUnits(0, nullptr, nullptr), 1);
  std::vector<Point2d> in = {{2, 8}, {5, 9}, {5, -500}, {8, 8}};  // one far beyond the horizon
  std::vector<Point2d> out(in.size(), Point2d{-7.0, -7.0});
  EXPECT_EQ(f.view.TransUnits(2, in.data(), out.data()), 1);
  // Including the point beyond the horizon makes the whole call return 0, yet every output is
  // still written with finite values.
  EXPECT_EQ(f.view.TransUnits(static_cast<int>(in.size()), in.data(), out.data()), 0);
  for (const Point2d& p : out) {
    EXPECT_NE(p.x, -7.0);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
  Point2d raised;
  Point2d flat;
  f.view.Trans3DUnit({5, 8}, 0.5, raised);
  f.view.TransUnit({5, 8}, flat);
  EXPECT_LT(raised.y, flat.y);  // a height lifts the point up the screen
}

TEST(CView3D, ZeroClipExtentGivesFiniteOutputs) {
  ViewFixture f;
  ASSERT_EQ(f.Project(0.0f, 40.0f), 1);
  Point2d c1, c2;
  f.view.GetClipGeoArea(c1, c2);
  // A caller-unit area of zero width and height.
  f.view.SetClipUnits(3.0, 3.0, 3.0, 3.0);
  Point2d screen;
  f.view.TransUnit({1e30, -1e30}, screen);
  EXPECT_TRUE(std::isfinite(screen.x) && std::isfinite(screen.y));
  Point2d back;
  // If the inverse succeeds, every x collapses to the area's single value, 3.
  if (f.view.TransInverseUnit({240.0, 600.0}, back)) {
    EXPECT_DOUBLE_EQ(back.x, 3.0);
  }
}

TEST(CView3D, ScalarViewLightAndNormalisation) {
  ViewFixture f;
  ASSERT_EQ(f.Project(0.0f, 40.0f), 1);
  f.Clip();
  f.view.SetLightDirection({0.5f, -0.5f, 0.25f});
  double viewScalar = 0.0;
  double lightScalar = 0.0;
  EXPECT_DOUBLE_EQ(f.view.ScalarViewLight({2, 2}, {2, 2}, viewScalar, lightScalar), 0.75);
  // A wall running east has its normal facing north (+z).
  f.view.ScalarViewLight({1, 5}, {4, 5}, viewScalar, lightScalar);
  // A wall running east faces +z, and the result matches the light's z of 0.25.
  EXPECT_NEAR(lightScalar, 0.25, 1e-3);

  struct Case {
    uint32_t value;
    uint32_t root;
  };
  // IntSqrt gives the floor of the root: 3 gives 1, 99 gives 9, and 0xFFFFFFFF gives 65535.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 1}, Case{4, 2}, Case{99, 9},
                        Case{0xFFFFFFFFu, 65535}}) {
    EXPECT_EQ(IntSqrt(c.value), c.root) << c.value;
  }
  Vec3 v{3.0f, 7.0f, 4.0f};
  // (3, 4) has length 5, so x and z become 0.6 and 0.8 while y keeps 7.
  NormalizeXZ(v);
  EXPECT_NEAR(v.x, 0.6f, 1e-4f);
  EXPECT_NEAR(v.z, 0.8f, 1e-4f);
  EXPECT_FLOAT_EQ(v.y, 7.0f);
  v = {1000.0f, 0.0f, 0.0f};  // beyond the integer root's range
  NormalizeXYZ(v);
  EXPECT_FLOAT_EQ(v.x, 1.0f);
  v = {0.001f, 0.0005f, 0.0f};  // the integer root is 0: the double root takes over
  NormalizeXYZ(v);
  EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 1.0f, 1e-5f);
  v = {0.0f, 0.0f, 0.0f};
  NormalizeXYZ(v);
  // A zero vector becomes one pointing along y.
  EXPECT_FLOAT_EQ(v.y, 1.0f);
}

TEST(CView3D, SmallAreaAtEveryHeading) {
  for (float yaw : {0.0f, 180.0f}) {
    ViewFixture f;
    // At a pitch of 80° the area counts as small, and at 15° it does not, for both headings.
    ASSERT_EQ(f.Project(yaw, 80.0f), 1);  // looking almost straight down
    EXPECT_EQ(f.view.IsAreaSmall(), 1) << yaw;
    ASSERT_EQ(f.Project(yaw, 15.0f), 1);
    EXPECT_EQ(f.view.IsAreaSmall(), 0) << yaw;
  }
}

TEST(CView3D, ViewportWords) {
  ViewFixture f;
  // The fields are x, y, width, height, minZ and maxZ. ResetViewport moves the origin back to 0
  // and maxZ to 1.
  f.view.SetViewport({10, 20, 300, 200, 0.25f, 0.75f});
  EXPECT_EQ(f.view.GetViewport().x, 10);
  EXPECT_FLOAT_EQ(f.view.GetViewport().maxZ, 0.75f);
  f.view.ResetViewport(640, 480);
  EXPECT_EQ(f.view.GetViewport().x, 0);
  EXPECT_EQ(f.view.GetViewport().width, 640u);
  EXPECT_FLOAT_EQ(f.view.GetViewport().maxZ, 1.0f);
}

}  // namespace
}  // namespace relief3d
