/*
 * Tests the raster helpers of jScreenRaster on two 40 x 30 canvases: a shifted copy with a fill
 * colour, an in-place block scroll, a nearest-pixel stretch, and inverting circles, rectangle
 * outlines and lines. SetUp creates both canvases and fills the source so that every pixel holds a
 * distinct value. Any pixel read back therefore tells exactly which source pixel it came from.
 * TearDown destroys both canvases, so each test starts from the same pattern.
 */
#include "engine/screen/jScreenRaster.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    src = CreateDibCanvas(nullptr, 40, 30);
    dst = CreateDibCanvas(nullptr, 40, 30);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, nullptr);
    for (int32_t y = 0; y < 30; ++y) {
      for (int32_t x = 0; x < 40; ++x) CanvasRow(src, y)[x] = Value(x, y);
    }
  }
  void TearDown() override {
    DestroyCanvas(src);
    DestroyCanvas(dst);
  }
  // 1 + x + 64y is distinct for every pixel because x stays below 64. The largest value, at (39,
  // 29), is 1896.
  static uint16_t Value(int32_t x, int32_t y) { return static_cast<uint16_t>(1 + x + 64 * y); }
  uint16_t At(GraphicsCanvas* canvas, int32_t x, int32_t y) { return CanvasRow(canvas, y)[x]; }
  std::vector<uint16_t> Pixels(GraphicsCanvas* canvas) {
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < canvas->height; ++y) {
      out.insert(out.end(), CanvasRow(canvas, y), CanvasRow(canvas, y) + canvas->width);
    }
    return out;
  }

  GraphicsCanvas* src = nullptr;
  GraphicsCanvas* dst = nullptr;
};

TEST_F(RasterTest, ShiftedCopyFillsTheUncoveredStrips) {
  // A shift of (-3, 4) makes dst(x, y) equal to src(x + 3, y - 4), so (0, 4) holds (3, 0) and (36,
  // 29) holds (39, 25). Columns 37 to 39 and rows 0 to 3 have no source and take the fill colour.
  CopyCanvasShifted(dst, src, -3, 4, 0x000000);
  const uint16_t black = ColorToPixel(dst, 0x000000);
  EXPECT_EQ(At(dst, 0, 4), Value(3, 0));
  EXPECT_EQ(At(dst, 36, 29), Value(39, 25));
  EXPECT_EQ(At(dst, 37, 10), black);  // right strip
  EXPECT_EQ(At(dst, 10, 3), black);   // top strip
  // A shift larger than the canvas leaves nothing to copy, so every pixel is fill.
  CopyCanvasShifted(dst, src, 1000, -1000, 0x000000);
  EXPECT_EQ(At(dst, 20, 20), black);
}

TEST_F(RasterTest, ScrollInPlaceMovesTheAreaAndLeavesTheRest) {
  struct Case {
    const char* label;
    int32_t dx;
    int32_t dy;
  };
  const Case cases[] = {{"right and down", 3, 2}, {"left and up", -4, -3},
                        {"right and up", 5, -1},  {"left and down", -2, 6},
                        {"across only", 7, 0},    {"down only", 0, 9}};
  // The area leaves a border of the canvas out: it must stay as it was.
  const jBox area{2, 3, 35, 26};
  // src is not refilled between cases, so each case scrolls the result of the one before it. The
  // expectation is rebuilt from a fresh snapshot each time. Pixels outside the area are checked to
  // be unchanged, and pixels inside are checked only where their source lies in the area.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<uint16_t> before = Pixels(src);
    ScrollCanvasBlock(src, area, c.dx, c.dy);
    for (int32_t y = 0; y < 30; ++y) {
      for (int32_t x = 0; x < 40; ++x) {
        const bool inside = x >= area.left && x <= area.right && y >= area.top && y <= area.bottom;
        const int32_t fromX = x - c.dx;
        const int32_t fromY = y - c.dy;
        const bool moved = inside && fromX >= area.left && fromX <= area.right &&
                           fromY >= area.top && fromY <= area.bottom;
        // An inside pixel whose source falls outside the area is left unchecked, because the
        // scroll may leave anything there.
        if (moved) {
          ASSERT_EQ(At(src, x, y), before[static_cast<size_t>(fromY) * 40 + fromX])
              << x << "," << y;
        } else if (!inside) {
          ASSERT_EQ(At(src, x, y), before[static_cast<size_t>(y) * 40 + x]) << x << "," << y;
        }
      }
    }
  }
  // A move as large as the area changes nothing.
  const std::vector<uint16_t> before = Pixels(src);
  // The area is 35 - 2 + 1 = 34 columns wide, so a move of 34 leaves no pixel with a source inside
  // it.
  ScrollCanvasBlock(src, area, 34, 0);
  // A box reaching far past the canvas with a move of -1000 also has no source left for any pixel.
  ScrollCanvasBlock(src, jBox{-100, -100, 100, 100}, 0, -1000);
  EXPECT_EQ(Pixels(src), before);
}

