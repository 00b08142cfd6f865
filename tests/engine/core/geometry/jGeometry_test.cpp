/*
 * Unit tests for the integer and floating-point geometry helpers: orientation and collinearity,
 * on-segment and box checks, segment intersection codes, path side, point in polygon, ring
 * cleaning and orientation, point reversal, turn angles, angle differences and point-to-segment
 * distance. Wrap32, NotCollinear32 and Orientation64 redo the cross product in narrower
 * arithmetic. Several tests first show that a chosen case fools that arithmetic, then require the
 * library to get it right. Each test builds its own inputs, and the tests share only the kMin and
 * kMax constants.
 */
#include "engine/core/geometry/jGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/geometry/jTrig.h"

namespace {

// Corners at the int32 extremes make coordinate differences as large as 2^32 - 1, which no longer
// fits 32 bits and whose products pass 2^63.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// What a 32-bit implementation computes: differences and products wrapping modulo 2^32.
int32_t Wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
// Differences are taken exactly in int64, then truncated to uint32, so each product wraps modulo
// 2^32. The function returns true when the two wrapped products differ, so false marks a case that
// 32-bit code would call collinear.
bool NotCollinear32(const jPoint& p, const jPoint& q, const jPoint& r) {
  const uint32_t a = static_cast<uint32_t>(p.y - static_cast<int64_t>(q.y)) *
                     static_cast<uint32_t>(r.x - static_cast<int64_t>(q.x));
  const uint32_t b = static_cast<uint32_t>(p.x - static_cast<int64_t>(q.x)) *
                     static_cast<uint32_t>(r.y - static_cast<int64_t>(q.y));
  return a != b;
}
// What plain 64-bit products compute (wrapping on overflow, as the hardware does).
int Orientation64(const jPoint& p, const jPoint& q, const jPoint& r) {
  const uint64_t a = static_cast<uint64_t>(static_cast<int64_t>(r.x) - q.x) *
                     static_cast<uint64_t>(static_cast<int64_t>(p.y) - q.y);
  const uint64_t b = static_cast<uint64_t>(static_cast<int64_t>(r.y) - q.y) *
                     static_cast<uint64_t>(static_cast<int64_t>(p.x) - q.x);
  const int64_t v = static_cast<int64_t>(a - b);
  return (v > 0) - (v < 0);
}

// ---- Orientation and friends ---------------------------------------------------------------

TEST(Orientation, SignsOfSmallTriangles) {
  // A counter-clockwise turn p -> q -> r gives 1. Traced as (r.x - q.x)(p.y - q.y) - (r.y -
  // q.y)(p.x - q.x) = 0 - 4 * (-4) = 16 > 0.
  EXPECT_EQ(Orientation({0, 0}, {4, 0}, {4, 4}), 1);
  EXPECT_EQ(Orientation({0, 0}, {4, 4}, {4, 0}), -1);
  EXPECT_EQ(Orientation({0, 0}, {2, 2}, {5, 5}), 0);
  // When p equals q the cross product is 0 whatever r is.
  EXPECT_EQ(Orientation({3, 3}, {3, 3}, {9, -1}), 0);
}

// For the first huge triangle, a = 0 and b = -(2^32 - 1)^2, so the exact value is about 2^64 -
// 2^33. That exceeds int64, which is why Orientation64 reads it as negative.
TEST(Orientation, ExactAcrossTheWhole32BitRange) {
  struct Case {
    const char* label;
    jPoint p, q, r;
    int expected;
  } cases[] = {
      // The cross product is (2^32 - 1)^2, beyond 2^63: plain 64-bit products flip its sign.
      {"huge triangle, ccw", {kMin, kMin}, {kMax, kMin}, {kMin, kMax}, 1},
      {"huge triangle, cw", {kMin, kMin}, {kMin, kMax}, {kMax, kMin}, -1},
      // Nearly collinear across the range: the products differ by 2^32 - 1 only.
      {"near-collinear diagonal", {kMin, kMin}, {kMax, kMax}, {kMax, kMax - 1}, -1},
      {"exactly collinear diagonal", {kMin, kMin}, {0, 0}, {kMax - 1, kMax - 1}, 0},
      // Differences fit 32 bits only after wrapping; a 32-bit computation gets this one wrong.
      {"wrapping differences", {kMax, 0}, {kMin, 0}, {kMin, 1}, -1},
  };
  // Every case must match exactly. A wrong sign from either the 64-bit products or the 32-bit
  // differences shows up here.
  for (const Case& c : cases) {
    EXPECT_EQ(Orientation(c.p, c.q, c.r), c.expected) << c.label;
  }
  // Proves the first table case really defeats wrapped 64-bit products, so the table tests
  // something beyond them.
  EXPECT_NE(Orientation64({kMin, kMin}, {kMax, kMin}, {kMin, kMax}), 1)
      << "the huge triangle must be a case that 64-bit products get wrong";
  // 32-bit: p.x - q.x wraps to -1, so p looks left of q and the sign flips.
  EXPECT_EQ(Wrap32(static_cast<int64_t>(kMax) - kMin), -1);
}

// Trace: a = 1 * 167296 = 167296 and b = 360000 * (-11930) = -4294800000, so a - b = 4294967296 =
// 2^32. Modulo 2^32, b also becomes 167296, so the wrapped products are equal.
TEST(NotCollinear, ProductsBeyond32BitsAreExact) {
  // A corner of a coverage ring about 10 degrees wide in tenths of an arc-second (360000 is
  // 10 degrees). Its cross product is exactly 2^32, which 32-bit products see as 0.
  const jPoint p{360000, 1};
  const jPoint q{0, 0};
  const jPoint r{167296, -11930};
  EXPECT_FALSE(NotCollinear32(p, q, r)) << "the case must fool 32-bit arithmetic";
  EXPECT_TRUE(NotCollinear(p, q, r));
  EXPECT_NE(Orientation(p, q, r), 0);
  // Exactly collinear: the step (180000, 90000) doubles to (360000, 180000).
  EXPECT_FALSE(NotCollinear({0, 0}, {180000, 90000}, {360000, 180000}));
  EXPECT_FALSE(NotCollinear({5, 5}, {5, 5}, {9, 1})) << "a repeated point is collinear";
  // Collinear across the range: the products are equal even though each is near 2^64.
  EXPECT_FALSE(NotCollinear({kMin, kMin}, {0, 0}, {kMax - 1, kMax - 1}));
  EXPECT_TRUE(NotCollinear({kMin, kMin}, {kMax, kMax}, {kMax, kMax - 1}));
}

// OnSegment takes the ends first and last and the tested point in the middle. The ends themselves
// count as on the segment.
TEST(OnSegment, InBoxAndOnLine) {
  EXPECT_TRUE(OnSegment({0, 0}, {2, 2}, {4, 4}));
  EXPECT_TRUE(OnSegment({0, 0}, {0, 0}, {4, 4}));
  EXPECT_TRUE(OnSegment({0, 0}, {4, 4}, {4, 4}));
  EXPECT_FALSE(OnSegment({0, 0}, {5, 5}, {4, 4})) << "on the line, outside the box";
  EXPECT_FALSE(OnSegment({0, 0}, {2, 3}, {4, 4})) << "in the box, off the line";
  // Off the line by a cross product of 1 while both products are near 2^62: as doubles they
  // round to the same value and the point would seem to lie on the segment.
  EXPECT_FALSE(OnSegment({kMin, kMin}, {-1, -2}, {kMax, kMax - 2}));
  // Worked numbers: -(2^31 - 1)^2 = -(2^62 - 2^32 + 1) and -(2^31 - 2) * 2^31 = -(2^62 - 2^32)
  // differ by 1. Doubles near 2^62 are spaced 2^10 apart, so both round to one value.
  EXPECT_EQ(static_cast<double>(-2147483647.0) * 2147483647.0,
            static_cast<double>(-2147483646.0) * 2147483648.0);
  // InBox checks the middle point against the box spanned by the other two, here x in [0, 4] and y
  // in [0, 3]. The bounds are inclusive, so y = 3 is inside and y = 4 is not.
  EXPECT_TRUE(InBox({4, 0}, {2, 3}, {0, 3}));
  EXPECT_FALSE(InBox({4, 0}, {2, 4}, {0, 3}));
}

// ---- Segment intersection ------------------------------------------------------------------

TEST(SegmentsIntersect, EveryResultCode) {
  // Each case gives segments a-b and c-d and the expected result. The result is 0 when there is no
  // common point, kSegCross for a proper crossing, or a single flag naming which end touches.
  // Collinear overlaps combine two flags with |, one for each end of the shared stretch.
  struct Case {
    const char* label;
    jPoint a, b, c, d;
    int expected;
  } cases[] = {
      {"proper crossing", {0, 0}, {4, 4}, {0, 4}, {4, 0}, kSegCross},
      {"disjoint boxes", {0, 0}, {1, 1}, {2, 2}, {3, 0}, 0},
      {"boxes overlap, no common point", {0, 0}, {4, 4}, {3, 0}, {4, 2}, 0},
      {"c and d on one side", {0, 0}, {4, 0}, {1, 1}, {3, 2}, 0},
      // c and d on opposite sides of a-b, and a or b on segment c-d.
      {"a inside c-d", {2, 0}, {2, 4}, {0, 0}, {4, 0}, kSegAInsideCD},
      {"b inside c-d", {2, 4}, {2, 0}, {0, 0}, {4, 0}, kSegBInsideCD},
      {"lines cross beyond a-b", {2, 1}, {2, 4}, {0, 0}, {4, 0}, 0},
      // Exactly one of c, d on line a-b.
      {"a equals c", {0, 0}, {4, 0}, {0, 0}, {2, 3}, kSegAEqualsC},
      {"a equals d", {0, 0}, {4, 0}, {2, 3}, {0, 0}, kSegAEqualsD},
      {"b equals c", {0, 0}, {4, 0}, {4, 0}, {6, 3}, kSegBEqualsC},
      {"b equals d", {0, 0}, {4, 0}, {6, 3}, {4, 0}, kSegBEqualsD},
      {"c inside a-b", {0, 0}, {4, 0}, {2, 0}, {3, 3}, kSegCInsideAB},
      {"d inside a-b", {0, 0}, {4, 0}, {3, 3}, {2, 0}, kSegDInsideAB},
      {"c on the line beyond b", {0, 0}, {4, 0}, {5, 0}, {3, 1}, 0},
      // Collinear overlaps.
      {"collinear, shared end is c", {0, 0}, {4, 0}, {4, 0}, {8, 0}, kSegBEqualsC},
      {"collinear, shared end is d", {0, 0}, {4, 0}, {8, 0}, {4, 0}, kSegBEqualsD},
      {"collinear, c-d inside a-b", {0, 0}, {4, 0}, {1, 0}, {3, 0}, kSegCInsideAB | kSegDInsideAB},
      {"collinear, a-b inside c-d", {1, 1}, {3, 3}, {0, 0}, {4, 4}, kSegAInsideCD | kSegBInsideCD},
      {"collinear, same segment", {0, 0}, {4, 0}, {0, 0}, {4, 0}, kSegAEqualsC | kSegBEqualsD},
      {"collinear, reversed segment", {0, 0}, {4, 0}, {4, 0}, {0, 0}, kSegAEqualsD | kSegBEqualsC},
      {"collinear, partial overlap", {0, 0}, {4, 0}, {2, 0}, {6, 0}, kSegCInsideAB | kSegBInsideCD},
      {"collinear, a = c, d inside", {0, 0}, {4, 0}, {0, 0}, {2, 0}, kSegAEqualsC | kSegDInsideAB},
      {"collinear, apart", {0, 0}, {4, 0}, {5, 0}, {8, 0}, 0},
      {"point on segment", {2, 2}, {2, 2}, {0, 0}, {4, 4}, kSegAInsideCD | kSegBInsideCD},
      {"point off segment", {1, 1}, {1, 1}, {0, 0}, {3, 1}, 0},
      // Full-range coordinates.
      {"range diagonals", {kMin, kMin}, {kMax, kMax}, {kMin, kMax}, {kMax, kMin}, kSegCross},
  };
  // The label names the failing case, since a bare bitmask mismatch would be hard to read.
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentsIntersect(c.a, c.b, c.c, c.d), c.expected) << c.label;
  }
}

