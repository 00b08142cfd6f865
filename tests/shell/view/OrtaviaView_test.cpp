// The map view over the document and its context on the headless display and the fake clock:
// the windows' host it installs, a zoom button held (one scale change at release), and the
// marker going at its timer or at the first paint after its life.
#include "shell/view/OrtaviaView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/draw/tilt/jTiltCamera.h"
#include "shell/frame/CMainFrame.h"
#include "shell/context/OrtaviaContext.h"
#include "tests/support/program/FwTestKit.h"
#include "tests/support/program/ShellDocument.h"

namespace shell {
namespace ortavia_view_test {

// Counts the jam loads the timers ask for instead of loading.
class CountingContext : public OrtaviaContext {
 public:
  using OrtaviaContext::OrtaviaContext;
  int jamLoads = 0;

 protected:
  int LoadMapJams(int) override {
    ++jamLoads;
    return 0;
  }
};

struct OrtaviaViewTest : testsupport::FwFixture {
  OrtaviaViewTest() {
    EXPECT_TRUE(frame.Create(nullptr, platform::gdi::Rect{0, 0, 240, 320}));
    EXPECT_TRUE(view.Create(&frame, platform::gdi::Rect{0, 0, 240, 320}));
    view.SetDocument(&shell.doc);
    view.InstallHost();
    shell.context.SetViewSize(240, 320);
  }

  // Moves the clock on in steps of 10 ms, running the due timers and messages.
  void RunFor(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) {
      clock.Advance(10);
      app.PumpPending();
    }
  }

  ~OrtaviaViewTest() override { shell.StopWorkers(); }

  testsupport::ShellDocument<CountingContext> shell;
  ViewTarget target{display};
  CMainFrame frame;
  OrtaviaView view{target};
};

TEST_F(OrtaviaViewTest, TheContextReachesTheViewThroughItsHost) {
  ASSERT_NE(view.Host(), nullptr);
  EXPECT_EQ(shell.context.Host(), view.Host());
  EXPECT_TRUE(view.Host()->HasView());
  // A second install keeps the one host.
  ContextHost* host = shell.context.Host();
  view.InstallHost();
  EXPECT_EQ(shell.context.Host(), host);
  // A view that goes takes its host from the context.
  {
    OrtaviaView second{target};
    second.SetDocument(&shell.doc);
    second.InstallHost();
    EXPECT_NE(shell.context.Host(), host);
    // Its document leaves it first, as the framework's template has it at the end.
    second.SetDocument(nullptr);
  }
  EXPECT_EQ(shell.context.Host(), nullptr);
}

TEST_F(OrtaviaViewTest, AZoomButtonHeldFor1200MsChangesTheScaleOnceAtRelease) {
  shell.context.SetValue("TouchButtons2", static_cast<int32_t>(kButtonZoom));
  int32_t margin = -1;
  const int32_t s = view.GetButtonSize(&margin);
  ASSERT_GT(s, 2);
  EXPECT_EQ(margin, 0);
  const int32_t x = 240 - s / 2;
  const int32_t y = 320 - s - s / 2;  // zoom in
  ASSERT_EQ(view.HitTestButtons(x, y), kHitZoomIn);
  const double before = shell.context.Scale();
  view.OnPointerDown(x, y);
  RunFor(1200);
  // The preview alone moved nothing yet.
  EXPECT_DOUBLE_EQ(shell.context.Scale(), before);
  const uint32_t steps = view.Zoom().Count();
  // Ticks at 750, 850, 950, 1050 and 1150 ms.
  EXPECT_EQ(steps, 5u);
  view.OnPointerUp(x, y);
  EXPECT_NEAR(shell.context.Scale(), before * std::pow(0.9, steps), before * 1e-9);
  EXPECT_EQ(view.Zoom().Count(), 0u);
  EXPECT_FALSE(view.Zoom().Running());
}

TEST_F(OrtaviaViewTest, MovingOffAZoomButtonBeforeTheFirstTickStopsTheRepeat) {
  shell.context.SetValue("TouchButtons2", static_cast<int32_t>(kButtonZoom));
  const int32_t s = view.GetButtonSize(nullptr);
  const double before = shell.context.Scale();
  view.OnPointerDown(240 - s / 2, 320 - s / 2);  // zoom out
  RunFor(300);
  view.OnPointerMove(120, 100);
  RunFor(900);
  EXPECT_FALSE(view.Zoom().Running());
  EXPECT_EQ(view.Zoom().Count(), 0u);
  EXPECT_DOUBLE_EQ(shell.context.Scale(), before);
}

TEST_F(OrtaviaViewTest, TheMarkerGoesAtItsTimerOrAtThePaintAfterItsLife) {
  view.ShowMarker();
  EXPECT_EQ(shell.context.markerMode.load(), 2);
  EXPECT_NE(view.MarkerExpiry(), 0);
  RunFor(4990);
  EXPECT_EQ(shell.context.markerMode.load(), 2);
  RunFor(20);
  // Hidden (1), then erased by the redraw's overlay pass (0).
  EXPECT_NE(shell.context.markerMode.load(), 2);
  EXPECT_EQ(view.MarkerExpiry(), 0);

  // Without its timer the first paint after 6 s hides it.
  shell.context.markerMode.store(0);
  view.ShowMarker();
  view.KillTimer(175);
  RunFor(6000);
  EXPECT_EQ(shell.context.markerMode.load(), 2);
  RunFor(1000);
  view.Invalidate();
  view.UpdateWindow();
  EXPECT_NE(shell.context.markerMode.load(), 2);
  EXPECT_EQ(view.MarkerExpiry(), 0);
}

TEST_F(OrtaviaViewTest, APressWhileTheMarkerIsUpHidesItAndTheTapShowsItAgain) {
  shell.context.SetValue("TouchButtons2", static_cast<int32_t>(kButtonZoom));
  view.ShowMarker();
  view.OnPointerDown(120, 20);  // no marker button there
  EXPECT_EQ(shell.context.markerMode.load(), 1);
  EXPECT_EQ(view.MarkerExpiry(), 0);
  // The release is a tap on the map: the marker comes back at the tapped point.
  view.OnPointerUp(120, 20);
  EXPECT_EQ(shell.context.markerMode.load(), 2);
  jGeoPoint tapped;
  ASSERT_TRUE(shell.context.ScreenToGeo(120, 20, tapped.latitude, tapped.longitude));
  EXPECT_DOUBLE_EQ(view.LastTapPoint().latitude, tapped.latitude);
  EXPECT_DOUBLE_EQ(view.LastTapPoint().longitude, tapped.longitude);
}

}  // namespace ortavia_view_test
}  // namespace shell

