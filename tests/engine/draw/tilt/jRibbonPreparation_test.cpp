/*
 * Checks the two polyline steps that get a line ready for a ribbon, each through a table of cases
 * run by Check. ResampleShortPolyline turns a line of two or three points into five: it keeps the
 * middle point of three when the turn is gentle, and otherwise divides first to last into
 * quarters. PrepareRibbonPolyline trims sharp turns at either end, then resamples when too few
 * points remain. Lines of four or more points, single points and empty lines are left as they are,
 * and so is any array without room for five points.
 */
#include "engine/draw/tilt/jRibbonPreparation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct RibbonCase {
  const char* label;
  std::vector<jPointD> points;
  std::vector<jPointD> expected;
};

// The ASSERT returns from this helper only, so a wrong count skips the point checks for that case.
void ExpectPoints(const jPointD* actual, int32_t count, const std::vector<jPointD>& expected) {
  ASSERT_EQ(count, static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < count; ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-12) << "point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-12) << "point " << i;
  }
}

// Runs op on a copy of the points in an array of room for at least five points.
template <typename Op>
void Check(const RibbonCase& c, Op op) {
  SCOPED_TRACE(c.label);
  std::vector<jPointD> buffer = c.points;
  // Pads with zero points so the operation has room to grow the line to kRibbonMinPoints, while
  // the count it receives stays the original size.
  buffer.resize(std::max<size_t>(buffer.size(), kRibbonMinPoints));
  // The operation takes the point count, the array and its capacity, and returns the new count.
  const int32_t count = op(static_cast<int32_t>(c.points.size()), buffer.data(),
                           static_cast<int32_t>(buffer.size()));
  ExpectPoints(buffer.data(), count, c.expected);
}

TEST(ResampleShortPolyline, ShortLinesBecomeFivePoints) {
  const RibbonCase cases[] = {
      {"two points: quarters",
       {{0, 0}, {10, 0}},
       {{0, 0}, {2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}}},
      {"three points, a turn of about 26.6 degrees stays: midpoints inserted",
       {{0, 0}, {10, 0}, {20, 5}},
       {{0, 0}, {5, 0}, {10, 0}, {15, 2.5}, {20, 5}}},
      {"three points, a turn of about 42 degrees is gentle",
       {{0, 0}, {10, 0}, {20, 9}},
       {{0, 0}, {5, 0}, {10, 0}, {15, 4.5}, {20, 9}}},
      {"three points, a turn of 90 degrees is dropped",
       {{0, 0}, {10, 0}, {10, 10}},
       {{0, 0}, {2.5, 2.5}, {5, 5}, {7.5, 7.5}, {10, 10}}},
      {"three points, a turn just above 45 degrees is dropped",
       {{0, 0}, {10, 0}, {20, 11}},
       {{0, 0}, {5, 2.75}, {10, 5.5}, {15, 8.25}, {20, 11}}},
      {"four points are left alone",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"one point is left alone", {{3, 4}}, {{3, 4}}},
      {"no points", {}, {}},
  };
  // Turns of about 26.6 and 42 degrees keep the middle point; 45.2 and 90 degrees drop it.
  for (const RibbonCase& c : cases) Check(c, ResampleShortPolyline);
}

TEST(PrepareRibbonPolyline, SharpEndTurnsAreTrimmed) {
  const RibbonCase cases[] = {
      {"gentle end turns: unchanged",
       {{0, 0}, {10, 0}, {20, 2}, {30, 0}, {40, 1}},
       {{0, 0}, {10, 0}, {20, 2}, {30, 0}, {40, 1}}},
      {"sharp turn at the second point only: that point goes, four stay",
       {{0, 0}, {10, 0}, {10, 10}, {10, 20}, {12, 30}},
       {{0, 0}, {10, 10}, {10, 20}, {12, 30}}},
      {"sharp turn at the second-to-last point: it is replaced by the last",
       {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 10}},
       {{0, 0}, {10, 0}, {20, 0}, {30, 10}}},
      {"four points with both inner turns sharp: the straight line resampled",
       {{0, 0}, {10, 0}, {5, 20}, {20, 20}},
       {{0, 0}, {5, 5}, {10, 10}, {15, 15}, {20, 20}}},
      {"four points folding back: first to last in quarters",
       {{0, 0}, {10, 0}, {0, 10}, {10, 10}},
       {{0, 0}, {2.5, 2.5}, {5, 5}, {7.5, 7.5}, {10, 10}}},
      {"two points are resampled", {{0, 0}, {0, 8}}, {{0, 0}, {0, 2}, {0, 4}, {0, 6}, {0, 8}}},
      {"one point is left alone", {{1, 2}}, {{1, 2}}},
  };
  // A sharp turn at the second point removes that point; a sharp turn at the second-to-last point
  // is replaced by the last point.
  for (const RibbonCase& c : cases) Check(c, PrepareRibbonPolyline);
}

// A capacity equal to the count leaves the points and the count unchanged, for both functions.
TEST(ResampleShortPolyline, AnArrayWithoutRoomForFivePointsIsLeftAlone) {
  jPointD points[3] = {{0, 0}, {10, 0}, {20, 5}};
  EXPECT_EQ(ResampleShortPolyline(3, points, 3), 3);
  ExpectPoints(points, 3, {{0, 0}, {10, 0}, {20, 5}});
  EXPECT_EQ(PrepareRibbonPolyline(2, points, 2), 2);
  ExpectPoints(points, 2, {{0, 0}, {10, 0}});
}

}  // namespace
