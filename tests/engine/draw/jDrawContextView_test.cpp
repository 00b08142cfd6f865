/*
 * Tests the drawing context's view handling on a headless context: how the keys are dispatched and
 * how held keys scroll, which view moves keep GPS following, the auto-zoom scales, fitting,
 * panning and drawing passes with the tilted camera, the 3D library's share in a pass (through a
 * stub), map lookup, and GPS state. Each view starts from PrepareView: a 240 x 320 view at 1:10000
 * centred on kCentre, with no history. The camera is one program-wide object, so fixtures that
 * tilt it hold a CameraGuard, which puts back tilt, field of view and depth limit when it is
 * destroyed. The key tests use KeyContext, which logs the commands the keys reach instead of
 * moving the view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/jAlloc.h"
#include "engine/core/geometry/jCoverage.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/draw/scene3d/jScene3DSwitch.h"
#include "engine/draw/tilt/jTiltedView.h"
#include "engine/map/chart/jChartSet.h"
#include "tests/engine/draw/Relief3DStubControl.h"
#include "tests/support/contexts/HeadlessDrawContext.h"
#include "tests/support/images/TestScreen.h"

namespace {

using testsupport::HeadlessDrawContext;
using testsupport::HeadlessLocks;

using testsupport::kScreenHeight;
using testsupport::kScreenWidth;
// All geo points in these tests are in radians; degrees are converted with kRadiansPerDegree.
const jGeoPoint kCentre{55.75 * kRadiansPerDegree, 37.62 * kRadiansPerDegree};

// The program's camera is one object; tests that change it put it back.
class CameraGuard {
 public:
  // Reads the camera's settings when constructed. The destructor puts them back, so a test that
  // stops part-way through at a failed ASSERT still leaves the camera as it found it.
  CameraGuard()
      : m_tilt(jPerspective::Instance().GetTilt()),
        m_fieldOfView(jPerspective::Instance().GetFieldOfView()),
        m_depthLimit(jPerspective::Instance().GetDepthLimit()) {}
  ~CameraGuard() {
    jPerspective& camera = jPerspective::Instance();
    camera.SetTilt(m_tilt);
    camera.SetFieldOfView(m_fieldOfView);
    camera.SetDepthLimit(m_depthLimit);
  }

 private:
  double m_tilt;
  double m_fieldOfView;
  double m_depthLimit;
};

// A 240 x 320 view at 1:10000 over the city centre, no history, GPS off.
void PrepareView(jDrawContext& context, int32_t width = kScreenWidth,
                 int32_t height = kScreenHeight) {
  context.SetViewSize(width, height);
  const jPoint middle{width / 2, height / 2};
  // The anchor is the middle pixel, so kCentre lands on (120, 160) in the default view; odd sizes
  // round down.
  context.SetView(10000.0, &kCentre, &middle);
  // With the history cleared, HasViewHistory starts out false, which the fitting and refusal tests
  // rely on.
  context.ClearViewHistory();
}

jPointD ScreenOf(const jDrawContext& context, const jGeoPoint& point) {
  jPointD pixel;
  // EXPECT rather than ASSERT: a failed conversion is recorded, and the caller goes on with the
  // default point.
  EXPECT_TRUE(ViewGeoToScreen(context, point, pixel));
  return pixel;
}

jGeoPoint GeoOf(const jDrawContext& context, double x, double y) {
  jGeoPoint point;
  EXPECT_TRUE(ViewScreenToGeo(context, x, y, point));
  return point;
}

// ---- Dispatch of the keys ----

// Records the view operations the keys reach, instead of moving the view.
class KeyContext : public HeadlessDrawContext {
 public:
  std::string log;
  // Entries are separated by single spaces and the first has no space before it. Splitting at the
  // first space therefore drops the key handler's own entry and leaves what the key reached.
  void Note(const std::string& text) { log += (log.empty() ? "" : " ") + text; }

  // Each view operation only records itself and reports success, so the dispatch can be checked
  // without the view moving.
  bool PanLeft() override { return Note("PanLeft"), true; }
  bool PanUp() override { return Note("PanUp"), true; }
  bool PanRight() override { return Note("PanRight"), true; }
  bool PanDown() override { return Note("PanDown"), true; }
  bool ViewBack() override { return Note("ViewBack"), true; }
  bool ZoomIn() override { return Note("ZoomIn"), true; }
  bool ZoomOut() override { return Note("ZoomOut"), true; }
  bool CenterOnScreenPoint(int32_t x, int32_t y) override {
    Note("Centre(" + std::to_string(x) + "," + std::to_string(y) + ")");
    return true;
  }
  // The zoom-key switches still call the base class, so keyMode really changes and the tests can
  // check its value after a key.
  void EnterZoomKeys() override {
    Note("EnterZoomKeys");
    HeadlessDrawContext::EnterZoomKeys();
  }
  void LeaveZoomKeys() override {
    Note("LeaveZoomKeys");
    HeadlessDrawContext::LeaveZoomKeys();
  }
  // The arrow handlers log only x, which carries the press kind or a tap point, and then run the
  // real dispatch of the base class.
  int OnKeyLeft(int32_t x, int32_t y) override {
    Note("KeyLeft(" + std::to_string(x) + ")");
    return HeadlessDrawContext::OnKeyLeft(x, y);
  }
  int OnKeyUp(int32_t x, int32_t y) override {
    Note("KeyUp(" + std::to_string(x) + ")");
    return HeadlessDrawContext::OnKeyUp(x, y);
  }
  int OnKeyRight(int32_t x, int32_t y) override {
    Note("KeyRight(" + std::to_string(x) + ")");
    return HeadlessDrawContext::OnKeyRight(x, y);
  }
  int OnKeyDown(int32_t x, int32_t y) override {
    Note("KeyDown(" + std::to_string(x) + ")");
    return HeadlessDrawContext::OnKeyDown(x, y);
  }
  int OnKeyAction(int32_t x, int32_t y) override {
    Note("KeyAction(" + std::to_string(x) + "," + std::to_string(y) + ")");
    return HeadlessDrawContext::OnKeyAction(x, y);
  }
};

enum class Key { Left, Up, Right, Down, Action };

// Sends a key to its handler on the context; -1 is returned only for a value that isn't in the
// enum.
int Press(jDrawContext& context, Key key, int32_t x, int32_t y) {
  switch (key) {
    case Key::Left: return context.OnKeyLeft(x, y);
    case Key::Up: return context.OnKeyUp(x, y);
    case Key::Right: return context.OnKeyRight(x, y);
    case Key::Down: return context.OnKeyDown(x, y);
    case Key::Action: return context.OnKeyAction(x, y);
  }
  return -1;
}

// keyMode 0 means the arrows pan, keyMode 1 means they drive the zoom frame. x is either a press
// kind (kKeyShortPress, kKeyHeld) or a real pixel; y is always 60. In zoom mode, Right and an
// action at a point reach nothing and return 0, and only the action key switches back to pan mode.
TEST(DrawContextKeys, KeyModeTableChoosesPanOrZoom) {
  struct Case {
    const char* label;
    uint8_t keyMode;
    Key key;
    int32_t x;
    const char* log;  // after the key's own entry
    int result;
    uint8_t keyModeAfter;
  } cases[] = {
      {"pan: left pans", 0, Key::Left, kKeyShortPress, "PanLeft", 1, 0},
      {"pan: up pans", 0, Key::Up, kKeyShortPress, "PanUp", 1, 0},
      {"pan: right pans", 0, Key::Right, kKeyHeld, "PanRight", 1, 0},
      {"pan: down pans", 0, Key::Down, kKeyShortPress, "PanDown", 1, 0},
      {"pan: short action enters zoom keys", 0, Key::Action, kKeyShortPress, "EnterZoomKeys", 1,
       1},
      {"pan: held action enters zoom keys", 0, Key::Action, kKeyHeld, "EnterZoomKeys", 1, 1},
      {"pan: action at a point centres it", 0, Key::Action, 50, "Centre(50,60)", 1, 0},
      {"zoom: left goes back", 1, Key::Left, kKeyShortPress, "ViewBack", 1, 1},
      {"zoom: up zooms in", 1, Key::Up, kKeyShortPress, "ZoomIn", 1, 1},
      {"zoom: right does nothing", 1, Key::Right, kKeyShortPress, "", 0, 1},
      {"zoom: down zooms out", 1, Key::Down, kKeyHeld, "ZoomOut", 1, 1},
      {"zoom: held action leaves zoom keys", 1, Key::Action, kKeyHeld, "LeaveZoomKeys", 1, 0},
      {"zoom: short action leaves zoom keys", 1, Key::Action, kKeyShortPress, "LeaveZoomKeys", 1,
       0},
      {"zoom: action at a point does nothing", 1, Key::Action, 50, "", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    KeyContext context;
    context.keyMode = c.keyMode;
    EXPECT_EQ(Press(context, c.key, c.x, 60), c.result);
    // Everything after the key's own entry is what the dispatch reached; it is empty when nothing
    // was reached.
    const std::size_t ownEntry = context.log.find(' ');
    const std::string reached =
        ownEntry == std::string::npos ? std::string() : context.log.substr(ownEntry + 1);
    EXPECT_EQ(reached, c.log);
    EXPECT_EQ(context.keyMode, c.keyModeAfter);
  }
}

TEST(DrawContextKeys, ReleaseWithoutScrollingIsOnePress) {
  struct Case {
    const char* label;
    int32_t dx;
    int32_t dy;
    // How many ScrollStep calls come before ScrollEnd: zero or one still counts as a single press.
    int repeats;
    const char* log;
  } cases[] = {
      {"one press left", -1, 0, 1, "KeyLeft(-32000) PanLeft"},
      {"one press up", 0, -1, 1, "KeyUp(-32000) PanUp"},
      {"one press down", 0, 1, 1, "KeyDown(-32000) PanDown"},
      {"one press right", 1, 0, 1, "KeyRight(-32000) PanRight"},
      {"left wins over down", -1, 1, 1, "KeyLeft(-32000) PanLeft"},
      {"up wins over right", 1, -1, 1, "KeyUp(-32000) PanUp"},
      {"release without a repeat", 0, 1, 0, "KeyDown(-32000) PanDown"},
      {"short action key", 0, 0, 1, "KeyAction(-32000,-32000) EnterZoomKeys"},
      {"held action key", 0, 0, 3, "KeyAction(32000,32000) EnterZoomKeys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    KeyContext context;
    PrepareView(context);
    // The release sends the key command only because the scroll never got past its first repeat.
    // In the two diagonal cases the key sent is left over down and up over right. A short press
    // logs -32000 as its point; the held action key after three repeats logs 32000.
    for (int i = 0; i < c.repeats; ++i) context.ScrollStep(nullptr, c.dx, c.dy);
    context.ScrollEnd(nullptr, c.dx, c.dy);
    EXPECT_EQ(context.log, c.log);
    // After the release there must be no back-buffer scroll left, the repeat count must be zero,
    // and the offset must be cleared (GetScrollOffset returns 0 with a zero offset).
    EXPECT_TRUE(context.scrolls.empty());
    EXPECT_EQ(context.keyRepeatCount, 0);
    int32_t x = -1;
    int32_t y = -1;
    EXPECT_EQ(context.GetScrollOffset(x, y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
  }
}

// Repeat n adds n pixels, so after k steps the offset is k(k+1)/2: 3 steps give 6, 4 give 10. 30
// steps down would ask for 465 but stop at 317. 40 steps left would ask for 820 but stop at -237.
// In zoom mode the frame stops at 122 across and 162 down.
TEST(DrawContextKeys, HeldArrowScrollsByAGrowingStepWithinTheLimits) {
  struct Case {
    const char* label;
    uint8_t keyMode;
    int32_t dx;
    int32_t dy;
    int steps;
    int32_t offsetX;
    int32_t offsetY;
    std::size_t scrolls;  // back-buffer scrolls (pan keys)
    int frames;           // frames drawn (zoom keys)
  } cases[] = {
      // 1, then 1 + 2, then 1 + 2 + 3: the back buffer moves from the second repeat on.
      {"pan right, three repeats", 0, 1, 0, 3, 6, 0, 2, 0},
      {"pan up-left, four repeats", 0, -1, -1, 4, -10, -10, 3, 0},
      // 465 pixels asked, the offset stops 3 pixels inside the view.
      {"pan down held long", 0, 0, 1, 30, 0, 317, 29, 0},
      {"pan left held long", 0, -1, 0, 40, -237, 0, 39, 0},
      // The zoom frame may pass half the view by 2; each step takes it off and draws it again.
      {"zoom frame left held long", 1, -1, 0, 20, -122, 0, 0, 37},
      {"zoom frame down held long", 1, 0, 1, 25, 0, 162, 0, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    KeyContext context;
    PrepareView(context);
    context.keyMode = c.keyMode;
    // Pan offsets stay 3 pixels inside the view (237 x 317 here). The zoom frame may go 2 pixels
    // past half the view (122 x 162). The bound is checked after every step, not only at the end.
    const int32_t limitX = c.keyMode != 0 ? kScreenWidth / 2 + 2 : kScreenWidth - 3;
    const int32_t limitY = c.keyMode != 0 ? kScreenHeight / 2 + 2 : kScreenHeight - 3;
    for (int i = 0; i < c.steps; ++i) {
      EXPECT_EQ(context.ScrollStep(nullptr, c.dx, c.dy), 0);
      EXPECT_LE(std::abs(context.scrollOffsetX), limitX);
      EXPECT_LE(std::abs(context.scrollOffsetY), limitY);
    }
    int32_t x = 0;
    int32_t y = 0;
    // While the key is held, GetScrollOffset returns 1 with the accumulated offset.
    EXPECT_EQ(context.GetScrollOffset(x, y), 1);
    EXPECT_EQ(x, c.offsetX);
    EXPECT_EQ(y, c.offsetY);
    // Pan mode moves the back buffer once per repeat after the first. The last move is by minus
    // the whole offset, so the content moves against the pan.
    ASSERT_EQ(context.scrolls.size(), c.scrolls);
    if (!context.scrolls.empty()) {
      EXPECT_EQ(context.scrolls.back().dx, -c.offsetX);
      EXPECT_EQ(context.scrolls.back().dy, -c.offsetY);
    }
    // Zoom mode moves no back buffer; it draws the frame instead, and these totals are the frames
    // the steps drew.
    EXPECT_EQ(context.framesDrawn, c.frames);
    EXPECT_EQ(context.log, "");  // no key command while the key is held
  }
}

TEST(DrawContextKeys, ReleasingAPanScrollCentresTheScrolledToPoint) {
  KeyContext context;
  PrepareView(context);
  for (int i = 0; i < 3; ++i) context.ScrollStep(nullptr, 1, 0);
  // Three steps give offset (6, 0). The release becomes an action at the view centre plus the
  // offset, and in pan mode that point is centred.
  EXPECT_EQ(context.ScrollEnd(nullptr, 1, 0), 1);
  // The view centre (120, 160) plus the offset (6, 0).
  EXPECT_EQ(context.log, "KeyAction(126,160) Centre(126,160)");
  int32_t x = -1;
  int32_t y = -1;
  EXPECT_EQ(context.GetScrollOffset(x, y), 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(context.keyRepeatCount, 0);
}

TEST(DrawContextKeys, ZoomFrameOffTheViewMovesTheViewAndKeepsScrolling) {
  KeyContext context;
  PrepareView(context);
  context.keyMode = 1;
  for (int i = 0; i < 20; ++i) context.ScrollStep(nullptr, -1, 0);
  const int framesBefore = context.framesDrawn;
  // The frame ends at -122, past the left edge, and the key is still held (dx -1). The view is
  // centred on x = 120 - 122 = -2 and a redraw with flag 1 is asked for, no frame is drawn, and
  // the scroll goes on with its offset.
  EXPECT_EQ(context.ScrollEnd(nullptr, -1, 0), 0);
  EXPECT_EQ(context.log, "Centre(-2,160)");
  EXPECT_EQ(context.invalidations, 1);
  EXPECT_EQ(context.lastInvalidateFlag, 1);
  EXPECT_EQ(context.framesDrawn, framesBefore);
  int32_t x = 0;
  int32_t y = 0;
  EXPECT_EQ(context.GetScrollOffset(x, y), 1);
  EXPECT_EQ(x, -122);

  // Inside the view with the key still held nothing happens.
  KeyContext inside;
  PrepareView(inside);
  inside.keyMode = 1;
  for (int i = 0; i < 3; ++i) inside.ScrollStep(nullptr, 1, 0);
  // With the frame still inside the view, a held release does nothing and keeps the offset.
  EXPECT_EQ(inside.ScrollEnd(nullptr, 1, 0), 0);
  EXPECT_EQ(inside.log, "");
  EXPECT_EQ(inside.GetScrollOffset(x, y), 1);
}

TEST(DrawContextKeys, ZoomFrameReleasedTakesTheFrameOffAndEndsScrolling) {
  KeyContext context;
  PrepareView(context);
  context.keyMode = 1;
  for (int i = 0; i < 3; ++i) context.ScrollStep(nullptr, 1, 0);
  EXPECT_EQ(context.framesDrawn, 3);
  // Released (0, 0) in zoom mode: one more frame is drawn to take the frame off the screen. The
  // action at the frame point reaches nothing, as the key table's zoom-mode action at a point
  // shows, and the scroll ends.
  EXPECT_EQ(context.ScrollEnd(nullptr, 0, 0), 0);
  EXPECT_EQ(context.framesDrawn, 4);
  EXPECT_EQ(context.log, "KeyAction(126,160)");
  int32_t x = -1;
  int32_t y = -1;
  EXPECT_EQ(context.GetScrollOffset(x, y), 0);
  EXPECT_EQ(x, 0);
}

// ---- The view operations ----

class DrawContextView : public ::testing::Test {
 protected:
  void SetUp() override { PrepareView(context); }

  // Tilts the shared camera to the scene tilt; m_cameraGuard restores it after the test.
  void CameraOn() { context.SetCamera3D(kSceneCameraTilt); }

  // A valid GPS fix at point with the speed.
  void GiveFix(const jGeoPoint& point, double speedMps) {
    // These flags together with fixState 0 are what GetGpsPosition and CanFollowGps take as a
    // valid fix. The course is fixed at 90 degrees.
    context.gpsRunning.store(1);
    context.gpsValid.store(1);
    context.fixState = 0.0;
    context.lastPosition = point;
    context.speedMps = speedMps;
    context.courseDeg = 90.0;
  }

  CameraGuard m_cameraGuard;
  HeadlessDrawContext context;
};

TEST_F(DrawContextView, AutoZoomScaleWidensBySpeedAndLevel) {
  // The expected values fit the factor 1 + 4 x 0.0144 x speed: 1.576 at 10 m/s and 2.152 at 20
  // m/s. The scale is divided by the factor for the old speed and multiplied by the factor for the
  // new speed, so going from 10 to 0 m/s undoes the widening.
  EXPECT_DOUBLE_EQ(context.AutoZoomScale(10.0, 0.0, 50000.0), 50000.0 * 1.576);
  EXPECT_DOUBLE_EQ(context.AutoZoomScale(0.0, 10.0, 50000.0 * 1.576), 50000.0);
  EXPECT_DOUBLE_EQ(context.AutoZoomScale(20.0, 10.0, 1.576), 1.0 + 4 * 0.0144 * 20.0);
  context.autoZoomLevel = 0;
  // At level 0 speed doesn't change the scale.
  EXPECT_DOUBLE_EQ(context.AutoZoomScale(10.0, 0.0, 50000.0), 50000.0);
}

// Leaving follow stores the scale without the speed widening: 78800 at 10 m/s is 78800 / 1.576 =
// 50000. Following again shows that base widened by the speed, whatever scale was set in between.
// With the GPS port closed nothing is stored, and the scale set in between (200000) stays.
TEST_F(DrawContextView, FollowModeKeepsItsSpeedFreeBaseScale) {
  struct Case {
    const char* label;
    bool camera;
    int portState;
    double storedBase;  // after leaving follow
    double scaleBack;   // after following again
  } cases[] = {
      {"plan view", false, 1, 50000.0, 78800.0},
      {"tilted view: the same base, the tilt shows the flat scale", true, 1, 50000.0, 78800.0},
      {"GPS port closed: nothing", false, 0, 0.0, 200000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HeadlessDrawContext view;
    PrepareView(view);
    if (c.camera) view.SetCamera3D(kSceneCameraTilt);
    view.portState = c.portState;
    view.autoZoomSpeedMps = 10.0;
    view.follow.store(1);
    // Set last, so the scale seen when follow is left is 78800, after the camera and speed
    // settings.
    view.SetScale(78800.0);

    view.SetFollowPosition(0, 0);
    EXPECT_EQ(view.follow.load(), 0);
    EXPECT_NEAR(view.autoZoomBase, c.storedBase, 1e-6);
    view.SetScale(200000.0);
    view.SetFollowPosition(1, 0);
    EXPECT_EQ(view.follow.load(), 1);
    EXPECT_NEAR(view.Scale(), c.scaleBack, 1e-6);
  }
}

// With auto-zoom on and a speed, the zoom steps act on the base 50000 (78800 / 1.576) and go to
// 30000 or 75000, then are shown times 1.576. When standing or with auto-zoom off they act on the
// shown 78800: 50000 in, 125000 out.
TEST_F(DrawContextView, ZoomStepsTheBaseScaleWhileAutoZoomIsOn) {
  struct Case {
    const char* label;
    uint8_t autoZoom;
    double speedMps;
    bool zoomIn;
    double expected;
  } cases[] = {
      // 78800 at 10 m/s is base 50000: one step in is 30000, shown at the same speed.
      {"in, auto-zoom at speed", 1, 10.0, true, 30000.0 * 1.576},
      {"out, auto-zoom at speed", 1, 10.0, false, 75000.0 * 1.576},
      {"in, auto-zoom standing", 1, 0.0, true, 50000.0},
      {"in, auto-zoom off", 0, 10.0, true, 50000.0},
      {"out, auto-zoom off", 0, 10.0, false, 125000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The loop reuses one context, and SetScale puts the starting scale back for each case.
    context.autoZoom = c.autoZoom;
    context.autoZoomSpeedMps = c.speedMps;
    context.follow.store(1);
    context.SetScale(78800.0);
    EXPECT_TRUE(c.zoomIn ? context.ZoomIn() : context.ZoomOut());
    EXPECT_NEAR(context.Scale(), c.expected, 1e-6);
    EXPECT_EQ(context.follow.load(), 1);  // zooming keeps following
  }

  context.autoZoom = 1;
  context.SetScale(78800.0);
  // With the view lock refused, ZoomIn fails and the scale doesn't change.
  context.locks.SetRefuse(HeadlessLocks::kView, true);
  EXPECT_FALSE(context.ZoomIn());
  EXPECT_DOUBLE_EQ(context.Scale(), 78800.0);
}

// Only with the port open does SetAutoZoom take the current GPS speed, and then only with a fix
// and above walking pace (0.4 m/s counts as walking); otherwise it stores 0. With the port closed
// only the on/off flag changes and the earlier 7 m/s stays.
TEST_F(DrawContextView, SetAutoZoomTakesTheGpsSpeedAboveWalkingPace) {
  struct Case {
    const char* label;
    int portState;
    bool fix;
    double speedMps;
    int on;
    double expected;
  } cases[] = {
      {"moving", 1, true, 12.0, 1, 12.0},
      {"walking pace", 1, true, 0.4, 1, 0.0},
      {"no fix", 1, false, 12.0, 1, 0.0},
      {"switched off", 1, true, 12.0, 0, 0.0},
      {"port closed: only the flag", 0, true, 12.0, 1, 7.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HeadlessDrawContext view;
    view.portState = c.portState;
    view.autoZoomSpeedMps = 7.0;
    if (c.fix) {
      view.gpsRunning.store(1);
      view.gpsValid.store(1);
      view.fixState = 0.0;
      view.speedMps = c.speedMps;
    }
    view.SetAutoZoom(c.on);
    EXPECT_EQ(view.autoZoom, c.on);
    EXPECT_DOUBLE_EQ(view.autoZoomSpeedMps, c.expected);
  }
}

// With the orienter on, the followed position sits at row 248, 72 rows (22.5 % of 320) above the
// bottom, in the plan view and in the tilted view alike. With it off the position is in the middle
// row. Following adds no history and keeps the scale.
TEST_F(DrawContextView, FollowPutsThePositionAboveTheBottomWhileTheMapTurns) {
  struct Case {
    const char* label;
    uint8_t orienter;
    bool camera;
    double expectedY;
  } cases[] = {
      // 320 rows: 72 rows (22.5 %) between the position and the bottom edge.
      {"orienter on", 1, false, 248.0},
      {"orienter off: the middle", 0, false, 160.0},
      {"orienter on, tilted view", 1, true, 248.0},
      {"orienter off, tilted view", 0, true, 160.0},
  };
  const jGeoPoint position{55.76 * kRadiansPerDegree, 37.60 * kRadiansPerDegree};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HeadlessDrawContext view;
    PrepareView(view);
    if (c.camera) view.SetCamera3D(kSceneCameraTilt);
    view.orienter = c.orienter;
    EXPECT_TRUE(view.FollowPosition(position.latitude, position.longitude));
    const jPointD at = ScreenOf(view, position);
    EXPECT_NEAR(at.x, 120.0, 1.0);
    EXPECT_NEAR(at.y, c.expectedY, 1.0);
    EXPECT_FALSE(view.HasViewHistory());
    EXPECT_DOUBLE_EQ(view.Scale(), 10000.0);
  }
}

TEST_F(DrawContextView, FollowingWithAFixCentresThePositionAndAsksForARedraw) {
  const jGeoPoint position{55.74 * kRadiansPerDegree, 37.63 * kRadiansPerDegree};
  context.portState = 1;
  // Speed 0, so auto-zoom doesn't widen the scale.
  GiveFix(position, 0.0);
  // With a fix, turning following on moves the view to the position, takes the view and trail
  // locks, and asks for a redraw with flag 1.
  context.SetFollowPosition(1, 0);
  EXPECT_EQ(context.follow.load(), 1);
  const jPointD at = ScreenOf(context, position);
  EXPECT_NEAR(at.x, 120.0, 0.5);
  EXPECT_NEAR(at.y, 248.0, 0.5);
  EXPECT_EQ(context.lastInvalidateFlag, 1);
  EXPECT_GE(context.locks.TimesTaken(HeadlessLocks::kView), 1);
  EXPECT_GE(context.locks.TimesTaken(HeadlessLocks::kTrail), 1);
  EXPECT_FALSE(context.HasViewHistory());

  // Without a fix following is on, but the view stays.
  HeadlessDrawContext noFix;
  PrepareView(noFix);
  noFix.portState = 1;
  // Without a fix the flag is set, but nothing is invalidated and kCentre stays in the middle row.
  noFix.SetFollowPosition(1, 0);
  EXPECT_EQ(noFix.follow.load(), 1);
  EXPECT_EQ(noFix.invalidations, 0);
  const jPointD centre = ScreenOf(noFix, kCentre);
  EXPECT_NEAR(centre.y, 160.0, 0.5);
}

// Each operation that moves the view turns following off. Setting the scale, zooming and turning
// keep it on. Each case runs in both the plan view and the tilted view.
TEST_F(DrawContextView, MovingTheViewStopsFollowingZoomingAndTurningDoNot) {
  struct Case {
    const char* label;
    bool (*move)(jDrawContext&);
    uint8_t followAfter;
  } cases[] = {
      {"pan left", [](jDrawContext& c) { return c.PanLeft(); }, 0},
      {"pan down", [](jDrawContext& c) { return c.PanDown(); }, 0},
      {"centre a map point",
       [](jDrawContext& c) {
         return c.CenterOnMapPoint(55.7 * kRadiansPerDegree, 37.5 * kRadiansPerDegree);
       },
       0},
      {"centre a pixel", [](jDrawContext& c) { return c.CenterOnScreenPoint(10, 10); }, 0},
      {"zoom to a pixel box",
       [](jDrawContext& c) { return c.ZoomToScreenRect(10, 10, 130, 170, 1.0); }, 0},
      {"zoom to a box",
       [](jDrawContext& c) {
         return c.ZoomToRect(55.7 * kRadiansPerDegree, 37.5 * kRadiansPerDegree,
                             55.8 * kRadiansPerDegree, 37.7 * kRadiansPerDegree, 1.0);
       },
       0},
      {"set scale", [](jDrawContext& c) { return c.SetScale(20000.0); }, 1},
      {"zoom in", [](jDrawContext& c) { return c.ZoomIn(); }, 1},
      {"turn", [](jDrawContext& c) { return c.SetRotation(120, 160, 0.5); }, 1},
  };
  for (bool camera : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (camera ? ", tilted" : ", plan"));
      HeadlessDrawContext view;
      PrepareView(view);
      if (camera) view.SetCamera3D(kSceneCameraTilt);
      view.follow.store(1);
      EXPECT_TRUE(c.move(view));
      EXPECT_EQ(view.follow.load(), c.followAfter);
    }
  }
}

// kViewPerspectiveFollowing turns the camera on only while following and off again when following
// stops; the scale stays 10000 throughout. An unknown mode such as 9 leaves viewMode as it was.
TEST_F(DrawContextView, ViewModeTwoTiltsTheViewOnlyWhileFollowing) {
  context.portState = 1;
  context.SetViewMode(kViewPerspectiveFollowing);
  EXPECT_FALSE(context.CameraOn());
  EXPECT_EQ(context.viewMode, kViewPerspectiveFollowing);

  // The tilt keeps the driver's scale.
  context.SetFollowPosition(1, 0);
  EXPECT_TRUE(context.CameraOn());
  EXPECT_DOUBLE_EQ(context.Scale(), 10000.0);
  context.SetFollowPosition(0, 0);
  EXPECT_FALSE(context.CameraOn());
  EXPECT_DOUBLE_EQ(context.Scale(), 10000.0);

  context.SetViewMode(kViewPerspective);
  EXPECT_TRUE(context.CameraOn());
  context.SetViewMode(9);  // not a mode
  EXPECT_EQ(context.viewMode, kViewPerspective);
  context.SetViewMode(kViewPlan);
  EXPECT_FALSE(context.CameraOn());
  EXPECT_DOUBLE_EQ(context.Scale(), 10000.0);
}

// The box's share of the view times the factor gives the new scale. A 2-pixel box gives about
// 10000 x 3 / 240 = 125, below the 1:1000 floor. The full view times 2e5 gives 2e9, above 1:1e9.
// Half the view gives 5000. A refused box must leave scale, follow, the top-left point and the
// history unchanged.
TEST_F(DrawContextView, ZoomToScreenRectRefusesScalesBeyondTheLimits) {
  struct Case {
    const char* label;
    bool camera;
    int32_t x1, y1, x2, y2;
    double factor;
    bool changes;
  } cases[] = {
      {"plan: a 2-pixel box would go below 1:1000", false, 10, 10, 12, 12, 1.0, false},
      {"plan: an empty box", false, 50, 50, 50, 50, 1.0, false},
      {"plan: a factor past 1:1e9", false, 0, 0, 239, 319, 2e5, false},
      {"plan: half the view", false, 0, 0, 119, 159, 1.0, true},
      {"tilted: a 1-pixel box", true, 100, 100, 101, 101, 1.0, false},
      {"tilted: a factor past 1:1e9", true, 0, 0, 239, 319, 2e5, false},
      {"tilted: corners in any order", true, 200, 300, 40, 60, 1.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HeadlessDrawContext view;
    PrepareView(view);
    if (c.camera) view.SetCamera3D(kSceneCameraTilt);
    view.follow.store(1);
    const jGeoPoint topLeft = GeoOf(view, 0, 0);
    EXPECT_EQ(view.ZoomToScreenRect(c.x1, c.y1, c.x2, c.y2, c.factor), c.changes);
    if (c.changes) {
      EXPECT_EQ(view.follow.load(), 0);
      EXPECT_LT(view.Scale(), 10000.0);
      continue;
    }
    EXPECT_EQ(view.follow.load(), 1);
    EXPECT_DOUBLE_EQ(view.Scale(), 10000.0);
    const jGeoPoint now = GeoOf(view, 0, 0);
    EXPECT_DOUBLE_EQ(now.latitude, topLeft.latitude);
    EXPECT_DOUBLE_EQ(now.longitude, topLeft.longitude);
    EXPECT_FALSE(view.HasViewHistory());
  }
}

// The point under the box's middle (120, 200) must end up at the view centre at the new scale.
TEST_F(DrawContextView, TiltedZoomToScreenRectCentresTheBoxAtTheNewScale) {
  CameraOn();
  const jGeoPoint boxCentre = GeoOf(context, 120, 200);
  EXPECT_TRUE(context.ZoomToScreenRect(60, 120, 180, 280, 1.0));
  // max(120 / 240, 160 / 320) of the old scale.
  EXPECT_NEAR(context.Scale(), 5000.0, 1e-6);
  const jPointD at = ScreenOf(context, boxCentre);
  EXPECT_NEAR(at.x, 120.0, 1.0);
  EXPECT_NEAR(at.y, 160.0, 1.0);
}

// Fits a box around kCentre in a tilted view of either orientation and checks where the four
// corners land on the screen. The fit moves the view, so it stops following.
TEST_F(DrawContextView, TiltedZoomToRectFitsTheBoxOnTheTiltedScreen) {
  struct Case {
    const char* label;
    int32_t width;
    int32_t height;
    double halfLatDeg;
    double halfLonDeg;
  } cases[] = {
      {"portrait view, square box", 240, 320, 0.01, 0.018},
      {"portrait view, wide box", 240, 320, 0.004, 0.05},
      {"portrait view, tall box", 240, 320, 0.05, 0.01},
      {"landscape view, tall box", 320, 240, 0.03, 0.02},
      {"landscape view, wide box", 320, 240, 0.005, 0.04},
      // Wider than tall, but fitting its width would push its height out of the view.
      {"landscape view, nearly square box", 320, 240, 0.01, 0.019},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HeadlessDrawContext view;
    PrepareView(view, c.width, c.height);
    view.SetCamera3D(kSceneCameraTilt);
    view.follow.store(1);
    const double lat1 = kCentre.latitude - c.halfLatDeg * kRadiansPerDegree;
    const double lat2 = kCentre.latitude + c.halfLatDeg * kRadiansPerDegree;
    const double lon1 = kCentre.longitude - c.halfLonDeg * kRadiansPerDegree;
    const double lon2 = kCentre.longitude + c.halfLonDeg * kRadiansPerDegree;
    EXPECT_TRUE(view.ZoomToRect(lat1, lon1, lat2, lon2, 1.0));
    EXPECT_EQ(view.follow.load(), 0);

    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const jGeoPoint& corner :
         {jGeoPoint{lat1, lon1}, jGeoPoint{lat1, lon2}, jGeoPoint{lat2, lon2}, jGeoPoint{lat2, lon1}}) {
      const jPointD at = ScreenOf(view, corner);
      minX = std::min(minX, at.x);
      maxX = std::max(maxX, at.x);
      minY = std::min(minY, at.y);
      maxY = std::max(maxY, at.y);
    }
    // The last pixel index, since the view runs from 0 to size - 1.
    const double width = c.width - 1.0;
    const double height = c.height - 1.0;
    // Inside the view (the fit stops within 1 %), touching it on one side pair...
    const double slackX = 0.015 * width + 1.0;
    const double slackY = 0.015 * height + 1.0;
    EXPECT_GE(minX, -slackX);
    EXPECT_LE(maxX, width + slackX);
    EXPECT_GE(minY, -slackY);
    EXPECT_LE(maxY, height + slackY);
    // The box must fill at least 97 % of the view on one axis, so a fit that is too small fails.
    EXPECT_TRUE(maxX - minX >= 0.97 * width || maxY - minY >= 0.97 * height)
        << "box " << maxX - minX << " x " << maxY - minY;
    // ... with its near edge on the bottom of the view.
    EXPECT_NEAR(maxY, height, slackY);

    // One history entry: going back restores the scale the fit started from.
    EXPECT_TRUE(view.ViewBack());
    EXPECT_DOUBLE_EQ(view.Scale(), 10000.0);
    EXPECT_FALSE(view.HasViewHistory());
  }
}

// In the tilted view pans and scale changes work along the bottom edge. Left and right move an
// edge pixel of the bottom row to the bottom middle. Up brings row 159 down to the bottom. Down
// moves the bottom row up to row 160. SetScale keeps the point under the bottom middle where it
// is.
TEST_F(DrawContextView, TiltedPansAndScaleMoveAboutTheBottomEdge) {
  struct Case {
    const char* label;
    bool (*move)(jDrawContext&);
    jPointD from;
    jPointD to;
  } cases[] = {
      {"pan left", [](jDrawContext& c) { return c.PanLeft(); }, {0, 319}, {120, 319}},
      {"pan right", [](jDrawContext& c) { return c.PanRight(); }, {239, 319}, {120, 319}},
      {"pan up", [](jDrawContext& c) { return c.PanUp(); }, {120, 159}, {120, 319}},
      {"pan down", [](jDrawContext& c) { return c.PanDown(); }, {120, 319}, {120, 160}},
      {"set scale keeps the bottom middle", [](jDrawContext& c) { return c.SetScale(25000.0); },
       {120, 319}, {120, 319}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HeadlessDrawContext view;
    PrepareView(view);
    view.SetCamera3D(kSceneCameraTilt);
    const jGeoPoint point = GeoOf(view, c.from.x, c.from.y);
    EXPECT_TRUE(c.move(view));
    const jPointD at = ScreenOf(view, point);
    EXPECT_NEAR(at.x, c.to.x, 1.0);
    EXPECT_NEAR(at.y, c.to.y, 1.0);
  }
}

// With a horizon at row 100, a tap at row 50 above it is not centred as it is. The point that
// comes to the centre is the one under (120, 120), below the horizon.
TEST_F(DrawContextView, TiltedTapNearTheHorizonIsCentredFromBelowIt) {
  CameraOn();
  context.horizonFlag = 1;
  context.horizonRow = 100;
  const jGeoPoint below = GeoOf(context, 120, 120);
  EXPECT_TRUE(context.CenterOnScreenPoint(120, 50));
  const jPointD at = ScreenOf(context, below);
  EXPECT_NEAR(at.x, 120.0, 1.0);
  EXPECT_NEAR(at.y, 160.0, 1.0);
}

TEST_F(DrawContextView, RotationIsKeptAndTurnedBackWhenTheMapStopsTurning) {
  // Turning about the view centre (120, 160) keeps kCentre in place. 0.5 radians shows as 29 whole
  // degrees on the projection.
  EXPECT_TRUE(context.SetRotation(120, 160, 0.5));
  EXPECT_DOUBLE_EQ(context.GetRotation(), 0.5);
  EXPECT_EQ(context.ViewProjection().RotationDegrees(), 29);
  const jPointD centre = ScreenOf(context, kCentre);
  EXPECT_NEAR(centre.x, 120.0, 0.5);
  EXPECT_NEAR(centre.y, 160.0, 0.5);

  context.orienter = 1;
  context.SetViewChanged(false);
  // Switching turning off also clears the orienter, sets the rotation back to zero and marks the
  // view changed.
  context.SetRotateMode(0);
  EXPECT_EQ(context.orienter, 0);
  EXPECT_TRUE(context.ViewChanged());
  EXPECT_DOUBLE_EQ(context.GetRotation(), 0.0);
  EXPECT_EQ(context.ViewProjection().RotationDegrees(), 0);
}

TEST_F(DrawContextView, ScaledUnitIsCappedByTheDepthLimitInTheTiltedView) {
  jPerspective::Instance().SetDepthLimit(3.4);
  // With the camera tilted, the depth limit of 3.4 set here brings the unit down to 3 pixels.
  EXPECT_EQ(context.ScaledUnit(), 6);  // 1.5 mm at 4 pixels per mm
  CameraOn();
  EXPECT_EQ(context.ScaledUnit(), 3);
}

// ---- One drawing pass ----

TEST_F(DrawContextView, PlanDrawingRectIsTheViewRectForThePass) {
  const jGeoBox extent = context.GetViewExtent();
  // In the plan view the pass rect becomes the view rect, with no horizon, and the geo extent
  // doesn't change.
  context.SetDrawingRect(0, 0, 239, 319);
  jBox rect = context.GetViewRect();
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.bottom, 319);
  EXPECT_EQ(context.horizonFlag, 0);
  EXPECT_DOUBLE_EQ(context.GetViewExtent().north, extent.north);

  jBox out;
  // EndDrawingRect copies the pass rect out and marks the pass over by setting drawingRect to -1.
  // The view rect goes back to the whole view.
  context.EndDrawingRect(&out);
  EXPECT_EQ(out.right, 239);
  EXPECT_EQ(context.drawingRect.left, -1);
  EXPECT_EQ(context.drawingRect.bottom, -1);
  context.EndDrawingRect(nullptr);  // harmless without a pass
  rect = context.GetViewRect();
  EXPECT_EQ(rect.right, 239);
  EXPECT_EQ(rect.bottom, 319);
}

// A tilted pass widens the extent to what the camera sees. EndDrawingRect must restore the extent
// and the rect, or later plan conversions would use the pass's area.
TEST_F(DrawContextView, TiltedPassFetchesThePlaneAreaInSightAndPutsTheViewBack) {
  CameraOn();
  const jGeoBox extent = context.GetViewExtent();
  context.SetDrawingRect(0, 0, 239, 319);
  // The top of the tilted screen shows plane rows above the view and wider than it.
  const jGeoBox during = context.GetViewExtent();
  EXPECT_GT(during.north, extent.north);
  EXPECT_LT(during.west, extent.west);
  EXPECT_GT(during.east, extent.east);
  EXPECT_EQ(context.horizonFlag, 0);  // this camera sees no horizon
  EXPECT_EQ(context.GetViewRect().top, 0);

  context.EndDrawingRect(nullptr);
  const jBox rect = context.GetViewRect();
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 239);
  EXPECT_EQ(rect.bottom, 319);
  EXPECT_DOUBLE_EQ(context.GetViewExtent().north, extent.north);
  EXPECT_DOUBLE_EQ(context.GetViewExtent().west, extent.west);
}

TEST_F(DrawContextView, SteepCameraDrawsTheMapFromTheHorizonRowDown) {
  // Tilt 78 + 3.2 x 320 / 240, a wide field of view: the ground is drawn from six sevenths of the
  // way between the bottom row and the horizon (row 320 - D tan t) down.
  jPerspective& camera = jPerspective::Instance();
  ASSERT_EQ(camera.SetTilt(78.0), 1);
  ASSERT_EQ(camera.SetFieldOfView(80.0), 1);
  CameraOn();
  // The expected horizon row, computed from the camera's own values. It must be on the screen for
  // the check to mean anything.
  const double horizon = camera.CentreY() - 1.0 / 7.0 -
                         6.0 / 7.0 * camera.DistanceSinTilt() / camera.CosTilt();
  ASSERT_GT(horizon, 0.0);

  context.SetDrawingRect(0, 0, 239, 319);
  EXPECT_EQ(context.horizonFlag, 1);
  // The context rounds the horizon row up, so the first drawn row is on or below the horizon.
  EXPECT_EQ(context.horizonRow, static_cast<int32_t>(std::ceil(horizon)));
  EXPECT_EQ(context.GetViewRect().top, context.horizonRow);
  // Every row from the horizon down has a plane point, and it lies in the fetched area.
  const jPixelBox box = context.ViewProjection().GetPixelBox();
  double x = 0.0;
  double y = 0.0;
  // ScreenToMap3D returns 1 when the row has a point on the plane. That point must not lie before
  // the pixel box the pass fetched.
  ASSERT_EQ(context.ScreenToMap3D(0, context.horizonRow, x, y), 1);
  EXPECT_GE(x, box.x0 - 1e-6);
  EXPECT_GE(y, box.y0 - 1e-6);
  context.EndDrawingRect(nullptr);
  EXPECT_EQ(context.GetViewRect().top, 0);
}

// Screen to geo and back must come out within 0.1 pixel at the corners and at a pixel with a
// fraction, in both the plan and the tilted view.
TEST(TiltedView, ConversionsRoundTripThroughTheCamera) {
  CameraGuard guard;
  HeadlessDrawContext view;
  PrepareView(view);
  for (bool camera : {false, true}) {
    SCOPED_TRACE(camera ? "tilted" : "plan");
    view.SetCamera3D(camera ? kSceneCameraTilt : 0.0);
    for (const jPointD pixel : {jPointD{0, 0}, jPointD{239, 319}, jPointD{37.5, 201.25}}) {
      const jGeoPoint point = GeoOf(view, pixel.x, pixel.y);
      const jPointD back = ScreenOf(view, point);
      // The inverse projection iterates to a tenth of a pixel.
      EXPECT_NEAR(back.x, pixel.x, 0.1);
      EXPECT_NEAR(back.y, pixel.y, 0.1);
    }
  }
}

// ---- The 3D library's view (the stub library in the program's binding) ----

class DrawContextScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stub must be loadable, and its call counts start at zero for every test.
    ASSERT_TRUE(m_stub.Ready());
    m_stub.Reset();
    PrepareView(context);
  }
  // Unloading after each test means later tests see no library unless they load it.
  void TearDown() override { Scene3DLibrary::Instance().Unload(); }

  void LoadLibrary() {
    Scene3DLibrary& library = Scene3DLibrary::Instance();
    ASSERT_TRUE(library.Load(stubtest::CompleteStubPath()));
    ASSERT_EQ(library.Initialize(nullptr, 1, 45.0f), 1);
    // Reset again after Initialize, so the counts below hold only the calls made by the pass.
    m_stub.Reset();
  }

  CameraGuard m_cameraGuard;
  stubtest::StubControl m_stub{stubtest::CompleteStubPath()};
  HeadlessDrawContext context;
};

TEST_F(DrawContextScene, WithoutTheLibraryTheSceneOperationsDoNothing) {
  Scene3DLibrary::Instance().Unload();
  context.scene3DView = 1;
  context.SetCamera3D(kSceneCameraTilt);
  // Without the library the scene operations report 0, the clip is the whole view, and mmPerPixelX
  // stays 0.
  EXPECT_EQ(context.UpdateScreenScale(240, 320), 0);
  const jBox clip = context.SyncSceneClip();
  EXPECT_EQ(clip.right, 239);
  EXPECT_EQ(clip.bottom, 319);
  EXPECT_DOUBLE_EQ(context.mmPerPixelX, 0.0);
}

TEST_F(DrawContextScene, LibraryViewTakesTheSceneClipAndHorizon) {
  LoadLibrary();
  context.scene3DView = 1;
  context.SetCamera3D(kSceneCameraTilt);
  context.SetDrawingRect(0, 0, 239, 319);

  // Projection, then a second one corrected by where the library put the bottom middle.
  EXPECT_EQ(m_stub.Calls("SetProjection"), 2);
  EXPECT_EQ(m_stub.Calls("UnitToGeo"), 1);
  EXPECT_EQ(m_stub.Calls("GetClipGeoArea"), 2);
  EXPECT_EQ(m_stub.Calls("SetClipUnits"), 2);
  // 0.25 mm per pixel, the same 4 pixels per mm the ScaledUnit test uses.
  EXPECT_DOUBLE_EQ(context.mmPerPixelX, 0.25);
  // The stub's horizon is at 42.5.
  EXPECT_EQ(context.horizonRow, 42);
  EXPECT_EQ(context.horizonFlag, 1);
  EXPECT_EQ(context.GetViewRect().top, 42);
  // The fetched area is the stub's clip area: longitude 1..3, latitude 2..4 degrees.
  const jGeoBox area = context.GetViewExtent();
  EXPECT_NEAR(area.west, 1.0 * kRadiansPerDegree, 1e-6);
  EXPECT_NEAR(area.east, 3.0 * kRadiansPerDegree, 1e-6);
  EXPECT_NEAR(area.south, 2.0 * kRadiansPerDegree, 1e-6);
  EXPECT_NEAR(area.north, 4.0 * kRadiansPerDegree, 1e-6);

  context.EndDrawingRect(nullptr);
  const jBox rect = context.GetViewRect();
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 239);
  EXPECT_EQ(rect.bottom, 319);
}

TEST_F(DrawContextScene, RefusedProjectionFallsBackToTheOwnHorizonClip) {
  LoadLibrary();
  // The stub is set to refuse the projection. The pass then makes one SetProjection call, asks for
  // no clip area, sets no horizon, and falls back to the context's own widened tilted extent.
  m_stub.SetResults(1, 0, 1);
  context.scene3DView = 1;
  context.SetCamera3D(kSceneCameraTilt);
  const jGeoBox extent = context.GetViewExtent();
  context.SetDrawingRect(0, 0, 239, 319);
  EXPECT_EQ(m_stub.Calls("SetProjection"), 1);
  EXPECT_EQ(m_stub.Calls("GetClipGeoArea"), 0);
  EXPECT_EQ(context.horizonFlag, 0);
  EXPECT_GT(context.GetViewExtent().north, extent.north);
  context.EndDrawingRect(nullptr);
}

TEST_F(DrawContextScene, TheLibraryTurnsTheSceneAndThePlaneStaysNorthUp) {
  LoadLibrary();
  context.scene3DView = 1;
  context.SetCamera3D(kSceneCameraTilt);
  // Turned about the bottom middle by 30 degrees while the library is loaded and the camera is on.
  EXPECT_TRUE(context.SetRotation(120, 319, 30.0 * kRadiansPerDegree));
  EXPECT_EQ(context.ViewProjection().RotationDegrees(), 30);

  // The pass hands the turn to the library.
  context.SetDrawingRect(0, 0, 239, 319);
  // During the pass the library does the turning, so the plane projection is north-up while
  // GetRotation keeps the 30 degrees.
  EXPECT_EQ(context.ViewProjection().RotationDegrees(), 0);
  EXPECT_DOUBLE_EQ(context.GetRotation(), 30.0 * kRadiansPerDegree);
  context.EndDrawingRect(nullptr);

  EXPECT_TRUE(context.SetRotation(120, 160, 45.0 * kRadiansPerDegree));
  // Setting the same angle again reports no change.
  EXPECT_FALSE(context.SetRotation(120, 160, 45.0 * kRadiansPerDegree));
  EXPECT_EQ(context.ViewProjection().RotationDegrees(), 0);
  EXPECT_DOUBLE_EQ(context.GetRotation(), 45.0 * kRadiansPerDegree);

  // Leaving the tilted view puts the kept turn back on the plane.
  context.ToggleScene3DScale();
  EXPECT_FALSE(context.CameraOn());
  EXPECT_EQ(context.ViewProjection().RotationDegrees(), 45);
}

// ---- Maps, GPS state ----

// Adds a map whose coverage is the square of half-size halfDeg around (latDeg, lonDeg).
jMapTableEntry* AddSquareMap(jDrawContext& context, const char16_t* path, int32_t scale,
                             double latDeg, double lonDeg, double halfDeg, bool withMapSet) {
  jMapTable& table = context.MapTable();
  jMapTableEntry* entry = table.AddEntry();
  if (entry == nullptr) return nullptr;
  EXPECT_TRUE(entry->SetPath(path));
  entry->preference = scale;
  if (withMapSet) entry->SetMapSet(new jChartSet(&context));
  const int32_t south = RadiansToTenths((latDeg - halfDeg) * kRadiansPerDegree);
  const int32_t north = RadiansToTenths((latDeg + halfDeg) * kRadiansPerDegree);
  const int32_t west = RadiansToTenths((lonDeg - halfDeg) * kRadiansPerDegree);
  const int32_t east = RadiansToTenths((lonDeg + halfDeg) * kRadiansPerDegree);
  const jPoint ring[5] = {{south, west}, {north, west}, {north, east}, {south, east}, {south, west}};
  entry->points = static_cast<jPoint*>(jAlloc(sizeof(ring), __FILE__, __LINE__));
  if (entry->points == nullptr) return nullptr;
  std::memcpy(entry->points, ring, sizeof(ring));
  entry->pointCount = 5;
  entry->minLat = south;
  entry->maxLat = north;
  entry->minLon = west;
  entry->maxLon = east;
  return entry;
}

// The city maps (1:10000) cover the centre, and the later one, index 2, wins. The 1:1000 map
// covers everything but has no map set and is never chosen. At 56.5 degrees only the region map
// covers the point, and at 60 degrees nothing does (-1).
TEST_F(DrawContextView, FindMapAtPrefersTheSmallestScaleAndTheLaterOfEqualOnes) {
  ASSERT_NE(AddSquareMap(context, u"/maps/region.dcm", 50000, 55.75, 37.6, 1.0, true), nullptr);
  ASSERT_NE(AddSquareMap(context, u"/maps/city-a.dcm", 10000, 55.75, 37.6, 0.1, true), nullptr);
  ASSERT_NE(AddSquareMap(context, u"/maps/city-b.dcm", 10000, 55.75, 37.6, 0.1, true), nullptr);
  ASSERT_NE(AddSquareMap(context, u"/maps/closed.dcm", 1000, 55.75, 37.6, 1.0, false), nullptr);
  struct Case {
    const char* label;
    double latDeg;
    double lonDeg;
    int32_t index;
  } cases[] = {
      {"in the city", 55.75, 37.6, 2},
      {"in the region only", 56.5, 37.6, 0},
      {"outside every map", 60.0, 37.6, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(context.FindMapAt(c.latDeg * kRadiansPerDegree, c.lonDeg * kRadiansPerDegree),
              c.index);
  }

  // GetMapName returns the path of the entry that holds the given set, whichever map is current.
  // For null, or for a set no entry holds, it returns nullptr.
  const jChartSet* city = jChartSet::Of(context.MapTable().Entry(1)->MapSet());
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(std::u16string(context.GetMapName(city)), u"/maps/city-a.dcm");
  context.MapTable().current = 0;
  EXPECT_EQ(std::u16string(context.GetMapName(city)), u"/maps/city-a.dcm");
  EXPECT_EQ(context.GetMapName(nullptr), nullptr);
  jChartSet stranger(&context);
  EXPECT_EQ(context.GetMapName(&stranger), nullptr);
}

// Turning current-chart-only on puts it in force only when a route with more than one step is
// being followed; otherwise it is only marked as requested. Turning it off always returns to all
// charts. A redraw is asked for only when the drawing actually goes from all charts to only the
// current one or back.
TEST_F(DrawContextView, CurrentChartOnlyIsInForceWhileARouteIsFollowed) {
  jMapTableEntry* entry = AddSquareMap(context, u"/maps/city.dcm", 10000, 55.75, 37.6, 0.1, true);
  ASSERT_NE(entry, nullptr);
  context.MapTable().current = 0;
  jRouter& router = entry->MapSet()->router;
  struct Case {
    const char* label;
    int on;
    int32_t steps;
    uint8_t follow;
    uint8_t before;
    uint8_t after;
    bool redraw;
  } cases[] = {
      {"on without a route", 1, 0, 1, kDrawAllCharts, kDrawCurrentChartRequested, false},
      {"on with a followed route", 1, 3, 1, kDrawAllCharts, kDrawCurrentChartOnly, true},
      {"on with a route not followed", 1, 3, 0, kDrawAllCharts, kDrawCurrentChartRequested, false},
      {"on with a one-step route", 1, 1, 1, kDrawAllCharts, kDrawCurrentChartRequested, false},
      {"off while in force", 0, 3, 1, kDrawCurrentChartOnly, kDrawAllCharts, true},
      {"off while requested", 0, 0, 0, kDrawCurrentChartRequested, kDrawAllCharts, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // pathCount says whether the router holds a route at all, stepCount how many steps it has.
    router.pathCount = c.steps > 0 ? 1 : 0;
    router.stepCount = c.steps;
    context.follow.store(c.follow);
    context.drawingMode = c.before;
    context.SetViewChanged(false);
    context.SetCurrentChartOnly(c.on);
    EXPECT_EQ(context.drawingMode, c.after);
    EXPECT_EQ(context.ViewChanged(), c.redraw);
  }
  // The router belongs to the fixture's map entry; its route is cleared again so no later code
  // sees the fake steps.
  router.pathCount = 0;
  router.stepCount = 0;
}

// Only when the GPS is running, valid and has a fix (fixState 0 or above; 2.5 still counts) does
// GetGpsPosition fill position, course and speed. Otherwise the outputs stay as given. In every
// case it takes the trail lock once and releases it.
TEST_F(DrawContextView, GpsPositionOnlyWithARunningValidFix) {
  struct Case {
    const char* label;
    uint8_t running;
    uint8_t valid;
    double fixState;
    int result;
  } cases[] = {
      {"fix", 1, 1, 0.0, 1},
      {"fix with a dilution", 1, 1, 2.5, 1},
      {"GPS not running", 0, 1, 0.0, 0},
      {"position not valid", 1, 0, 0.0, 0},
      {"no fix", 1, 1, -1.0, 0},
      {"no signal", 1, 1, -1.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HeadlessDrawContext view;
    view.gpsRunning.store(c.running);
    view.gpsValid.store(c.valid);
    view.fixState = c.fixState;
    view.lastPosition = kCentre;
    view.courseDeg = 45.0;
    view.speedMps = 3.0;
    jGeoPoint position{1.0, 2.0};
    double course = -1.0;
    double speed = -1.0;
    EXPECT_EQ(view.GetGpsPosition(&position, &course, &speed), c.result);
    EXPECT_EQ(view.locks.TimesTaken(HeadlessLocks::kTrail), 1);
    EXPECT_EQ(view.locks.Depth(HeadlessLocks::kTrail), 0);
    EXPECT_EQ(position.latitude, c.result ? kCentre.latitude : 1.0);
    EXPECT_EQ(course, c.result ? 45.0 : -1.0);
    EXPECT_EQ(speed, c.result ? 3.0 : -1.0);
  }
}

TEST_F(DrawContextView, FixStateAndWhetherTheViewCanFollow) {
  struct Case {
    double fixState;
    int expected;
  } states[] = {{-3.0, 2}, {-1.5, 2}, {-1.0, 1}, {-0.5, 1}, {0.0, 0}, {2.5, 0}};
  // The fix-state codes in this table: -1.5 and below give 2, -1 and -0.5 give 1, 0 and above give
  // 0.
  for (const Case& c : states) {
    context.fixState = c.fixState;
    EXPECT_EQ(context.GetFixState(), c.expected) << c.fixState;
  }

  struct FollowCase {
    const char* label;
    int portState;
    uint8_t busy;
    double fixState;
    int result;
  } cases[] = {
      {"port open, idle, fix", 1, 0, 0.0, 1},
      {"replay, idle, fix", 2, 0, 1.0, 1},
      {"port closed", 0, 0, 0.0, 0},
      {"busy drawing", 1, 1, 0.0, 0},
      {"no fix", 1, 0, -1.0, 0},
  };
  for (const FollowCase& c : cases) {
    SCOPED_TRACE(c.label);
    context.portState = c.portState;
    context.busy.store(c.busy);
    context.fixState = c.fixState;
    EXPECT_EQ(context.CanFollowGps(), c.result);
  }
}

TEST_F(DrawContextView, ResetGpsStateForgetsTheFixAndTheGuidanceProgress) {
  jMapTableEntry* entry = AddSquareMap(context, u"/maps/city.dcm", 10000, 55.75, 37.6, 0.1, true);
  ASSERT_NE(entry, nullptr);
  context.MapTable().current = 0;
  jRouter& router = entry->MapSet()->router;
  router.stepCount = 4;
  router.currentStep = 2;
  router.firstStep = 0;

  context.portState = 1;
  GiveFix(kCentre, 14.0);
  context.guidanceFixState = 0.5;
  context.guidanceCourseDeg = 10.0;
  context.autoZoomSpeedMps = 14.0;
  context.follow.store(1);
  context.remainingDistanceM = 1200;
  context.remainingTimeS = 90;
  context.routeLine.maneuverCode = 45;
  context.routeLine.maneuverPoint = 3;
  context.routeLine.distanceToManeuverM = 150;

  // Clears the fix, course, speeds, following, the manoeuvre on the route line and the remaining
  // distance and time, and empties the current map's route steps (currentStep -1). The route lock
  // must be released again afterwards.
  context.ResetGpsState();
  EXPECT_EQ(context.fixState, kFixStateNotStarted);
  EXPECT_EQ(context.guidanceFixState, kFixStateNotStarted);
  EXPECT_EQ(context.courseDeg, kUnsetCourse);
  EXPECT_EQ(context.guidanceCourseDeg, kUnsetCourse);
  EXPECT_EQ(context.speedMps, 0.0);
  EXPECT_EQ(context.autoZoomSpeedMps, 0.0);
  EXPECT_EQ(context.gpsValid.load(), 0);
  EXPECT_EQ(context.follow.load(), 0);
  EXPECT_EQ(context.routeLine.maneuverCode, kManeuverOffRoute);
  EXPECT_EQ(static_cast<uint16_t>(context.routeLine.maneuverCode), 58336);
  EXPECT_EQ(context.routeLine.maneuverPoint, -1);
  EXPECT_EQ(context.routeLine.distanceToManeuverM, -1);
  EXPECT_EQ(context.remainingDistanceM, 0);
  EXPECT_EQ(context.remainingTimeS, 0);
  EXPECT_EQ(router.stepCount, 0);
  EXPECT_EQ(router.currentStep, -1);
  EXPECT_EQ(context.locks.Depth(HeadlessLocks::kRoute), 0);
}

TEST_F(DrawContextView, RedrawRequestsAndRefresh) {
  context.SetViewChanged(false);
  // Marks the view changed, stores the overlay flags and invalidates with flag 1.
  context.RequestRedraw(5);
  EXPECT_TRUE(context.ViewChanged());
  EXPECT_EQ(context.graphOverlayFlags, 5u);
  EXPECT_EQ(context.lastInvalidateFlag, 1);

  context.follow.store(1);
  // RefreshView stops following and releases the view lock.
  context.RefreshView();
  EXPECT_EQ(context.follow.load(), 0);
  EXPECT_EQ(context.locks.Depth(HeadlessLocks::kView), 0);

  context.follow.store(1);
  context.locks.SetRefuse(HeadlessLocks::kView, true);
  // With the view lock refused, RefreshView does nothing and following stays on.
  context.RefreshView();
  EXPECT_EQ(context.follow.load(), 1);
}

}  // namespace