// ---- Path side -----------------------------------------------------------------------------

TEST(PathSide, SidesOfALeftAndARightTurn) {
  // For this left turn, 1 means left of both legs, as (5, 5) is. A point right of either leg,
  // including the legs' extensions past b, gives -1, and a point on the path gives 0.
  const jPoint a{0, 0}, b{10, 0}, c{10, 10};  // turns left at b
  struct Case {
    const char* label;
    jPoint p;
    int expected;
  } leftTurn[] = {
      {"inside the corner", {5, 5}, 1},
      {"below the first leg", {5, -5}, -1},
      {"right of the second leg", {15, 5}, -1},
      {"beyond both", {15, -5}, -1},
      {"on the first leg", {5, 0}, 0},
      {"on the second leg", {10, 5}, 0},
      {"at the corner", {10, 0}, 0},
      {"first leg extended past b", {15, 0}, -1},
      {"second leg extended back past b", {10, -5}, -1},
  };
  // c2 avoids clashing with the corner point c of the path.
  for (const Case& c2 : leftTurn) EXPECT_EQ(PathSide(a, b, c, c2.p), c2.expected) << c2.label;

  // The mirror image turns right: every side flips.
  const jPoint rc{10, -10};
  for (const Case& c2 : leftTurn) {
    const jPoint mirrored{c2.p.x, -c2.p.y};
    EXPECT_EQ(PathSide(a, b, rc, mirrored), -c2.expected) << "mirrored " << c2.label;
  }
}

