/*
 * Tests the screen context through HeadlessScreenContext, which draws into two back buffers and
 * presents them on a headless display driven by a fake clock. Each fixture test starts from a 240
 * by 320 display and view. Most tests call Present, then check the display's pixels or the
 * counters the headless context records: redraws, overlays, invalidations and presents. Others
 * cover buffer sizing, the reentrant locks, captions from other threads and screenshot files.
 */
#include "engine/screen/jScreenContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/DibImage.h"
#include "engine/graphics/graphics.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/screen/jScreenCellPainter.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/fakes/FakeClock.h"
#include "tests/support/contexts/HeadlessScreenContext.h"
#include "tests/support/program/TempFolder.h"

namespace {

using testsupport::HeadlessScreenContext;

platform::fw::DisplayConfig Config(int32_t width, int32_t height, int32_t dpi = 96) {
  platform::fw::DisplayConfig config;
  config.widthPx = width;
  config.heightPx = height;
  config.dpi = dpi;
  return config;
}

// Takes every queued event off the display, such as the one raised by an injected size change.
void DrainEvents(platform::fw::Display& display) {
  platform::fw::DisplayEvent event;
  while (display.PollEvent(event)) {
  }
}

class ScreenContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context = std::make_unique<HeadlessScreenContext>(&display, &clock);
    context->SetViewSize(240, 320);
  }

  // An inclusive box over the whole 240 by 320 view, so right is 239 and bottom is 319.
  jBox Screen() const { return jBox{0, 0, 239, 319}; }
  // Colours are turned into pixels in the first buffer's format, so they compare directly with
  // display pixels.
  uint16_t Pixel(uint32_t colour) { return ColorToPixel(context->Canvas(0), colour); }

  testsupport::ScopedProgramFolder folder;
  testsupport::FakeClock clock;
  platform::fw::HeadlessDisplay display{Config(240, 320)};
  std::unique_ptr<HeadlessScreenContext> context;
};

TEST_F(ScreenContextTest, ConstructionTakesTheDensityAndTheLargestScale) {
  platform::fw::HeadlessDisplay dense(Config(480, 640, 192));
  HeadlessScreenContext screen(&dense);
  // 0.0393700787 is inches per millimetre, so 192 dpi gives 192/25.4 pixels per millimetre.
  EXPECT_NEAR(screen.PixelsPerMm(), 192 * 0.03937007874015748, 1e-12);
  // No position has been set yet, so its screen point is (-1,-1).
  EXPECT_EQ(screen.PositionToScreen().x, -1);
  EXPECT_EQ(screen.PositionToScreen().y, -1);
  // The constructor starts the power thread.
  EXPECT_TRUE(screen.PowerThreadRunning());

  // At the largest scale the screen's width spans 60 degrees of longitude.
  screen.SetViewSize(480, 640);
  ASSERT_TRUE(screen.SetScale(screen.LargestScale()));
  jPointD west;
  jPointD east;
  ASSERT_TRUE(screen.ProjectForward(0.0, 0.0, west));
  ASSERT_TRUE(screen.ProjectForward(0.0, kLargestScaleSpanRadians, east));
  // The tolerance of half a pixel allows for rounding in the projection.
  EXPECT_NEAR(east.x - west.x, 480.0, 0.5);
}

TEST_F(ScreenContextTest, BuffersAreRemadeOnlyWhenTheScreenGrows) {
  struct Case {
    const char* label;
    int32_t width;
    int32_t height;
    bool remade;
    int32_t bufferWidth;
    int32_t bufferHeight;
  };
  // Buffers are remade only when a side grows past the buffer. Going from 240x320 to 320x240 grows
  // the width, and turning back grows the height. At 200x300 the screen fits, so the 240x320
  // buffers stay.
  const Case cases[] = {
      {"first frame", 240, 320, true, 240, 320},
      {"same size", 240, 320, false, 240, 320},
      {"turned: wider", 320, 240, true, 320, 240},
      {"turned back: taller", 240, 320, true, 240, 320},
      {"smaller both ways", 200, 300, false, 240, 320},
  };
  // A kept buffer keeps its pixels; a remade one starts empty (a new canvas may take the
  // address of the old one, so the pixels tell, not the pointers).
  constexpr uint16_t kMark = 0x1234;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A size change is injected only when the case changes the size, so the same-size case shows
    // that nothing is remade without one.
    if (display.ScreenWidth() != c.width || display.ScreenHeight() != c.height) {
      ASSERT_TRUE(display.InjectSizeChange(c.width, c.height));
      DrainEvents(display);
    }
    // With a display attached the asked 1 by 1 is ignored, and the buffers follow the screen size.
    ASSERT_EQ(context->AllocBackBuffers(nullptr, 1, 1), 1);
    for (int slot = 0; slot < 2; ++slot) {
      GraphicsCanvas* buffer = context->Canvas(slot);
      ASSERT_NE(buffer, nullptr);
      // A pixel still holding the mark from the previous case shows that the buffer was kept.
      EXPECT_EQ(CanvasRow(buffer, 0)[0] != kMark, c.remade) << "slot " << slot;
      EXPECT_EQ(buffer->width, c.bufferWidth);
      EXPECT_EQ(buffer->height, c.bufferHeight);
      // Marked here for the next case to check.
      CanvasRow(buffer, 0)[0] = kMark;
    }
    EXPECT_EQ(context->BufferWidth(), c.bufferWidth);
    EXPECT_EQ(context->BufferHeight(), c.bufferHeight);
  }
}

