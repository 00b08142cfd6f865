/*
 * Checks that TriangulateRoof covers an outline less its holes, whichever way the rings are wound.
 * The resulting triangles all wind counter-clockwise, and their areas add up to the outline's
 * area. The cases include a closing point, a repeated corner, and a 720-corner ring with reflex
 * corners. Rings without an area are refused, and a refusal leaves the output empty.
 */
#include "tools/dc3gen/RoofTriangulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using dc3gen::PlanePoint;
using dc3gen::RoofTriangle;

// Each cross product of two edges is twice the triangle's signed area, and it is positive only for
// a counter-clockwise triangle. For (0,0),(10,0),(10,10) it is 10·10 − 0·10 = 100, an area of 50.
double Area(const std::vector<RoofTriangle>& triangles, bool* allCounterClockwise) {
  double sum = 0.0;
  *allCounterClockwise = true;
  for (const RoofTriangle& t : triangles) {
    const double a2 = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x);
    *allCounterClockwise = *allCounterClockwise && a2 > 0.0;
    sum += a2 / 2.0;
  }
  return sum;
}

std::vector<PlanePoint> Square(double x0, double y0, double size, bool clockwise = false) {
  std::vector<PlanePoint> ring = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
  // Swapping the second and fourth corners gives the order 0,3,2,1, which is the same square wound
  // the other way.
  if (clockwise) std::swap(ring[1], ring[3]);
  return ring;
}

TEST(RoofTriangulation, CoversTheOutlineLessItsHoles) {
  struct Case {
    const char* label;
    std::vector<std::vector<PlanePoint>> rings;
    double area;
    size_t triangles;
  };
  std::vector<PlanePoint> closed = Square(0, 0, 10);
  closed.push_back(closed.front());
  // The expected counts are n − 2 triangles for n corners, plus 2 for each hole when its corners
  // are counted in n. Courtyard: 8 + 2 − 2 = 8. Two courtyards: 12 + 4 − 2 = 14. The closing point
  // and the repeated corner are dropped, so both leave 4 corners and 2 triangles.
  const Case cases[] = {
      {"square", {Square(0, 0, 10)}, 100.0, 2},
      {"clockwise square with its closing point", {Square(0, 0, 10, true)}, 100.0, 2},
      {"closed ring", {closed}, 100.0, 2},
      {"L shape (concave)", {{{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}}, 300.0, 4},
      {"U shape", {{{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}},
       500.0, 6},
      {"courtyard", {Square(0, 0, 30), Square(10, 10, 10)}, 800.0, 8},
      {"courtyard given counter-clockwise", {Square(0, 0, 30), Square(10, 10, 10, true)}, 800.0, 8},
      {"two courtyards", {Square(0, 0, 50), Square(5, 5, 10), Square(30, 30, 10)}, 2300.0, 14},
      {"repeated corner", {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}}, 100.0, 2},
  };
  for (const Case& c : cases) {
    std::vector<RoofTriangle> triangles;
    ASSERT_TRUE(dc3gen::TriangulateRoof(c.rings, triangles)) << c.label;
    bool ccw = false;
    EXPECT_NEAR(Area(triangles, &ccw), c.area, 1e-9) << c.label;
    EXPECT_TRUE(ccw) << c.label;
    EXPECT_EQ(triangles.size(), c.triangles) << c.label;
  }
}

TEST(RoofTriangulation, RingsWithoutAnAreaAreRefused) {
  // The refused cases, in order: no rings, two points, all points on one line, a NaN coordinate,
  // and a self-crossing ring.
  const std::vector<std::vector<std::vector<PlanePoint>>> bad = {
      {},
      {{{0, 0}, {10, 0}}},
      {{{0, 0}, {10, 0}, {20, 0}, {5, 0}}},
      {{{0, 0}, {10, 0}, {NAN, 5}, {0, 10}}},
      {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}},  // a bow tie: its halves cancel out
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    std::vector<RoofTriangle> triangles;
    EXPECT_FALSE(dc3gen::TriangulateRoof(bad[i], triangles)) << i;
    EXPECT_TRUE(triangles.empty()) << i;
  }
}

TEST(RoofTriangulation, ARoundOutlineOfManyCornersIsCoveredWhole) {
  std::vector<PlanePoint> circle;
  constexpr int kCorners = 720;
  for (int i = 0; i < kCorners; ++i) {
    // Alternating radii make half the corners reflex.
    const double r = i % 2 == 0 ? 100.0 : 90.0;
    const double a = 2.0 * M_PI * i / kCorners;
    circle.push_back({r * std::cos(a), r * std::sin(a)});
  }
  std::vector<RoofTriangle> triangles;
  ASSERT_TRUE(dc3gen::TriangulateRoof({circle}, triangles));
  bool ccw = false;
  EXPECT_NEAR(Area(triangles, &ccw), dc3gen::SignedArea2(circle) / 2.0, 1e-6);
  EXPECT_TRUE(ccw);
  // With 720 corners and no holes there should be 718 triangles, and their summed area should
  // match half of SignedArea2 of the ring.
  EXPECT_EQ(triangles.size(), static_cast<size_t>(kCorners - 2));
}

}  // namespace