// On a straight path the side is that of the whole line, even past c, as (25, -3) shows.
TEST(PathSide, StraightAndReversingPaths) {
  EXPECT_EQ(PathSide({0, 0}, {10, 0}, {20, 0}, {5, 3}), 1);
  EXPECT_EQ(PathSide({0, 0}, {10, 0}, {20, 0}, {25, -3}), -1);
  // A path that doubles back has no defined side off its line.
  EXPECT_EQ(PathSide({0, 0}, {10, 0}, {0, 0}, {5, 3}), 0);
}

// ---- Point in polygon ----------------------------------------------------------------------

std::vector<jPoint> Reversed(std::vector<jPoint> ring) {
  // The vector is taken by value, so reversing its buffer leaves the caller's ring untouched.
  ReversePoints(ring.data(), static_cast<int32_t>(ring.size()));
  return ring;
}

// PolygonContains reports 1 inside, 0 outside and -1 on the boundary. The count passed includes
// the closing repeat of the first point.
TEST(PolygonContains, InsideOutsideAndBoundaryInBothOrientations) {
  // An L shape, counter-clockwise, closed.
  const std::vector<jPoint> ccw = {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}, {0, 0}};
  struct Case {
    const char* label;
    jPoint p;
    int expected;
  } cases[] = {
      {"interior of the foot", {4, 1}, 1},
      {"interior of the leg", {1, 5}, 1},
      {"inside the bend", {1, 1}, 1},
      {"in the notch", {4, 4}, 0},
      {"far outside", {-3, 9}, 0},
      {"level with a horizontal edge, outside", {8, 2}, 0},
      {"below a vertex, outside", {2, -1}, 0},
      {"mid bottom edge", {3, 0}, -1},
      {"mid inner vertical edge", {2, 4}, -1},
      {"mid inner horizontal edge", {4, 2}, -1},
      {"mid left edge", {0, 3}, -1},
  };
  const std::vector<jPoint> cw = Reversed(ccw);
  // Iterating over pointers lets the label be found by comparing addresses with &ccw.
  for (const auto* ring : {&ccw, &cw}) {
    const char* orientation = ring == &ccw ? "ccw" : "cw";
    const auto n = static_cast<int32_t>(ring->size());
    for (const Case& c : cases) {
      EXPECT_EQ(PolygonContains(n, ring->data(), c.p), c.expected)
          << orientation << ": " << c.label;
    }
    // Every vertex, the repeated closing one included, must read as boundary in both orientations.
    for (const jPoint& v : *ring) {
      EXPECT_EQ(PolygonContains(n, ring->data(), v), -1)
          << orientation << ": vertex " << v.x << "," << v.y;
    }
  }
}

