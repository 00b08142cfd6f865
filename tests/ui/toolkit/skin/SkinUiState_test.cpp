/*
 * Tests the dialog canvases kept in the skin's UI state. The dialog canvas is filled from the map
 * context's screen image when a context is available and is black otherwise. It follows the screen
 * size and is absent at zero size. A painting thread checks that the copy takes whole frames, and
 * the save-under helpers copy a rectangle out and back.
 */
#include "ui/toolkit/skin/SkinUiState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/graphics/graphics.h"
#include "host/ShellHost.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/skin/SkinPaintKit.h"

namespace toolkit {
namespace {

// Shell host whose only job is to hand out the given map context.
class ContextHost : public shellbase::ShellHost {
 public:
  explicit ContextHost(jGPSContext* context) : m_context(context) {}
  jGPSContext* GetContext() override { return m_context; }

 private:
  jGPSContext* m_context;
};

TEST(SkinUiState, DialogCanvasStartsAsTheMapImageAndFollowsTheScreenSize) {
  testsupport::ScreenSizeGuard screen(64, 48);
  testsupport::GpsTestContext context;
  // Back buffer 1 is the map image that the dialog canvas copies from.
  ASSERT_EQ(context.AllocBackBuffers(nullptr, 64, 48), 1);
  CanvasClear(context.Canvas(1), 0x00FF00);
  GraphicsCanvas* canvas = GetDialogCanvas(true);
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(CanvasRow(canvas, 10)[10], 0);  // no map context: black
  ContextHost host(&context);
  shellbase::SetShellHost(&host);
  canvas = GetDialogCanvas(true);
  EXPECT_EQ(CanvasRow(canvas, 10)[10], platform::gdi::ToRgb565(0x00FF00));
  EXPECT_NE(GetSaveCanvas(), nullptr);
  {
    testsupport::ScreenSizeGuard bigger(80, 60);
    // Asking again after the screen grows gives a canvas of the new width, even without copying
    // the map.
    EXPECT_EQ(GetDialogCanvas(false)->width, 80);
  }
  {
    testsupport::ScreenSizeGuard none(0, 0);
    EXPECT_EQ(GetDialogCanvas(false), nullptr);
  }
  shellbase::SetShellHost(nullptr);
  FreeDialogCanvases();
  EXPECT_EQ(UiState().saveCanvas, nullptr);
}

// The screen image is copied under the view lock, so a thread drawing the map beside it is no
// data race (run under the tsan preset to see it).
TEST(SkinUiState, RefreshingBesideAThreadDrawingTheScreenIsClean) {
  testsupport::ScreenSizeGuard screen(64, 48);
  testsupport::GpsTestContext context;
  ASSERT_EQ(context.AllocBackBuffers(nullptr, 64, 48), 1);
  ContextHost host(&context);
  shellbase::SetShellHost(&host);
  std::atomic<bool> stop{false};
  // Alternates two colours under the view lock, so every finished frame is a single colour.
  std::thread painter([&] {
    for (uint32_t i = 0; !stop.load(); ++i) {
      context.LockView(1);
      CanvasClear(context.Canvas(1), (i & 1) ? 0xFFFFFF : 0x0000FF);
      context.LockView(0);
    }
  });
  for (int i = 0; i < 200; ++i) {
    GraphicsCanvas* canvas = GetDialogCanvas(true);
    ASSERT_NE(canvas, nullptr);
    const uint16_t first = CanvasRow(canvas, 0)[0];
    EXPECT_EQ(CanvasRow(canvas, 47)[63], first);  // a whole frame, never half of two
  }
  stop = true;
  painter.join();
  shellbase::SetShellHost(nullptr);
  FreeDialogCanvases();
}

TEST(SkinUiState, SaveUnderRectPutsThePixelsBack) {
  testsupport::TestCanvas t(40, 40, 0x0000FF);
  SavedUnder saved;
  // Restoring with nothing saved fails.
  EXPECT_FALSE(RestoreUnderRect(t.dc, saved));
  // The rectangle 5,5 to 20,20 saves pixels 5 to 19, so pixel 20,20 is outside it and stays
  // cleared.
  ASSERT_TRUE(SaveUnderRect(platform::gdi::Rect{5, 5, 20, 20}, t.dc, saved));
  CanvasClear(t.canvas, 0);
  EXPECT_TRUE(RestoreUnderRect(t.dc, saved));
  EXPECT_EQ(t.Pixel(5, 5), platform::gdi::ToRgb565(0x0000FF));
  EXPECT_EQ(t.Pixel(19, 19), platform::gdi::ToRgb565(0x0000FF));
  EXPECT_EQ(t.Pixel(20, 20), 0);
  // A rectangle of zero width cannot be saved.
  EXPECT_FALSE(SaveUnderRect(platform::gdi::Rect{5, 5, 5, 20}, t.dc, saved));
}

}  // namespace
}  // namespace toolkit
