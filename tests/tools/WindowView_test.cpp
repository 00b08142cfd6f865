// The render tool's window loop on the headless display: the --window options, frames on redraw
// requests, the pointer dragging the map, the zoom keys and the ways out.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/jContextLock.h"
#include "engine/gps/jGPSContext.h"
#include "platform/DebugOutput.h"
#include "platform/File.h"
#include "platform/fw/HeadlessDisplay.h"
#include "platform/fw/VirtualKeys.h"
#include "tests/support/DemoCityFolder.h"
#include "tests/support/TempFolder.h"
#include "tools/mapgen/CityFrame.h"
#include "tools/render/ReplayTrack.h"
#include "tools/render/WindowView.h"

namespace {

using namespace platform::fw;

TEST(WindowOptions, CommandLine) {
  struct Case {
    const char* label;
    std::vector<std::string> extra;
    bool ok;
    uint32_t frames;
  };
  const Case cases[] = {
      {"window without --out", {"--window"}, true, 0},
      {"frame limit", {"--window", "--window-frames", "3"}, true, 3},
      {"no frames", {"--window", "--window-frames", "0"}, false, 0},
      {"part of a frame", {"--window", "--window-frames", "2.5"}, false, 0},
      {"frames without a value", {"--window", "--window-frames"}, false, 0},
      {"neither window nor --out", {}, false, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--folder", "f", "--map", "m", "--lat", "1", "--lon", "2"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    render::RenderOptions options;
    std::string error;
    ASSERT_EQ(render::ParseRenderOptions(args, options, error), c.ok) << c.label << ": " << error;
    if (c.ok) {
      EXPECT_TRUE(options.window) << c.label;
      EXPECT_EQ(options.windowFrames, c.frames) << c.label;
    }
  }
}

TEST(WindowOptions, GpsSources) {
  struct Case {
    const char* label;
    std::vector<std::string> extra;
    bool ok;
  };
  const Case cases[] = {
      {"a device", {"--window", "--gps", "/dev/ttyUSB0"}, true},
      {"a simulated drive", {"--window", "--simulate", "55.75,37.62,90,12.5"}, true},
      {"a replayed track", {"--window", "--replay", "track.txt"}, true},
      {"a source without the window", {"--out", "o.bmp", "--gps", "/dev/ttyUSB0"}, false},
      {"two sources", {"--window", "--gps", "/dev/x", "--replay", "t.txt"}, false},
      {"three values", {"--window", "--simulate", "55.75,37.62,90"}, false},
      {"five values", {"--window", "--simulate", "55.75,37.62,90,1,2"}, false},
      {"not a number", {"--window", "--simulate", "55.75,east,90,12"}, false},
      {"latitude off the map", {"--window", "--simulate", "89,37.62,90,12"}, false},
      {"course of a full turn", {"--window", "--simulate", "55.75,37.62,360,12"}, false},
      {"faster than a car", {"--window", "--simulate", "55.75,37.62,90,70"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--folder", "f", "--map", "m", "--lat", "1", "--lon", "2"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    render::RenderOptions options;
    std::string error;
    EXPECT_EQ(render::ParseRenderOptions(args, options, error), c.ok) << c.label << ": " << error;
  }
  render::RenderOptions options;
  std::string error;
  ASSERT_TRUE(render::ParseRenderOptions({"--folder", "f", "--map", "m", "--lat", "1", "--lon",
                                          "2", "--window", "--simulate", "-33.5,151.25,270,8"},
                                         options, error));
  EXPECT_TRUE(options.simulate);
  EXPECT_EQ(options.simulateLatitudeDeg, -33.5);
  EXPECT_EQ(options.simulateLongitudeDeg, 151.25);
  EXPECT_EQ(options.simulateCourseDeg, 270.0);
  EXPECT_EQ(options.simulateSpeedMps, 8.0);
}

TEST(ReplayTrack, ReadsLatLonLinesInDegrees) {
  struct Case {
    const char* label;
    const char* text;
    size_t points;  // 0: refused
  };
  const Case cases[] = {
      {"two points", "55.75 37.62\n55.76 37.63\n", 2},
      {"comments, blanks, tabs and CRLF", "# track\r\n\n55.75\t37.62\r\n  55.76 37.63  \r\n", 2},
      {"no final line end", "1 2\n3 4", 2},
      {"one point is no track", "55.75 37.62\n", 0},
      {"empty", "", 0},
      {"a third number", "1 2 3\n3 4\n", 0},
      {"one number", "1\n3 4\n", 0},
      {"a comma", "1,2\n3 4\n", 0},
      {"latitude beyond the pole", "91 2\n3 4\n", 0},
      {"longitude beyond the date line", "1 181\n3 4\n", 0},
      {"not a number", "1 nan\n3 4\n", 0},
  };
  for (const Case& c : cases) {
    std::vector<jGeoPoint> points;
    std::string error;
    EXPECT_EQ(render::ParseReplayTrack(c.text, points, error), c.points != 0)
        << c.label << ": " << error;
    if (c.points == 0) {
      EXPECT_FALSE(error.empty()) << c.label;
      continue;
    }
    ASSERT_EQ(points.size(), c.points) << c.label;
  }
  std::vector<jGeoPoint> points;
  std::string error;
  ASSERT_TRUE(render::ParseReplayTrack("-33.5 151.25\n0 -180\n", points, error));
  EXPECT_NEAR(points[0].latitude, -33.5 * 3.14159265358979323846 / 180.0, 1e-15);
  EXPECT_NEAR(points[1].longitude, -3.14159265358979323846, 1e-15);
  EXPECT_FALSE(render::ParseReplayTrack("1 2\n3 x\n", points, error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  EXPECT_FALSE(render::ReadReplayTrack("/nonexistent/track.txt", points, error));
}

// The size limit only means something for a regular file: a device or a folder given as the
// track is refused before anything is read from it.
TEST(ReplayTrack, ReadsOnlyARegularFile) {
  testsupport::ScopedProgramFolder folder;
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"track.txt"), "1 2\n3 4\n"));
  struct Case {
    const char* label;
    std::string path;
    bool read;
  };
  const Case cases[] = {
      {"a track file", folder.NativePath() + "track.txt", true},
      {"an endless device", "/dev/zero", false},
      {"a folder", folder.NativePath(), false},
      {"a missing file", folder.NativePath() + "missing.txt", false},
  };
  for (const Case& c : cases) {
    std::vector<jGeoPoint> points;
    std::string error;
    EXPECT_EQ(render::ReadReplayTrack(c.path, points, error), c.read) << c.label << ": " << error;
    EXPECT_EQ(error.empty(), c.read) << c.label;
  }
}

class WindowViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    ASSERT_TRUE(testsupport::WriteDemoDrawingFolder(m_folder));
    const render::RenderOptions options = testsupport::DemoCityWindow(m_folder);
    std::string error;
    display = std::make_unique<HeadlessDisplay>(render::WindowDisplayConfig(options));
    view = std::make_unique<render::WindowView>(*display);
    ASSERT_TRUE(view->Open(options, error)) << error;
    ASSERT_EQ(view->Run(1, 0), 1u);
    ASSERT_TRUE(display->ReadFrame(first));
  }
  void TearDown() override {
    view.reset();
    display.reset();
    platform::SetDebugOutputSink({});
  }

  // Handles what is queued (no waiting); the frames presented meanwhile.
  uint32_t Drain() {
    const uint32_t before = view->FramesPresented();
    view->Run(0, 0);
    return view->FramesPresented() - before;
  }

  testsupport::ScopedProgramFolder m_folder;
  std::unique_ptr<HeadlessDisplay> display;
  std::unique_ptr<render::WindowView> view;
  Frame565 first;
};

TEST_F(WindowViewTest, DragMovesTheMapAndRedrawsOnce) {
  EXPECT_EQ(Drain(), 0u);  // nothing asked for, nothing drawn
  constexpr int32_t kDx = 40;
  constexpr int32_t kDy = 30;
  display->InjectPointerDown(100, 150);
  display->InjectPointerMove(100 + kDx / 2, 150 + kDy / 2);
  display->InjectPointerMove(100 + kDx, 150 + kDy);
  display->InjectPointerUp(100 + kDx, 150 + kDy);
  EXPECT_EQ(Drain(), 1u);
  EXPECT_FALSE(display->HasCapture());
  Frame565 moved;
  ASSERT_TRUE(display->ReadFrame(moved));
  // The map moved with the pointer: away from the texts and the scale bar, the new frame is the
  // first one shifted by the drag.
  int32_t same = 0;
  int32_t compared = 0;
  for (int32_t y = 40; y < 240; ++y) {
    for (int32_t x = 40; x < 180; ++x) {
      ++compared;
      same += moved.pixels[(y + kDy) * 240 + x + kDx] == first.pixels[y * 240 + x] ? 1 : 0;
    }
  }
  EXPECT_GT(same, compared * 8 / 10);
  EXPECT_NE(moved.pixels, first.pixels);
}

TEST_F(WindowViewTest, ZoomKeysStepTheScaleAndRedraw) {
  jGPSContext& context = *view->Context();
  struct Case {
    uint32_t key;
    bool in;
  };
  const Case cases[] = {{kVkUp, true},
                        {platform::fw::kVkOemPlus, true},
                        {kVkDown, false},
                        {platform::fw::kVkSubtract, false}};
  for (const Case& c : cases) {
    const double before = context.Scale();
    display->InjectKeyDown(c.key);
    EXPECT_EQ(Drain(), 1u) << c.key;
    if (c.in) {
      EXPECT_LT(context.Scale(), before) << c.key;
    } else {
      EXPECT_GT(context.Scale(), before) << c.key;
    }
  }
  display->InjectKeyDown(kVkLeft);  // not a zoom key
  EXPECT_EQ(Drain(), 0u);
}

TEST_F(WindowViewTest, EscapeAndCloseEndTheLoop) {
  display->InjectKeyDown(kVkEscape);
  display->InjectKeyDown(kVkUp);
  view->Run(0, 0);
  // The loop stopped at Escape: the zoom key is still queued.
  DisplayEvent event;
  ASSERT_TRUE(display->PollEvent(event));
  EXPECT_EQ(event.key, kVkUp);
  display->InjectClose();
  ASSERT_TRUE(display->PollEvent(event));
  EXPECT_FALSE(view->Handle(event));
}

}  // namespace

