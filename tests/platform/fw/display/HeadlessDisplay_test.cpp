/*
 * Exercises the headless display, which keeps its screen in memory, takes input injected by tests
 * and hands it out through PollEvent and WaitEvent. Present copies a canvas, or a clipped
 * rectangle of it, into the frame that PixelAt, ReadFrame and Frame read back. Events come out in
 * a fixed order of rank: posted messages first, then input, then the redraw, then timers. Pointer
 * events are filtered by the screen bounds and by capture when they are taken, and queued runs of
 * moves fold into one move. Timers run on the fake clock, and ParseDisplayConfig builds the
 * configuration from text such as "480x640@192".
 */
#include "platform/fw/display/HeadlessDisplay.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/DibImage.h"
#include "platform/gdi/MemorySurface.h"
#include "platform/files/File.h"
#include "platform/Sync.h"
#include "platform/fw/VirtualKeys.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/program/TempFolder.h"

namespace headless_display_test {

using namespace platform::fw;

namespace {

// Waits that can only time out if the display fails to wake.
constexpr uint32_t kBoundedWaitMs = 60000;  // only reached when the code under test hangs

// A canvas with its own pixels; stride wider than the width, as the raster layer's are.
struct TestCanvas {
  // The pixel buffer holds stride × h pixels, and the padding past the width stays 0.
  TestCanvas(int32_t w, int32_t h, int32_t s) : width(w), height(h), stride(s), pixels(s * h) {}
  Canvas565 View() const { return Canvas565{pixels.data(), width, height, stride}; }
  uint16_t& At(int32_t x, int32_t y) { return pixels[y * stride + x]; }
  int32_t width, height, stride;
  std::vector<uint16_t> pixels;
};

// Varies with both x and y, so a pixel copied to the wrong place shows up. For example, (1,0) is
// 36 and (0,1) is 982.
uint16_t PatternPixel(int32_t x, int32_t y) { return static_cast<uint16_t>(x * 31 + y * 977 + 5); }

TestCanvas PatternCanvas(int32_t w, int32_t h, int32_t stride) {
  TestCanvas c(w, h, stride);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) c.At(x, y) = PatternPixel(x, y);
  }
  return c;
}

TestCanvas SolidCanvas(int32_t w, int32_t h, uint16_t colour) {
  // The stride is two wider than the width, so a Present that ignores stride would shift each row.
  TestCanvas c(w, h, w + 2);
  std::fill(c.pixels.begin(), c.pixels.end(), colour);
  return c;
}

// Every pending event but redraws, which a new display and size changes add.
std::vector<DisplayEvent> TakeEvents(Display& display) {
  std::vector<DisplayEvent> events;
  DisplayEvent e;
  while (display.PollEvent(e)) {
    if (e.type != DisplayEventType::Redraw) events.push_back(e);
  }
  return events;
}

// Writes pointer events as "down(x,y) ". Any other type is written as "other" with its x and y.
std::string Describe(const std::vector<DisplayEvent>& events) {
  std::string text;
  for (const DisplayEvent& e : events) {
    switch (e.type) {
      case DisplayEventType::PointerDown: text += "down"; break;
      case DisplayEventType::PointerMove: text += "move"; break;
      case DisplayEventType::PointerUp: text += "up"; break;
      default: text += "other"; break;
    }
    text += "(" + std::to_string(e.x) + "," + std::to_string(e.y) + ") ";
  }
  return text;
}

}  // namespace

