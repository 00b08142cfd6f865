// The non-zero fill of polyline strokes through signed coverage cells: the crossing lists'
// pixels wherever no two figures share a partly covered pixel, whatever the figures' place
// against the canvas and its rows of bit words, fill after fill on one canvas; overlapping
// figures only ever gain coverage; and the strokes the map draws stay within a level or so of
// the crossing lists' at their tips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/graphics/pathFillLists.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/rasterSupport.h"
#include "tests/engine/graphics/CanvasTestKit.h"
#include "tests/support/images/CanvasProbe.h"
#include "tests/support/images/RasterReference.h"

using canvastest::CanvasPtr;
using canvastest::LevelAt;
using canvastest::MakeCanvas;
using canvastest::SameSurface;
using testsupport::PixelAt;
using testsupport::RefPoint;

namespace stroke_fill_test {

constexpr ColorRef kWhiteRef = 0x00FFFFFF;
// Wider than two words of touched bits, with a spare column in the stride.
constexpr int32_t kWidth = 151;
constexpr int32_t kHeight = 40;

void AppendPath(GraphicsCanvas* c, const std::vector<RefPoint>& points) {
  for (const RefPoint& p : points) {
    CanvasAddPathPoint(c, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), p.kind);
  }
}

// A parallelogram with horizontal top and bottom and sides slanted by `slant` quarter pixels,
// turning one way or the other. Its rows' spans are at least `width` - 1 samples long, so none
// lies inside one pixel.
std::vector<RefPoint> Parallelogram(int64_t left, int64_t width, int64_t top, int64_t height,
                                    int64_t slant, bool reversed) {
  std::vector<RefPoint> corners = {{left, top, kPathKindMove},
                                   {left + width, top, kPathKindLine},
                                   {left + width + slant, top + height, kPathKindLine},
                                   {left + slant, top + height, kPathKindLine},
                                   {left, top, kPathKindLine}};
  if (reversed) {
    std::reverse(corners.begin(), corners.end());
    corners.front().kind = kPathKindMove;
    corners.back().kind = kPathKindLine;
  }
  return corners;
}

// Figures side by side, their x ranges a pixel or more apart: steep and flat sides, either
// turn, the first often reaching far off the canvas's left and the last off its right, in
// rows cut by the canvas's top and bottom too.
std::vector<RefPoint> FiguresApart(std::mt19937& random) {
  std::uniform_int_distribution<int64_t> gap(8, 60);
  std::uniform_int_distribution<int64_t> width(5, 90);
  std::uniform_int_distribution<int64_t> top(-20, 100);
  std::uniform_int_distribution<int64_t> height(1, 90);
  std::uniform_int_distribution<int> coin(0, 3);
  std::vector<RefPoint> path;
  int64_t x = -40 - (coin(random) == 0 ? 4000000 : 0);
  while (x < 4 * kWidth + 40) {
    const int64_t h = height(random);
    // Up to three times as wide as high (flat sides) or none.
    const int64_t slant = std::uniform_int_distribution<int64_t>(-3 * h, 3 * h)(random);
    const int64_t left = x + std::max<int64_t>(0, -slant);
    int64_t w = x < 0 && coin(random) == 0 ? 4000000 : width(random);
    // A figure cut by the left edge keeps its right side out of the first column, where the cut
    // span would lie inside one pixel.
    if (x < 0) w = std::max(w, 4 - left - std::min<int64_t>(0, slant));
    const std::vector<RefPoint> figure =
        Parallelogram(left, w, top(random), h, slant, coin(random) < 2);
    path.insert(path.end(), figure.begin(), figure.end());
    x = left + w + std::max<int64_t>(0, slant) + gap(random);
    if (coin(random) == 0) x += 4000000;  // the last one reaching far right
  }
  return path;
}

// A canvas of varied pixels, so that every shade of a partly covered pixel shows.
CanvasPtr MakePatternCanvas() {
  CanvasPtr c = MakeCanvas(kWidth, kHeight);
  const size_t count = static_cast<size_t>(c->stride) * (c->height + 1);
  for (size_t i = 0; i < count; ++i) c->pixels[i] = static_cast<uint16_t>(i * 40503u >> 3);
  return c;
}

