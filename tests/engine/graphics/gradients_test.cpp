/*
 * Tests the gradient, alpha-gradient, rounded-rectangle fill and frame, and corner-mask routines
 * on small DIB canvases of 16-bit pixels. Helpers make a canvas filled with a known background and
 * snapshot its whole pixel store, padding column and spare row included. An independent reference
 * rebuilds each corner mask from a 4x super-sampled bit grid. Most tests either predict each pixel
 * from BlendPixel, GradientColorWeight and GradientAlpha, or draw one shape two ways and require
 * identical snapshots, so a change in any routine shows up as a whole-store mismatch.
 */
#include "engine/graphics/gradients.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/primitives.h"
#include "tests/engine/graphics/CanvasTestKit.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/images/TestColours.h"

using testsupport::CountPixels;
using testsupport::FillSurface;
using testsupport::PixelAt;

namespace {

using testsupport::kBlue565;
using testsupport::kBlueRef;
using testsupport::kRed565;
using testsupport::kRedRef;
using testsupport::kWhite565;
using testsupport::kWhiteRef;
// A zero background lets tests count painted pixels as those that differ from it, as in 64 minus
// CountPixels of the background.
constexpr uint16_t kBackground = 0x0000;

using canvastest::CanvasPtr;

// Returns null when CreateDibCanvas fails, and then skips the fill; every test asserts non-null
// before drawing.
CanvasPtr MakeGradientCanvas(int32_t width, int32_t height, uint16_t fill = kBackground) {
  CanvasPtr canvas(CreateDibCanvas(nullptr, width, height));
  if (canvas) FillSurface(canvas.get(), fill);
  return canvas;
}

// Copies stride times (height + 1) pixels, so comparisons also cover the padding column of an odd
// width and the spare row below the last one; the int64_t keeps that product from overflowing int.
std::vector<uint16_t> Snapshot(const GraphicsCanvas* canvas) {
  return std::vector<uint16_t>(canvas->pixels,
                               canvas->pixels + int64_t{canvas->stride} * (canvas->height + 1));
}

// The corner mask as described: a literal 4x super-sampled bit grid, least significant bit
// first, filled by the midpoint walk and counted cell by cell.
std::vector<uint16_t> ReferenceCornerMask(int r, int border) {
  // R is the radius in sub-samples and rowBytes packs R bits per row, rounded up to whole bytes: r
  // = 3 gives R = 12 and two bytes per row.
  const int R = 4 * r;
  const int rowBytes = (R + 7) / 8;
  std::vector<uint8_t> grid(static_cast<size_t>(rowBytes) * R, 0);
  // Sets or clears one row from column from to the right edge R - 1; rows outside the grid are
  // ignored and a negative start is clamped to 0, so the midpoint walk can pass any values.
  auto run = [&](int row, int from, bool set) {
    if (row < 0 || row >= R) return;
    for (int col = std::max(from, 0); col <= R - 1; ++col) {
      uint8_t& byte = grid[static_cast<size_t>(row) * rowBytes + col / 8];
      if (set) {
        byte |= static_cast<uint8_t>(1u << (col % 8));
      } else {
        byte &= static_cast<uint8_t>(~(1u << (col % 8)));
      }
    }
  };
  auto disc = [&](int radius, bool set) {
    // Midpoint circle walk about the grid's bottom-right corner, with e as the decision term. Each
    // step fills two mirrored octant runs toward the right edge. For r = 1 (R = 4) the runs fill
    // row 3 with 4 bits, row 2 from column 1 with 3, row 1 from column 1 with 3 and row 0 from
    // column 3 with 1, which is 11 of 16.
    int y = radius, e = 1 - radius;
    for (int x = 0; x < y; ++x) {
      if (e >= 0) {
        e += 2 - 2 * y;
        --y;
      }
      e += 2 * x + 3;
      run(R - 1 - x, R - y, set);
      run(R - y, R - 1 - x, set);
    }
  };
  disc(R, true);
  // Clearing a smaller disc leaves a ring about border pixels thick. For r = 1 and border 1 the
  // inner disc has radius 1, and its runs start at column 4 or row 4, both outside the 4x4 grid,
  // so nothing is cleared and the mask stays 176.
  if (border >= 1) disc(R - 4 * border + 1, false);
  std::vector<uint16_t> mask(static_cast<size_t>(r) * r);
  for (int i = 0; i < r; ++i) {
    for (int j = 0; j < r; ++j) {
      int count = 0;
      // Counts the 16 sub-samples of cell (i, j); 16 times the count puts the weight in 0..256,
      // with 256 only when every sample is set.
      for (int sy = 4 * i; sy < 4 * i + 4; ++sy) {
        for (int sx = 4 * j; sx < 4 * j + 4; ++sx) {
          count += (grid[static_cast<size_t>(sy) * rowBytes + sx / 8] >> (sx % 8)) & 1;
        }
      }
      mask[static_cast<size_t>(i) * r + j] = static_cast<uint16_t>(16 * count);
    }
  }
  return mask;
}

// Copies the r*r mask and frees the original right away. A null allocation, as for a radius of
// zero or less, gives an empty vector, which never equals a reference mask.
std::vector<uint16_t> CornerMask(int r, int border) {
  uint16_t* mask = AllocCornerMask(r, border);
  if (!mask) return {};
  std::vector<uint16_t> copy(mask, mask + static_cast<size_t>(r) * r);
  FreeCornerMask(mask);
  return copy;
}

// The colour cases fit 256*k/n rounded up and capped at 256: 1 of 3 gives 85.3, so 86, and 1 of
// 255 gives 1.004, so 2. The alpha cases pin the falling ramp's odd values: 129 at the middle and
// 1, not 0, at the end.
TEST(GradientWeights, ColourAndAlphaSteps) {
  struct Case {
    const char* label;
    int64_t k, n;
    int weight;
  };
  const Case colour[] = {
      {"first row shows colour 1", 0, 2, 0}, {"middle of three", 1, 2, 128},
      {"last row shows colour 2", 2, 2, 256}, {"two rows", 1, 1, 256},
      {"rounds up: 1 of 3", 1, 3, 86},       {"rounds up: 2 of 3", 2, 3, 171},
      {"long ramp first step", 1, 255, 2},   {"long ramp capped", 319, 319, 256},
  };
  for (const Case& c : colour) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(GradientColorWeight(c.k, c.n), c.weight);
  }
  struct AlphaCase {
    const char* label;
    int64_t k, n;
    int alpha1, alpha2, alpha;
  };
  const AlphaCase alpha[] = {
      {"rising start", 0, 2, 0, 256, 0},
      {"rising middle", 1, 2, 0, 256, 128},
      {"rising end", 2, 2, 0, 256, 256},
      {"falling start", 0, 2, 256, 0, 256},
      {"falling middle truncates toward zero", 1, 2, 256, 0, 129},
      {"falling end stops at 1", 2, 2, 256, 0, 1},
      {"constant", 5, 9, 100, 100, 100},
      {"capped at 256", 3, 4, 250, 300, 256},
  };
  for (const AlphaCase& c : alpha) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(GradientAlpha(c.k, c.n, c.alpha1, c.alpha2), c.alpha);
  }
}