TEST(ParseDisplayConfig, ReadsSizeAndDensity) {
  struct Case {
    const char* text;
    bool ok;
    int32_t width, height, dpi;
  };
  // Without "@", the density follows the size, as these cases show: 800x480 and 480x640 get 192,
  // while 320x240 and 640x479 get 96. Sides may run up to 4096 and density up to 1200. A capital X
  // is accepted, but spaces, a second "@" and overflowing numbers are not.
  const Case cases[] = {
      {"240x320@96", true, 240, 320, 96},
      {"480x640@192", true, 480, 640, 192},
      {"320x240", true, 320, 240, 96},
      {"800x480", true, 800, 480, 192},
      {"480X640", true, 480, 640, 192},
      {"640x479", true, 640, 479, 96},
      {"4096x4096@1200", true, 4096, 4096, 1200},
      {"", false, 0, 0, 0},
      {"240", false, 0, 0, 0},
      {"240x", false, 0, 0, 0},
      {"x320", false, 0, 0, 0},
      {"0x320", false, 0, 0, 0},
      {"-1x320", false, 0, 0, 0},
      {"4097x320", false, 0, 0, 0},
      {"240x320@", false, 0, 0, 0},
      {"240x320@0", false, 0, 0, 0},
      {"240x320@1201", false, 0, 0, 0},
      {"240x320@96@96", false, 0, 0, 0},
      {" 240x320", false, 0, 0, 0},
      {"240x320 ", false, 0, 0, 0},
      {"99999999999999999999x1", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Sentinel values, so a failed parse can be seen to leave the config untouched.
    DisplayConfig config;
    config.widthPx = 1;
    config.heightPx = 2;
    config.dpi = 3;
    EXPECT_EQ(ParseDisplayConfig(c.text, config), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(config.widthPx, c.width) << c.text;
      EXPECT_EQ(config.heightPx, c.height) << c.text;
      EXPECT_EQ(config.dpi, c.dpi) << c.text;
    } else {
      EXPECT_EQ(config.widthPx, 1) << c.text;  // untouched
      EXPECT_EQ(config.dpi, 3) << c.text;
    }
  }
}

TEST(HeadlessDisplay, ReportsConfiguredScreenAndStartsBlackWithARedrawPending) {
  DisplayConfig config;
  ASSERT_TRUE(ParseDisplayConfig("480x640@192", config));
  HeadlessDisplay display(config);
  EXPECT_EQ(display.ScreenWidth(), 480);
  EXPECT_EQ(display.ScreenHeight(), 640);
  EXPECT_EQ(display.Dpi(), 192);
  EXPECT_EQ(display.PixelAt(0, 0), 0u);
  EXPECT_EQ(display.PixelAt(479, 639), 0u);
  DisplayEvent e;
  // A new display starts with exactly one redraw pending.
  ASSERT_TRUE(display.PollEvent(e));
  EXPECT_EQ(e.type, DisplayEventType::Redraw);
  EXPECT_FALSE(display.PollEvent(e));
}

TEST(HeadlessDisplay, PresentsTheWholeCanvasOrARectangleInPlace) {
  HeadlessDisplay display;  // 240 x 320
  // A stride of 250 for a width of 240 checks that rows are read at the stride.
  const TestCanvas pattern = PatternCanvas(240, 320, 250);
  ASSERT_TRUE(display.Present(pattern.View(), nullptr));
  for (int32_t y : {0, 17, 319}) {
    for (int32_t x : {0, 100, 239}) {
      ASSERT_EQ(display.PixelAt(x, y), PatternPixel(x, y)) << x << "," << y;
    }
  }

  const TestCanvas solid = SolidCanvas(240, 320, 0xF81F);
  // The rectangle is {x, y, width, height}, so it covers x 10 to 39 and y 20 to 59, which is 1200
  // pixels.
  const PixelRect rect{10, 20, 30, 40};
  ASSERT_TRUE(display.Present(solid.View(), &rect));
  Frame565 frame;
  ASSERT_TRUE(display.ReadFrame(frame));
  ASSERT_EQ(frame.width, 240);
  ASSERT_EQ(frame.height, 320);
  int changed = 0;
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 240; ++x) {
      const bool inside = x >= 10 && x < 40 && y >= 20 && y < 60;
      const uint16_t expected = inside ? 0xF81F : PatternPixel(x, y);
      ASSERT_EQ(frame.pixels[y * 240 + x], expected) << x << "," << y;
      changed += inside;
    }
  }
  EXPECT_EQ(changed, 30 * 40);
  // Both calls count, the whole-canvas one and the rectangle.
  EXPECT_EQ(display.PresentCount(), 2u);
}

