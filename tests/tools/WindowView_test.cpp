// The render tool's window loop on the headless display: the --window options, frames on redraw
// requests, the pointer dragging the map, the zoom keys and the ways out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/jContextLock.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/panel/jNavigationPanel.h"
#include "engine/gps/context/jGPSContext.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "platform/fw/VirtualKeys.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/CityFrame.h"
#include "tools/render/ReplayTrack.h"
#include "tools/render/WindowView.h"

namespace window_view_test {

using namespace platform::fw;

namespace {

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
  // first one shifted by the drag. The street names are placed again for the new view, so the
  // pixels of text (dark glyphs, white halos) in either frame are left out.
  const auto text = [](uint16_t pixel) {
    const int r = pixel >> 11;
    const int g = (pixel >> 5) & 0x3F;
    const int b = pixel & 0x1F;
    return (r < 16 && g < 32 && b < 16) || (r == 0x1F && g == 0x3F && b == 0x1F);
  };
  // The share of the pixels compared that are the same when the new frame is read shifted by
  // (dx, dy), and how many were compared.
  const auto match = [&](int32_t dx, int32_t dy, int32_t& compared) {
    int32_t same = 0;
    compared = 0;
    for (int32_t y = 40; y < 240; ++y) {
      for (int32_t x = 40; x < 180; ++x) {
        const uint16_t before = first.pixels[y * 240 + x];
        const uint16_t after = moved.pixels[(y + dy) * 240 + x + dx];
        if (text(before) || text(after)) continue;
        ++compared;
        same += after == before ? 1 : 0;
      }
    }
    return compared > 0 ? static_cast<double>(same) / compared : 0.0;
  };
  int32_t compared = 0;
  const double dragged = match(kDx, kDy, compared);
  EXPECT_GT(compared, 200 * 140 / 3);
  // The names of the new frame may sit elsewhere, beyond their glyphs (plates, symbols moved
  // aside for them), and the test font draws its glyphs as boxes whose insides are not in text
  // colours: most of the rest is the map moved, far more of it than where the map had stayed.
  EXPECT_GT(dragged, 0.5);
  int32_t unmovedCompared = 0;
  EXPECT_GT(dragged, 1.5 * match(0, 0, unmovedCompared));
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
    const jBox rect = [&] {
      jContextLock viewLock(context, &jContext::LockView);
      return context.GetViewRect();
    }();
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

namespace {

// --to with a GPS source: without --from the route starts where the car is.
TEST(WindowOptions, RouteFromTheGpsPosition) {
  struct Case {
    const char* label;
    std::vector<std::string> extra;
    bool ok;
    bool startAtGps;
  };
  const Case cases[] = {
      {"a simulated drive starts the route", {"--simulate", "55.75,37.62,90,12", "--to", "55.7,37.6"},
       true, false},
      {"a track's first position", {"--replay", "t.txt", "--to", "55.7,37.6"}, true, true},
      {"a receiver's first position", {"--gps", "/dev/ttyUSB0", "--to", "55.7,37.6"}, true, true},
      {"--from still wins", {"--gps", "/dev/x", "--from", "55.7,37.5", "--to", "55.7,37.6"}, true,
       false},
      {"no GPS source, no start", {"--to", "55.7,37.6"}, false, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--folder", "f", "--map", "m", "--lat", "1", "--lon", "2",
                                     "--window"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    render::RenderOptions options;
    std::string error;
    ASSERT_EQ(render::ParseRenderOptions(args, options, error), c.ok) << c.label << ": " << error;
    if (c.ok) {
      EXPECT_EQ(options.route.startAtGps, c.startAtGps) << c.label;
    }
  }
  render::RenderOptions options;
  std::string error;
  ASSERT_TRUE(render::ParseRenderOptions(
      {"--folder", "f", "--map", "m", "--lat", "1", "--lon", "2", "--window", "--simulate",
       "55.75,37.62,90,12", "--to", "55.7,37.6"},
      options, error));
  EXPECT_TRUE(options.route.haveFrom);
  EXPECT_NEAR(options.route.from.latitude, 55.75 * 3.14159265358979323846 / 180.0, 1e-12);
  EXPECT_TRUE(options.route.haveHeading);
  EXPECT_EQ(options.route.headingDeg, 90.0);
}

constexpr uint16_t kArrowGreen565 = 0x07E0;  // the manoeuvre arrow's fill by day
constexpr int32_t kArrowAreaPx = 24;          // half the side of a box round an arrow

// The manoeuvre arrows of a frame: patches of the arrow's fill of at least a few pixels.
struct ArrowPatch {
  int32_t pixels = 0;
  double x = 0.0;  // centre of the patch
  double y = 0.0;
};

std::vector<ArrowPatch> ArrowPatches(const Frame565& frame) {
  constexpr int32_t kMinPatchPixels = 8;
  std::vector<ArrowPatch> patches;
  std::vector<uint8_t> seen(frame.pixels.size(), 0);
  std::vector<int32_t> stack;
  for (int32_t start = 0; start < static_cast<int32_t>(frame.pixels.size()); ++start) {
    if (seen[start] != 0 || frame.pixels[start] != kArrowGreen565) continue;
    ArrowPatch patch;
    seen[start] = 1;
    stack.push_back(start);
    while (!stack.empty()) {
      const int32_t i = stack.back();
      stack.pop_back();
      const int32_t x = i % frame.width;
      const int32_t y = i / frame.width;
      ++patch.pixels;
      patch.x += x;
      patch.y += y;
      const int32_t next[4] = {x > 0 ? i - 1 : -1, x + 1 < frame.width ? i + 1 : -1,
                               y > 0 ? i - frame.width : -1,
                               y + 1 < frame.height ? i + frame.width : -1};
      for (int32_t n : next) {
        if (n >= 0 && seen[n] == 0 && frame.pixels[n] == kArrowGreen565) {
          seen[n] = 1;
          stack.push_back(n);
        }
      }
    }
    if (patch.pixels < kMinPatchPixels) continue;
    patch.x /= patch.pixels;
    patch.y /= patch.pixels;
    patches.push_back(patch);
  }
  return patches;
}

// The program's own font instead of the block-test one, whose car (a missing glyph's box) would
// cover most of a small view and, rightly, the arrow under it.
bool UseProgramFont(const testsupport::TempFolder& folder) {
  std::string font;
  return platform::ReadWholeFile(
             platform::FromNativePath(std::string(ORTNAV_PROGRAM_FOLDER_DIR) + "/system.oaf"),
             font) &&
         platform::WriteFileAtomically(folder.File(u"system.oaf"), font);
}

// The path index of the route's next manoeuvre (the road it leads from), -1 when none.
int32_t NextManeuverRoad(jGPSContext& context) {
  jContextLock maps(context, &jContext::LockMapData);
  jContextLock route(context, &jContext::LockRoute);
  const jRouter* router = jContext::RouterOf(context.CurrentChartSet());
  if (router == nullptr || router->pathCount < 2) return -1;
  const int32_t index = router->currentStep - router->firstStep;
  if (router->currentStep < 0 || index < 0 || index >= router->stepCount) return -1;
  return router->steps[index].pathIndex;
}

// The window's GPS context with a planned route (in its map table): not following, the cells
// draw the next manoeuvre's arrow; following, they leave it to the guidance arrow drawn on the
// frame's copy of the map. Either way the frame shows that one arrow, in the same place.
TEST(WindowViewRoute, AFollowingContextShowsOneArrow) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  ASSERT_TRUE(testsupport::WriteDemoDrawingFolder(folder));
  // South down a street from below the centre, then east at its end: the turn lies clear of
  // the flags and the scale bar.
  const double lat = mapgen::kCityLatitudeDeg;
  const double lon = mapgen::kCityLongitudeDeg;
  render::RenderOptions options;
  std::string error;
  ASSERT_TRUE(render::ParseRenderOptions(
      {"--folder", folder.NativePath(), "--map", "democity", "--lat", std::to_string(lat - 0.0032),
       "--lon", std::to_string(lon + 0.0035), "--scale", "5000", "--size", "240x320", "--window",
       "--from", std::to_string(lat - 0.0012) + "," + std::to_string(lon + 0.0025), "--heading",
       "180", "--to", std::to_string(lat - 0.004) + "," + std::to_string(lon + 0.006)},
      options, error))
      << error;
  HeadlessDisplay display(render::WindowDisplayConfig(options));
  {
    render::WindowView view(display);
    ASSERT_TRUE(view.Open(options, error)) << error;
    jGPSContext& context = *view.Context();
    ASSERT_GE(NextManeuverRoad(context), 1);
    std::vector<ArrowPatch> arrows[2];
    Frame565 frames[2];
    for (uint8_t follow : {0, 1}) {
      context.follow.store(follow);
      context.Invalidate(1);
      view.Run(view.FramesPresented() + 1, 0);
      Frame565 frame;
      ASSERT_TRUE(display.ReadFrame(frame));
      arrows[follow] = ArrowPatches(frame);
      frames[follow] = frame;
    }
    ASSERT_EQ(arrows[0].size(), 1u);
    ASSERT_EQ(arrows[1].size(), 1u);
    // Drawn once either way: an arrow drawn twice over itself darkens its smoothed border (some
    // hundred pixels); drawn on the copy of the map it may cover a pixel or two of what the
    // map draws after its cells.
    const auto cx = static_cast<int32_t>(arrows[0][0].x);
    const auto cy = static_cast<int32_t>(arrows[0][0].y);
    int32_t compared = 0;
    int32_t differing = 0;
    for (int32_t y = std::max(0, cy - kArrowAreaPx); y <= std::min(319, cy + kArrowAreaPx); ++y) {
      for (int32_t x = std::max(0, cx - kArrowAreaPx); x <= std::min(239, cx + kArrowAreaPx); ++x) {
        ++compared;
        differing += frames[0].pixels[y * 240 + x] != frames[1].pixels[y * 240 + x] ? 1 : 0;
      }
    }
    EXPECT_GT(compared, 400);
    EXPECT_LE(differing, 4);
    context.follow.store(0);
  }
  platform::SetDebugOutputSink({});
}

// Following, the arrow goes onto the map before what stands over it: the car standing on the
// next manoeuvre (its arrow, or the "?" while the fix is lost), the finish flag and the
// navigation panel cover that arrow just as they cover the one the cells draw when not
// following.
TEST(WindowViewRoute, TheCarAndThePanelCoverTheFollowedArrow) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  ASSERT_TRUE(testsupport::WriteDemoDrawingFolder(folder));
  ASSERT_TRUE(UseProgramFont(folder));
  // The route of the one-arrow test above.
  const double lat = mapgen::kCityLatitudeDeg;
  const double lon = mapgen::kCityLongitudeDeg;
  render::RenderOptions options;
  std::string error;
  ASSERT_TRUE(render::ParseRenderOptions(
      {"--folder", folder.NativePath(), "--map", "democity", "--lat", std::to_string(lat - 0.0032),
       "--lon", std::to_string(lon + 0.0035), "--scale", "5000", "--size", "240x320", "--window",
       "--from", std::to_string(lat - 0.0012) + "," + std::to_string(lon + 0.0025), "--heading",
       "180", "--to", std::to_string(lat - 0.004) + "," + std::to_string(lon + 0.006)},
      options, error))
      << error;
  HeadlessDisplay display(render::WindowDisplayConfig(options));
  {
    render::WindowView view(display);
    ASSERT_TRUE(view.Open(options, error)) << error;
    jGPSContext& context = *view.Context();
    ASSERT_GE(NextManeuverRoad(context), 1);
    const auto frameWith = [&](uint8_t follow) {
      context.follow.store(follow);
      context.gpsValid.store(1);
      context.Invalidate(1);
      view.Run(view.FramesPresented() + 1, 0);
      Frame565 frame;
      EXPECT_TRUE(display.ReadFrame(frame));
      return frame;
    };
    // The arrow alone, as the cells draw it.
    const std::vector<ArrowPatch> alone = ArrowPatches(frameWith(0));
    ASSERT_EQ(alone.size(), 1u);
    const jPoint arrowAt{static_cast<int32_t>(alone[0].x), static_cast<int32_t>(alone[0].y)};
    jGeoPoint node;
    ASSERT_TRUE(context.ScreenToGeo(arrowAt.x, arrowAt.y, node.latitude, node.longitude));
    jGeoPoint away;
    ASSERT_TRUE(context.ScreenToGeo(120, 2000, away.latitude, away.longitude));
    jGeoPoint finish;
    ASSERT_NE(context.GetFinish(&finish), 0);

    // The GPS as its threads would leave it, taken back however the test ends.
    struct GpsShown {
      jGPSContext& context;
      ~GpsShown() {
        context.gpsRunning.store(0);
        context.follow.store(0);
      }
    } gps{context};
    context.gpsRunning.store(1);
    context.gpsValid.store(1);
    context.fixState = 1.2;  // the panel shows with a fix
    const std::vector<jBox> panel = NavigationPanelBoxes(context);
    ASSERT_FALSE(panel.empty());
    const jPoint panelAt{(panel.front().left + panel.front().right) / 2,
                         (panel.front().top + panel.front().bottom) / 2};
    struct Case {
      const char* name;
      double fixState;  // >= 0: a fix; -0.5: lost, the "?"
      double speedMps;
      double courseDeg;
      bool carOnArrow;     // else far off the view
      bool finishOnArrow;  // the finish flag stands on the arrow (the route stays)
      bool underPanel;     // the view moved so that the arrow lies under the panel
      // Arrow pixels that may show: the flag's dashed connector to where the drawn route ends
      // is drawn with the route, under the arrow while following; it crosses the arrow here.
      int32_t mayShow;
    };
    const Case cases[] = {
        {"the car's arrow on it", 1.2, 10.0, 90.0, true, false, false, 0},
        {"the \"?\" of a lost fix on it", -0.5, 0.0, kUnsetCourse, true, false, false, 0},
        {"the finish flag on it", 1.2, 10.0, 90.0, false, true, false, 16},
        {"the panel over it", 1.2, 10.0, 90.0, false, false, true, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const jPoint at = c.underPanel ? panelAt : arrowAt;
      context.SetView(0.0, &node, &at);
      context.speedMps = c.speedMps;
      context.courseDeg = c.courseDeg;
      context.cursorHeadingDeg = kUnsetCourse;
      const auto place = [&](const jGeoPoint& car) {
        context.guidancePosition = car;
        context.predictedPosition = car;
        context.lastPosition = car;
      };
      // The arrow with nothing over it here: the car off the view, no panel (the GPS off).
      place(away);
      context.SetFinishPoint(finish);
      context.fixState = -3.0;
      const Frame565 bare = frameWith(0);
      place(c.carOnArrow ? node : away);
      context.SetFinishPoint(c.finishOnArrow ? node : finish);
      context.fixState = c.fixState;
      Frame565 frames[2];
      for (uint8_t follow : {0, 1}) frames[follow] = frameWith(follow);
      // Pixels of the bare arrow that the car, flag or panel covers without following, and of
      // those the ones where the arrow's fill shows while following.
      int32_t covered = 0;
      int32_t overCover = 0;
      for (size_t i = 0; i < bare.pixels.size(); ++i) {
        if (bare.pixels[i] != kArrowGreen565 || frames[0].pixels[i] == kArrowGreen565) continue;
        ++covered;
        overCover += frames[1].pixels[i] == kArrowGreen565 ? 1 : 0;
      }
      EXPECT_GT(covered, alone[0].pixels / 8);
      // The "?" is a brighter red while following: only the arrow's own fill is looked for.
      EXPECT_LE(overCover, c.mayShow);
    }
  }
  platform::SetDebugOutputSink({});
}

// --simulate with --to: the car drives the planned route; as it passes a manoeuvre the arrow
// moves on to the next one, and every frame on the way shows one arrow. The drive moves by the
// clock, which the test moves a second (60 m) at a time once the guidance took the last
// position: however slow the frames, no manoeuvre is passed unseen.
TEST(WindowViewRoute, TheSimulatedDriveFollowsTheRouteAndTheArrowMovesOn) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::SharedFakeClock clock;
  testsupport::ScopedProgramFolder folder;
  ASSERT_TRUE(testsupport::WriteDemoDrawingFolder(folder));
  ASSERT_TRUE(UseProgramFont(folder));
  const routetool::RouteOptions route = testsupport::DemoCityRoute(folder);
  render::RenderOptions options;
  std::string error;
  ASSERT_TRUE(render::ParseRenderOptions(
      {"--folder", folder.NativePath(), "--map", "democity", "--lat",
       std::to_string(route.fromLatDeg), "--lon", std::to_string(route.fromLonDeg), "--scale",
       "5000", "--size", "240x320", "--window", "--simulate",
       std::to_string(route.fromLatDeg) + "," + std::to_string(route.fromLonDeg) + ",0,60",
       "--to", std::to_string(route.toLatDeg) + "," + std::to_string(route.toLonDeg)},
      options, error))
      << error;
  HeadlessDisplay display(render::WindowDisplayConfig(options));
  {
    render::WindowView view(display);
    ASSERT_TRUE(view.Open(options, error)) << error;
    jGPSContext& context = *view.Context();
    ASSERT_EQ(context.follow.load(), 1);
    std::vector<int32_t> maneuvers;
    int oneArrowFrames = 0;
    // The route's two manoeuvres lie some 250 m apart, its whole length well under 2 km.
    for (int second = 0; maneuvers.size() < 2 && second < 40; ++second) {
      clock.Advance(1000);
      const uint32_t now = clock.TickCountMs();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (context.FixRecord().Snapshot().acceptedFixMs != now &&
             std::chrono::steady_clock::now() < deadline) {
        view.Run(view.FramesPresented() + 1, 1000);
      }
      ASSERT_EQ(context.FixRecord().Snapshot().acceptedFixMs, now) << second;
      // A frame drawn after the guidance step that took the fix.
      view.Run(view.FramesPresented() + 1, 1000);
      const int32_t next = NextManeuverRoad(context);
      if (next < 1 || (!maneuvers.empty() && maneuvers.back() == next)) continue;
      maneuvers.push_back(next);
      // The frame shown points at this manoeuvre with one arrow.
      Frame565 frame;
      ASSERT_TRUE(display.ReadFrame(frame));
      oneArrowFrames += ArrowPatches(frame).size() == 1 ? 1 : 0;
      EXPECT_LE(ArrowPatches(frame).size(), 1u);
    }
    // Path indices count down from the start end: each new manoeuvre lies further on.
    ASSERT_EQ(maneuvers.size(), 2u);
    for (size_t i = 1; i < maneuvers.size(); ++i) EXPECT_LT(maneuvers[i], maneuvers[i - 1]);
    EXPECT_GE(oneArrowFrames, 1);
  }
  platform::SetDebugOutputSink({});
}

}  // namespace

namespace {

// --replay with --to and no --from: the guidance plans the route from the track's first
// position, and the arrow of its first manoeuvre is shown.
TEST(WindowViewRoute, AReplayedTrackGetsItsRouteFromTheFirstPosition) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  ASSERT_TRUE(testsupport::WriteDemoDrawingFolder(folder));
  const double lat = mapgen::kCityLatitudeDeg;
  const double lon = mapgen::kCityLongitudeDeg;
  // South down the street of the one-arrow test, 20 m a point.
  std::string track;
  for (int i = 0; i < 6; ++i) {
    track += std::to_string(lat - 0.0012 - i * 0.00018) + " " + std::to_string(lon + 0.0025) + "\n";
  }
  ASSERT_TRUE(platform::WriteFileAtomically(folder.File(u"track.txt"), track));
  render::RenderOptions options;
  std::string error;
  ASSERT_TRUE(render::ParseRenderOptions(
      {"--folder", folder.NativePath(), "--map", "democity", "--lat", std::to_string(lat),
       "--lon", std::to_string(lon), "--scale", "5000", "--size", "240x320", "--window",
       "--replay", folder.NativePath() + "track.txt", "--to",
       std::to_string(lat - 0.004) + "," + std::to_string(lon + 0.006)},
      options, error))
      << error;
  HeadlessDisplay display(render::WindowDisplayConfig(options));
  {
    render::WindowView view(display);
    ASSERT_TRUE(view.Open(options, error)) << error;
    jGPSContext& context = *view.Context();
    EXPECT_EQ(NextManeuverRoad(context), -1);  // nothing planned before a position
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (NextManeuverRoad(context) < 1 && std::chrono::steady_clock::now() < deadline) {
      view.Run(view.FramesPresented() + 1, 1000);
    }
    EXPECT_GE(NextManeuverRoad(context), 1);
  }
  platform::SetDebugOutputSink({});
}

}  // namespace

}  // namespace window_view_test