namespace {

// --window-frames: with a limit the loop asks for each next frame itself and stops at the limit.
TEST_F(WindowViewTest, FrameLimitIsReachedWithoutInput) {
  display->RequestRedraw();
  EXPECT_EQ(view->Run(3, 0), 3u);
  EXPECT_EQ(Drain(), 0u);
}

}  // namespace

namespace {

// --replay: the map follows the replayed track and turns with it; dragging stops following,
// Return starts it again.
TEST(WindowViewGps, TheMapFollowsAReplayedTrack) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  ASSERT_TRUE(testsupport::WriteDemoCityMap(folder));
  std::string error;
  // Northwards from 2 km north of where the view starts, 20 m a point.
  std::string track;
  for (int i = 0; i < 5; ++i) {
    track += std::to_string(mapgen::kCityLatitudeDeg + 0.02 + i * 0.00018) + " " +
             std::to_string(mapgen::kCityLongitudeDeg) + "\n";
  }
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"track.txt"), track));
  std::vector<jGeoPoint> points;
  ASSERT_TRUE(render::ReadReplayTrack(folder.NativePath() + "track.txt", points, error)) << error;

  render::RenderOptions options = testsupport::DemoCityView(folder);
  options.window = true;
  options.replayFile = folder.NativePath() + "track.txt";
  HeadlessDisplay display(render::WindowDisplayConfig(options));
  {
    render::WindowView view(display);
    ASSERT_TRUE(view.Open(options, error)) << error;
    jGPSContext& context = *view.Context();
    EXPECT_EQ(context.GetPortState(), 3);
    EXPECT_EQ(context.follow.load(), 1);
    // The GPS processing thread moves the view: it is read under the view lock.
    auto onScreen = [&](const jGeoPoint& point) {
      jContextLock viewLock(context, &jContext::LockView);
      jPoint at;
      const jBox rect = context.GetViewRect();
      return context.GeoToScreen(point.latitude, point.longitude, at) && at.x >= rect.left &&
             at.x <= rect.right && at.y >= rect.top && at.y <= rect.bottom;
    };
    EXPECT_FALSE(onScreen(points[0]));
    // Frames come as the GPS threads ask for them; the first fix brings the track into view.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!onScreen(points[0]) && std::chrono::steady_clock::now() < deadline) {
      view.Run(view.FramesPresented() + 1, 1000);
    }
    EXPECT_TRUE(onScreen(points[0]));

    // A drag stops following; Return starts it again.
    display.InjectPointerDown(100, 150);
    display.InjectPointerMove(160, 250);
    display.InjectPointerUp(160, 250);
    view.Run(0, 0);
    EXPECT_EQ(context.follow.load(), 0);
    display.InjectKeyDown(kVkReturn);
    view.Run(0, 0);
    EXPECT_EQ(context.follow.load(), 1);
  }
  platform::SetDebugOutputSink({});
}

}  // namespace