// The slanted edge runs from (300, 0) to (0, 200), on y = 200 - 2x/3. Stepping x by 3 keeps x * 2
// / 3 an exact integer, so each probe lies exactly on the edge; at x = 150 it is (150, 100).
TEST(PolygonContains, EveryPointOfASlantedEdgeIsBoundary) {
  // A triangle with a long slanted edge and points exactly on it.
  const std::vector<jPoint> ring = {{0, 0}, {300, 0}, {0, 200}, {0, 0}};
  const auto n = static_cast<int32_t>(ring.size());
  // Both ends, x = 0 and x = 300, are vertices, and they must also come out as -1.
  for (int32_t x = 0; x <= 300; x += 3) {
    EXPECT_EQ(PolygonContains(n, ring.data(), {x, 200 - x * 2 / 3}), -1) << "x " << x;
  }
  EXPECT_EQ(PolygonContains(n, ring.data(), {150, 99}), 1);
  EXPECT_EQ(PolygonContains(n, ring.data(), {150, 101}), 0);
}

TEST(PolygonContains, RepeatedPointsAndLargeCoordinates) {
  const std::vector<jPoint> ring = {{kMin, kMin}, {kMax, kMin}, {kMax, kMin},
                                    {kMax, kMax}, {kMin, kMax}, {kMin, kMin}};
  const auto n = static_cast<int32_t>(ring.size());
  // The repeated corner (kMax, kMin) must not disturb the inside test, and the edges span 2^32 -
  // 1.
  EXPECT_EQ(PolygonContains(n, ring.data(), {0, 0}), 1);
  EXPECT_EQ(PolygonContains(n, ring.data(), {kMax, 0}), -1);
  EXPECT_EQ(PolygonContains(n, ring.data(), {kMin, kMax}), -1);
  // A triangle over the whole range, its long edge on x + y = -1.
  const std::vector<jPoint> triangle = {{kMin, kMin}, {kMax, kMin}, {kMin, kMax}, {kMin, kMin}};
  EXPECT_EQ(PolygonContains(4, triangle.data(), {-2, -2}), 1);
  EXPECT_EQ(PolygonContains(4, triangle.data(), {0, 0}), 0);
  EXPECT_EQ(PolygonContains(4, triangle.data(), {-1, 0}), -1);
  // An empty ring contains nothing, and a null pointer with a count of 0 is allowed.
  EXPECT_EQ(PolygonContains(0, nullptr, {0, 0}), 0);
}