TEST(HeadlessDisplay, PresentCutsOffWhatLiesOutsideCanvasOrScreen) {
  HeadlessDisplay display;  // 240 x 320
  // A canvas larger than the screen shows its top-left part.
  const TestCanvas big = PatternCanvas(300, 400, 300);
  ASSERT_TRUE(display.Present(big.View(), nullptr));
  EXPECT_EQ(display.PixelAt(239, 319), PatternPixel(239, 319));

  // A rectangle hanging over the edges and a canvas smaller than the screen.
  const TestCanvas small = SolidCanvas(50, 60, 0x1234);
  const PixelRect over{-10, 40, 1000, 1000};
  // The rectangle is clipped to the 50 × 60 canvas and to the screen, leaving x 0 to 49 and y 40
  // to 59. Pixels just outside that keep the pattern.
  ASSERT_TRUE(display.Present(small.View(), &over));
  EXPECT_EQ(display.PixelAt(0, 40), 0x1234u);
  EXPECT_EQ(display.PixelAt(49, 59), 0x1234u);
  EXPECT_EQ(display.PixelAt(50, 59), PatternPixel(50, 59));
  EXPECT_EQ(display.PixelAt(0, 39), PatternPixel(0, 39));
  EXPECT_EQ(display.PixelAt(0, 60), PatternPixel(0, 60));

  // Rectangles with nothing in view change nothing and are no failure; far-out edges do not wrap.
  const PixelRect none[] = {{0, 0, 0, 10},          {0, 0, 10, -5},
                            {240, 0, 10, 10},       {-20, -20, 10, 10},
                            {INT32_MAX, 0, INT32_MAX, 10}, {INT32_MIN, 0, 5, 10}};
  const TestCanvas white = SolidCanvas(240, 320, 0xFFFF);
  // Each entry has zero area on screen: zero width, negative height, x at the screen's width,
  // lying wholly above and to the left, x + width beyond INT32_MAX, or ending at INT32_MIN + 5.
  // None of these may wrap around onto the screen.
  for (const PixelRect& r : none) {
    EXPECT_TRUE(display.Present(white.View(), &r)) << r.x << "," << r.width;
  }
  // INT32_MIN + INT32_MAX is -1, so the last pixel covered is at -2 on both axes and nothing is
  // drawn.
  const PixelRect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};  // ends at -2, -2
  EXPECT_TRUE(display.Present(white.View(), &huge));
  EXPECT_EQ(display.PixelAt(0, 0), PatternPixel(0, 0));

  // Canvases that are not canvases.
  uint16_t pixel = 0;
  // A null pixel pointer, zero width, zero height, and a stride narrower than the width all make
  // Present fail.
  const Canvas565 bad[] = {{nullptr, 10, 10, 10}, {&pixel, 0, 1, 1}, {&pixel, 1, 0, 1},
                           {&pixel, 2, 1, 1}};
  for (const Canvas565& c : bad) EXPECT_FALSE(display.Present(c, nullptr));
  // Failed calls leave the screen as it was.
  EXPECT_EQ(display.PixelAt(0, 0), PatternPixel(0, 0));
}