// Three paths filled one after the other on one canvas, opaque and translucent: the cells must
// give the crossing lists' pixels every time, so each fill also leaves the cells empty.
TEST(StrokeFill, FiguresApartGiveTheCrossingListsPixels) {
  std::mt19937 random(913);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    CanvasPtr cells = MakePatternCanvas();
    CanvasPtr lists = MakePatternCanvas();
    CanvasSetAntiAlias(cells.get(), 1);
    for (int fill = 0; fill < 3; ++fill) {
      const std::vector<RefPoint> path = FiguresApart(random);
      const int level = fill == 2 ? 3 : 0;
      for (GraphicsCanvas* c : {cells.get(), lists.get()}) {
        CanvasBeginPath(c);
        AppendPath(c, path);
      }
      ASSERT_EQ(FillStrokeNonZero(cells.get(), kWhiteRef, level), 1);
      ASSERT_EQ(FillPathByCrossingLists(lists.get(), kWhiteRef, level, true, true), 1);
      ASSERT_TRUE(SameSurface(cells.get(), lists.get())) << "fill " << fill;
    }
  }
}

// Sides that are vertical, at 45 degrees or a quarter pixel off either, starting and ending at
// every quarter row of a pixel row, both ways round, in the canvas and cut by its top, bottom and
// left: the crossing lists' pixels. Each figure is a pixel or more from the next.
TEST(StrokeFill, SidesOfEveryStartAndSlopeGiveTheCrossingListsPixels) {
  for (const int64_t height : {1, 2, 3, 4, 5, 7, 8, 13, 30}) {
    const int64_t slants[] = {0, height, -height, height - 1, 1 - height, height + 1};
    for (const int64_t topBase : {int64_t{-6}, int64_t{40}, int64_t{4 * kHeight - 5}}) {
      for (int64_t start = 0; start < 4; ++start) {
        SCOPED_TRACE(testing::Message() << "height " << height << ", top " << topBase + start);
        CanvasPtr cells = MakePatternCanvas();
        CanvasPtr lists = MakePatternCanvas();
        CanvasSetAntiAlias(cells.get(), 1);
        std::vector<RefPoint> path;
        // The first figure cut by the left edge or not; cut, its right side stays out of the
        // first column, where the cut span would lie inside one pixel.
        int64_t x = topBase < 0 ? -30 : 3;
        for (const int64_t slant : slants) {
          const bool reversed = (start + slant) % 2 != 0;
          const int64_t left = x + std::max<int64_t>(0, -slant);
          const int64_t width = x < 0 ? 40 : 9;
          const std::vector<RefPoint> figure =
              Parallelogram(left, width, topBase + start, height, slant, reversed);
          path.insert(path.end(), figure.begin(), figure.end());
          x = left + width + std::max<int64_t>(0, slant) + 8;
        }
        ASSERT_LT(x, 4 * kWidth);
        for (GraphicsCanvas* c : {cells.get(), lists.get()}) {
          CanvasBeginPath(c);
          AppendPath(c, path);
        }
        ASSERT_EQ(FillStrokeNonZero(cells.get(), kWhiteRef, 0), 1);
        ASSERT_EQ(FillPathByCrossingLists(lists.get(), kWhiteRef, 0, true, true), 1);
        EXPECT_TRUE(SameSurface(cells.get(), lists.get()));
      }
    }
  }
}

