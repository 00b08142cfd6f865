/*
 * Tests the switch between the flat and the tilted 3D view through FakeView, which writes each
 * call it gets into a log string, so every test checks both which calls were made and their order.
 * The view lock brackets every tilt change, and a lock that cannot be taken stops everything.
 * Toggling leaves the scale and the auto-zoom base untouched, and leaving the tilted view turns
 * the kept rotation back in. SetScene3DMode drops the tilt, stores the mode and then restores the
 * tilt; turning the mode off also uninitializes the library.
 */
#include "engine/draw/scene3d/jScene3DSwitch.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/draw/Relief3DStubControl.h"

namespace {

// The drawing context's side of the switch, recording what was asked of it.
struct FakeView {
  double tilt = 0.0;
  double scale = 10000.0;
  bool autoZoom = false;
  double autoZoomBase = 8000.0;
  double autoZoomSpeed = 10.0;
  bool rotationKept = false;
  double keptRotation = 0.5;
  bool lockAvailable = true;
  bool scene3D = false;
  int lockDepth = 0;
  bool redrawSuppressed = false;
  std::string log;

  // Returns 0 without logging when the lock is unavailable; otherwise lockDepth counts locks minus
  // unlocks, so 0 after a run means every lock was released.
  int LockView(int flag) {
    if (!lockAvailable) return 0;
    lockDepth += flag ? 1 : -1;
    log += flag ? "lock " : "unlock ";
    return 1;
  }
  double CameraTilt() const { return tilt; }
  void SetCamera3D(double value) {
    tilt = value;
    // Only the first three characters of the value are logged, so 0.0 shows as "tilt=0.0".
    log += "tilt=" + std::to_string(value).substr(0, 3) + " ";
  }
  double Scale() const { return scale; }
  bool SetScale(double value) {
    // Any scale write must come with redraw suppressed and inside exactly one lock; the toggle
    // tests expect no "scale=" entry at all.
    EXPECT_TRUE(redrawSuppressed);
    EXPECT_EQ(lockDepth, 1);
    scale = value;
    log += "scale=" + std::to_string(static_cast<int>(value)) + " ";
    return true;
  }
  void SuppressRedraw(bool on) { redrawSuppressed = on; }
  bool AutoZoomActive() const { return autoZoom; }
  double AutoZoomBase() const { return autoZoomBase; }
  void SetAutoZoomBase(double base) { autoZoomBase = base; }
  double AutoZoomSpeed() const { return autoZoomSpeed; }
  // The rule with level 4: scale x (1 + 4 x speed x 0.0144).
  double AutoZoomScale(double speed, double previousSpeed, double value) {
    // With speed 10, previous speed 0 and value 10000: 1 + 4 x 10 x 0.0144 = 1.576, giving 15760.
    return value * (1.0 + 4.0 * (speed - previousSpeed) * 0.0144);
  }
  bool RotationKeptFor3D() const { return rotationKept; }
  double GetRotation() const { return keptRotation; }
  bool SetRotation(int32_t x, int32_t y, double radians) {
    log += "rotate(" + std::to_string(x) + "," + std::to_string(y) + "," +
           std::to_string(radians).substr(0, 3) + ") ";
    return true;
  }
  // The rotation test expects the turn about (120,320), which comes from this rectangle.
  jBox GetViewRect() const { return jBox{0, 0, 239, 319}; }
  void SetScene3DView(bool on) {
    scene3D = on;
    log += on ? "3d-on " : "3d-off ";
  }
};

// The tilted view shows the scale the driver chose (or auto-zoom picked): the switch leaves the
// scale and the auto-zoom base alone both ways.
TEST(jScene3DSwitch, ToggleKeepsTheScaleBothWays) {
  for (bool autoZoom : {false, true}) {
    FakeView view;
    view.autoZoom = autoZoom;
    scene3d::ToggleScene3DScale(view);
    // The first toggle from flat sets the tilt only; the redraw is not left suppressed afterwards.
    EXPECT_EQ(view.log, "lock tilt=0.2 unlock ");
    EXPECT_FALSE(view.redrawSuppressed);

    view.log.clear();
    scene3d::ToggleScene3DScale(view);
    EXPECT_EQ(view.log, "lock tilt=0.0 unlock ");
    EXPECT_EQ(view.lockDepth, 0);
    // Checked for both auto-zoom settings after a round trip.
    EXPECT_EQ(view.scale, 10000.0);
    EXPECT_EQ(view.autoZoomBase, 8000.0);
  }
}

TEST(jScene3DSwitch, LeavingTheTiltedViewPutsTheKeptRotationBack) {
  FakeView view;
  // Starting tilted with a kept rotation, the rotation (0.5) is set back after the tilt drops and
  // before the unlock.
  view.tilt = kSceneCameraTilt;
  view.rotationKept = true;
  scene3d::ToggleScene3DScale(view);
  // About the middle of the bottom edge, where the 3D scene turned.
  EXPECT_EQ(view.log, "lock tilt=0.0 rotate(120,320,0.5) unlock ");
}

TEST(jScene3DSwitch, NothingChangesWithoutTheViewLock) {
  FakeView view;
  // With the lock refused, nothing is logged and neither tilt nor scale moves.
  view.lockAvailable = false;
  scene3d::ToggleScene3DScale(view);
  EXPECT_EQ(view.tilt, 0.0);
  EXPECT_EQ(view.scale, 10000.0);
  EXPECT_EQ(view.log, "");
}

class jScene3DModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_stub.Ready());
    // Clears the stub's call counts so each test counts from zero.
    m_stub.Reset();
  }
  stubtest::StubControl m_stub{stubtest::CompleteStubPath()};
};

TEST_F(jScene3DModeTest, TiltedViewIsRebuiltAroundTheModeChange) {
  Scene3DLibrary library(stubtest::CompleteStubPath());
  // The library must be initialized, or the Uninitialize count below would show nothing.
  ASSERT_EQ(library.Initialize(nullptr, 1, 45.0f), 1);
  FakeView view;
  view.tilt = kSceneCameraTilt;

  scene3d::SetScene3DMode(view, library, true);
  // The tilt is dropped under one lock, the mode is stored, and the tilt is restored under a
  // second lock.
  EXPECT_EQ(view.log, "lock tilt=0.0 unlock 3d-on lock tilt=0.2 unlock ");
  EXPECT_EQ(m_stub.Calls("Uninitialize"), 0);

  view.log.clear();
  scene3d::SetScene3DMode(view, library, false);
  EXPECT_EQ(view.log, "lock tilt=0.0 unlock 3d-off lock tilt=0.2 unlock ");
  EXPECT_EQ(m_stub.Calls("Uninitialize"), 1);
  EXPECT_FALSE(library.IsInitialized());
}

TEST_F(jScene3DModeTest, FlatViewOrMissingLibraryOnlyStoresTheMode) {
  Scene3DLibrary library(stubtest::CompleteStubPath());
  FakeView flat;
  // A flat view only stores the mode, with no lock or tilt calls.
  scene3d::SetScene3DMode(flat, library, true);
  EXPECT_EQ(flat.log, "3d-on ");

  // A library built without a path never has Uninitialize called on it.
  Scene3DLibrary none;
  FakeView tilted;
  tilted.tilt = kSceneCameraTilt;
  scene3d::SetScene3DMode(tilted, none, false);
  EXPECT_EQ(tilted.log, "3d-off ");
  EXPECT_EQ(m_stub.Calls("Uninitialize"), 0);
}

}  // namespace
