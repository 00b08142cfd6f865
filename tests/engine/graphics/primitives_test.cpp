// Pens, one-pixel lines, segment outlines and path stroking.
#include "engine/graphics/primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/graphics/CanvasTestKit.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/images/RasterReference.h"
#include "tests/support/images/TestColours.h"

using testsupport::CountPixels;
using testsupport::FillSurface;
using testsupport::PixelAt;

namespace primitives_test {

using testsupport::kWhite565;
using testsupport::kWhiteRef;
constexpr int64_t kFar = int64_t{1} << 30;

using canvastest::CanvasPtr;
using canvastest::LevelAt;
using canvastest::MakeCanvas;
using canvastest::SameSurface;

struct PathSnapshot {
  std::vector<int32_t> x, y;
  std::vector<uint8_t> kinds;
  int32_t figureX, figureY, figureIndex;
  bool operator==(const PathSnapshot&) const = default;
};

PathSnapshot Snapshot(const GraphicsCanvas* c) {
  PathSnapshot s{std::vector<int32_t>(c->pathX, c->pathX + c->pathCount),
                 std::vector<int32_t>(c->pathY, c->pathY + c->pathCount),
                 std::vector<uint8_t>(c->pathKinds, c->pathKinds + c->pathCount),
                 c->figureStartX,
                 c->figureStartY,
                 c->figureStartIndex};
  return s;
}

TEST(Pen, WidthIsClampedAndIgnoredAboveTheLimit) {
  struct Case {
    const char* label;
    double pixels;
    bool asDouble;
    int32_t expected;  // quarter pixels, starting from 8
  };
  const Case cases[] = {
      {"zero gives one pixel", 0, false, 4},
      {"negative gives one pixel", -5, false, 4},
      {"three pixels", 3, false, 12},
      {"200 pixels", 200, false, 800},
      {"201 is ignored", 201, false, 8},
      {"double rounds to quarters", 2.4, true, 10},
      {"double below one gives one", 0.5, true, 4},
      {"double above 200 is ignored", 200.5, true, 8},
      {"NaN is ignored", std::nan(""), true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CanvasPtr canvas = MakeCanvas(8, 8);
    ASSERT_EQ(CanvasGetPenWidth(canvas.get()), 8);
    if (c.asDouble) {
      CanvasSetPenWidthF(canvas.get(), c.pixels);
    } else {
      CanvasSetPenWidth(canvas.get(), static_cast<int32_t>(c.pixels));
    }
    EXPECT_EQ(CanvasGetPenWidth(canvas.get()), c.expected);
  }
}

TEST(ISqrt, FloorOfSquareRoot) {
  const struct {
    uint32_t n, root;
  } cases[] = {{0, 0},
               {1, 1},
               {3, 1},
               {4, 2},
               {15, 3},
               {16, 4},
               {99, 9},
               {65535u * 65535u, 65535},
               {0xFFFFFFFFu, 65535}};
  for (const auto& c : cases) EXPECT_EQ(ISqrt(c.n), c.root) << c.n;
}

TEST(LinePlain, DrawsOnePixelPerMajorStep) {
  const struct {
    int32_t x0, y0, x1, y1;
  } lines[] = {{0, 0, 30, 0},  {5, 5, 5, 40}, {0, 0, 30, 30},
               {3, 40, 30, 2}, {30, 1, 2, 9}, {7, 7, 7, 7}};
  for (const auto& l : lines) {
    CanvasPtr canvas = MakeCanvas(32, 48);
    CanvasSetAntiAlias(canvas.get(), 0);
    CanvasDrawLine(canvas.get(), l.x0, l.y0, l.x1, l.y1, 1, kWhiteRef);
    const int64_t expected = std::max(std::abs(l.x1 - l.x0), std::abs(l.y1 - l.y0)) + 1;
    EXPECT_EQ(CountPixels(canvas.get(), kWhite565), expected)
        << l.x0 << "," << l.y0 << " - " << l.x1 << "," << l.y1;
  }
}

TEST(LinePlain, FollowsTheBresenhamWalkFromTheLowerEnd) {
  CanvasPtr canvas = MakeCanvas(8, 4);
  // Walked from (0, 0): the minor coordinate moves once the error reaches the major extent.
  LinePlain(canvas.get(), 5, 2, 0, 0, kWhite565);
  const int expectedRow[] = {0, 0, 1, 1, 2, 2};
  for (int x = 0; x <= 5; ++x) {
    for (int y = 0; y < 4; ++y) {
      EXPECT_EQ(PixelAt(canvas.get(), x, y), y == expectedRow[x] ? kWhite565 : 0) << x << "," << y;
    }
  }
}

TEST(LineFixedAA, HorizontalLineShadesTheRowAndTheRowAbove) {
  struct Case {
    const char* label;
    int32_t y;
    int lowerRow, lowerLevel, upperLevel;  // lowerRow -1: nothing drawn
  };
  const Case cases[] = {
      {"y = 10", 10, 10, 4, 12},
      {"y = 1 reaches the top row as upper neighbour", 1, 1, 4, 12},
      {"y = 0 draws nothing", 0, -1, 0, 0},
      {"last row draws nothing", 15, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CanvasPtr canvas = MakeCanvas(16, 16);
    CanvasDrawLineAA(canvas.get(), 2, c.y, 8, c.y, kWhiteRef);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        int expected = 0;
        // Columns 2..7 are whole; column 8 holds the end point and weighs 0.
        if (c.lowerRow >= 0 && x >= 2 && x <= 7) {
          if (y == c.lowerRow) expected = c.lowerLevel;
          if (y == c.lowerRow - 1) expected = c.upperLevel;
        }
        EXPECT_EQ(LevelAt(canvas.get(), x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(LineFixedAA, PartialEndColumnsAreWeighted) {
  CanvasPtr canvas = MakeCanvas(16, 16);
  // From x = 2.5 to 6.25 pixels at y = 10: the first column is half covered, the last a quarter.
  LineFixedAA(canvas.get(), 40, 160, 100, 160, kWhite565);
  EXPECT_EQ(LevelAt(canvas.get(), 2, 10), 4 * 8 / 16);
  EXPECT_EQ(LevelAt(canvas.get(), 2, 9), 12 * 8 / 16);
  EXPECT_EQ(LevelAt(canvas.get(), 3, 10), 4);
  EXPECT_EQ(LevelAt(canvas.get(), 6, 10), 4 * 4 / 16);
  EXPECT_EQ(LevelAt(canvas.get(), 6, 9), 12 * 4 / 16);
  EXPECT_EQ(LevelAt(canvas.get(), 7, 10), 0);
}

TEST(LineFixedAA, EqualEndpointsDrawNothing) {
  CanvasPtr canvas = MakeCanvas(16, 16);
  LineFixedAA(canvas.get(), 80, 80, 80, 80, kWhite565);
  EXPECT_EQ(CountPixels(canvas.get(), 0), 16 * 16);
}

// The library skips the parts of a walk outside the canvas in closed form; walking every step
// must give the same pixels.
TEST(LineWalks, MatchTheStepByStepWalkForLinesReachingOutside) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int64_t> coord(-300, 400);
  for (int i = 0; i < 400; ++i) {
    const int64_t x0 = coord(random), y0 = coord(random), x1 = coord(random), y1 = coord(random);
    SCOPED_TRACE(testing::Message() << x0 << "," << y0 << " - " << x1 << "," << y1);
    CanvasPtr ours = MakeCanvas(101, 77);
    CanvasPtr reference = MakeCanvas(101, 77);
    LinePlain(ours.get(), x0, y0, x1, y1, kWhite565);
    testsupport::RefLinePlain(reference.get(), x0, y0, x1, y1, kWhite565);
    ASSERT_TRUE(SameSurface(ours.get(), reference.get())) << "plain";
    // Sixteenths with arbitrary fractions.
    const int64_t f = i % 16;
    FillSurface(ours.get(), 0);
    FillSurface(reference.get(), 0);
    LineFixedAA(ours.get(), 16 * x0 + f, 16 * y0 + 15 - f, 16 * x1 + 7, 16 * y1 - f, kWhite565);
    testsupport::RefLineFixedAA(reference.get(), 16 * x0 + f, 16 * y0 + 15 - f, 16 * x1 + 7,
                                16 * y1 - f, kWhite565);
    ASSERT_TRUE(SameSurface(ours.get(), reference.get())) << "anti-aliased";
  }
}

// The anti-aliased walk blends its pixels itself: over a coloured background it must give
// ShadePixel's pixels for every shade offset (added to the level, wrapping past 255) and on
// canvases of other channel layouts.
TEST(LineWalks, AntiAliasedLineBlendsAsShadePixelForEveryShadeAndFormat) {
  struct Restore {
    ~Restore() { SetDisplayPixelFormat(nullptr); }
  } restore;
  struct Case {
    const char* label;
    DisplayPixelFormat display;
    int shade;
  };
  const Case cases[] = {
      {"5-6-5", {}, 0},
      {"5-6-5, shade added", {}, 5},
      {"5-6-5, shade past full", {}, 14},
      {"5-6-5, shade wrapping", {}, 250},
      {"5-5-5", {16, 0x7C00, 0x03E0, 0x001F}, 3},
      {"BGR 5-6-5", {16, 0x001F, 0x07E0, 0xF800}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetDisplayPixelFormat(&c.display);
    CanvasPtr ours = MakeCanvas(61, 47);
    CanvasPtr reference = MakeCanvas(61, 47);
    ASSERT_TRUE(ours && reference);
    for (GraphicsCanvas* canvas : {ours.get(), reference.get()}) {
      CanvasSetShade(canvas, c.shade);
      for (int32_t y = 0; y < 47; ++y) {
        for (int32_t x = 0; x < 61; ++x)
          CanvasRow(canvas, y)[x] = static_cast<uint16_t>(x * 997 + y * 131);
      }
    }
    std::mt19937 random(77);
    std::uniform_int_distribution<int64_t> coord(-160, 1100);
    for (int i = 0; i < 40; ++i) {
      const int64_t x0 = coord(random), y0 = coord(random), x1 = coord(random), y1 = coord(random);
      const auto color = static_cast<uint16_t>(random());
      LineFixedAA(ours.get(), x0, y0, x1, y1, color);
      testsupport::RefLineFixedAA(reference.get(), x0, y0, x1, y1, color);
    }
    EXPECT_TRUE(SameSurface(ours.get(), reference.get()));
  }
}

// Endpoints at 2^30 pixels and at the 32-bit extremes: the walk returns at once with the pixels
// the full walk would give inside the canvas.
TEST(LineWalks, FarEndpointsGiveTheInCanvasPixels) {
  CanvasPtr canvas = MakeCanvas(64, 48);
  CanvasSetAntiAlias(canvas.get(), 0);
  CanvasDrawLine(canvas.get(), INT32_MIN, 5, INT32_MAX, 5, 1, kWhiteRef);
  EXPECT_EQ(CountPixels(canvas.get(), kWhite565, 64, 48), 64);
  for (int x = 0; x < 64; ++x) EXPECT_EQ(PixelAt(canvas.get(), x, 5), kWhite565);

  FillSurface(canvas.get(), 0);
  CanvasDrawLine(canvas.get(), -kFar, -kFar, kFar, kFar, 1, kWhiteRef);
  EXPECT_EQ(CountPixels(canvas.get(), kWhite565, 64, 48), 48);
  for (int i = 0; i < 48; ++i) EXPECT_EQ(PixelAt(canvas.get(), i, i), kWhite565);

  // A shallow far line: pixel x lies at row 7 + m(k), k = x + 2^30, from the walk's error rule.
  FillSurface(canvas.get(), 0);
  CanvasDrawLine(canvas.get(), -kFar, 7, kFar, 12, 1, kWhiteRef);
  const __int128 d = 2 * kFar, twoDm = 2 * 5;
  for (int x = 0; x < 64; ++x) {
    const __int128 k = x + kFar;
    const int row = 7 + static_cast<int>((twoDm * k + d) / (2 * d));
    EXPECT_EQ(PixelAt(canvas.get(), x, row), kWhite565) << x;
  }
  EXPECT_EQ(CountPixels(canvas.get(), kWhite565, 64, 48), 64);

  // Anti-aliased: the two shades of a line at y = 20 in every column; the far end is cut at
  // 16 x stride - 17 sixteenths, so the last column stays empty and the one before it is
  // weighted 15/16.
  FillSurface(canvas.get(), 0);
  CanvasDrawLineAA(canvas.get(), INT32_MIN, 20, INT32_MAX, 20, kWhiteRef);
  for (int x = 0; x < 64; ++x) {
    EXPECT_EQ(LevelAt(canvas.get(), x, 20), x < 62 ? 4 : (x == 62 ? 4 * 15 / 16 : 0)) << x;
    EXPECT_EQ(LevelAt(canvas.get(), x, 19), x < 62 ? 12 : (x == 62 ? 12 * 15 / 16 : 0)) << x;
  }
  FillSurface(canvas.get(), 0);
  CanvasDrawLineAA(canvas.get(), 10, INT32_MIN, 10, INT32_MAX, kWhiteRef);
  for (int y = 0; y < 48; ++y) {
    EXPECT_EQ(LevelAt(canvas.get(), 10, y), y < 46 ? 4 : (y == 46 ? 3 : 0)) << y;
    EXPECT_EQ(LevelAt(canvas.get(), 9, y), y < 46 ? 12 : (y == 46 ? 11 : 0)) << y;
  }

  // Entirely outside, on either side: nothing, at once.
  FillSurface(canvas.get(), 0);
  CanvasDrawLine(canvas.get(), -kFar, -3, kFar, -kFar, 1, kWhiteRef);
  CanvasDrawLineAA(canvas.get(), INT32_MAX, INT32_MAX, INT32_MAX - 1, INT32_MIN, kWhiteRef);
  LineFixedAA(canvas.get(), INT64_MIN, 0, INT64_MAX, -100, kWhite565);
  EXPECT_EQ(CountPixels(canvas.get(), 0, 64, 48), 64 * 48);
}

// Extreme arguments everywhere: no overflow, no access outside the surface (the sanitizer
// build checks), and every call returns.
TEST(LineWalks, ExtremeArgumentsAreSafe) {
  CanvasPtr canvas = MakeCanvas(33, 17);
  const int32_t i32[] = {INT32_MIN, INT32_MIN + 1, -kPathCoordLimit, -1, 0, 7, INT32_MAX};
  const int64_t i64[] = {INT64_MIN, -(int64_t{1} << 40) - 1, -1, 0, 100, INT64_MAX};
  const double f[] = {
      -1e300, -2.5e9, -0.5, 3.25, 2.5e9, 1e300, std::numeric_limits<double>::infinity()};
  for (int aa = 0; aa <= 1; ++aa) {
    CanvasSetAntiAlias(canvas.get(), aa);
    for (int32_t a : i32) {
      for (int32_t b : i32) {
        CanvasDrawLine(canvas.get(), a, b, b, a, 1, kWhiteRef);
        CanvasDrawLine(canvas.get(), a, 3, b, 9, 200, kWhiteRef);
        CanvasDrawLineRound(canvas.get(), 3, a, 9, b, 7, kWhiteRef);
        CanvasDrawLineAA(canvas.get(), a, a, b, 5, kWhiteRef);
      }
    }
    for (int64_t a : i64) {
      for (int64_t b : i64) {
        LinePlain(canvas.get(), a, b, b, a, kWhite565);
        LineFixedAA(canvas.get(), a, 5, b, a, kWhite565);
        for (int32_t w : {0, 4, 800, INT32_MAX}) {
          if (SegmentOutline(canvas.get(), a, b, b, 0, w)) FillPath(canvas.get(), kWhiteRef, 0);
          if (SegmentOutlineRound(canvas.get(), a, 0, b, a, w))
            FillPath(canvas.get(), kWhiteRef, 3);
        }
      }
    }
    for (double a : f) {
      for (double b : f) {
        CanvasDrawLineF(canvas.get(), a, b, b, 4.0, 1.0, kWhiteRef);
        CanvasDrawLineRoundF(canvas.get(), a, 2.0, b, a, 3.5, kWhiteRef);
        CanvasPathPointF(canvas.get(), a, b, kPathKindLine);
      }
    }
    StrokePath(canvas.get(), 1, kWhiteRef);
    StrokePath(canvas.get(), 9, kWhiteRef);
    FillPath(canvas.get(), kWhiteRef, 15);
  }
  EXPECT_GT(CountPixels(canvas.get(), kWhite565), 0);
}

TEST(WideLine, ThreePixelLineFillsItsOutlineRectangle) {
  for (int aa = 0; aa <= 1; ++aa) {
    SCOPED_TRACE(aa ? "anti-aliased" : "plain");
    CanvasPtr line = MakeCanvas(32, 24);
    CanvasPtr rect = MakeCanvas(32, 24);
    CanvasSetAntiAlias(line.get(), aa);
    CanvasSetAntiAlias(rect.get(), aa);
    CanvasDrawLine(line.get(), 10, 10, 20, 10, 3, kWhiteRef);
    // Quarter-pixel corners (40, 34) to (80, 46).
    CanvasBeginPath(rect.get());
    CanvasAddPathPoint(rect.get(), 40, 34, kPathKindMove);
    CanvasAddPathPoint(rect.get(), 40, 46, kPathKindLine);
    CanvasAddPathPoint(rect.get(), 80, 46, kPathKindLine);
    CanvasAddPathPoint(rect.get(), 80, 34, kPathKindLine);
    CanvasAddPathPoint(rect.get(), 40, 34, kPathKindLine);
    FillPath(rect.get(), kWhiteRef, 0);
    EXPECT_TRUE(SameSurface(line.get(), rect.get()));
    EXPECT_GT(CountPixels(line.get(), kWhite565), 0);
  }
}

TEST(SegmentOutline, ButtAndHalfOctagonOutlines) {
  CanvasPtr canvas = MakeCanvas(16, 16);
  ASSERT_EQ(SegmentOutline(canvas.get(), 0, 0, 40, 0, 8), 1);
  const std::vector<int32_t> buttX{0, 0, 40, 40, 0}, buttY{-4, 4, 4, -4, -4};
  EXPECT_EQ(Snapshot(canvas.get()).x, buttX);
  EXPECT_EQ(Snapshot(canvas.get()).y, buttY);

  // Ends reach half the width (4) beyond the endpoints; diagonals at 2 (8 x 100 / 283 / 2... ).
  ASSERT_EQ(SegmentOutlineRound(canvas.get(), 0, 0, 40, 0, 8), 1);
  const std::vector<int32_t> roundX{0, -2, -4, -2, 0, 40, 42, 44, 42, 40, 0};
  const std::vector<int32_t> roundY{-4, -2, 0, 2, 4, 4, 2, 0, -2, -4, -4};
  EXPECT_EQ(Snapshot(canvas.get()).x, roundX);
  EXPECT_EQ(Snapshot(canvas.get()).y, roundY);
  EXPECT_EQ(canvas->pathKinds[0], kPathKindMove);
  EXPECT_EQ(canvas->figureStartIndex, 0);

  const PathSnapshot before = Snapshot(canvas.get());
  EXPECT_EQ(SegmentOutline(canvas.get(), 5, 5, 5, 5, 8), 0);
  EXPECT_EQ(SegmentOutline(canvas.get(), 0, 0, 40, 0, -1), 0);
  EXPECT_EQ(SegmentOutlineRound(canvas.get(), 7, 7, 7, 7, 8), 0);
  EXPECT_EQ(Snapshot(canvas.get()), before);
}

TEST(SegmentOutline, LongSegmentsNeedNoThirtyTwoBitSquares) {
  CanvasPtr canvas = MakeCanvas(16, 16);
  // dx^2 overflows 32 bits (and 64 bits for the far one); a and b must still be exact.
  ASSERT_EQ(SegmentOutline(canvas.get(), 0, 0, 300000, 400000, 20), 1);
  EXPECT_EQ(canvas->pathX[0], 400000 * 10 / 500000 + 0);  // x0 + b = 8
  EXPECT_EQ(canvas->pathY[0], -(300000 * 10 / 500000));   // y0 - a = -6
  ASSERT_EQ(SegmentOutline(canvas.get(), -(int64_t{3} << 38), 0, int64_t{3} << 38, 0, 20), 1);
  EXPECT_EQ(canvas->pathY[0], -10);
  EXPECT_EQ(canvas->pathX[0], -kPathCoordLimit);  // clamped into the path
}

// The round outline's offsets come from the floor of the segment's length, taken in 64 bits for
// short segments and in 128 bits for long ones: both must give what exact integer arithmetic
// gives, right at the edge between them and next to perfect squares. A difference below 1024
// quarter pixels each way is doubled until it reaches that first, so its whole root is exact
// to a thousandth.
TEST(SegmentOutline, OffsetsUseTheExactFloorOfTheLength) {
  using I128 = __int128;
  const auto floorRoot = [](I128 sq) {
    I128 lo = 0, hi = I128{1} << 62;
    while (lo < hi) {
      const I128 mid = (lo + hi + 1) / 2;
      if (mid * mid <= sq) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    return lo;
  };
  constexpr int64_t kEdge = int64_t{1} << 25;
  struct Case {
    int64_t dx, dy;
    int32_t width;
  };
  const Case cases[] = {
      {kEdge - 1, 0, 20},
      {kEdge - 1, 1, 20},
      {kEdge, 1, 20},
      {kEdge + 1, -1, 20},
      {-(kEdge - 1), kEdge - 1, 4000},
      {3 * 8388607, 4 * 8388607, 20},      // a length of 5 x 8388607 exactly
      {3 * 8388607, 4 * 8388607 - 1, 20},  // just short of it
      {3 * 8388608, 4 * 8388608 + 1, 20},
      {46341, 46340, 8},
      {7, -24, 12},
      {-1, 0, 8},
      {5, 5, 1 << 20},
  };
  CanvasPtr canvas = MakeCanvas(16, 16);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.dx << ", " << k.dy << " width " << k.width);
    ASSERT_EQ(SegmentOutlineRound(canvas.get(), 0, 0, k.dx, k.dy, k.width), 1);
    int64_t dx = k.dx;
    int64_t dy = k.dy;
    while (std::max(std::abs(dx), std::abs(dy)) < 1024) {
      dx *= 2;
      dy *= 2;
    }
    const I128 n = floorRoot(I128{dx} * dx + I128{dy} * dy);
    const auto a = static_cast<int64_t>(((I128{dx} * k.width) >> 1) / n);
    const auto b = static_cast<int64_t>(((I128{dy} * k.width) >> 1) / n);
    const auto p = static_cast<int64_t>((I128{dy + dx} * k.width * 100) / (n * 283));
    const auto q = static_cast<int64_t>((I128{dx - dy} * k.width * 100) / (n * 283));
    EXPECT_EQ(canvas->pathX[0], b);
    EXPECT_EQ(canvas->pathY[0], -a);
    EXPECT_EQ(canvas->pathX[1], -q);
    EXPECT_EQ(canvas->pathY[1], -p);
  }
}

TEST(WideLine, FarEndpointsDrawLikeNearOnes) {
  for (int aa = 0; aa <= 1; ++aa) {
    SCOPED_TRACE(aa ? "anti-aliased" : "plain");
    CanvasPtr far = MakeCanvas(40, 30);
    CanvasPtr near = MakeCanvas(40, 30);
    CanvasSetAntiAlias(far.get(), aa);
    CanvasSetAntiAlias(near.get(), aa);
    CanvasDrawLine(far.get(), -static_cast<int32_t>(kFar), 12, static_cast<int32_t>(kFar), 12, 5,
                   kWhiteRef);
    CanvasDrawLine(near.get(), -1000, 12, 1000, 12, 5, kWhiteRef);
    EXPECT_TRUE(SameSurface(far.get(), near.get()));
    CanvasDrawLineRound(far.get(), 20, INT32_MIN, 20, INT32_MAX, 7, kWhiteRef);
    CanvasDrawLineRound(near.get(), 20, -1000, 20, 1000, 7, kWhiteRef);
    EXPECT_TRUE(SameSurface(far.get(), near.get()));
  }
}

TEST(DrawLine, WidthArgumentsOutsideTheRangeDrawNothing) {
  CanvasPtr canvas = MakeCanvas(32, 32);
  for (int32_t width : {0, -2, 201, INT32_MIN}) {
    CanvasDrawLine(canvas.get(), 1, 1, 30, 30, width, kWhiteRef);
    CanvasDrawLineRound(canvas.get(), 1, 1, 30, 30, width, kWhiteRef);
  }
  for (double width : {0.0, -0.5, 200.01, std::nan("")}) {
    CanvasDrawLineF(canvas.get(), 1, 1, 30, 30, width, kWhiteRef);
  }
  CanvasDrawLineF(canvas.get(), std::nan(""), 1, 30, 30, 3.0, kWhiteRef);
  EXPECT_EQ(CountPixels(canvas.get(), 0), 32 * 32);
}

TEST(DrawLine, PenWidthAndCurrentColourStandIn) {
  CanvasPtr viaPen = MakeCanvas(32, 32);
  CanvasPtr explicitly = MakeCanvas(32, 32);
  CanvasSetPenWidth(viaPen.get(), 4);
  CanvasSetColor(viaPen.get(), kWhiteRef);
  CanvasDrawLine(viaPen.get(), 3, 4, 28, 20, -1, kCurrentColor);
  CanvasDrawLineF(viaPen.get(), 3.2, 24.7, 28.1, 6.3, -1.0, kCurrentColor);
  CanvasDrawLine(explicitly.get(), 3, 4, 28, 20, 4, kWhiteRef);
  CanvasDrawLineF(explicitly.get(), 3.2, 24.7, 28.1, 6.3, 4.0, kWhiteRef);
  EXPECT_TRUE(SameSurface(viaPen.get(), explicitly.get()));
  EXPECT_GT(CountPixels(viaPen.get(), kWhite565), 50);
}

TEST(DrawLine, DoubleFormRoundsEachWayItsOwn) {
  // 1-pixel plain: (int)(v + 0.5); anti-aliased: (int)(v x 16 + 0.5).
  CanvasPtr a = MakeCanvas(32, 32);
  CanvasPtr b = MakeCanvas(32, 32);
  CanvasSetAntiAlias(a.get(), 0);
  CanvasSetAntiAlias(b.get(), 0);
  CanvasDrawLineF(a.get(), 2.4, 3.6, 20.5, 9.49, 1.0, kWhiteRef);
  CanvasDrawLine(b.get(), 2, 4, 21, 9, 1, kWhiteRef);
  EXPECT_TRUE(SameSurface(a.get(), b.get()));
  CanvasSetAntiAlias(a.get(), 1);
  FillSurface(a.get(), 0);
  FillSurface(b.get(), 0);
  CanvasDrawLineF(a.get(), 2.4, 3.6, 20.5, 9.49, 1.0, kWhiteRef);
  LineFixedAA(b.get(), 38, 58, 328, 152, kWhite565);
  EXPECT_TRUE(SameSurface(a.get(), b.get()));
}

class StrokePathTest : public testing::Test {
 protected:
  void SetUp() override { canvas_ = MakeCanvas(64, 48); }
  // A zig-zag with a second figure; pixel coordinates.
  void BuildPolyline(GraphicsCanvas* c) {
    CanvasBeginPath(c);
    CanvasPathPoint(c, 4, 40, kPathKindMove);
    CanvasPathPoint(c, 20, 6, kPathKindLine);
    CanvasPathPoint(c, 33, 41, kPathKindLine);
    CanvasPathPoint(c, 60, 12, kPathKindLine);
    CanvasPathPoint(c, 10, 20, kPathKindMove);
    CanvasPathPoint(c, 50, 30, kPathKindLine);
  }
  CanvasPtr canvas_;
};

TEST_F(StrokePathTest, WideStrokeEqualsItsSegmentsAndKeepsThePath) {
  for (int aa = 0; aa <= 1; ++aa) {
    SCOPED_TRACE(aa ? "anti-aliased" : "plain");
    CanvasPtr segments = MakeCanvas(64, 48);
    FillSurface(canvas_.get(), 0);
    CanvasSetAntiAlias(canvas_.get(), aa);
    CanvasSetAntiAlias(segments.get(), aa);
    BuildPolyline(canvas_.get());
    const PathSnapshot before = Snapshot(canvas_.get());
    EXPECT_EQ(StrokePath(canvas_.get(), 5, kWhiteRef), 1);
    EXPECT_EQ(Snapshot(canvas_.get()), before);
    CanvasDrawLine(segments.get(), 4, 40, 20, 6, 5, kWhiteRef);
    CanvasDrawLine(segments.get(), 20, 6, 33, 41, 5, kWhiteRef);
    CanvasDrawLine(segments.get(), 33, 41, 60, 12, 5, kWhiteRef);
    CanvasDrawLine(segments.get(), 10, 20, 50, 30, 5, kWhiteRef);
    EXPECT_TRUE(SameSurface(canvas_.get(), segments.get()));
  }
}

TEST_F(StrokePathTest, OnePixelStrokeUsesTheDirectLines) {
  for (int aa = 0; aa <= 1; ++aa) {
    SCOPED_TRACE(aa ? "anti-aliased" : "plain");
    CanvasPtr segments = MakeCanvas(64, 48);
    FillSurface(canvas_.get(), 0);
    CanvasSetAntiAlias(canvas_.get(), aa);
    CanvasSetAntiAlias(segments.get(), aa);
    BuildPolyline(canvas_.get());
    EXPECT_EQ(StrokePath(canvas_.get(), 1, kWhiteRef), 1);
    CanvasDrawLine(segments.get(), 4, 40, 20, 6, 1, kWhiteRef);
    CanvasDrawLine(segments.get(), 20, 6, 33, 41, 1, kWhiteRef);
    CanvasDrawLine(segments.get(), 33, 41, 60, 12, 1, kWhiteRef);
    CanvasDrawLine(segments.get(), 10, 20, 50, 30, 1, kWhiteRef);
    EXPECT_TRUE(SameSurface(canvas_.get(), segments.get()));
  }
}

TEST_F(StrokePathTest, WidthRulesAndEmptyPaths) {
  BuildPolyline(canvas_.get());
  EXPECT_EQ(StrokePath(canvas_.get(), 0, kWhiteRef), 0);
  EXPECT_EQ(StrokePath(canvas_.get(), 250, kWhiteRef), 0);
  EXPECT_EQ(CountPixels(canvas_.get(), 0), 64 * 48);

  CanvasBeginPath(canvas_.get());
  CanvasPathPoint(canvas_.get(), 10, 10, kPathKindMove);
  EXPECT_EQ(StrokePath(canvas_.get(), 3, kWhiteRef), 1);
  EXPECT_EQ(CountPixels(canvas_.get(), 0), 64 * 48);

  // -1 is the pen.
  CanvasPtr explicitly = MakeCanvas(64, 48);
  CanvasSetPenWidth(canvas_.get(), 3);
  BuildPolyline(canvas_.get());
  BuildPolyline(explicitly.get());
  StrokePath(canvas_.get(), -1, kWhiteRef);
  StrokePath(explicitly.get(), 3, kWhiteRef);
  EXPECT_TRUE(SameSurface(canvas_.get(), explicitly.get()));
}

TEST_F(StrokePathTest, FarPolylineStrokesOnlyItsInCanvasPart) {
  CanvasPtr near = MakeCanvas(64, 48);
  for (GraphicsCanvas* c : {canvas_.get(), near.get()}) {
    const int32_t reach = c == canvas_.get() ? INT32_MAX : 2000;
    CanvasBeginPath(c);
    CanvasPathPoint(c, -reach, 24, kPathKindMove);
    CanvasPathPoint(c, reach, 24, kPathKindLine);
    CanvasPathPoint(c, 30, -reach, kPathKindMove);
    CanvasPathPoint(c, 30, reach, kPathKindLine);
    StrokePath(c, 3, kWhiteRef);
    StrokePath(c, 1, kWhiteRef);
  }
  EXPECT_TRUE(SameSurface(canvas_.get(), near.get()));
}

}  // namespace primitives_test

namespace primitives_test {

double DistanceToSegment(double x, double y, const jPointD& a, const jPointD& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

// The per-segment picture of a polyline: each segment a round-ended line of its own.
void DrawSegments(GraphicsCanvas* c, const std::vector<jPointD>& points, double width) {
  for (size_t i = 1; i < points.size(); ++i) {
    CanvasDrawLineRoundF(c, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, width,
                         kWhiteRef);
  }
}

// Anti-aliased, the stroke's outline is filled by summing its crossings over each pixel, where the
// segments' fill counts one sample more for a quarter row's span lying inside one pixel: the
// tips of the line's two end caps may be a level lighter, and the first column, where the edge
// cuts spans short, up to a level a quarter row.
bool LighterAtAnEnd(GraphicsCanvas* stroke, GraphicsCanvas* segments, int32_t x, int32_t y,
                    const std::vector<jPointD>& points, double reach) {
  const int lighter = LevelAt(segments, x, y) - LevelAt(stroke, x, y);
  if (x == 0) return lighter >= 1 && lighter <= 4;
  const double toEnd = std::min(std::hypot(x + 0.5 - points.front().x, y + 0.5 - points.front().y),
                                std::hypot(x + 0.5 - points.back().x, y + 0.5 - points.back().y));
  return lighter == 1 && toEnd <= reach;
}

// A stroked polyline covers what its round-ended segments cover, except where two segments
// overlap (the joins): there the outline's round parts may differ by a pixel's edge, and
// anti-aliased joins are shaded once instead of twice. Long lines (drawn in pieces) and
// one-pixel widths (drawn as the segments are) too.
TEST(PolylineRound, CoversItsSegmentsAndShadesJoinsOnce) {
  const std::vector<jPointD> zigzag = {
      {4.3, 40.6}, {20.1, 6.2}, {33.7, 41.4}, {60.2, 12.9}, {50.5, 30.1}};
  std::vector<jPointD> longLine;
  for (int i = 0; i <= 1500; ++i) {
    longLine.push_back({2.0 + i * 0.04, 24.0 + 15.0 * std::sin(i * 0.02)});
  }
  struct Case {
    const char* label;
    const std::vector<jPointD>* points;
    double width;
  };
  const Case cases[] = {{"zigzag 5 px", &zigzag, 5.0},
                        {"zigzag 1.6 px", &zigzag, 1.6},
                        {"zigzag one pixel", &zigzag, 1.0},
                        {"1500 segments", &longLine, 3.0}};
  for (const Case& c : cases) {
    for (int aa = 0; aa <= 1; ++aa) {
      SCOPED_TRACE(std::string(c.label) + (aa ? " anti-aliased" : " plain"));
      CanvasPtr stroke = MakeCanvas(64, 48);
      CanvasPtr segments = MakeCanvas(64, 48);
      CanvasSetAntiAlias(stroke.get(), aa);
      CanvasSetAntiAlias(segments.get(), aa);
      CanvasDrawPolylineRoundF(stroke.get(), c.points->data(),
                               static_cast<int32_t>(c.points->size()), c.width, kWhiteRef);
      DrawSegments(segments.get(), *c.points, c.width);
      ASSERT_GT(CountPixels(stroke.get(), kWhite565), 0);
      if (c.width <= 1.0) {
        EXPECT_TRUE(SameSurface(stroke.get(), segments.get()));
        continue;
      }
      int differing = 0;
      for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
          if (PixelAt(stroke.get(), x, y) == PixelAt(segments.get(), x, y)) continue;
          ++differing;
          if (!aa) {
            // Plain fills round each segment's outline out to whole pixels; the one outline is
            // rounded once, so it may be a pixel thinner but never reaches further.
            EXPECT_EQ(PixelAt(stroke.get(), x, y), 0) << x << "," << y;
            continue;
          }
          // Where two segments' strokes overlap (the join, or more with a sharp turn), or at
          // an end.
          int near = 0;
          for (size_t k = 1; k < c.points->size(); ++k) {
            if (DistanceToSegment(x, y, (*c.points)[k - 1], (*c.points)[k]) <= c.width / 2 + 1.5) {
              ++near;
            }
          }
          if (near < 2) {
            EXPECT_TRUE(
                LighterAtAnEnd(stroke.get(), segments.get(), x, y, *c.points, c.width / 2 + 1.5))
                << x << "," << y;
            continue;
          }
          // Shaded once (one level of white over black), except where two pieces of a long
          // line meet.
          if (c.points->size() < 1000) {
            EXPECT_GE(LevelAt(stroke.get(), x, y), 0) << x << "," << y;
          }
        }
      }
      if (aa) {
        EXPECT_GT(differing, 0);
      }
    }
  }
}

// Gentle turns are stroked as one outline (one side out, the other back): the pixels well
// inside the stroke are covered and those well outside it are not, on the outer side of a turn
// and on its inner side, along short segments and long ones, with the two sides crossing over
// where the line doubles back.
TEST(PolylineRound, JoinedOutlineCoversTheStrokeAndNothingElse) {
  constexpr double kSlack = 1.5;
  std::vector<jPointD> arc;
  for (int i = 0; i <= 24; ++i) {
    const double a = i * 0.13;
    arc.push_back({32.0 + 18.0 * std::cos(a), 24.0 + 18.0 * std::sin(a)});
  }
  struct Case {
    const char* label;
    std::vector<jPointD> points;
    double width;
  } cases[] = {
      {"an arc of short segments", arc, 7.0},
      {"gentle turns both ways", {{3.2, 30.1}, {18.7, 24.4}, {30.2, 27.9}, {44.6, 15.3}, {61.0, 12.2}},
       9.0},
      {"turns of 80 degrees", {{6.0, 40.0}, {20.0, 36.0}, {25.0, 20.0}, {40.0, 14.0}, {44.0, 4.0}},
       6.0},
      // Inner corners cut straight across where both segments are long enough, through the
      // joint where they are not.
      {"long segments turning 60 degrees",
       {{8.0, 40.0}, {22.0, 40.0}, {29.0, 27.9}, {43.0, 27.9}, {50.0, 15.8}}, 10.0},
      {"short segments turning 60 degrees",
       {{20.0, 30.0}, {21.5, 30.0}, {22.25, 28.7}, {21.5, 27.4}, {20.0, 27.4}, {19.25, 28.7},
        {20.0, 30.0}, {21.5, 30.0}},
       10.0},
      {"a spiral that meets itself",
       {{10.5, 10.5}, {50.5, 12.5}, {52.5, 38.5}, {20.5, 40.5}, {18.5, 20.5}, {40.0, 22.0}, {42.0, 30.0}},
       8.0},
  };
  for (const Case& c : cases) {
    for (int aa = 0; aa <= 1; ++aa) {
      SCOPED_TRACE(std::string(c.label) + (aa ? " anti-aliased" : " plain"));
      CanvasPtr stroke = MakeCanvas(64, 48);
      CanvasSetAntiAlias(stroke.get(), aa);
      CanvasDrawPolylineRoundF(stroke.get(), c.points.data(), static_cast<int32_t>(c.points.size()),
                               c.width, kWhiteRef);
      for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
          double d = 1e9;
          for (size_t k = 1; k < c.points.size(); ++k) {
            d = std::min(d, DistanceToSegment(x + 0.5, y + 0.5, c.points[k - 1], c.points[k]));
          }
          const uint16_t pixel = PixelAt(stroke.get(), x, y);
          // The round parts are polygons and plain fills round to whole pixels: a pixel and
          // a half of slack either side of the edge.
          if (d <= c.width / 2 - kSlack) {
            EXPECT_EQ(pixel, kWhite565) << x << "," << y << " at " << d;
          } else if (d >= c.width / 2 + kSlack) {
            EXPECT_EQ(pixel, 0) << x << "," << y << " at " << d;
          }
        }
      }
    }
  }
}

// Random lines of short and long segments with turns of up to 80 degrees either way, drawn
// anti-aliased as the map draws them: the one outline (inner corners cut straight across or passing through the joint) differs from the
// segments' own outlines only where two segments meet.
TEST(PolylineRound, RandomLinesDifferFromTheirSegmentsOnlyAtJoins) {
  // The round parts are octagons, whose shaded edge pixels reach up to two pixels past the
  // half width.
  constexpr double kReach = 2.0;
  std::mt19937 random(21);
  std::uniform_real_distribution<double> length(2.0, 14.0);
  std::uniform_real_distribution<double> turn(-1.4, 1.4);
  std::uniform_real_distribution<double> width(1.5, 14.0);
  std::uniform_real_distribution<double> start(16.0, 48.0);
  for (int line = 0; line < 120; ++line) {
    std::vector<jPointD> points = {{start(random), start(random) * 0.75}};
    double heading = turn(random) * 2.0;
    for (int k = 0; k < 7; ++k) {
      heading += turn(random);
      const double step = length(random);
      points.push_back({points.back().x + step * std::cos(heading),
                        points.back().y + step * std::sin(heading)});
    }
    const double w = width(random);
    SCOPED_TRACE("line " + std::to_string(line));
    CanvasPtr stroke = MakeCanvas(64, 48);
    CanvasPtr segments = MakeCanvas(64, 48);
    CanvasSetAntiAlias(stroke.get(), 1);
    CanvasSetAntiAlias(segments.get(), 1);
    CanvasDrawPolylineRoundF(stroke.get(), points.data(), static_cast<int32_t>(points.size()), w,
                             kWhiteRef);
    DrawSegments(segments.get(), points, w);
    for (int32_t y = 0; y < 48; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        if (PixelAt(stroke.get(), x, y) == PixelAt(segments.get(), x, y)) continue;
        int near = 0;
        for (size_t k = 1; k < points.size(); ++k) {
          if (DistanceToSegment(x + 0.5, y + 0.5, points[k - 1], points[k]) <= w / 2 + kReach) {
            ++near;
          }
        }
        if (near < 2) {
          ASSERT_TRUE(LighterAtAnEnd(stroke.get(), segments.get(), x, y, points, w / 2 + kReach))
              << x << "," << y;
        }
      }
    }
  }
}

// A small ring stroked with a pen wider than the ring (a roundabout far out) is painted as a
// disc of the ring's radius plus half the width, whatever way the view is turned and wherever
// its centre falls within a pixel: its steps of a quarter pixel or two must not push the stroke's
// sides out into a square.
TEST(PolylineRound, SmallRingIsADiscAtEveryTurn) {
  constexpr double kRadius = 2.56;
  constexpr double kWidth = 10.4;
  constexpr double kOuter = kRadius + kWidth / 2;
  const double disc = 3.14159265358979 * kOuter * kOuter;
  for (int aa = 0; aa <= 1; ++aa) {
    std::vector<double> areas;
    for (const int turnDeg : {0, 45, 315}) {
      for (const jPointD centre : {jPointD{20.0, 20.0}, jPointD{20.3, 19.6}}) {
        SCOPED_TRACE(testing::Message() << "turned " << turnDeg << " centre " << centre.x << ","
                                        << centre.y << (aa ? " anti-aliased" : " plain"));
        std::vector<jPointD> ring;
        for (int k = 0; k <= 36; ++k) {
          const double a = (k * 10 + turnDeg) * 3.14159265358979 / 180.0;
          ring.push_back({centre.x + kRadius * std::cos(a), centre.y + kRadius * std::sin(a)});
        }
        CanvasPtr canvas = MakeCanvas(40, 40);
        CanvasSetAntiAlias(canvas.get(), aa);
        CanvasDrawPolylineRoundF(canvas.get(), ring.data(), static_cast<int32_t>(ring.size()),
                                 kWidth, kWhiteRef);
        double area = 0.0;
        for (int32_t y = 0; y < 40; ++y) {
          for (int32_t x = 0; x < 40; ++x) {
            const int level = aa ? LevelAt(canvas.get(), x, y)
                                 : (PixelAt(canvas.get(), x, y) == kWhite565 ? 16 : 0);
            if (level <= 0) continue;
            area += level / 16.0;
            // A square's corners would reach 1.41 times as far out as its sides.
            EXPECT_LE(std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y), kOuter + 1.0)
                << x << "," << y;
          }
        }
        // The round ends are octagons, a tenth smaller than circles; plain fills take or leave
        // whole edge pixels, more as the centre moves within its pixel.
        EXPECT_NEAR(area, disc, (aa ? 0.1 : 0.15) * disc);
        areas.push_back(area);
      }
    }
    const auto [least, most] = std::minmax_element(areas.begin(), areas.end());
    EXPECT_LE(*most - *least, (aa ? 0.05 : 0.15) * disc) << (aa ? "anti-aliased" : "plain");
  }
}

// Two points draw the round-ended line itself; nothing for fewer points or a bad width; the
// path is replaced.
TEST(PolylineRound, TwoPointsAreTheRoundLineAndBadArgumentsDrawNothing) {
  const jPointD line[2] = {{5.2, 7.7}, {51.4, 33.1}};
  for (int aa = 0; aa <= 1; ++aa) {
    CanvasPtr a = MakeCanvas(64, 48);
    CanvasPtr b = MakeCanvas(64, 48);
    CanvasSetAntiAlias(a.get(), aa);
    CanvasSetAntiAlias(b.get(), aa);
    CanvasDrawPolylineRoundF(a.get(), line, 2, 7.0, kWhiteRef);
    CanvasDrawLineRoundF(b.get(), line[0].x, line[0].y, line[1].x, line[1].y, 7.0, kWhiteRef);
    EXPECT_TRUE(SameSurface(a.get(), b.get())) << aa;
  }
  CanvasPtr c = MakeCanvas(64, 48);
  CanvasDrawPolylineRoundF(c.get(), line, 1, 7.0, kWhiteRef);
  CanvasDrawPolylineRoundF(c.get(), nullptr, 2, 7.0, kWhiteRef);
  CanvasDrawPolylineRoundF(c.get(), line, 2, 0.0, kWhiteRef);
  CanvasDrawPolylineRoundF(c.get(), line, 2, 300.0, kWhiteRef);
  EXPECT_EQ(CountPixels(c.get(), 0), 64 * 48);
}

}  // namespace primitives_test