TEST(HeadlessDisplay, PointerReachesTheWindowOutsideOnlyWhileCaptured) {
  HeadlessDisplay display;  // 240 x 320
  TakeEvents(display);

  // Without capture: moves and the release outside are lost, but the release ends the press.
  display.InjectPointerDown(10, 10);
  // The move to x = -5 and the release at x = 250 are off screen and dropped, yet the release
  // still ends the press. The later move at x = 30 therefore has no press to belong to.
  display.InjectPointerMove(-5, 10);
  display.InjectPointerMove(20, 10);
  display.InjectPointerUp(250, 10);
  display.InjectPointerMove(30, 10);
  EXPECT_EQ(Describe(TakeEvents(display)), "down(10,10) move(20,10) ");

  // A move or release with no press, and a press outside, are not delivered.
  display.InjectPointerMove(5, 5);
  // x = 240 is one past the last column, so the press never starts and the release after it is
  // dropped too.
  display.InjectPointerUp(5, 5);
  display.InjectPointerDown(240, 0);
  display.InjectPointerUp(5, 5);
  EXPECT_EQ(Describe(TakeEvents(display)), "");

  // With capture (taken by the handler of the press), the window follows the pointer outside.
  display.InjectPointerDown(100, 100);
  // These are injected before SetCapture, yet they arrive. So capture and bounds are checked as
  // events are taken, not as they are injected.
  display.InjectPointerMove(-30, 400);
  display.InjectPointerUp(-31, 401);
  DisplayEvent e;
  ASSERT_TRUE(display.PollEvent(e));
  ASSERT_EQ(e.type, DisplayEventType::PointerDown);
  display.SetCapture();
  EXPECT_EQ(Describe(TakeEvents(display)), "move(-30,400) up(-31,401) ");

  // The capture outlives the release: a press outside still reaches the window.
  EXPECT_TRUE(display.HasCapture());
  // Capture stays on after the release, so even a press off screen is delivered until
  // ReleaseCapture.
  display.InjectPointerDown(-1, -1);
  display.InjectPointerUp(-1, -1);
  EXPECT_EQ(Describe(TakeEvents(display)), "down(-1,-1) up(-1,-1) ");
  display.ReleaseCapture();
  EXPECT_FALSE(display.HasCapture());
  display.InjectPointerDown(-1, -1);
  EXPECT_EQ(Describe(TakeEvents(display)), "");
}

TEST(HeadlessDisplay, MovesQueuedBehindEachOtherComeAsTheLastOne) {
  HeadlessDisplay display;  // 240 x 320
  TakeEvents(display);

  // Moves that queued while the program was busy give one move, to where the pointer is now;
  // the press and release around them stay, in their order.
  display.InjectPointerDown(10, 10);
  // Forty moves, the last at x = 50 with y = 10 + 50 % 3 = 12. They come out as the single
  // move(50,12).
  for (int32_t x = 11; x <= 50; ++x) display.InjectPointerMove(x, 10 + x % 3);
  display.InjectPointerUp(50, 12);
  EXPECT_EQ(Describe(TakeEvents(display)), "down(10,10) move(50,12) up(50,12) ");

  // A key between moves keeps them apart; a move taken on its own stays as it was.
  display.InjectPointerDown(10, 10);
  // Moves to 20 and 30 fold into move(30,10). The key breaks the run, so 40 and 45 fold separately
  // into move(45,10), which makes four events in all.
  display.InjectPointerMove(20, 10);
  display.InjectPointerMove(30, 10);
  display.InjectKeyDown(kVkLeft);
  display.InjectPointerMove(40, 10);
  display.InjectPointerMove(45, 10);
  std::vector<DisplayEvent> events = TakeEvents(display);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2].type, DisplayEventType::KeyDown);
  events.erase(events.begin() + 2);
  EXPECT_EQ(Describe(events), "down(10,10) move(30,10) move(45,10) ");
  display.InjectPointerMove(46, 11);
  EXPECT_EQ(Describe(TakeEvents(display)), "move(46,11) ");
  display.InjectPointerUp(46, 11);
  EXPECT_EQ(Describe(TakeEvents(display)), "up(46,11) ");
}