// ---- Ring cleaning and orientation ---------------------------------------------------------

TEST(CleanRing, DropsRepeatsAndCollinearPoints) {
  // CleanRing returns the new count including the closing point. It drops repeats and points in
  // the middle of a straight side. It closes an open ring. When the start point is itself
  // mid-side, the output starts at the last kept point before the end instead.
  struct Case {
    const char* label;
    std::vector<jPoint> in;
    std::vector<jPoint> expected;
  } cases[] = {
      {"square with a repeated corner and a mid-side point",
       {{0, 0}, {4, 0}, {4, 0}, {4, 4}, {2, 4}, {0, 4}, {0, 0}},
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}},
      {"ring not closed",
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}},
      {"start in the middle of a side",
       {{2, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {2, 0}},
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}},
      {"repeated first point",
       {{1, 1}, {1, 1}, {5, 1}, {1, 5}, {1, 1}},
       {{1, 1}, {5, 1}, {1, 5}, {1, 1}}},
      {"single point", {{3, 3}, {3, 3}, {3, 3}}, {{3, 3}}},
      {"last before closing is collinear",
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}, {0, 0}},
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}},
  };
  for (const Case& c : cases) {
    // One extra slot, because an open input such as "ring not closed" grows by its closing point,
    // from 4 points to 5.
    std::vector<jPoint> out(c.in.size() + 1);
    const int32_t n = CleanRing(out.data(), c.in.data(), static_cast<int32_t>(c.in.size()));
    ASSERT_EQ(n, static_cast<int32_t>(c.expected.size())) << c.label;
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_TRUE(out[i].x == c.expected[i].x && out[i].y == c.expected[i].y)
          << c.label << ": point " << i << " is " << out[i].x << "," << out[i].y;
    }
  }
}