namespace shell {
namespace ortavia_view_test {

TEST_F(OrtaviaViewTest, InContextMenuMode1OnlyAPressOfMoreThan500MsIsATap) {
  shell.doc.contextMenuMode = 1;
  view.OnPointerDown(120, 150);
  RunFor(400);
  view.OnPointerUp(120, 150);
  EXPECT_EQ(shell.context.markerMode.load(), 0);
  view.OnPointerDown(120, 150);
  RunFor(600);
  view.OnPointerUp(120, 150);
  EXPECT_EQ(shell.context.markerMode.load(), 2);
}

TEST_F(OrtaviaViewTest, TheContextsTimersRunOnTheView) {
  // The jam reload.
  shell.context.SetViewTimer(kJamTimerId, 1000);
  RunFor(990);
  EXPECT_EQ(shell.context.jamLoads, 0);
  RunFor(20);
  EXPECT_EQ(shell.context.jamLoads, 1);
  // The clock: armed for the next full minute, then re-armed a whole minute on.
  shell.context.ShowClock(1);
  const uint32_t toMinute = 60000u - static_cast<uint32_t>(clock.LocalTime().second) * 1000u;
  ASSERT_LT(toMinute, 60000u);
  EXPECT_EQ(shell.context.ViewTimerPeriod(182), toMinute);
  RunFor(toMinute);
  EXPECT_EQ(shell.context.ViewTimerPeriod(182), 60000u);
  shell.context.ShowClock(0);
}

}  // namespace ortavia_view_test
}  // namespace shell

namespace shell {
namespace ortavia_view_test {

TEST_F(OrtaviaViewTest, TheTiltButtonsTurnThePerspectiveOneDegreeBetween78And82) {
  jPerspective& camera = jPerspective::Instance();
  shell.context.SetValue("TouchButtons2", static_cast<int32_t>(kButtonZoom | kButtonTilt));
  shell.context.SetCamera3D(0.2);
  shell.context.tiltPanel = 1;
  const int32_t s = view.GetButtonSize(nullptr);
  const int32_t x = 240 - s / 2;
  const int32_t up = 320 - s - s / 2;
  const int32_t down = 320 - s / 2;
  ASSERT_EQ(view.HitTestButtons(x, up), kHitTiltUp);
  ASSERT_EQ(view.HitTestButtons(x, down), kHitTiltDown);
  auto tap = [&](int32_t y) {
    view.OnPointerDown(x, y);
    view.OnPointerUp(x, y);
    return camera.GetTilt();
  };
  ASSERT_EQ(camera.SetTilt(80.0), 1);
  EXPECT_DOUBLE_EQ(tap(up), 81.0);
  EXPECT_DOUBLE_EQ(tap(up), 82.0);
  EXPECT_DOUBLE_EQ(tap(up), 82.0);
  // The view stays tilted: only the perspective's angle moved.
  EXPECT_DOUBLE_EQ(shell.context.CameraTilt(), 0.2);
  for (double expected : {81.0, 80.0, 79.0, 78.0, 78.0}) EXPECT_DOUBLE_EQ(tap(down), expected);
  // From the settings' 85 degrees the first step down is to 83.
  ASSERT_EQ(camera.SetTilt(85.0), 1);
  EXPECT_DOUBLE_EQ(tap(up), 85.0);
  EXPECT_DOUBLE_EQ(tap(down), 83.0);
  camera.SetTilt(jPerspective::kDefaultTilt);
  shell.context.SetCamera3D(0.0);
}

}  // namespace ortavia_view_test
}  // namespace shell