TEST(HeadlessDisplay, KeysCarryVirtualKeyCodes) {
  HeadlessDisplay display;
  TakeEvents(display);
  display.InjectKeyDown(kVkLeft);
  // The second argument marks the press as an auto-repeat.
  display.InjectKeyDown(kVkLeft, true);
  display.InjectKeyUp(kVkLeft);
  display.InjectKeyDown(kVkReturn);
  display.InjectKeyUp(kVkF1 + 11);
  const std::vector<DisplayEvent> events = TakeEvents(display);
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].type, DisplayEventType::KeyDown);
  // Standard virtual-key codes: Left is 37, Return is 13, and F1 + 11 is 123.
  EXPECT_EQ(events[0].key, 37u);
  EXPECT_EQ(events[0].repeatCount, 1u);
  EXPECT_FALSE(events[0].autoRepeat);
  EXPECT_TRUE(events[1].autoRepeat);
  EXPECT_EQ(events[2].type, DisplayEventType::KeyUp);
  EXPECT_EQ(events[3].key, 13u);
  EXPECT_EQ(events[4].key, 123u);  // F12
}

TEST(HeadlessDisplay, RedrawRequestsFromAnotherThreadFoldIntoOne) {
  HeadlessDisplay display;
  TakeEvents(display);
  std::thread painter([&] {
    // A thousand requests leave a single redraw pending.
    for (int i = 0; i < 1000; ++i) display.RequestRedraw();
  });
  painter.join();
  DisplayEvent e;
  ASSERT_TRUE(display.PollEvent(e));
  EXPECT_EQ(e.type, DisplayEventType::Redraw);
  EXPECT_FALSE(display.PollEvent(e));

  // A request made while the user-interface thread waits wakes it.
  platform::AutoResetEvent go;
  std::thread late([&] {
    go.Wait();
    display.RequestRedraw();
  });
  go.Set();
  // The request may land before the wait or during it. Either way the wait returns the redraw.
  ASSERT_TRUE(display.WaitEvent(e, kBoundedWaitMs));
  EXPECT_EQ(e.type, DisplayEventType::Redraw);
  late.join();
  // A zero timeout returns false at once when nothing is pending.
  EXPECT_FALSE(display.WaitEvent(e, 0));
}

TEST(HeadlessDisplay, PostedMessagesArriveInOrderBeforeInputAndRedraw) {
  HeadlessDisplay display;
  TakeEvents(display);
  constexpr int kPerThread = 500;
  // Each thread posts message 0x400 plus its number, with wParam i and lParam -i, so the order
  // within each thread can be checked.
  auto poster = [&](uint32_t thread) {
    for (int i = 0; i < kPerThread; ++i) {
      // A failing fatal assertion here returns from the lambda only, not from the test.
      ASSERT_TRUE(display.PostMessage(0x400 + thread, static_cast<uintptr_t>(i), -i));
    }
  };
  std::thread a(poster, 1);
  std::thread b(poster, 2);
  a.join();
  b.join();
  display.InjectKeyDown(kVkUp);
  display.RequestRedraw();
  // This is posted after the key and the redraw, yet it still comes out ahead of both.
  display.PostMessage(0x402);

  // Indexed by thread number 1 or 2, with slot 0 unused. The two threads may interleave in any
  // order, but each one's own sequence must count up from 0.
  int next[3] = {0, 0, 0};
  DisplayEvent e;
  for (int i = 0; i < 2 * kPerThread; ++i) {
    ASSERT_TRUE(display.PollEvent(e));
    ASSERT_EQ(e.type, DisplayEventType::Posted);
    const uint32_t thread = e.posted.message - 0x400;
    ASSERT_TRUE(thread == 1 || thread == 2);
    ASSERT_EQ(e.posted.wParam, static_cast<uintptr_t>(next[thread]));
    ASSERT_EQ(e.posted.lParam, -next[thread]);
    ++next[thread];
  }
  ASSERT_TRUE(display.PollEvent(e));
  EXPECT_EQ(e.type, DisplayEventType::Posted);
  EXPECT_EQ(e.posted.message, 0x402u);
  ASSERT_TRUE(display.PollEvent(e));
  EXPECT_EQ(e.type, DisplayEventType::KeyDown);
  ASSERT_TRUE(display.PollEvent(e));
  EXPECT_EQ(e.type, DisplayEventType::Redraw);
  EXPECT_FALSE(display.PollEvent(e));
}