TEST_F(ScreenContextTest, BuffersTakeTheAskedSizeWithoutADisplay) {
  HeadlessScreenContext headless(nullptr);
  // A zero side is refused.
  EXPECT_EQ(headless.AllocBackBuffers(nullptr, 0, 10), 0);
  // Without a display the asked size is used.
  EXPECT_EQ(headless.AllocBackBuffers(nullptr, 64, 48), 1);
  EXPECT_EQ(headless.BufferWidth(), 64);
  EXPECT_EQ(headless.BufferHeight(), 48);
  headless.ReleaseBackBuffers();
  EXPECT_EQ(headless.Canvas(0), nullptr);
  // Releasing the buffers asks for a redraw, since the next frame must paint into new ones.
  EXPECT_TRUE(headless.RedrawPending());
}

TEST_F(ScreenContextTest, PresentRepaintsOnlyWhenAskedAndShowsTheFrame) {
  context->drawPattern = true;
  // The first Present repaints because nothing has been drawn yet; drawPattern makes the headless
  // draw fill a known pattern, checked here at one pixel.
  context->Present(nullptr, Screen());
  EXPECT_EQ(context->drawViews, 1);
  EXPECT_EQ(context->lastDrawRect.right, 239);
  EXPECT_EQ(context->lastDrawRect.bottom, 319);
  EXPECT_FALSE(context->RedrawPending());
  EXPECT_EQ(display.PixelAt(17, 33), Pixel(HeadlessScreenContext::PatternColour(17, 33)));
  // The app overlay is drawn on every frame, whether the frame was repainted or only copied.
  EXPECT_EQ(context->appOverlays, 1);

  // A frame without a redraw request only copies the kept buffer.
  context->Present(nullptr, Screen());
  EXPECT_EQ(context->drawViews, 1);
  EXPECT_EQ(context->appOverlays, 2);

  // Invalidate(1) asks for a full repaint.
  context->Invalidate(1);
  context->Present(nullptr, Screen());
  EXPECT_EQ(context->drawViews, 2);

  // A change of view asks for a repaint by itself.
  ASSERT_TRUE(context->SetScale(context->Scale() * 2.0));
  context->Present(nullptr, Screen());
  EXPECT_EQ(context->drawViews, 3);
  // The repaint also clears the view-changed flag.
  EXPECT_FALSE(context->ViewChanged());
}

