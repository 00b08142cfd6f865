// The render tool's window loop on the headless display: the --window options, frames on redraw
// requests, the pointer dragging the map, the zoom keys and the ways out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/screen/jMapViewContext.h"
#include "platform/DebugOutput.h"
#include "platform/File.h"
#include "platform/fw/HeadlessDisplay.h"
#include "platform/fw/VirtualKeys.h"
#include "tests/support/MapTextSetup.h"
#include "tests/support/TempFolder.h"
#include "tools/mapgen/CityFrame.h"
#include "tools/mapgen/DemoCity.h"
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

class WindowViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    std::string error;
    ASSERT_TRUE(mapgen::WriteDemoCity(mapgen::CityOptions{10, 1}, m_folder.File(u"democity.dcm"),
                                      nullptr, &error))
        << error;
    ASSERT_TRUE(platform::WriteFileAtomically(m_folder.File(u"system.oaf"),
                                              testsupport::MapTextFontBytes()));
    render::RenderOptions options;
    options.folder = m_folder.NativePath();
    options.map = "democity";
    options.latitudeDeg = mapgen::kCityLatitudeDeg;
    options.longitudeDeg = mapgen::kCityLongitudeDeg;
    options.scale = 25000;
    options.width = 240;
    options.height = 320;
    options.window = true;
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
  jMapViewContext& context = *view->Context();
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
