/*
 * Tests the rubber-band rectangle. Start fixes the anchor corner, and Follow moves the other
 * corner inside a clip box and draws the band on the canvas. End erases the band and reports
 * whether the rectangle passed the minimum size. The Canvas helper fills a 64 by 48 canvas with a
 * position-dependent pattern, so any drawn or unerased pixel changes a snapshot.
 */
#include "engine/screen/jDragRect.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/graphics.h"
#include "platform/fw/display/HeadlessDisplay.h"

namespace {

struct Canvas {
  Canvas() : canvas(CreateDibCanvas(nullptr, 64, 48)) {
    for (int32_t y = 0; y < 48; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        // Each pixel gets x*97+y, a distinct value for every pixel of the 64 by 48 canvas, so a
        // band drawn over any of them shows in a snapshot.
        CanvasRow(canvas, y)[x] = static_cast<uint16_t>(x * 97 + y);
      }
    }
  }
  ~Canvas() { DestroyCanvas(canvas); }
  std::vector<uint16_t> Pixels() const {
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < 48; ++y) {
      // Rows are appended top to bottom, 64 pixels each, so two snapshots compare pixel by pixel.
      out.insert(out.end(), CanvasRow(canvas, y), CanvasRow(canvas, y) + 64);
    }
    return out;
  }
  GraphicsCanvas* canvas;
};

TEST(DragRect, YieldsARectangleOnlyBeyondTheMinimumSize) {
  struct Case {
    const char* label;
    int32_t endX;
    int32_t endY;
    bool yields;
  };
  // The anchor is (10,10), so an end at 10 plus the minimum makes sides of exactly the minimum,
  // which is refused: both sides must exceed it. An end before the anchor still yields a
  // rectangle.
  const Case cases[] = {
      {"both sides at the minimum", 10 + kDragRectMinSizePx, 10 + kDragRectMinSizePx, false},
      {"one side at the minimum", 30, 10 + kDragRectMinSizePx, false},
      {"both longer", 11 + kDragRectMinSizePx, 11 + kDragRectMinSizePx, true},
      {"dragged up and left", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Canvas target;
    // A null window is accepted; the band still draws and ends without any capture.
    jDragRect band(nullptr);
    band.Start(10, 10);
    band.Follow(target.canvas, c.endX, c.endY, jBox{0, 0, 63, 47});
    jBox rect;
    EXPECT_EQ(band.End(target.canvas, rect), c.yields);
    // End fills rect even when it yields nothing, with its corners ordered whichever way the drag
    // went.
    EXPECT_LE(rect.left, rect.right);
    EXPECT_LE(rect.top, rect.bottom);
    EXPECT_FALSE(band.Active());
  }
}

TEST(DragRect, ErasesWhatItDrewAndKeepsItsCornerInTheClientArea) {
  platform::fw::HeadlessDisplay window;
  Canvas target;
  const std::vector<uint16_t> before = target.Pixels();
  jDragRect band(&window);
  band.Start(5, 5);
  band.Follow(target.canvas, 30, 20, jBox{0, 0, 63, 47});
  EXPECT_TRUE(window.HasCapture());
  EXPECT_NE(target.Pixels(), before);
  // A point far outside the clip box is clamped to its far corner (63,47), which becomes the
  // rectangle's right and bottom.
  band.Follow(target.canvas, 200, 90, jBox{0, 0, 63, 47});
  EXPECT_EQ(band.CurrentCorner().x, 63);
  EXPECT_EQ(band.CurrentCorner().y, 47);
  jBox rect;
  EXPECT_TRUE(band.End(target.canvas, rect));
  EXPECT_FALSE(window.HasCapture());
  // End restores the pixels the band covered, so the canvas again equals the snapshot taken before
  // Start.
  EXPECT_EQ(target.Pixels(), before);
  EXPECT_EQ(rect.left, 5);
  EXPECT_EQ(rect.top, 5);
  EXPECT_EQ(rect.right, 63);
  EXPECT_EQ(rect.bottom, 47);
}

}  // namespace
