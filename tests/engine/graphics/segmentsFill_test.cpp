// Separate lines filled as one shape (CanvasDrawSegmentsF, the way dashes are drawn): apart from
// each other they give the pixels of each line drawn on its own (a one-pixel pen and a whole-pixel
// fill exactly, an anti-aliased fill within a sample a quarter row at the tips, never outside);
// every group of a long list is drawn, and empty or non-finite lines leave the others alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/graphics/primitives.h"
#include "tests/engine/graphics/CanvasTestKit.h"
#include "tests/support/images/CanvasProbe.h"

using canvastest::CanvasPtr;
using canvastest::LevelAt;
using canvastest::MakeCanvas;
using canvastest::SameSurface;
using testsupport::PixelAt;

namespace segments_fill_test {

constexpr ColorRef kWhiteRef = 0x00FFFFFF;
constexpr int32_t kWidth = 150;
constexpr int32_t kHeight = 90;

// Lines of every kind a pixel or more apart at widths up to 6 pixels: flat, steep, at 45
// degrees, either way along, on and off the pixel grid, cut by the canvas's edges.
const std::vector<jPointD>& LinesApart() {
  static const std::vector<jPointD> ends = {
      {5.0, 5.0},    {30.0, 5.0},    // flat, on the grid
      {31.3, 14.6},  {6.2, 14.1},    // flat, backwards, off the grid
      {40.0, 3.0},   {40.0, 40.0},   // vertical
      {52.7, 38.2},  {49.1, 2.5},    // steep, upwards
      {60.0, 4.0},   {90.0, 34.0},   // 45 degrees
      {118.4, 5.9},  {97.6, 30.3},   // falling leftwards
      {-8.0, 50.0},  {20.0, 62.5},   // off the left
      {130.0, 55.0}, {160.0, 80.0},  // off the right
      {138.0, -9.0}, {144.0, 12.0},  // off the top
      {80.0, 70.0},  {95.0, 96.0},   // off the bottom
      {30.25, 75.5}, {34.75, 76.0},  // short
  };
  return ends;
}

int32_t Count(const std::vector<jPointD>& ends) { return static_cast<int32_t>(ends.size() / 2); }

// Each line drawn alone, as CanvasDrawLineF draws it.
void DrawAlone(GraphicsCanvas* c, const std::vector<jPointD>& ends, double width) {
  for (size_t k = 0; k + 1 < ends.size(); k += 2) {
    CanvasDrawLineF(c, ends[k].x, ends[k].y, ends[k + 1].x, ends[k + 1].y, width, kWhiteRef);
  }
}

TEST(SegmentsFill, LinesApartGiveEachLineAlonesPixels) {
  struct Case {
    double width;
    bool antiAlias;
    bool exact;  // pixel for pixel
  };
  const Case cases[] = {
      {1.0, true, true},  {1.0, false, true}, {2.0, false, true}, {4.5, false, true},
      {2.0, true, false}, {3.5, true, false}, {6.0, true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message()
                 << "width " << test.width << ", anti-aliased " << test.antiAlias);
    CanvasPtr together = MakeCanvas(kWidth, kHeight);
    CanvasPtr alone = MakeCanvas(kWidth, kHeight);
    for (GraphicsCanvas* c : {together.get(), alone.get()}) {
      CanvasSetAntiAlias(c, test.antiAlias ? 1 : 0);
      CanvasSetPenWidthF(c, test.width);
    }
    CanvasDrawSegmentsF(together.get(), LinesApart().data(), Count(LinesApart()), -1.0, kWhiteRef);
    DrawAlone(alone.get(), LinesApart(), -1.0);
    if (test.exact) {
      EXPECT_TRUE(SameSurface(together.get(), alone.get()));
      continue;
    }
    int painted = 0;
    int differing = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const int got = LevelAt(together.get(), x, y);
        const int want = LevelAt(alone.get(), x, y);
        ASSERT_GE(got, 0) << x << "," << y;
        painted += want > 0;
        if (got == want) continue;
        ++differing;
        // A span inside one pixel counts a sample less a quarter row: only at the lines' tips.
        EXPECT_NE(want, 0) << "painted outside at " << x << "," << y;
        EXPECT_LE(got, want) << x << "," << y;
        EXPECT_GE(got, want - 4) << x << "," << y;
      }
    }
    EXPECT_GT(painted, 300);
    EXPECT_LT(differing * 10, painted);
  }
}

// More lines than one fill takes, with empty and non-finite ones among them: every proper line
// is drawn (its middle fully covered), the others draw nothing.
TEST(SegmentsFill, EveryGroupIsDrawnAndBadLinesAreSkipped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<jPointD> ends;
  std::vector<jPointD> middles;
  for (int32_t row = 0; row < 20; ++row) {
    for (int32_t column = 0; column < 18; ++column) {
      const double x = 3.0 + 8.0 * column;
      const double y = 2.5 + 4.0 * row;
      switch ((row * 18 + column) % 7) {
        case 3:
          ends.insert(ends.end(), {{x, y}, {x, y}});  // empty
          break;
        case 5: ends.insert(ends.end(), {{x, nan}, {x + 4.0, y}}); break;
        case 6: ends.insert(ends.end(), {{x, y}, {nan, nan}}); break;
        default: ends.insert(ends.end(), {{x, y}, {x + 5.0, y}}); middles.push_back({x + 2.5, y});
      }
    }
  }
  ASSERT_GT(middles.size(), 200u);
  for (const bool antiAlias : {true, false}) {
    SCOPED_TRACE(testing::Message() << "anti-aliased " << antiAlias);
    CanvasPtr c = MakeCanvas(kWidth, kHeight);
    CanvasSetAntiAlias(c.get(), antiAlias ? 1 : 0);
    CanvasDrawSegmentsF(c.get(), ends.data(), Count(ends), 2.0, kWhiteRef);
    for (const jPointD& m : middles) {
      EXPECT_EQ(LevelAt(c.get(), static_cast<int32_t>(m.x), static_cast<int32_t>(m.y)), 16)
          << m.x << "," << m.y;
    }
    // Nothing but the proper lines: a canvas with them alone is the same.
    CanvasPtr proper = MakeCanvas(kWidth, kHeight);
    CanvasSetAntiAlias(proper.get(), antiAlias ? 1 : 0);
    std::vector<jPointD> properEnds;
    for (const jPointD& m : middles) {
      properEnds.insert(properEnds.end(), {{m.x - 2.5, m.y}, {m.x + 2.5, m.y}});
    }
    CanvasDrawSegmentsF(proper.get(), properEnds.data(), Count(properEnds), 2.0, kWhiteRef);
    EXPECT_TRUE(SameSurface(c.get(), proper.get()));
  }
}

}  // namespace segments_fill_test
