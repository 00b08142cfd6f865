// The render tool's window, shown on a display: the demo city drawn through the screen context
// into a real window reads back as the same frame the headless display got, at RGB565
// precision. Runs only where a display exists (CTest provides a virtual one).
#include <gtest/gtest.h>

#include <string>

#include "platform/DebugOutput.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "platform/fw/sdl/SdlDisplay.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/program/DisplayPresence.h"
#include "tests/support/program/TempFolder.h"
#include "tools/render/WindowView.h"

namespace render_window_smoke {

using namespace platform::fw;

namespace {

constexpr uint32_t kShowTimeoutMs = 10000;
constexpr uint32_t kBoundedWaitMs = 10000;

class RenderWindowSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveDisplay()) GTEST_SKIP() << "no display";
    platform::SetDebugOutputSink([](std::string_view) {});
    ASSERT_TRUE(testsupport::WriteDemoDrawingFolder(m_folder));
    options = testsupport::DemoCityWindow(m_folder);
  }
  void TearDown() override { platform::SetDebugOutputSink({}); }

  // One frame of the window loop on display, read back.
  bool FirstFrame(Display& display, Frame565& frame) {
    render::WindowView view(display);
    std::string error;
    EXPECT_TRUE(view.Open(options, error)) << error;
    if (view.Context() == nullptr) return false;
    EXPECT_EQ(view.Run(1, kBoundedWaitMs), 1u);
    return display.ReadFrame(frame);
  }

  render::RenderOptions options;

 private:
  testsupport::ScopedProgramFolder m_folder;
};

}  // namespace

TEST_F(RenderWindowSmoke, WindowShowsTheHeadlessFrame) {
  const DisplayConfig config = render::WindowDisplayConfig(options);
  Frame565 headless;
  {
    HeadlessDisplay display(config);
    ASSERT_TRUE(FirstFrame(display, headless));
  }
  ASSERT_EQ(headless.width, 240);
  ASSERT_EQ(headless.height, 320);
  // The city covers the frame: most pixels differ from the corner's.
  size_t other = 0;
  for (uint16_t pixel : headless.pixels) other += pixel != headless.pixels[0] ? 1 : 0;
  EXPECT_GT(other, headless.pixels.size() / 4);

  std::unique_ptr<SdlDisplay> window = SdlDisplay::Create(config);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->WaitUntilShown(kShowTimeoutMs));
  Frame565 shown;
  ASSERT_TRUE(FirstFrame(*window, shown));
  ASSERT_EQ(shown.width, headless.width);
  ASSERT_EQ(shown.height, headless.height);
  size_t differing = 0;
  for (size_t i = 0; i < shown.pixels.size(); ++i) {
    differing += shown.pixels[i] != headless.pixels[i] ? 1 : 0;
  }
  EXPECT_EQ(differing, 0u);
}

}  // namespace render_window_smoke