// The corner differences are the same as in the NotCollinear test. p - q = (360000, 1) and r - q =
// (167296, -11930), so the cross product at q is 2^32. The ring also starts mid-side at m and
// repeats t.
TEST(CleanRing, CoverageRingTenDegreesWideInPlace) {
  // Tenths of an arc-second, latitude first (360000 is 10 degrees). At corner q the cross
  // product is exactly 2^32 (see NotCollinear above): 32-bit products would take q for a
  // straight point and cut the corner off.
  const jPoint q{200000, 300000};
  const jPoint p{560000, 300001};  // q + (360000, 1)
  const jPoint r{367296, 288070};  // q + (167296, -11930)
  const jPoint s{600000, 280000};
  const jPoint t{600000, 660000};
  const jPoint m{600000, 470000};  // middle of side s-t, where the ring starts and ends
  // Confirms this input really fools 32-bit products before checking that CleanRing keeps q.
  ASSERT_FALSE(NotCollinear32(p, q, r));
  std::vector<jPoint> ring = {m, t, t, p, q, r, s, m};
  const auto count = static_cast<int32_t>(ring.size());
  // The count is taken before resizing, so CleanRing sees only the real points. The extra slot is
  // room to write a closing point.
  ring.resize(ring.size() + 1);  // room for a closing point
  // Source and destination are the same buffer, so cleaning must work in place.
  const int32_t n = CleanRing(ring.data(), ring.data(), count);
  // m is dropped as a mid-side point, the repeated t collapses, and the ring restarts at s, the
  // point before m.
  const std::vector<jPoint> expected = {s, t, p, q, r, s};
  ASSERT_EQ(n, static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_TRUE(ring[i].x == expected[i].x && ring[i].y == expected[i].y)
        << "point " << i << " is " << ring[i].x << "," << ring[i].y;
  }
  // RingOrientation is given the count without the closing repeat, hence n - 1.
  EXPECT_EQ(RingOrientation(ring.data(), n - 1), 1);
  EXPECT_EQ(PolygonContains(n, ring.data(), {580000, 470000}), 1);
}

TEST(RingOrientation, CountsTurnsPastThePositiveXAxis) {
  // Vertices are listed without repeating the first point. The result is 1 for counter-clockwise,
  // -1 for clockwise, and 0 for a ring with no area.
  struct Case {
    const char* label;
    std::vector<jPoint> vertices;  // without the closing repeat
    int expected;
  } cases[] = {
      {"unit square ccw", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
      {"unit square cw", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, -1},
      {"concave L ccw", {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}}, 1},
      {"triangle starting at a right-pointing edge", {{0, 0}, {5, 0}, {0, 5}}, 1},
      {"triangle cw from the top", {{0, 5}, {5, 0}, {0, 0}}, -1},
      {"coverage-sized ring cw",
       {{2000000, 3000000}, {2000000, 3360000}, {2360000, 3360000}, {2360000, 3000000}},
       -1},
      {"full-range square ccw", {{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}}, 1},
      {"flat ring", {{0, 0}, {5, 0}}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RingOrientation(c.vertices.data(), static_cast<int32_t>(c.vertices.size())),
              c.expected)
        << c.label;
  }
}

TEST(ReversePoints, ReversesInPlace) {
  std::vector<jPoint> points = {{1, 2}, {3, 4}, {5, 6}};
  ReversePoints(points.data(), 3);
  EXPECT_EQ(points[0].x, 5);
  EXPECT_EQ(points[1].y, 4);
  EXPECT_EQ(points[2].x, 1);
  // A null pointer with a nonzero count must simply return; the test only requires that this call
  // completes.
  ReversePoints(nullptr, 3);
}

// ---- Angles and distances ------------------------------------------------------------------

