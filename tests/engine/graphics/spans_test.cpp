// Spans, filled rectangles and frames, solid and blended.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "engine/graphics/primitives.h"
#include "tests/engine/graphics/CanvasTestKit.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/images/TestColours.h"

using testsupport::CountPixels;
using testsupport::FillSurface;
using testsupport::PixelAt;

namespace spans_test {

using testsupport::kGrey565;
using testsupport::kRed565;
using testsupport::kRedRef;

using canvastest::CanvasPtr;

// A 9 x 6 canvas (stride 10) on grey; the spare row and column are part of the surface.
CanvasPtr MakeCanvas() {
  // Undrawn pixels keep this grey, so any red pixel is one a call drew; if creation fails the
  // canvas is null and no fill is attempted.
  CanvasPtr canvas(CreateDibCanvas(nullptr, 9, 6));
  if (canvas) FillSurface(canvas.get(), kGrey565);
  return canvas;
}

// Every pixel of stride x (height + 1) is checked against inside(x, y): the colour there, grey
// elsewhere (the spare row is never drawn).
void ExpectPixels(GraphicsCanvas* c, const std::function<bool(int, int)>& inside, uint16_t color) {
  // Going to y == height and x < stride covers the spare row and column, so a draw that spills
  // into the padding is caught; each pixel is expected to be either the given colour or grey.
  for (int y = 0; y <= c->height; ++y) {
    for (int x = 0; x < c->stride; ++x) {
      EXPECT_EQ(PixelAt(c, x, y), inside(x, y) ? color : kGrey565) << x << "," << y;
    }
  }
}

TEST(Spans, ClampedInEitherOrder) {
  struct Case {
    const char* label;
    std::function<void(GraphicsCanvas*)> draw;
    std::function<bool(int, int)> inside;
  };
  // Ends given in either order draw the same pixels, and ends past the surface are clamped. The
  // row span from INT32_MIN to INT32_MAX covers every x of row 0, the spare column 9 included. The
  // column span from 40 to 2 at x 9 stops at row 5, leaving the spare row grey.
  const Case cases[] = {
      {"row span reversed", [](GraphicsCanvas* c) { CanvasHLine(c, 6, 2, 3, kRedRef); },
       [](int x, int y) { return y == 3 && x >= 2 && x <= 6; }},
      {"row span clamped to the stride",
       [](GraphicsCanvas* c) { CanvasHLine(c, INT32_MIN, INT32_MAX, 0, kRedRef); },
       [](int, int y) { return y == 0; }},
      {"row outside",
       [](GraphicsCanvas* c) {
         // Row 6 is the spare row and row -1 lies above the canvas, so neither call may draw.
         CanvasHLine(c, 0, 8, 6, kRedRef);
         CanvasHLine(c, 0, 8, -1, kRedRef);
       },
       [](int, int) { return false; }},
      {"row span wholly left", [](GraphicsCanvas* c) { CanvasHLine(c, -9, -1, 2, kRedRef); },
       [](int, int) { return false; }},
      {"column span", [](GraphicsCanvas* c) { CanvasVLine(c, 9, 40, 2, kRedRef); },
       [](int x, int y) { return x == 9 && y >= 2 && y <= 5; }},
      {"column outside",
       [](GraphicsCanvas* c) {
         // Column 10 lies past the spare column 9 and column -1 before column 0, so nothing is
         // drawn.
         CanvasVLine(c, 10, 0, 5, kRedRef);
         CanvasVLine(c, -1, 0, 5, kRedRef);
       },
       [](int, int) { return false; }},
      {"rectangle reversed equals ordered",
       [](GraphicsCanvas* c) { CanvasFillRect(c, 7, 4, 2, 1, kRedRef); },
       [](int x, int y) { return x >= 2 && x <= 7 && y >= 1 && y <= 4; }},
      {"rectangle record",
       [](GraphicsCanvas* c) {
         // Clamped to the surface, this box fills x 0..1 of rows 3..5.
         const jBox r{-5, 3, 1, 99};
         CanvasFillRectR(c, &r, kRedRef);
       },
       [](int x, int y) { return x <= 1 && y >= 3 && y <= 5; }},
      {"rectangle outside",
       [](GraphicsCanvas* c) {
         // A left edge of 10 starts past the last column, and a null box draws nothing.
         CanvasFillRect(c, 10, 0, 20, 5, kRedRef);
         CanvasFillRectR(c, nullptr, kRedRef);
       },
       [](int, int) { return false; }},
      {"frame", [](GraphicsCanvas* c) { CanvasFrameRect(c, 1, 1, 6, 4, kRedRef); },
       [](int x, int y) {
         // Only the outline, with inclusive corners at x 1 and 6 and rows 1 and 4.
         return (x >= 1 && x <= 6 && (y == 1 || y == 4)) ||
                (y >= 1 && y <= 4 && (x == 1 || x == 6));
       }},
      {"frame on the clamped rectangle",
       [](GraphicsCanvas* c) {
         // The box is clamped first to x 0..4, rows 2..5, so the frame's left side lands on column
         // 0 and its bottom on row 5.
         const jBox r{-3, 2, 4, 50};
         CanvasFrameRectR(c, &r, kRedRef);
       },
       [](int x, int y) {
         return (x <= 4 && (y == 2 || y == 5)) || (y >= 2 && y <= 5 && (x == 0 || x == 4));
       }},
  };
  // Each case gets a fresh grey canvas, so no case sees another's pixels.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    CanvasPtr c = MakeCanvas();
    k.draw(c.get());
    ExpectPixels(c.get(), k.inside, kRed565);
  }
}