namespace {

// --simulate with the course east: the map turns heading-up (the course at the top) and the
// followed car stays on the screen, low in the middle, while it drives.
TEST(WindowViewGps, DrivingEastTurnsTheMapAndKeepsTheCarInView) {
  constexpr int32_t kCourseWobbleDeg = 5;
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  ASSERT_TRUE(testsupport::WriteDemoCityMap(folder));
  render::RenderOptions options = testsupport::DemoCityView(folder);
  options.window = true;
  std::string error;
  ASSERT_TRUE(render::ParseSimulateValue(std::to_string(mapgen::kCityLatitudeDeg) + "," +
                                             std::to_string(mapgen::kCityLongitudeDeg) + ",90,15",
                                         options, error))
      << error;
  HeadlessDisplay display(render::WindowDisplayConfig(options));
  {
    render::WindowView view(display);
    ASSERT_TRUE(view.Open(options, error)) << error;
    jGPSContext& context = *view.Context();
    ASSERT_EQ(context.follow.load(), 1);
    // The car's pixel, under the view lock (the GPS processing thread moves the view).
    auto carAt = [&](jPoint& at, int32_t& degrees) {
      jContextLock viewLock(context, &jContext::LockView);
      jGeoPoint position;
      double course = 0.0;
      double speed = 0.0;
      degrees = context.ViewProjection().RotationDegrees();
      return context.GetGpsPosition(&position, &course, &speed) != 0 &&
             context.GeoToScreen(position.latitude, position.longitude, at);
    };
    jPoint at;
    int32_t degrees = 0;
    // The simulated drive wobbles its course by a few degrees about east; the map turns with
    // the receiver's course.
    auto eastwards = [](int32_t value) { return std::abs(value - 90) <= kCourseWobbleDeg; };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(carAt(at, degrees) && eastwards(degrees)) &&
           std::chrono::steady_clock::now() < deadline) {
      view.Run(view.FramesPresented() + 1, 1000);
    }
    ASSERT_TRUE(eastwards(degrees)) << degrees;
    // Some more frames as the car drives on: it stays in the view each time.
    const jBox rect = context.GetViewRect();
    for (int frame = 0; frame < 3; ++frame) {
      view.Run(view.FramesPresented() + 1, 1000);
      ASSERT_TRUE(carAt(at, degrees));
      EXPECT_GE(at.x, rect.left) << frame;
      EXPECT_LE(at.x, rect.right) << frame;
      EXPECT_GE(at.y, (rect.top + rect.bottom) / 2) << frame;  // heading-up: in the lower half
      EXPECT_LE(at.y, rect.bottom) << frame;
    }
  }
  platform::SetDebugOutputSink({});
}

}  // namespace