// Two figures whose sides share a partly covered pixel column: turning the same way their
// samples there add up, held to full coverage; turning opposite ways they cancel sample by
// sample, as the non-zero rule does.
TEST(StrokeFill, OverlapsInsideAPixelAddUp) {
  struct Case {
    const char* label;
    bool opposite;
    int expected[3];  // levels of pixels 0..2 of row 2
  };
  const Case cases[] = {
      {"same turn: 3 + 2 samples a quarter row, 5 a row held to 16", false, {0, 16, 16}},
      {"opposite turns: samples 5 and 11 alone", true, {0, 4, 4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    CanvasPtr cells = MakeCanvas(16, 8);
    CanvasPtr lists = MakeCanvas(16, 8);
    CanvasSetAntiAlias(cells.get(), 1);
    // A from x = 5 to 40 quarter pixels, B from 6 to 11, rows 0..7 pixels.
    for (GraphicsCanvas* c : {cells.get(), lists.get()}) {
      CanvasBeginPath(c);
      AppendPath(c, Parallelogram(5, 35, 0, 32, 0, false));
      AppendPath(c, Parallelogram(6, 5, 0, 32, 0, k.opposite));
    }
    ASSERT_EQ(FillStrokeNonZero(cells.get(), kWhiteRef, 0), 1);
    ASSERT_EQ(FillPathByCrossingLists(lists.get(), kWhiteRef, 0, true, true), 1);
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(LevelAt(cells.get(), x, 2), k.expected[x]) << x;
    // The crossing lists count the union, 3 samples a quarter row in pixel 1, and the span from
    // 5 to 6 inside that pixel as two.
    EXPECT_EQ(LevelAt(lists.get(), 1, 2), k.opposite ? 8 : 12);
    EXPECT_EQ(LevelAt(lists.get(), 2, 2), k.opposite ? 4 : 16);
  }
}

// Random walks stroked as roads are, crossing themselves and turning sharply (new figures),
// 3 to 12 pixels wide, over the canvas's edges: against the crossing lists filling the same
// outline, nothing is painted that they leave, a pixel they cover fully stays covered but for a
// sample (a span inside one pixel counts one less), and no pixel loses more than a sample a
// quarter row; overlaps only add.
TEST(StrokeFill, RoadStrokesStayCloseToTheCrossingLists) {
  std::mt19937 random(77);
  std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
  std::uniform_real_distribution<double> length(2.0, 30.0);
  std::uniform_real_distribution<double> width(3.0, 12.0);
  std::uniform_real_distribution<double> start(-10.0, 160.0);
  int differing = 0;
  int painted = 0;
  for (int line = 0; line < 80; ++line) {
    SCOPED_TRACE(testing::Message() << "line " << line);
    std::vector<jPointD> points = {{start(random), start(random) / 4}};
    for (int k = 0; k < 12; ++k) {
      const double a = angle(random);
      const double l = length(random);
      points.push_back({points.back().x + l * std::cos(a), points.back().y + l * std::sin(a)});
    }
    CanvasPtr cells = MakeCanvas(kWidth, kHeight);
    CanvasPtr lists = MakeCanvas(kWidth, kHeight);
    CanvasSetAntiAlias(cells.get(), 1);
    CanvasDrawPolylineRoundF(cells.get(), points.data(), static_cast<int32_t>(points.size()),
                             width(random), kWhiteRef);
    // The stroke leaves its outline as the current path.
    CanvasBeginPath(lists.get());
    for (int32_t i = 0; i < cells->pathCount; ++i) {
      CanvasAddPathPoint(lists.get(), cells->pathX[i], cells->pathY[i], cells->pathKinds[i]);
    }
    ASSERT_EQ(FillPathByCrossingLists(lists.get(), kWhiteRef, 0, true, true), 1);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const int got = LevelAt(cells.get(), x, y);
        const int want = LevelAt(lists.get(), x, y);
        ASSERT_GE(got, 0) << x << "," << y;
        painted += want > 0;
        if (got == want) continue;
        ++differing;
        if (want == 0) {
          ADD_FAILURE() << "painted outside at " << x << "," << y;
        } else if (want == 16 && x > 0) {
          // (In the first column every quarter row's span cut by the edge may lie inside it.)
          EXPECT_GE(got, 15) << x << "," << y;
        }
        EXPECT_GE(got, want - 4) << x << "," << y;
      }
    }
  }
  // The lines do cross themselves and turn: some pixels do differ.
  EXPECT_GT(differing, 0);
  EXPECT_GT(painted, 10000);
}

// More edges than a cell can count without wrapping: the fill goes by the crossing lists.
TEST(StrokeFill, ManyEdgesGoByTheCrossingLists) {
  CanvasPtr cells = MakePatternCanvas();
  CanvasPtr lists = MakePatternCanvas();
  CanvasSetAntiAlias(cells.get(), 1);
  for (GraphicsCanvas* c : {cells.get(), lists.get()}) {
    CanvasBeginPath(c);
    // 1 200 thin figures on one spot, 2 400 edges, every one through the same pixels.
    for (int k = 0; k < 1200; ++k) AppendPath(c, Parallelogram(41 + k % 3, 6, 10, 40, 3, false));
  }
  ASSERT_EQ(FillStrokeNonZero(cells.get(), kWhiteRef, 0), 1);
  ASSERT_EQ(FillPathByCrossingLists(lists.get(), kWhiteRef, 0, true, true), 1);
  EXPECT_TRUE(SameSurface(cells.get(), lists.get()));
}

}  // namespace stroke_fill_test
