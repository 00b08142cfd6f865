// Simplification of the lines and rings drawn from further out, and the middle of a ring.
#include <gtest/gtest.h>

#include <vector>

#include "tools/mapgen/osm/OsmGeometry.h"

namespace {

using mapwriter::ChartPoint;
using osmimport::ChartPoints;

// A square of side 1000 with a point every 100 units along its sides, closed.
ChartPoints DenseSquare(int wobble) {
  ChartPoints ring;
  for (int i = 0; i < 10; ++i) ring.push_back({i * 100, (i % 2) * wobble});
  for (int i = 0; i < 10; ++i) ring.push_back({1000 + (i % 2) * wobble, i * 100});
  for (int i = 0; i < 10; ++i) ring.push_back({1000 - i * 100, 1000 + (i % 2) * wobble});
  for (int i = 0; i < 10; ++i) ring.push_back({(i % 2) * wobble, 1000 - i * 100});
  ring.push_back(ring.front());
  return ring;
}

TEST(OsmGeometry, RingsKeepTheirCornersAndStayClosed) {
  struct Case {
    const char* label;
    ChartPoints ring;
    double tolerance;
    size_t points;
  };
  const Case cases[] = {
      {"straight sides lose their inner points", DenseSquare(0), 10.0, 5},
      {"wobbles under the tolerance go", DenseSquare(5), 10.0, 5},
      {"wobbles over it stay", DenseSquare(50), 10.0, 41},
      {"no tolerance keeps all", DenseSquare(5), 0.0, 41},
      {"a sliver within the tolerance vanishes",
       {{0, 0}, {1000, 0}, {1000, 3}, {0, 3}, {0, 0}},
       10.0,
       0},
      {"a ring of three points is no ring", {{0, 0}, {10, 0}, {0, 0}}, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ChartPoints out = osmimport::SimplifyRing(c.ring, c.tolerance);
    ASSERT_EQ(out.size(), c.points);
    if (out.empty()) continue;
    EXPECT_EQ(out.front().x, out.back().x);
    EXPECT_EQ(out.front().y, out.back().y);
    EXPECT_NEAR(osmimport::RingArea2(out) / 2.0, 1000000.0, 60000.0);
  }
}

TEST(OsmGeometry, LinesKeepTheirEnds) {
  const ChartPoints line = {{0, 0}, {100, 2}, {200, -2}, {300, 0}, {300, 500}};
  const ChartPoints out = osmimport::SimplifyLine(line, 10.0);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].x, 0);
  EXPECT_EQ(out[1].x, 300);
  EXPECT_EQ(out[1].y, 0);
  EXPECT_EQ(out[2].y, 500);
}

TEST(OsmGeometry, TheMiddleOfARingIsItsCentroid) {
  // An L: the centroid lies off the box's middle, towards the heavy arm.
  const ChartPoints ell = {{0, 0},    {1000, 0},  {1000, 200}, {200, 200},
                           {200, 1000}, {0, 1000}, {0, 0}};
  const ChartPoint middle = osmimport::RingMiddle(ell);
  EXPECT_NEAR(middle.x, 322, 1);
  EXPECT_NEAR(middle.y, 322, 1);
  // Far from the origin, the sums stay exact.
  ChartPoints square = DenseSquare(0);
  for (ChartPoint& p : square) p = {p.x + 2000000000, p.y - 2000000000};
  const ChartPoint far = osmimport::RingMiddle(square);
  EXPECT_EQ(far.x, 2000000500);
  EXPECT_EQ(far.y, -1999999500);
}

}  // namespace