// Three rows give n = 2: row 0 has weight 0 (colour 1), row 1 has weight 128 and row 2 has weight
// 256 (colour 2). The weight applies to colour 2, so blue is BlendPixel's first argument.
TEST(Gradient, VerticalRedToBlueOverThreeRows) {
  CanvasPtr canvas = MakeGradientCanvas(4, 3);
  ASSERT_NE(canvas, nullptr);
  CanvasGradientRectV(canvas.get(), 0, 0, 3, 2, kRedRef, kBlueRef);
  const uint16_t half = BlendPixel(canvas.get(), kBlue565, kRed565, 128);
  EXPECT_EQ(half, 0x780F);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(PixelAt(canvas.get(), x, 0), kRed565);
    EXPECT_EQ(PixelAt(canvas.get(), x, 1), half);
    EXPECT_EQ(PixelAt(canvas.get(), x, 2), kBlue565);
  }
}

// Rows 3 to 0 give n = 3 steps counted from the first y argument, so row 3 is k = 0, row 2 is k =
// 1 and row 0 is k = 3.
TEST(Gradient, ArgumentsRunningBackwardsMirrorTheRamp) {
  CanvasPtr forward = MakeGradientCanvas(6, 6);
  CanvasPtr backward = MakeGradientCanvas(6, 6);
  ASSERT_TRUE(forward && backward);
  // Vertical: the first y argument is the lower row, so it gets colour 1.
  CanvasGradientRectV(backward.get(), 0, 3, 1, 0, kRedRef, kBlueRef);
  EXPECT_EQ(PixelAt(backward.get(), 0, 3), kRed565);
  EXPECT_EQ(PixelAt(backward.get(), 0, 0), kBlue565);
  // k counts from the first argument: row 2 is step 1 of 3.
  EXPECT_EQ(PixelAt(backward.get(), 0, 2),
            BlendPixel(backward.get(), kBlue565, kRed565, GradientColorWeight(1, 3)));
  // Horizontal likewise.
  CanvasGradientRectH(forward.get(), 5, 5, 2, 5, kRedRef, kBlueRef);
  EXPECT_EQ(PixelAt(forward.get(), 5, 5), kRed565);
  EXPECT_EQ(PixelAt(forward.get(), 2, 5), kBlue565);
  EXPECT_EQ(PixelAt(forward.get(), 4, 5),
            BlendPixel(forward.get(), kBlue565, kRed565, GradientColorWeight(1, 3)));
}