TEST_F(ScreenContextTest, StatusTextOfAFullRedrawIsShownUnlessHidden) {
  struct Case {
    const char* label;
    uint8_t statusDisplay;
    std::u16string text;
    uint32_t presents;  // display presents of one full frame
  };
  // Shown status text costs one extra display present. Hidden status, or empty text, leaves only
  // the frame's own present.
  const Case cases[] = {
      {"shown", 0, u"Drawing...", 2},
      {"hidden", kStatusDisplayHidden, u"Drawing...", 1},
      {"empty text", 0, u"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    context->AllocBackBuffers(nullptr, 240, 320);
    context->statusDisplay = c.statusDisplay;
    context->statusText = c.text;
    context->Invalidate(1);
    const uint32_t before = display.PresentCount();
    context->Present(nullptr, Screen());
    EXPECT_EQ(display.PresentCount() - before, c.presents);
  }
}

TEST_F(ScreenContextTest, LocksReEnterAndRefuseAForeignLeave) {
  using LockOp = int (jContext::*)(int);
  const struct {
    const char* label;
    LockOp lock;
  } locks[] = {
      {"map table", &jContext::LockMapData}, {"view", &jContext::LockView},
      {"trail", &jContext::LockTrail},       {"position log", &jContext::LockPositionLog},
      {"route", &jContext::LockRoute},
  };
  jContext& base = *context;
  for (const auto& l : locks) {
    SCOPED_TRACE(l.label);
    // Taking a lock twice on one thread succeeds, because the locks re-enter.
    EXPECT_EQ((base.*l.lock)(1), 1);
    EXPECT_EQ((base.*l.lock)(1), 1);
    int foreign = -1;
    // Another thread leaving a lock it does not hold is refused with 0.
    std::thread other([&] { foreign = (base.*l.lock)(0); });
    other.join();
    EXPECT_EQ(foreign, 0);
    EXPECT_EQ((base.*l.lock)(0), 1);
    EXPECT_EQ((base.*l.lock)(0), 1);
    // The two leaves match the two takes, so a third leave finds the lock free and is refused.
    EXPECT_EQ((base.*l.lock)(0), 0);
  }
}

TEST_F(ScreenContextTest, LockDrawingKeepsTheBusyStateAcrossReEntry) {
  struct Step {
    const char* label;
    int flag;
    int state;
    int result;
    uint8_t busy;
    uint8_t kept;
  };
  // Flag 1 enters and 0 leaves; a state of -1 means none is given. Entering keeps the current busy
  // state and sets running. Leaving the outer hold sets the given state, or restores the kept one
  // when none is given. A leave while the lock is not held is refused and changes nothing.
  const Step steps[] = {
      {"enter", 1, -1, 1, kDrawingBusyRunning, 0},
      {"enter again: the kept state stays", 1, -1, 1, kDrawingBusyRunning, 0},
      {"leave inner: back to the kept state", 0, -1, 1, 0, 0},
      {"leave outer with a result", 0, kDrawingBusyDone, 1, kDrawingBusyDone, 0},
      {"not held: refused", 0, kDrawingBusyFailed, 0, kDrawingBusyDone, 0},
      {"enter keeps the result", 1, -1, 1, kDrawingBusyRunning, kDrawingBusyDone},
      {"leave restores it", 0, -1, 1, kDrawingBusyDone, kDrawingBusyDone},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.label);
    const int invalidations = context->invalidations;
    // Present first so each step starts with no redraw pending; a successful call then asks for
    // exactly one redraw, and a refused one asks for none.
    context->Present(nullptr, Screen());
    EXPECT_EQ(context->LockDrawing(s.flag, s.state), s.result);
    EXPECT_EQ(context->DrawingBusy(), s.busy);
    EXPECT_EQ(context->KeptBusyState(), s.kept);
    EXPECT_EQ(context->RedrawPending(), s.result == 1);
    EXPECT_EQ(context->invalidations - invalidations, s.result == 1 ? 1 : 0);
  }
}

TEST_F(ScreenContextTest, CaptionOfAnotherThreadIsDrawnByTheNextFrame) {
  context->Present(nullptr, Screen());
  const int invalidations = context->invalidations;
  // A caption set from another thread is only kept as pending, and a redraw is requested; the next
  // frame on this thread draws it and clears it.
  std::thread other([&] { context->ShowStatusText(nullptr, u"Waking up..."); });
  other.join();
  EXPECT_EQ(context->PendingCaption(), u"Waking up...");
  EXPECT_EQ(context->invalidations, invalidations + 1);

  context->Present(nullptr, Screen());
  EXPECT_EQ(context->PendingCaption(), u"");
  // Without a font the box is the text's margins only: 5 pixels each side of the middle, its
  // top 2 pixels above a quarter of the view, framed in the text colour (black).
  const uint16_t black = Pixel(0x000000);
  const uint16_t ground = Pixel(context->backgroundColor);
  // The view is 240 wide, so its middle is x 120 and the frame's sides fall at 115 and 125; a
  // quarter of 320 is 80, so the top edge is row 78.
  EXPECT_EQ(display.PixelAt(115, 78), black);
  EXPECT_EQ(display.PixelAt(125, 78), black);
  // Inside the box, and just left of it, the background shows.
  EXPECT_EQ(display.PixelAt(120, 80), ground);
  EXPECT_EQ(display.PixelAt(114, 78), ground);
}