TEST_F(RasterTest, StretchTakesThePixelUnderEachCentre) {
  // Equal boxes copy pixel for pixel.
  StretchCanvasBlock(dst, jBox{0, 0, 39, 29}, src, jBox{0, 0, 39, 29});
  EXPECT_EQ(Pixels(dst), Pixels(src));
  // Doubling: each source pixel covers two by two.
  StretchCanvasBlock(dst, jBox{0, 0, 39, 29}, src, jBox{10, 10, 29, 24});
  EXPECT_EQ(At(dst, 0, 0), Value(10, 10));
  EXPECT_EQ(At(dst, 1, 1), Value(10, 10));
  EXPECT_EQ(At(dst, 2, 2), Value(11, 11));
  EXPECT_EQ(At(dst, 39, 29), Value(29, 24));
  // Rectangles reaching outside a canvas are cut, not read or written outside it.
  StretchCanvasBlock(dst, jBox{-100, -100, 100, 100}, src, jBox{-5, -5, 60, 60});
}

TEST_F(RasterTest, InvertingFiguresTouchEachPixelOnceAndUndoThemselves) {
  const std::vector<uint16_t> before = Pixels(src);
  // The rim points 9 pixels right of and above (20, 15) are bitwise inverted, while the centre is
  // left alone.
  InvertCircle(src, 20, 15, 9);
  EXPECT_EQ(At(src, 29, 15), static_cast<uint16_t>(~Value(29, 15)));
  EXPECT_EQ(At(src, 20, 6), static_cast<uint16_t>(~Value(20, 6)));
  EXPECT_EQ(At(src, 20, 15), Value(20, 15));
  InvertCircle(src, 20, 15, 9);
  EXPECT_EQ(Pixels(src), before);

  // The corners are given in reverse order here. (5, 3) is both a corner and on two edges, and is
  // inverted exactly once. (17, 3) lies on the top edge, while (17, 4) just inside it is
  // untouched.
  InvertRectOutline(src, jBox{30, 25, 5, 3});
  EXPECT_EQ(At(src, 5, 3), static_cast<uint16_t>(~Value(5, 3)));  // a corner, once
  EXPECT_EQ(At(src, 30, 25), static_cast<uint16_t>(~Value(30, 25)));
  EXPECT_EQ(At(src, 17, 3), static_cast<uint16_t>(~Value(17, 3)));
  EXPECT_EQ(At(src, 17, 4), Value(17, 4));
  // The same rectangle with its corners in the usual order undoes the first call, so both orders
  // cover the same pixels.
  InvertRectOutline(src, jBox{5, 3, 30, 25});
  EXPECT_EQ(Pixels(src), before);

  // A line running past both side edges is clipped to the canvas, and a second identical call
  // restores every pixel.
  InvertLine(src, -50, 10, 500, 10);
  InvertLine(src, -50, 10, 500, 10);
  EXPECT_EQ(Pixels(src), before);
}

}  // namespace