// Clamping happens before the ramp is set up. Rows -10..2 become 0..2, so n = 2 and row 0 is k =
// 0, rather than step 10 of 12.
TEST(Gradient, RampRunsOverTheClampedExtent) {
  CanvasPtr canvas = MakeGradientCanvas(4, 3);
  ASSERT_NE(canvas, nullptr);
  // Rows -10..2 clamp to 0..2: row 0 shows colour 1, not a blend.
  CanvasGradientRectV(canvas.get(), -5, -10, 100, 2, kRedRef, kBlueRef);
  EXPECT_EQ(PixelAt(canvas.get(), 0, 0), kRed565);
  EXPECT_EQ(PixelAt(canvas.get(), 3, 2), kBlue565);
  // Clamping uses the stride: the padding column of an odd width is painted too.
  CanvasPtr odd = MakeGradientCanvas(3, 2);
  ASSERT_NE(odd, nullptr);
  CanvasGradientRectH(odd.get(), 0, 0, 50, 1, kRedRef, kBlueRef);
  EXPECT_EQ(PixelAt(odd.get(), 3, 0), kBlue565);
  EXPECT_EQ(PixelAt(odd.get(), 0, 2), kBackground);  // spare row untouched
}

// A vertical ramp over one row has n = 0 and draws nothing unless both colours are equal, when it
// falls back to a plain fill of 8 pixels. A horizontal ramp over one row still has 8 columns to
// step across.
TEST(Gradient, SingleRowOrColumnDrawsNothingUnlessColoursAreEqual) {
  struct Case {
    const char* label;
    bool vertical;
    int32_t left, top, right, bottom;
    ColorRef color2;
    int64_t painted;
  };
  const Case cases[] = {
      {"one row, vertical", true, 0, 2, 7, 2, kBlueRef, 0},
      {"one column, horizontal", false, 3, 0, 3, 7, kBlueRef, 0},
      {"one row, equal colours fill", true, 0, 2, 7, 2, kRedRef, 8},
      {"one column, equal colours fill", false, 3, 0, 3, 7, kRedRef, 8},
      {"clamped to one row", true, 0, 7, 7, 30, kBlueRef, 0},
      {"wholly outside", true, 0, 8, 7, 12, kBlueRef, 0},
      {"one row is fine for a horizontal ramp", false, 0, 2, 7, 2, kBlueRef, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CanvasPtr canvas = MakeGradientCanvas(8, 8);
    ASSERT_NE(canvas, nullptr);
    if (c.vertical) {
      CanvasGradientRectV(canvas.get(), c.left, c.top, c.right, c.bottom, kRedRef, c.color2);
    } else {
      CanvasGradientRectH(canvas.get(), c.left, c.top, c.right, c.bottom, kRedRef, c.color2);
    }
    // Painted pixels are the 64 cells of the 8x8 canvas that no longer hold the background.
    EXPECT_EQ(64 - CountPixels(canvas.get(), kBackground), c.painted);
  }
  // CanvasFillRect of the one-row rectangle does draw it.
  CanvasPtr canvas = MakeGradientCanvas(8, 8);
  CanvasFillRect(canvas.get(), 0, 2, 7, 2, kRedRef);
  EXPECT_EQ(CountPixels(canvas.get(), kRed565), 8);
}

// The rectangle runs bottom to top (rows 8 to 1), so the equal-colour shortcut must also normalise
// corner order to match CanvasFillRect.
TEST(Gradient, EqualColoursGiveThePlainFill) {
  CanvasPtr gradient = MakeGradientCanvas(10, 10);
  CanvasPtr fill = MakeGradientCanvas(10, 10);
  ASSERT_TRUE(gradient && fill);
  CanvasGradientRectV(gradient.get(), 2, 8, 7, 1, 0x00123456, 0x00123456);
  CanvasFillRect(fill.get(), 2, 8, 7, 1, 0x00123456);
  EXPECT_EQ(Snapshot(gradient.get()), Snapshot(fill.get()));
  CanvasGradientRoundRectH(gradient.get(), 0, 0, 9, 9, 3, kWhiteRef, kWhiteRef);
  CanvasFillRoundRect(fill.get(), 0, 0, 9, 9, 3, kWhiteRef);
  EXPECT_EQ(Snapshot(gradient.get()), Snapshot(fill.get()));
}

// Alpha ramps from 0 to 256 over three rows: row 0 keeps the old blue, row 1 blends white at 128
// and row 2 is fully white.
TEST(Gradient, AlphaRampBlendsOverTheOldPixels) {
  CanvasPtr canvas = MakeGradientCanvas(4, 3, kBlue565);
  ASSERT_NE(canvas, nullptr);
  // Colour white throughout (equal colours do not shortcut the alpha forms), alpha 0 -> 256.
  CanvasGradientRectAlphaV(canvas.get(), 0, 0, 3, 2, kWhiteRef, kWhiteRef, 0, 256);
  EXPECT_EQ(PixelAt(canvas.get(), 1, 0), kBlue565);
  EXPECT_EQ(PixelAt(canvas.get(), 1, 1), BlendPixel(canvas.get(), kWhite565, kBlue565, 128));
  EXPECT_EQ(PixelAt(canvas.get(), 1, 2), kWhite565);

  // Horizontal, colour and alpha together, mirrored.
  CanvasPtr h = MakeGradientCanvas(6, 1, kBackground);
  // Columns 4 down to 0 give n = 4, with x = 4 as k = 0. Each pixel is the k-th colour blended
  // over the background at the k-th alpha. Column 5 lies outside the rectangle and keeps the
  // background.
  CanvasGradientRectAlphaH(h.get(), 4, 0, 0, 0, kRedRef, kBlueRef, 256, 0);
  for (int x = 0; x <= 4; ++x) {
    SCOPED_TRACE(x);
    const int k = 4 - x;
    const uint16_t colour =
        BlendPixel(h.get(), kBlue565, kRed565, GradientColorWeight(k, 4));
    EXPECT_EQ(PixelAt(h.get(), x, 0),
              BlendPixel(h.get(), colour, kBackground, GradientAlpha(k, 4, 256, 0)));
  }
  EXPECT_EQ(PixelAt(h.get(), 5, 0), kBackground);
}

// Checks the allocator against the reference for radii 1..24 with several border widths; radius
// zero or negative must give no mask.
TEST(CornerMask, MatchesTheSuperSampledGrid) {
  EXPECT_EQ(CornerMask(1, 0), std::vector<uint16_t>{176});  // 11 of 16 samples
  EXPECT_EQ(CornerMask(1, 1), std::vector<uint16_t>{176});
  for (int r = 1; r <= 24; ++r) {
    for (int border : {0, 1, 2, 5}) {
      SCOPED_TRACE(testing::Message() << "radius " << r << " border " << border);
      const std::vector<uint16_t> mask = CornerMask(r, border);
      ASSERT_EQ(mask, ReferenceCornerMask(r, border));
    }
  }
  const std::vector<uint16_t> disc = CornerMask(8, 0);
  EXPECT_EQ(disc[7 * 8 + 7], 256);  // innermost cell fully inside
  EXPECT_EQ(disc[0], 0);            // outermost cell outside
  EXPECT_EQ(AllocCornerMask(0, 0), nullptr);
  EXPECT_EQ(AllocCornerMask(-3, 0), nullptr);
}

// Expected pixels of a filled rounded rectangle on the background: the corner cells blended at
// their mask weight, everything else the colour.
void ExpectRoundFill(const GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, int r, uint16_t pixel) {
  const std::vector<uint16_t> mask = CornerMask(r, 0);
  for (int32_t y = 0; y < canvas->height; ++y) {
    for (int32_t x = 0; x < canvas->stride; ++x) {
      uint16_t expected = kBackground;
      if (x >= left && x <= right && y >= top && y <= bottom) {
        expected = pixel;
        const int32_t i = std::min(y - top, bottom - y);
        const int32_t j = std::min(x - left, right - x);
        if (i < r && j < r) {
          expected = BlendPixel(canvas, pixel, kBackground, mask[static_cast<size_t>(i) * r + j]);
        }
      }
      ASSERT_EQ(PixelAt(canvas, x, y), expected) << "at " << x << "," << y;
    }
  }
}

// The record form must give the same snapshot for a reversed rectangle, so it sorts the corners; a
// null record draws nothing.
TEST(RoundRect, FillBlendsCornersByTheDiscMask) {
  CanvasPtr canvas = MakeGradientCanvas(24, 20);
  ASSERT_NE(canvas, nullptr);
  CanvasFillRoundRect(canvas.get(), 2, 3, 21, 16, 5, kWhiteRef);
  ExpectRoundFill(canvas.get(), 2, 3, 21, 16, 5, kWhite565);

  CanvasPtr viaRecord = MakeGradientCanvas(24, 20);
  const jBox rect{21, 16, 2, 3};  // corners in the other order
  CanvasFillRoundRectR(viaRecord.get(), &rect, 5, kWhiteRef);
  EXPECT_EQ(Snapshot(viaRecord.get()), Snapshot(canvas.get()));
  CanvasFillRoundRectR(viaRecord.get(), nullptr, 5, kRedRef);  // no rectangle: nothing
  EXPECT_EQ(Snapshot(viaRecord.get()), Snapshot(canvas.get()));
}

// Each effective radius is the smaller of right - left and bottom - top after clamping: 9 is
// limited to 3 - 1 = 2, 40 to 4 - 1 = 3, and 8 to 5 - 0 = 5 once left -20 clamps to 0.
TEST(RoundRect, RadiusIsReducedToTheClampedSize) {
  struct Case {
    const char* label;
    int32_t left, top, right, bottom;
    int radius, effective;
  };
  const Case cases[] = {
      {"wider than tall", 1, 1, 10, 3, 9, 2},
      {"taller than wide", 1, 1, 4, 12, 40, 3},
      {"clamped by the canvas edge", -20, 2, 5, 13, 8, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CanvasPtr big = MakeGradientCanvas(16, 16);
    CanvasPtr exact = MakeGradientCanvas(16, 16);
    ASSERT_TRUE(big && exact);
    CanvasFillRoundRect(big.get(), c.left, c.top, c.right, c.bottom, c.radius, kWhiteRef);
    CanvasFillRoundRect(exact.get(), c.left, c.top, c.right, c.bottom, c.effective, kWhiteRef);
    EXPECT_EQ(Snapshot(big.get()), Snapshot(exact.get()));
  }
}

// A radius of zero or less must reduce every rounded form to its square counterpart. The grey
// 0x4208 background makes translucent blends differ from a black one.
TEST(RoundRect, SquareFormsAtRadiusZero) {
  struct Case {
    const char* label;
    void (*round)(GraphicsCanvas*);
    void (*square)(GraphicsCanvas*);
  };
  const Case cases[] = {
      {"frame", [](GraphicsCanvas* c) { CanvasFrameRoundRect(c, 1, 1, 8, 6, 0, kRedRef); },
       [](GraphicsCanvas* c) { CanvasFrameRect(c, 1, 1, 8, 6, kRedRef); }},
      {"frame, negative radius",
       [](GraphicsCanvas* c) { CanvasFrameRoundRect(c, 1, 1, 8, 6, -4, kRedRef); },
       [](GraphicsCanvas* c) { CanvasFrameRect(c, 1, 1, 8, 6, kRedRef); }},
      {"translucent frame",
       [](GraphicsCanvas* c) { CanvasFrameRoundRectAlpha(c, 1, 1, 8, 6, 0, kRedRef, 100); },
       [](GraphicsCanvas* c) { CanvasFrameRectAlpha(c, 1, 1, 8, 6, kRedRef, 100); }},
      {"fill", [](GraphicsCanvas* c) { CanvasFillRoundRect(c, 1, 1, 8, 6, 0, kRedRef); },
       [](GraphicsCanvas* c) { CanvasFillRect(c, 1, 1, 8, 6, kRedRef); }},
      {"translucent fill",
       [](GraphicsCanvas* c) { CanvasFillRoundRectAlpha(c, 1, 1, 8, 6, 0, kRedRef, 77); },
       [](GraphicsCanvas* c) { CanvasFillRectAlpha(c, 1, 1, 8, 6, kRedRef, 77); }},
      {"alpha gradient V",
       [](GraphicsCanvas* c) {
         CanvasGradientRoundRectAlphaV(c, 1, 1, 8, 6, 0, kRedRef, kBlueRef, 30, 200);
       },
       [](GraphicsCanvas* c) {
         CanvasGradientRectAlphaV(c, 1, 1, 8, 6, kRedRef, kBlueRef, 30, 200);
       }},
      {"alpha gradient H",
       [](GraphicsCanvas* c) {
         CanvasGradientRoundRectAlphaH(c, 1, 1, 8, 6, 0, kRedRef, kBlueRef, 30, 200);
       },
       [](GraphicsCanvas* c) {
         CanvasGradientRectAlphaH(c, 1, 1, 8, 6, kRedRef, kBlueRef, 30, 200);
       }},
      {"gradient V",
       [](GraphicsCanvas* c) { CanvasGradientRoundRectV(c, 1, 1, 8, 6, 0, kRedRef, kBlueRef); },
       [](GraphicsCanvas* c) { CanvasGradientRectV(c, 1, 1, 8, 6, kRedRef, kBlueRef); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CanvasPtr round = MakeGradientCanvas(10, 8, 0x4208);
    CanvasPtr square = MakeGradientCanvas(10, 8, 0x4208);
    ASSERT_TRUE(round && square);
    c.round(round.get());
    c.square(square.get());
    EXPECT_EQ(Snapshot(round.get()), Snapshot(square.get()));
  }
}

// The frame is a one-pixel outline: corner cells use the border-1 ring mask, straight edges are
// opaque, and the interior stays background.
TEST(RoundRect, FrameDrawsStraightSidesAndRingCorners) {
  const int r = 4;
  CanvasPtr canvas = MakeGradientCanvas(20, 16);
  ASSERT_NE(canvas, nullptr);
  CanvasFrameRoundRect(canvas.get(), 2, 1, 17, 14, r, kWhiteRef);
  const std::vector<uint16_t> ring = CornerMask(r, 1);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      uint16_t expected = kBackground;
      const int32_t i = std::min(y - 1, 14 - y), j = std::min(x - 2, 17 - x);
      const bool inside = x >= 2 && x <= 17 && y >= 1 && y <= 14;
      if (inside && i < r && j < r) {
        expected = BlendPixel(canvas.get(), kWhite565, kBackground, ring[i * r + j]);
      } else if (inside && (i == 0 || j == 0)) {
        expected = kWhite565;
      }
      ASSERT_EQ(PixelAt(canvas.get(), x, y), expected) << x << "," << y;
    }
  }
  // Translucent: the straight sides blend at alpha, corners at weight x alpha / 256.
  CanvasPtr alpha = MakeGradientCanvas(20, 16);
  // The alpha 300 is capped to 256, so the result must equal the opaque frame.
  CanvasFrameRoundRectAlpha(alpha.get(), 2, 1, 17, 14, r, kWhiteRef, 300);  // capped at 256
  EXPECT_EQ(Snapshot(alpha.get()), Snapshot(canvas.get()));
  CanvasPtr half = MakeGradientCanvas(20, 16);
  CanvasFrameRoundRectAlpha(half.get(), 2, 1, 17, 14, r, kWhiteRef, 128);
  // (9,1) lies on the top edge and (2,7) on the left edge, both at plain alpha. (5,1) is corner
  // cell i = 0, j = 3, whose weight is ring[3] scaled by 128/256. (8,8) is interior.
  EXPECT_EQ(PixelAt(half.get(), 9, 1), BlendPixel(half.get(), kWhite565, kBackground, 128));
  EXPECT_EQ(PixelAt(half.get(), 2, 7), BlendPixel(half.get(), kWhite565, kBackground, 128));
  EXPECT_EQ(PixelAt(half.get(), 2 + 3, 1),
            BlendPixel(half.get(), kWhite565, kBackground, ring[3] * 128 / 256));
  EXPECT_EQ(PixelAt(half.get(), 8, 8), kBackground);
}

// Eight rows give n = 7, so row y uses colour step y - 1. Corner cells blend that row colour over
// the background at the disc mask weight, and all other cells take the row colour.
TEST(RoundRect, GradientCornersBlendTheRowColour) {
  const int r = 3;
  CanvasPtr canvas = MakeGradientCanvas(12, 10);
  ASSERT_NE(canvas, nullptr);
  CanvasGradientRoundRectV(canvas.get(), 1, 1, 10, 8, r, kRedRef, kBlueRef);
  const std::vector<uint16_t> disc = CornerMask(r, 0);
  for (int32_t y = 1; y <= 8; ++y) {
    const uint16_t rowColour =
        BlendPixel(canvas.get(), kBlue565, kRed565, GradientColorWeight(y - 1, 7));
    for (int32_t x = 1; x <= 10; ++x) {
      const int32_t i = std::min(y - 1, 8 - y), j = std::min(x - 1, 10 - x);
      const uint16_t expected =
          i < r && j < r ? BlendPixel(canvas.get(), rowColour, kBackground, disc[i * r + j])
                         : rowColour;
      ASSERT_EQ(PixelAt(canvas.get(), x, y), expected) << x << "," << y;
    }
  }
  // Alpha, horizontal: corner weight x alpha / 256 of the column's colour and alpha.
  CanvasPtr h = MakeGradientCanvas(12, 10);
  // Ten columns give n = 9. Row 1 is an edge row (i = 0), so its corner columns scale the disc
  // weight by the column alpha. Row 4 has i = 3, not below r, so every column there uses the plain
  // alpha.
  CanvasGradientRoundRectAlphaH(h.get(), 1, 1, 10, 8, r, kRedRef, kBlueRef, 64, 256);
  for (int32_t x : {1, 2, 5, 10}) {
    const int k = x - 1;
    const uint16_t colour = BlendPixel(h.get(), kBlue565, kRed565, GradientColorWeight(k, 9));
    const int a = GradientAlpha(k, 9, 64, 256);
    const int32_t j = std::min(x - 1, 10 - x);
    const int weight = j < r ? disc[0 * r + j] * a / 256 : a;
    EXPECT_EQ(PixelAt(h.get(), x, 1), BlendPixel(h.get(), colour, kBackground, weight)) << x;
    EXPECT_EQ(PixelAt(h.get(), x, 4), BlendPixel(h.get(), colour, kBackground, a)) << x;
  }
}

// Runs all twelve routines against rectangles wholly outside the canvas, x = 8 being one past the
// stride; nothing may change. A cleared tag then marks the canvas dead, and a null canvas must not
// be touched.
TEST(Gradients, IgnoreDeadCanvasesAndOutsideRectangles) {
  CanvasPtr canvas = MakeGradientCanvas(8, 8);
  ASSERT_NE(canvas, nullptr);
  const std::vector<uint16_t> before = Snapshot(canvas.get());
  auto drawAll = [](GraphicsCanvas* c, int32_t l, int32_t t, int32_t r, int32_t b) {
    CanvasGradientRectV(c, l, t, r, b, kRedRef, kBlueRef);
    CanvasGradientRectH(c, l, t, r, b, kRedRef, kBlueRef);
    CanvasGradientRectAlphaV(c, l, t, r, b, kRedRef, kBlueRef, 0, 256);
    CanvasGradientRectAlphaH(c, l, t, r, b, kRedRef, kBlueRef, 0, 256);
    CanvasFrameRoundRect(c, l, t, r, b, 2, kRedRef);
    CanvasFrameRoundRectAlpha(c, l, t, r, b, 2, kRedRef, 128);
    CanvasFillRoundRect(c, l, t, r, b, 2, kRedRef);
    CanvasFillRoundRectAlpha(c, l, t, r, b, 2, kRedRef, 128);
    CanvasGradientRoundRectV(c, l, t, r, b, 2, kRedRef, kBlueRef);
    CanvasGradientRoundRectH(c, l, t, r, b, 2, kRedRef, kBlueRef);
    CanvasGradientRoundRectAlphaV(c, l, t, r, b, 2, kRedRef, kBlueRef, 0, 256);
    CanvasGradientRoundRectAlphaH(c, l, t, r, b, 2, kRedRef, kBlueRef, 0, 256);
  };
  drawAll(canvas.get(), 8, 0, 20, 7);     // right of the stride
  drawAll(canvas.get(), 0, -9, 7, -1);    // above
  drawAll(canvas.get(), -5, 8, -1, 100);  // left and below
  drawAll(canvas.get(), INT32_MIN, INT32_MIN, -1, -1);
  EXPECT_EQ(Snapshot(canvas.get()), before);
  canvas->tag = 0;
  drawAll(canvas.get(), 0, 0, 7, 7);
  canvas->tag = kCanvasTag;
  EXPECT_EQ(Snapshot(canvas.get()), before);
  drawAll(nullptr, 0, 0, 7, 7);
}

// Extreme coordinates are clamped first, so the horizontal ramp spans columns 0..7 and column 7 is
// colour 2; (7,4) lies on the right edge, away from the corners.
TEST(Gradients, HugeRectanglesAreClampedNotWalked) {
  CanvasPtr canvas = MakeGradientCanvas(8, 8);
  ASSERT_NE(canvas, nullptr);
  CanvasGradientRoundRectH(canvas.get(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 2, kRedRef,
                           kBlueRef);
  EXPECT_EQ(PixelAt(canvas.get(), 7, 4), kBlue565);
  // The rectangle runs from INT32_MAX down to INT32_MIN, so after clamping row 7 is k = 0; with
  // alpha 256 throughout it is fully colour 1.
  CanvasGradientRectAlphaV(canvas.get(), INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, kRedRef,
                           kBlueRef, 256, 256);
  EXPECT_EQ(PixelAt(canvas.get(), 3, 7), kRed565);  // mirrored: colour 1 at the bottom
}

}  // namespace