TEST_F(ScreenContextTest, SaveScreenWritesTheSecondBufferAsRgb555) {
  EXPECT_EQ(context->SaveScreen(folder.File(u"none.bmp").c_str()), 0);  // no buffers yet
  context->drawPattern = true;
  context->Present(nullptr, Screen());
  // A null or empty path is refused.
  EXPECT_EQ(context->SaveScreen(nullptr), 0);
  EXPECT_EQ(context->SaveScreen(u""), 0);
  const std::u16string path = folder.File(u"shot.bmp");
  ASSERT_EQ(context->SaveScreen(path.c_str()), 1);

  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  // 66 bytes covers the 14-byte file header, the 40-byte info header and the three 4-byte colour
  // masks.
  ASSERT_GE(bytes.size(), 66u);
  // Little-endian readers for the header fields.
  auto u16 = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
  };
  auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
  EXPECT_EQ(u16(0), kDibFileMagic);
  EXPECT_EQ(u32(18), 240u);  // width
  EXPECT_EQ(u32(22), 320u);  // height, bottom row first
  // 16 bits per pixel, with bit-field masks named in the compression field at offset 30.
  EXPECT_EQ(u16(28), 16);
  EXPECT_EQ(u32(30), kDibBitFields);
  // The pixel data starts at the offset stored at byte 10, and the file must end exactly after 320
  // padded rows.
  const uint32_t offset = u32(10);
  const uint32_t rowBytes = DibRowBytes(16, 240);
  ASSERT_EQ(bytes.size(), offset + rowBytes * 320);

  GraphicsCanvas* second = context->Canvas(1);
  const ChannelMasks16 from = SurfaceBitmapMasks(CanvasGetBitmap(second));
  const ChannelMasks16 to{static_cast<uint16_t>(kDibRed555), static_cast<uint16_t>(kDibGreen555),
                          static_cast<uint16_t>(kDibBlue555)};
  int mismatches = 0;
  for (int32_t y = 0; y < 320; ++y) {
    // File rows run bottom up, so canvas row y is file row 319-y.
    const size_t row = offset + static_cast<size_t>(319 - y) * rowBytes;
    for (int32_t x = 0; x < 240; ++x) {
      // Each pixel of the second buffer is converted from the buffer's own channel masks to RGB555
      // and must match the file.
      const uint16_t expected = ConvertPixel16(CanvasRow(second, y)[x], from, to);
      if (u16(row + 2 * static_cast<size_t>(x)) != expected) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(ScreenContextTest, ChartsGetTheScreenCellPainter) {
  const std::u16string path = folder.File(u"city.dcm");
  ASSERT_TRUE(testsupport::WriteTestMap(path));
  ASSERT_TRUE(testsupport::AddUnopenedMap(*context, path));
  ASSERT_EQ(context->SelectMapByName(path), 0);
  jUpdatableChart* chart = BaseChartOf(context->MapHost(), 0);
  ASSERT_NE(chart, nullptr);
  // The context gives each opened chart a jScreenCellPainter as its draw list.
  EXPECT_NE(dynamic_cast<jScreenCellPainter*>(chart->DrawList()), nullptr);
}

TEST_F(ScreenContextTest, MapTextsAreConvertedByTheInterfaceCodePage) {
  const char16_t text[] = u"Москва";
  char16_t buffer[32] = {};
  int32_t length = -1;
  // codePageAnswer is the code page the headless context reports. With 1251 the text comes back
  // unchanged, and since length was -1 it is set from the terminator, to 6.
  context->codePageAnswer = 1251;
  EXPECT_EQ(context->Transliterate(text, length, buffer), text);
  EXPECT_EQ(length, 6);

  context->codePageAnswer = 1252;
  length = 6;
  // With 1252 the Cyrillic text is transliterated into Latin letters in the buffer, and length is
  // updated to match.
  const char16_t* converted = context->Transliterate(text, length, buffer);
  EXPECT_EQ(std::u16string(converted, static_cast<size_t>(length)), u"Moskva");
}

TEST_F(ScreenContextTest, SetViewClearsTheAnimation) {
  // Two path points and a final point make three queued animation steps.
  context->QueueAnimation({{0.9, 0.6, 0}, {0.9, 0.61, 0}}, {0.9, 0.62, 0}, false);
  EXPECT_EQ(context->AnimationCount(), 3);
  const jGeoPoint point{0.5, 0.5};
  // Setting a new centre drops the queued animation and resets its step to 0.
  ASSERT_TRUE(context->SetView(0.0, &point, nullptr));
  EXPECT_EQ(context->AnimationCount(), 0);
  EXPECT_EQ(context->AnimationStep(), 0);
}

TEST_F(ScreenContextTest, ModulePathIsTheProgramFolderAndTheName) {
  EXPECT_EQ(context->GetModulePath(u"system.oaf"), platform::ProgramFolder() + u"system.oaf");
}

}  // namespace
