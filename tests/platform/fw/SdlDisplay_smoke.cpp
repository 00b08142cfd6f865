// The real window, shown on a display: a known RGB565 picture goes out through Present and
// comes back through the renderer's read-back unchanged at RGB565 precision. Runs only where a
// display exists (CTest provides a virtual one); the only waits are bounded ones for the window
// system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/Sync.h"
#include "platform/fw/sdl/SdlDisplay.h"

namespace sdl_display_smoke {

using namespace platform::fw;

namespace {

constexpr uint32_t kShowTimeoutMs = 10000;
constexpr uint32_t kBoundedWaitMs = 10000;

bool HaveDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// Every red, green and blue level appears somewhere, each pixel differs from its neighbours.
uint16_t Pattern(int32_t x, int32_t y) {
  const uint32_t red = static_cast<uint32_t>(x) & 31;
  const uint32_t green = static_cast<uint32_t>(y + x / 32) & 63;
  const uint32_t blue = static_cast<uint32_t>(x + 3 * y) & 31;
  return static_cast<uint16_t>(red << 11 | green << 5 | blue);
}

class SdlDisplaySmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    DisplayConfig config;
    config.widthPx = kWidth;
    config.heightPx = kHeight;
    config.title = u"Ortnav smoke test";
    display = SdlDisplay::Create(config);
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->WaitUntilShown(kShowTimeoutMs));
  }

  static constexpr int32_t kWidth = 96;
  static constexpr int32_t kHeight = 80;
  std::unique_ptr<SdlDisplay> display;
};

}  // namespace

TEST_F(SdlDisplaySmoke, PresentedPictureReadsBackAtRgb565Precision) {
  const int32_t stride = kWidth + 6;
  std::vector<uint16_t> canvas(static_cast<size_t>(stride) * kHeight, 0xFFFF);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) canvas[y * stride + x] = Pattern(x, y);
  }
  ASSERT_TRUE(display->Present(Canvas565{canvas.data(), kWidth, kHeight, stride}, nullptr));
  Frame565 frame;
  ASSERT_TRUE(display->ReadFrame(frame));
  ASSERT_EQ(frame.width, kWidth);
  ASSERT_EQ(frame.height, kHeight);
  ASSERT_EQ(frame.pixels.size(), static_cast<size_t>(kWidth) * kHeight);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      ASSERT_EQ(frame.pixels[y * kWidth + x], Pattern(x, y)) << x << "," << y;
    }
  }

  // A rectangle changes only itself.
  const std::vector<uint16_t> solid(static_cast<size_t>(kWidth) * kHeight, 0xF81F);
  const PixelRect rect{10, 5, 20, 30};
  ASSERT_TRUE(display->Present(Canvas565{solid.data(), kWidth, kHeight, kWidth}, &rect));
  ASSERT_TRUE(display->ReadFrame(frame));
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const bool inside = x >= 10 && x < 30 && y >= 5 && y < 35;
      ASSERT_EQ(frame.pixels[y * kWidth + x], inside ? 0xF81F : Pattern(x, y)) << x << "," << y;
    }
  }
}

TEST_F(SdlDisplaySmoke, AnotherThreadWakesTheEventWait) {
  DisplayEvent e;
  while (display->PollEvent(e)) {
  }
  platform::AutoResetEvent go;
  std::thread poster([&] {
    go.Wait();
    display->PostMessage(0x402, 1, 2);
    display->RequestRedraw();
  });
  go.Set();
  ASSERT_TRUE(display->WaitEvent(e, kBoundedWaitMs));
  EXPECT_EQ(e.type, DisplayEventType::Posted);
  EXPECT_EQ(e.posted.message, 0x402u);
  poster.join();
  // The window system may add its own events; the redraw comes among them.
  bool redraw = false;
  while (!redraw && display->WaitEvent(e, kBoundedWaitMs)) {
    redraw = e.type == DisplayEventType::Redraw;
  }
  EXPECT_TRUE(redraw);
}

TEST_F(SdlDisplaySmoke, OnlyOneWindowAtATime) {
  EXPECT_EQ(SdlDisplay::Create(DisplayConfig{}), nullptr);
}

}  // namespace sdl_display_smoke