TEST(Spans, AlphaWeights) {
  CanvasPtr c = MakeCanvas();
  // The expected blends come from the same BlendPixel the fills use; half must differ from grey or
  // the checks below could not tell a blend from an untouched pixel.
  const uint16_t half = BlendPixel(c.get(), kRed565, kGrey565, 128);
  const uint16_t low = BlendPixel(c.get(), kRed565, kGrey565, 1);
  ASSERT_NE(half, kGrey565);

  // Alpha 0 leaves every pixel grey.
  CanvasFillRectAlpha(c.get(), 0, 0, 8, 5, kRedRef, 0);
  ExpectPixels(
      c.get(), [](int, int) { return false; }, kRed565);
  // Alpha 256 is opaque, and the reversed corners still cover all 9 x 6 visible pixels.
  CanvasFillRectAlpha(c.get(), 8, 5, 0, 0, kRedRef, 256);
  EXPECT_EQ(CountPixels(c.get(), kRed565), 9 * 6);

  c = MakeCanvas();
  CanvasFillRectAlpha(c.get(), 2, 2, 3, 3, kRedRef, 128);
  // A box with equal corners is the single pixel (5, 0).
  const jBox r{5, 0, 5, 0};
  CanvasFillRectAlphaR(c.get(), &r, kRedRef, 1);
  EXPECT_EQ(PixelAt(c.get(), 2, 2), half);
  EXPECT_EQ(PixelAt(c.get(), 3, 3), half);
  EXPECT_EQ(PixelAt(c.get(), 5, 0), low);
  // The rectangle's right edge 3 is inclusive, so x 4 stays grey.
  EXPECT_EQ(PixelAt(c.get(), 4, 2), kGrey565);

  c = MakeCanvas();
  CanvasHLineAlpha(c.get(), 0, 3, 1, kRedRef, 128);
  // Alpha 300 is held to opaque, giving plain red like 256.
  CanvasHLineAlpha(c.get(), 0, 3, 2, kRedRef, 300);
  CanvasVLineAlpha(c.get(), 7, 0, 5, kRedRef, 128);
  CanvasVLineAlpha(c.get(), 8, 0, 5, kRedRef, 256);
  EXPECT_EQ(PixelAt(c.get(), 3, 1), half);
  EXPECT_EQ(PixelAt(c.get(), 3, 2), kRed565);
  EXPECT_EQ(PixelAt(c.get(), 7, 4), half);
  EXPECT_EQ(PixelAt(c.get(), 8, 4), kRed565);
  EXPECT_EQ(PixelAt(c.get(), 4, 1), kGrey565);
}

// Where a frame's sides meet or coincide (corners, one row, one column, two columns wide), a pixel
// blended twice would differ from the single blend expected.
TEST(Spans, TranslucentFrameBlendsEachPixelOnce) {
  struct Case {
    const char* label;
    int32_t left, top, right, bottom;
    int alpha;
  };
  const Case cases[] = {
      {"frame", 1, 1, 6, 4, 128},
      {"one row", 1, 2, 6, 2, 128},
      {"one column", 3, 0, 3, 5, 128},
      {"single pixel", 4, 4, 4, 4, 128},
      {"two columns wide", 2, 1, 3, 4, 128},
      {"alpha above 256 is opaque", 1, 1, 6, 4, 1000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    CanvasPtr c = MakeCanvas();
    CanvasFrameRectAlpha(c.get(), k.left, k.top, k.right, k.bottom, kRedRef, k.alpha);
    // Alpha 1000 is held to 256 here, matching the opaque case.
    const uint16_t once = BlendPixel(c.get(), kRed565, kGrey565, std::min(k.alpha, 256));
    ExpectPixels(
        c.get(),
        [&](int x, int y) {
          const bool inX = x >= k.left && x <= k.right, inY = y >= k.top && y <= k.bottom;
          return (inX && (y == k.top || y == k.bottom)) || (inY && (x == k.left || x == k.right));
        },
        once);
  }
}

// A null canvas and a zero-initialised one must both be left without a crash.
TEST(Spans, DeadCanvasIsIgnored) {
  CanvasHLine(nullptr, 0, 5, 0, kRedRef);
  CanvasFillRect(nullptr, 0, 0, 5, 5, kRedRef);
  CanvasFrameRectAlpha(nullptr, 0, 0, 5, 5, kRedRef, 10);
  GraphicsCanvas dead{};
  CanvasVLine(&dead, 0, 0, 5, kRedRef);
  CanvasFillRectAlpha(&dead, 0, 0, 5, 5, kRedRef, 10);

  // A canvas whose tag no longer marks it alive keeps its surface untouched.
  CanvasPtr canvas = MakeCanvas();
  ASSERT_NE(canvas, nullptr);
  canvas->tag = 0;
  CanvasHLine(canvas.get(), 0, 5, 0, kRedRef);
  CanvasVLine(canvas.get(), 0, 0, 5, kRedRef);
  CanvasFillRect(canvas.get(), 0, 0, 5, 5, kRedRef);
  CanvasFillRectAlpha(canvas.get(), 0, 0, 5, 5, kRedRef, 10);
  CanvasFrameRectAlpha(canvas.get(), 0, 0, 5, 5, kRedRef, 10);
  canvas->tag = kCanvasTag;
  // The count runs over stride x (height + 1), so the spare row and column must be grey too: 10 x
  // 7 = 70 pixels.
  EXPECT_EQ(CountPixels(canvas.get(), kGrey565, canvas->stride, canvas->height + 1),
            int64_t{canvas->stride} * (canvas->height + 1));
}

}  // namespace spans_test
