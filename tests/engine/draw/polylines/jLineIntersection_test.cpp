/*
 * Tests three line helpers. SegmentSide places a point already on a segment's line before the
 * start (-1), within it (0) or beyond the end (1). IntersectLines returns 1 and writes the
 * crossing of two infinite lines, or returns 0 and leaves the outputs alone for parallel,
 * coincident or NaN input. IntersectLinesF always writes a finite point, using the first line's
 * end when the lines never cross.
 */
#include "engine/draw/polylines/jLineIntersection.h"

#include <gtest/gtest.h>

#include <limits>

namespace line_intersection_test {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The point is taken to lie on the line already. In the diagonal case (20,-99) is off it, yet x
// alone decides the answer: 20 is past 10, so the result is 1. A single-point segment and a NaN
// point both give 0.
TEST(SegmentSide, PlacesAPointOnTheLineAgainstTheSegment) {
  struct Case {
    const char* label;
    double sx, sy, px, py, ex, ey;
    int expected;
  } cases[] = {
      {"rightwards, before start", 0, 0, -1, 0, 10, 0, -1},
      {"rightwards, on start", 0, 0, 0, 0, 10, 0, 0},
      {"rightwards, inside", 0, 0, 5, 0, 10, 0, 0},
      {"rightwards, on end", 0, 0, 10, 0, 10, 0, 0},
      {"rightwards, beyond end", 0, 0, 11, 0, 10, 0, 1},
      {"leftwards, before start", 10, 0, 11, 0, 0, 0, -1},
      {"leftwards, beyond end", 10, 0, -1, 0, 0, 0, 1},
      {"leftwards, inside", 10, 0, 3, 0, 0, 0, 0},
      {"vertical down, before start", 5, 0, 5, -2, 5, 10, -1},
      {"vertical down, beyond end", 5, 0, 5, 12, 5, 10, 1},
      {"vertical up, before start", 5, 10, 5, 12, 5, 0, -1},
      {"vertical up, beyond end", 5, 10, 5, -2, 5, 0, 1},
      {"diagonal decided on x", 0, 0, 20, -99, 10, 10, 1},
      {"single point", 3, 3, 9, 9, 3, 3, 0},
      {"NaN point", 0, 0, kNaN, 0, 10, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentSide(c.sx, c.sy, c.px, c.py, c.ex, c.ey), c.expected) << c.label;
  }
}

TEST(IntersectLines, FindsTheCrossingOrReportsParallel) {
  struct Case {
    const char* label;
    double a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y;
    int result;
    double x, y;
  } cases[] = {
      {"vertical and horizontal", 3, -5, 3, 40, -7, 11, 90, 11, 1, 3, 11},
      {"horizontal and vertical", -7, 11, 90, 11, 3, -5, 3, 40, 1, 3, 11},
      {"two diagonals", 0, 0, 4, 4, 0, 4, 4, 0, 1, 2, 2},
      {"diagonal and horizontal", 0, 0, 2, 1, -5, 3, 5, 3, 1, 6, 3},
      {"parallel horizontals", 0, 0, 10, 0, 0, 5, 10, 5, 0, 0, 0},
      {"parallel verticals", 1, 0, 1, 9, 4, 0, 4, 9, 0, 0, 0},
      {"parallel diagonals", 0, 0, 3, 1, 0, 2, 6, 4, 0, 0, 0},
      {"same line", 0, 0, 3, 1, 6, 2, 9, 3, 0, 0, 0},
      // The coefficients shrink as 1/length; long perpendicular diagonals still cross.
      {"long perpendicular diagonals", 0, 0, 10000, 10000, 0, 20000, 20000, 0, 1, 10000, 10000},
      {"NaN coordinate", 0, 0, kNaN, 4, 0, 4, 4, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Outputs start at sentinel values so the refused cases can prove that nothing was written.
    double x = -123.0;
    double y = -456.0;
    const int result = IntersectLines(c.a1x, c.a1y, c.a2x, c.a2y, c.b1x, c.b1y, c.b2x, c.b2y, x, y);
    EXPECT_EQ(result, c.result) << c.label;
    if (c.result) {
      EXPECT_NEAR(x, c.x, 1e-9) << c.label;
      EXPECT_NEAR(y, c.y, 1e-9) << c.label;
    } else {
      EXPECT_EQ(x, -123.0) << c.label << ": nothing written";
      EXPECT_EQ(y, -456.0) << c.label << ": nothing written";
    }
  }
}

TEST(IntersectLines, AxisCrossingIsExact) {
  double x = 0.0;
  double y = 0.0;
  // EXPECT_EQ rather than EXPECT_NEAR: a vertical line at 0.1 and a horizontal one at 2.3 must
  // give back those coordinates bit for bit.
  ASSERT_EQ(IntersectLines(0.1, -3.3, 0.1, 7.7, -1.9, 2.3, 8.8, 2.3, x, y), 1);
  EXPECT_EQ(x, 0.1);
  EXPECT_EQ(y, 2.3);
}

TEST(IntersectLinesF, CrossingAndParallelFallback) {
  double x = 0.0;
  double y = 0.0;
  EXPECT_NEAR(IntersectLinesF(0, 0, 4, 4, 0, 4, 4, 0, x, y), 2.0, 1e-12);
  EXPECT_NEAR(x, 2.0, 1e-12);
  EXPECT_NEAR(y, 2.0, 1e-12);
  // Nearly parallel lines that do cross are not refused: the crossing lies far away.
  EXPECT_NEAR(IntersectLinesF(0, 0, 1e4, 0, 0, 1, 1e4, 1 - 1e-9, x, y), 0.0, 1e-12);
  EXPECT_NEAR(x, 1e13, 1e7);
  // Parallel lines have no crossing: the end of the first line comes back, never infinity.
  EXPECT_EQ(IntersectLinesF(0, 0, 10, 0, 0, 5, 10, 5, x, y), 0.0);
  EXPECT_EQ(x, 10.0);
  EXPECT_EQ(IntersectLinesF(0, 0, 3, 1, 6, 2, 9, 3, x, y), 1.0);
  EXPECT_EQ(x, 3.0);
}

}  // namespace line_intersection_test
