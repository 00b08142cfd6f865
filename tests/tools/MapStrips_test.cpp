// A strip of the demo city's view drawn on its own, as a drag draws what came into view: its
// pixels are those of the whole view drawn at once (names and symbols are left to the full frame
// in both), whether roads and areas cross the strip's edges or the view is turned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/core/geometry/jTrig.h"
#include "engine/graphics/graphics.h"
#include "platform/DebugOutput.h"
#include "tests/support/images/TestScreen.h"
#include "tests/support/program/DemoCityFolder.h"
#include "tests/support/program/TempFolder.h"
#include "tools/render/FrameRenderer.h"

namespace {

using render::FrameRenderer;
using render::RenderOptions;
using testsupport::kScreenHeight;
using testsupport::kScreenWidth;

// An edge's anti-aliasing may differ where a line was cut elsewhere; a feature left out shows
// the background where the whole view has its colour.
constexpr int kEdgeLevels = 8;

// The largest difference of two 5-6-5 pixels' channels, in 32 levels a channel.
int Levels(uint16_t a, uint16_t b) {
  return std::max({std::abs((a >> 11) - (b >> 11)), std::abs(((a >> 5) & 63) - ((b >> 5) & 63)) / 2,
                   std::abs((a & 31) - (b & 31))});
}

class MapStrips : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputSink([](std::string_view) {});
    ASSERT_TRUE(testsupport::WriteDemoDrawingFolder(m_folder));
  }
  void TearDown() override { platform::SetDebugOutputSink({}); }

  // The view's pixels drawn by the map pass over the rectangle alone, the rest background.
  static std::vector<uint16_t> Draw(FrameRenderer& renderer, const jBox& part) {
    render::RenderContext& context = *renderer.Context();
    GraphicsCanvas* canvas = renderer.Canvas();
    CanvasClear(canvas, context.backgroundColor);
    context.plainDrawing.store(1);
    EXPECT_EQ(context.DrawView(context.FrameDc(), part.left, part.top, part.right, part.bottom), 1);
    context.plainDrawing.store(0);
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < canvas->height; ++y) {
      const uint16_t* row = CanvasRow(canvas, y);
      pixels.insert(pixels.end(), row, row + canvas->width);
    }
    return pixels;
  }

  testsupport::ScopedProgramFolder m_folder;
};

TEST_F(MapStrips, AStripDrawnAloneShowsThePixelsOfTheWholeView) {
  struct View {
    double scale;
    int rotationDeg;
    bool filled;  // the city fills the view
  };
  const View views[] = {{5000, 0, true}, {25000, 0, false}, {10000, 30, true}};
  constexpr int32_t kRight = kScreenWidth - 1;
  constexpr int32_t kBottom = kScreenHeight - 1;
  // The strips a drag uncovers: three pixels at each edge, a corner's rows beside its columns,
  // a wider one, and one inside the view.
  const jBox strips[] = {{kRight - 2, 0, kRight, kBottom},
                         {0, 0, 2, kBottom},
                         {0, 0, kRight, 2},
                         {0, kBottom - 2, kRight, kBottom},
                         {3, kBottom - 2, kRight, kBottom},
                         {kRight - 23, 0, kRight, kBottom},
                         {100, 0, 102, kBottom},
                         {0, 150, kRight, 152}};
  for (const View& view : views) {
    RenderOptions options = testsupport::DemoCityView(m_folder);
    options.scale = view.scale;
    options.rotationDeg = view.rotationDeg;
    options.width = kScreenWidth;
    options.height = kScreenHeight;
    FrameRenderer renderer;
    std::string error;
    ASSERT_TRUE(renderer.Open(options, error)) << error;
    const jBox whole{0, 0, kRight, kBottom};
    const std::vector<uint16_t> full = Draw(renderer, whole);
    const uint16_t background =
        ColorToPixel(renderer.Canvas(), renderer.Context()->backgroundColor);
    for (const jBox& strip : strips) {
      SCOPED_TRACE("1:" + std::to_string(static_cast<int>(view.scale)) + " turned " +
                   std::to_string(view.rotationDeg) + ", strip " + std::to_string(strip.left) +
                   "," + std::to_string(strip.top) + " to " + std::to_string(strip.right) + "," +
                   std::to_string(strip.bottom));
      const std::vector<uint16_t> part = Draw(renderer, strip);
      std::set<uint16_t> colours;
      int32_t missing = 0;
      int32_t total = 0;
      for (int32_t y = strip.top; y <= strip.bottom; ++y) {
        for (int32_t x = strip.left; x <= strip.right; ++x) {
          const size_t at = static_cast<size_t>(y) * kScreenWidth + x;
          colours.insert(full[at]);
          missing += part[at] == background && Levels(full[at], background) > kEdgeLevels ? 1 : 0;
          ++total;
        }
      }
      // Roads and areas cross the strip: it is no plain background.
      if (view.filled) {
        EXPECT_GT(colours.size(), 3u);
      }
      EXPECT_EQ(missing, 0) << "of " << total;
    }
  }
}

}  // namespace