TEST(HeadlessDisplay, TimersFireOnTheFakeClockAfterRedraw) {
  // The display's timers follow this clock, so they fire only when the test advances it.
  testsupport::FakeClock clock;
  HeadlessDisplay display;
  TakeEvents(display);
  display.SetTimer(182, 60000);
  display.SetTimer(32777, 750);
  DisplayEvent e;
  // At time 0 nothing is due, so a zero wait returns false.
  EXPECT_FALSE(display.WaitEvent(e, 0));
  clock.Advance(749);
  EXPECT_FALSE(display.PollEvent(e));
  // At 750 the 750 ms timer falls due. The redraw requested after it still comes first, because
  // timers rank below the redraw.
  clock.Advance(1);
  display.RequestRedraw();
  ASSERT_TRUE(display.PollEvent(e));
  EXPECT_EQ(e.type, DisplayEventType::Redraw);
  ASSERT_TRUE(display.PollEvent(e));
  EXPECT_EQ(e.type, DisplayEventType::Timer);
  EXPECT_EQ(e.timerId, 32777u);
  EXPECT_FALSE(display.PollEvent(e));

  // The zoom repeat: restarted at 100 ms, it ticks once per period, folded when late.
  display.SetTimer(32777, 100);
  // Restarted at 750, the timer is due at 850. The jump to 1200 passes 950, 1050 and 1150 but
  // gives one tick, and the timer re-arms from the moment it is taken.
  clock.Advance(100);
  ASSERT_TRUE(display.PollEvent(e));
  EXPECT_EQ(e.timerId, 32777u);
  clock.Advance(350);
  ASSERT_TRUE(display.PollEvent(e));
  EXPECT_EQ(e.timerId, 32777u);
  EXPECT_FALSE(display.PollEvent(e));
  EXPECT_TRUE(display.KillTimer(32777));
  EXPECT_FALSE(display.HasTimer(32777));

  // The clock now reads 61200, past the 60000 due time of 182, which gives one tick.
  clock.Advance(60000);
  ASSERT_TRUE(display.PollEvent(e));
  EXPECT_EQ(e.timerId, 182u);
  EXPECT_FALSE(display.PollEvent(e));
}

TEST(HeadlessDisplay, SizeChangeGivesANewBlackFrameAndARedraw) {
  HeadlessDisplay display;  // 240 x 320
  TakeEvents(display);
  const TestCanvas pattern = PatternCanvas(240, 320, 240);
  display.Present(pattern.View(), nullptr);

  // A zero side, or a side one over the maximum, is refused.
  EXPECT_FALSE(display.InjectSizeChange(0, 240));
  EXPECT_FALSE(display.InjectSizeChange(320, kMaxScreenSidePx + 1));
  // A size change queues SizeChanged and then a redraw.
  ASSERT_TRUE(display.InjectSizeChange(320, 240));
  DisplayEvent e;
  ASSERT_TRUE(display.PollEvent(e));
  ASSERT_EQ(e.type, DisplayEventType::SizeChanged);
  EXPECT_EQ(e.width, 320);
  EXPECT_EQ(e.height, 240);
  EXPECT_EQ(display.ScreenWidth(), 320);
  EXPECT_EQ(display.ScreenHeight(), 240);
  ASSERT_TRUE(display.PollEvent(e));
  EXPECT_EQ(e.type, DisplayEventType::Redraw);
  EXPECT_FALSE(display.PollEvent(e));

  // The new frame is all black, with a stride equal to the new width, and none of the old pattern
  // is kept.
  const Canvas565 frame = display.Frame();
  EXPECT_EQ(frame.width, 320);
  EXPECT_EQ(frame.height, 240);
  EXPECT_EQ(frame.stride, 320);
  for (int32_t i = 0; i < 320 * 240; ++i) ASSERT_EQ(frame.pixels[i], 0u) << i;

  // The pointer's bounds follow: x 300 is inside now, y 250 is not.
  display.InjectPointerDown(300, 10);
  // The screen is now 320 × 240, so x 300 is inside while y 250 is outside and the release is
  // dropped.
  display.InjectPointerUp(300, 250);
  EXPECT_EQ(Describe(TakeEvents(display)), "down(300,10) ");
}