TEST(TurnAngle, SignedChangeOfDirection) {
  // TurnAngle gives the signed change of direction at b, from a->b to b->c, with left turns
  // positive.
  constexpr double kTolerance = 1e-5;  // the fast Atan2 works in floats
  EXPECT_NEAR(TurnAngle({0, 0}, {1, 0}, {1, 1}), kPi / 2, kTolerance);
  EXPECT_NEAR(TurnAngle({0, 0}, {1, 0}, {1, -1}), -kPi / 2, kTolerance);
  EXPECT_NEAR(TurnAngle({0, 0}, {1, 0}, {2, 0}), 0.0, kTolerance);
  // A full reversal may come out as +pi or -pi, so only the magnitude is checked.
  EXPECT_NEAR(std::fabs(TurnAngle({0, 0}, {1, 0}, {0, 0})), kPi, kTolerance);
  // The raw difference crosses the -pi/pi seam and must be brought back.
  EXPECT_NEAR(TurnAngle({1, -1}, {0, 0}, {-1, -1}), kPi / 2, kTolerance);
  // Coordinate differences of 2^32 - 1 must not overflow the integer version.
  EXPECT_NEAR(TurnAngle({kMin, 0}, {kMax, 0}, {kMax, kMax}), kPi / 2, kTolerance);

  EXPECT_NEAR(TurnAngleD({0, 0}, {1, 0}, {1, 1}), kPi / 2, kTolerance);
  // The directions are just under pi and just past -pi. The raw difference of about -2pi + 0.003
  // wraps to 0.003.
  EXPECT_NEAR(TurnAngleD({0, 0}, {-1, 0.001}, {-2, -0.001}), 0.003, kTolerance);
  EXPECT_NEAR(TurnAngleD({0, 0}, {1, 1}, {2, 0}), -kPi / 2, kTolerance);
  // Steps far below float range still turn by a number.
  EXPECT_NEAR(TurnAngleD({0, 0}, {1e-300, 0}, {1e-300, 1e-300}), kPi / 2, kTolerance);
  // With c = b + (cos a, sin a) the turn is exactly a. No result may leave the range [-pi, pi].
  for (double a : {0.1, 1.0, 2.0, 3.0}) {
    const double angle = TurnAngleD({0, 0}, {1, 0}, {1 + std::cos(a), std::sin(a)});
    EXPECT_NEAR(angle, a, kTolerance) << a;
    EXPECT_LE(std::fabs(angle), kPi + 1e-6);
  }
}

TEST(AngleDifference, BroughtIntoTheHalfRange) {
  struct Case {
    // h is half the full turn, 180 for degrees or pi for radians. The result b is shifted by whole
    // turns so that a - b lies in [-h, h].
    double a, b, h, expected;
  } cases[] = {
      {10, 350, 180, 20},  // 350 is first shifted to -10
      {350, 10, 180, -20}, {170, -170, 180, -20},
      {90, 30, 180, 60},   {3.0, -3.0, kPi, 6.0 - 2 * kPi},
      {-179, 179, 180, 2},
  };
  // Trace for {170, -170}: 170 - (-170) = 340, which exceeds 180, so a full turn is removed to
  // give -20.
  for (const Case& c : cases) {
    EXPECT_NEAR(AngleDifference(c.a, c.b, c.h), c.expected, 1e-12) << c.a << " - " << c.b;
  }
}

TEST(PointSegmentDistance, NearestPointAndUnclampedPosition) {
  // The segment runs from (0, 0) to (10, 0). t is the projection of the point along the segment
  // without clamping, while the distance is to the nearest point of the segment itself.
  struct Case {
    const char* label;
    double px, py;
    double distanceSquared, t;
  } cases[] = {
      {"above the middle", 5, 3, 9, 0.5},         {"beyond the second end", 13, 4, 25, 1.3},
      {"before the first end", -3, -4, 25, -0.3}, {"on the segment", 2, 0, 0, 0.2},
      {"at the second end", 10, 0, 0, 1.0},
  };
  for (const Case& c : cases) {
    // t starts at -99 so the test catches a call that leaves it unwritten.
    double t = -99;
    EXPECT_NEAR(PointSegmentDistance(0, 0, 10, 0, c.px, c.py, t), c.distanceSquared, 1e-9)
        << c.label;
    EXPECT_NEAR(t, c.t, 1e-12) << c.label;
  }
  double t = -99;
  // A zero-length segment reports t = 0 and the squared distance to its single point: from (2, 2)
  // to (5, 6) that is 9 + 16 = 25.
  EXPECT_DOUBLE_EQ(PointSegmentDistance(2, 2, 2, 2, 5, 6, t), 25.0);
  EXPECT_EQ(t, 0.0);
  EXPECT_DOUBLE_EQ(DistanceSquared(1, 2, 4, 6), 25.0);
}

}  // namespace