TEST(HeadlessDisplay, CloseIsAnEvent) {
  HeadlessDisplay display;
  TakeEvents(display);
  // A close request arrives through the event queue like any other input.
  display.InjectClose();
  DisplayEvent e;
  ASSERT_TRUE(display.PollEvent(e));
  EXPECT_EQ(e.type, DisplayEventType::Close);
}

// A frame is kept as a picture by the caller's image writer: here the raster layer's .bmp.
TEST(HeadlessDisplay, FrameDumpsThroughTheBmpWriter) {
  DisplayConfig config;
  ASSERT_TRUE(ParseDisplayConfig("5x3@96", config));
  HeadlessDisplay display(config);
  // A stride of 6 for a width of 5 leaves one padding pixel per row in the canvas.
  TestCanvas canvas(5, 3, 6);
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 5; ++x) canvas.At(x, y) = 0x07E0;  // green
  }
  canvas.At(0, 0) = 0xF800;  // red, top left
  canvas.At(4, 2) = 0x001F;  // blue, bottom right
  ASSERT_TRUE(display.Present(canvas.View(), nullptr));

  const Canvas565 frame = display.Frame();
  SurfaceBitmap* bitmap = CreateSurfaceBitmap(frame.width, frame.height, frame.stride,
                                              frame.height, kRed565Mask, kGreen565Mask,
                                              kBlue565Mask);
  ASSERT_NE(bitmap, nullptr);
  // Copies stride × height pixels, the frame's full buffer, into the bitmap.
  std::memcpy(bitmap->pixels, frame.pixels,
              static_cast<size_t>(frame.stride) * frame.height * sizeof(uint16_t));
  CDibImage image;
  ASSERT_TRUE(image.CreateFromBitmap(bitmap));
  // The image is saved after the bitmap is gone, so CreateFromBitmap must have kept pixels of its
  // own.
  DestroySurfaceBitmap(bitmap);
  testsupport::TempFolder folder;
  const std::u16string path = folder.File(u"frame.bmp");
  ASSERT_EQ(image.SaveBmp(path.c_str()), 1);

  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  const uint32_t rowBytes = 12;  // 5 pixels x 2 bytes, padded to 4
  // BMP layout: a 14-byte file header, a 40-byte info header, then three 4-byte colour masks, for
  // 66 bytes before the pixels.
  const uint32_t pixelOffset = 14 + 40 + 3 * 4;
  ASSERT_EQ(bytes.size(), pixelOffset + 3 * rowBytes);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  // BMP rows run bottom to top, so y = 0 is read from the last row.
  auto pixel555 = [&](int32_t x, int32_t y) {  // the file is bottom row first
    const size_t at = pixelOffset + (2 - y) * rowBytes + 2 * x;
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  // The file stores 5-5-5 pixels. Red 0xF800 becomes 0x7C00, green 0x07E0 drops its lowest bit to
  // become 0x03E0, and blue is unchanged.
  EXPECT_EQ(pixel555(0, 0), 0x7C00);
  EXPECT_EQ(pixel555(4, 2), 0x001F);
  EXPECT_EQ(pixel555(2, 1), 0x03E0);
}

}  // namespace headless_display_test
