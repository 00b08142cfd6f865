/*
 * Tests for the geometry core: Rotate turning a point by whole degrees through the sine and cosine
 * tables, the conversion from projected values to pixels, and jAffineTransform, which is built
 * from a chart projection and a view projection and maps chart pixels to view pixels and back.
 * Each projection comes from a ProjectionSetup through MakeProjection, which anchors pixel (0, 0)
 * at a given latitude and longitude. The transform is checked against going through both
 * projections point by point, and for Rebuild, range failures and boxes. BinarySearch and
 * RoundPoints are checked at the end.
 */
#include "engine/core/geometry/jAffineTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/core/geometry/jProjection.h"
#include "engine/core/geometry/jTrig.h"

namespace {

// Quarter turns come out exact, so plain equality is used; -90 lands where 270 does. For 37
// degrees, (3, -2) becomes (x cos + 2 sin, -2 cos + x sin), that is x' = x cos - y sin and y' = y
// cos + x sin. Exact equality holds only if Rotate uses the same table values in the same order.
TEST(Rotate, TurnsByWholeDegreesWithTheTables) {
  struct Case {
    int degrees;
    double x, y;
  } cases[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}, {360, 1, 0}, {-90, 0, -1}};
  for (const Case& c : cases) {
    double x = 1.0;
    double y = 0.0;
    Rotate(x, y, c.degrees);
    EXPECT_EQ(x, c.x) << c.degrees;
    EXPECT_EQ(y, c.y) << c.degrees;
  }
  double x = 3.0;
  double y = -2.0;
  Rotate(x, y, 37);
  EXPECT_EQ(x, 3.0 * CosDeg(37) + 2.0 * SinDeg(37));
  EXPECT_EQ(y, -2.0 * CosDeg(37) + 3.0 * SinDeg(37));
}

// With 4.0 pixels per unit, 2.5 units past the offset give 2.5 × 4.0 = 10 pixels. On y the
// projected value goes down by 2.5 and the pixel still rises to 10, so pixel y runs opposite to
// projected y.
TEST(ProjectedToPixel, UsesTheProjectionsOffsetsAndPixelSize) {
  jMercatorProjection p(0.0, 100000.0, 4.0, "W84");
  p.SetParameters(0.0, 0.0, 0.3, 0.7);
  EXPECT_DOUBLE_EQ(ProjectedXToPixel(p, p.OffsetX() + 2.5), 10.0);
  EXPECT_DOUBLE_EQ(ProjectedYToPixel(p, p.OffsetY() - 2.5), 10.0);
}

// The fields follow the order of the constructor's arguments, then the anchor and the turn.
struct ProjectionSetup {
  double scale;
  double pixelsPerMm;
  double trueScaleLatDeg;
  double latDeg, lonDeg;  // point under pixel (0, 0)
  // The turn is in whole degrees and is converted to radians by MakeProjection.
  int rotationDeg;
};

jMercatorProjection MakeProjection(const ProjectionSetup& s) {
  jMercatorProjection p(s.trueScaleLatDeg * kRadiansPerDegree, s.scale, s.pixelsPerMm, "W84");
  p.SetRotation(s.rotationDeg * kRadiansPerDegree);
  p.SetParameters(0.0, 0.0, s.latDeg * kRadiansPerDegree, s.lonDeg * kRadiansPerDegree);
  return p;
}

TEST(AffineTransform, EqualProjectionsGiveTheIdentity) {
  const jMercatorProjection chart = MakeProjection({25000.0, 1.0, 0, 55.0, 37.0, 0});
  const jMercatorProjection view = MakeProjection({25000.0, 1.0, 0, 55.0, 37.0, 0});
  jAffineTransform t(nullptr, &chart, &view);
  // Equal projections must give A = 1 and B = C = D = 0 exactly, so Forward and Inverse return
  // their input unchanged.
  EXPECT_EQ(t.A(), 1.0);
  EXPECT_EQ(t.B(), 0.0);
  EXPECT_EQ(t.C(), 0.0);
  EXPECT_EQ(t.D(), 0.0);
  jPointD out;
  ASSERT_TRUE(t.Forward(123.0, -456.0, out));
  EXPECT_EQ(out.x, 123.0);
  EXPECT_EQ(out.y, -456.0);
  ASSERT_TRUE(t.Inverse(-7.5, 8.25, out));
  EXPECT_EQ(out.x, -7.5);
  EXPECT_EQ(out.y, 8.25);
}

TEST(AffineTransform, QuarterTurnSwapsTheAxes) {
  const jMercatorProjection chart = MakeProjection({25000.0, 1.0, 0, 55.0, 37.0, 0});
  const jMercatorProjection view = MakeProjection({100000.0, 3.78, 0, 55.1, 36.9, 90});
  jAffineTransform t(nullptr, &chart, &view);
  // u is the ratio of pixel sizes times the ratio of the two projections' K. For a 90-degree view,
  // A is 0 and B is -u, so moving one chart unit in x gives (C, D - u).
  const double u = (3.78 / 1.0) * (view.K() / chart.K());
  EXPECT_EQ(t.A(), 0.0);
  EXPECT_DOUBLE_EQ(t.B(), -u);
  jPointD out;
  t.Forward(1.0, 0.0, out);
  EXPECT_EQ(out.x, t.C());
  EXPECT_DOUBLE_EQ(out.y, t.D() - u);
}

// The transform must agree with going through latitude and longitude: chart pixel -> geo ->
// view pixel, for charts and views at different scales, pixel sizes and rotations.
TEST(AffineTransform, AgreesWithTheTwoProjections) {
  struct Case {
    const char* label;
    ProjectionSetup chart;
    ProjectionSetup view;
  } cases[] = {
      {"same scale, shifted", {50000, 1, 0, 55.9, 37.3, 0}, {50000, 1, 0, 55.8, 37.5, 0}},
      {"view finer, turned", {25000, 1, 0, 55.9, 37.3, 0}, {5000, 3.78, 0, 55.75, 37.6, 37}},
      {"view coarser, upside down",
       {10000, 2, 0, -33.8, 151.1, 0},
       {1000000, 4, 0, -33.0, 150.0, 180}},
      {"true-scale latitudes differ",
       {25000, 1, 60, 60.1, 30.2, 0},
       {100000, 3.0, 0, 60.3, 30.0, 359}},
  };
  for (const Case& c : cases) {
    const jMercatorProjection chart = MakeProjection(c.chart);
    const jMercatorProjection view = MakeProjection(c.view);
    jAffineTransform t(nullptr, &chart, &view);
    // A 5 × 5 grid of points, in steps of 0.025 degrees, around the view's anchor.
    for (double dLat = -0.05; dLat <= 0.05; dLat += 0.025) {
      for (double dLon = -0.05; dLon <= 0.05; dLon += 0.025) {
        const double lat = (c.view.latDeg + dLat) * kRadiansPerDegree;
        const double lon = (c.view.lonDeg + dLon) * kRadiansPerDegree;
        jPointD chartPixel;
        jPointD viewPixel;
        ASSERT_TRUE(chart.Forward(lat, lon, chartPixel));
        ASSERT_TRUE(view.Forward(lat, lon, viewPixel));
        jPointD forward;
        ASSERT_TRUE(t.Forward(chartPixel.x, chartPixel.y, forward)) << c.label;
        // The tolerance grows with the size of the coordinate: about 1e-3 for a pixel near 1000.
        EXPECT_NEAR(forward.x, viewPixel.x, 1e-6 * (1 + std::fabs(viewPixel.x))) << c.label;
        EXPECT_NEAR(forward.y, viewPixel.y, 1e-6 * (1 + std::fabs(viewPixel.y))) << c.label;
        jPointD back;
        ASSERT_TRUE(t.Inverse(viewPixel.x, viewPixel.y, back)) << c.label;
        // The float tables make a turn and its reverse cancel to about 1e-7 of the distance.
        const double tolerance = 1e-6 * (1 + std::hypot(chartPixel.x, chartPixel.y));
        EXPECT_NEAR(back.x, chartPixel.x, tolerance) << c.label;
        EXPECT_NEAR(back.y, chartPixel.y, tolerance) << c.label;
      }
    }
  }
}

TEST(AffineTransform, RebuildFollowsTheViewAndRejectsMissingOrDegenerateProjections) {
  const jMercatorProjection chart = MakeProjection({25000.0, 1.0, 0, 55.0, 37.0, 0});
  jMercatorProjection view = MakeProjection({25000.0, 1.0, 0, 55.0, 37.0, 0});
  jAffineTransform t(nullptr, &chart, &view);
  ASSERT_EQ(t.A(), 1.0);
  // After the view's scale is doubled from 25000 to 50000, Rebuild must reread the view. That
  // gives A = 0.5 and InvA = 2.
  view.SetScale(50000.0);
  view.SetParameters(0.0, 0.0, 55.0 * kRadiansPerDegree, 37.0 * kRadiansPerDegree);
  ASSERT_TRUE(t.Rebuild());
  EXPECT_DOUBLE_EQ(t.A(), 0.5);
  EXPECT_DOUBLE_EQ(t.InvA(), 2.0);

  // A missing view makes Rebuild fail.
  jAffineTransform missing(nullptr, &chart, nullptr);
  EXPECT_FALSE(missing.Rebuild());
  const jMercatorProjection flat(0.0, INFINITY, 1.0, "W84");  // k = 0
  jAffineTransform degenerate(nullptr, &flat, &view);
  EXPECT_FALSE(degenerate.Rebuild());
  jPointD out;
  // After a failed Rebuild, Forward also fails.
  EXPECT_FALSE(degenerate.Forward(1.0, 1.0, out));
}

TEST(AffineTransform, ResultsBeyondThe32BitRangeFailButAreWritten) {
  // A coarse chart drawn at 1:1: one chart unit is thousands of view pixels.
  const jMercatorProjection chart = MakeProjection({10000000.0, 1.0, 0, 0.0, 0.0, 0});
  const jMercatorProjection view = MakeProjection({1.0, 4.0, 0, 0.0, 0.0, 0});
  jAffineTransform t(nullptr, &chart, &view);
  jPointD out;
  // 10 chart units still fit in 32 bits, but 100000 do not. The result is still written to out,
  // which is why it can be checked beyond INT32_MAX.
  EXPECT_TRUE(t.Forward(10.0, 0.0, out));
  EXPECT_FALSE(t.Forward(100000.0, 0.0, out));
  EXPECT_GT(out.x, 2147483647.0);
  EXPECT_FALSE(t.Inverse(0.0, 1e20, out));
  // A NaN input fails as well.
  EXPECT_FALSE(t.Forward(std::nan(""), 0.0, out));
}

TEST(AffineTransform, BoxesHoldTheTransformedCorners) {
  const jMercatorProjection chart = MakeProjection({25000.0, 1.0, 0, 55.0, 37.0, 0});
  for (int rotation : {0, 30, 90, 200}) {
    const jMercatorProjection view = MakeProjection({50000.0, 3.0, 0, 54.99, 37.01, rotation});
    jAffineTransform t(nullptr, &chart, &view);
    jPointD min;
    jPointD max;
    // The corners are passed unsorted, (100, 400) then (-50, 20). The box must equal the exact
    // minimum and maximum of all four transformed corners for each of the four turns.
    ASSERT_TRUE(t.ForwardBox(100.0, 400.0, -50.0, 20.0, min, max)) << rotation;
    jPointD lo{1e300, 1e300};
    jPointD hi{-1e300, -1e300};
    for (const jPointD corner :
         {jPointD{100, 400}, jPointD{-50, 20}, jPointD{-50, 400}, jPointD{100, 20}}) {
      jPointD p;
      t.Forward(corner.x, corner.y, p);
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    EXPECT_EQ(min.x, lo.x) << rotation;
    EXPECT_EQ(min.y, lo.y) << rotation;
    EXPECT_EQ(max.x, hi.x) << rotation;
    EXPECT_EQ(max.y, hi.y) << rotation;

    // The inverse box of the forward box holds the original box.
    jPointD chartMin;
    jPointD chartMax;
    // Rounding lets the inverse box fall short of the original corners, so they are compared with
    // 1e-6 of slack.
    ASSERT_TRUE(t.InverseBox(min.x, min.y, max.x, max.y, chartMin, chartMax)) << rotation;
    EXPECT_LE(chartMin.x, -50.0 + 1e-6) << rotation;
    EXPECT_LE(chartMin.y, 20.0 + 1e-6) << rotation;
    EXPECT_GE(chartMax.x, 100.0 - 1e-6) << rotation;
    EXPECT_GE(chartMax.y, 400.0 - 1e-6) << rotation;
  }
  // A corner outside the 32-bit range fails the box, so callers never round it.
  const jMercatorProjection view = MakeProjection({25000.0, 1.0, 0, 55.0, 37.0, 0});
  jAffineTransform t(nullptr, &chart, &view);
  jPointD min;
  jPointD max;
  // 3e9 is beyond INT32_MAX, so the box fails, but max is still written with the corner that
  // failed.
  EXPECT_FALSE(t.InverseBox(0.0, 0.0, 3e9, 10.0, min, max));
  EXPECT_EQ(max.x, 3e9);
}

// Uses comparisons instead of a - b, which could overflow for extreme ints.
int CompareInts(const void* key, const void* element) {
  const int a = *static_cast<const int*>(key);
  const int b = *static_cast<const int*>(element);
  return a < b ? -1 : (a > b ? 1 : 0);
}

TEST(BinarySearch, FindsEveryElementAndNothingElse) {
  const int values[] = {-7, -2, 0, 3, 9, 10, 41, 100};
  const size_t count = sizeof(values) / sizeof(values[0]);
  // Every prefix length from 0 to 8, the empty one included. Each element must be found at its own
  // address, and keys below, between and above the elements must be found nowhere.
  for (size_t n = 0; n <= count; ++n) {
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(BinarySearch(&values[i], values, n, sizeof(int), CompareInts), &values[i])
          << "n " << n << " i " << i;
    }
    for (int missing : {-100, -3, 1, 11, 1000}) {
      EXPECT_EQ(BinarySearch(&missing, values, n, sizeof(int), CompareInts), nullptr)
          << "n " << n << " key " << missing;
    }
  }
  const int key = 3;
  // A null array with count 0 must return nullptr.
  EXPECT_EQ(BinarySearch(&key, nullptr, 0, sizeof(int), CompareInts), nullptr);
}

TEST(RoundPoints, RoundsHalvesAwayFromZero) {
  const jPointD in[] = {{0.5, -0.5}, {2.4999, -2.5}, {-1.49, 1.5}, {1e12, -1e12}};
  jPoint out[4];
  // Halves go away from zero: 0.5 → 1, -2.5 → -3, 1.5 → 2, while 2.4999 → 2. ±1e12 clamps to
  // INT32_MAX and INT32_MIN.
  RoundPoints(4, in, out);
  EXPECT_EQ(out[0].x, 1);
  EXPECT_EQ(out[0].y, -1);
  EXPECT_EQ(out[1].x, 2);
  EXPECT_EQ(out[1].y, -3);
  EXPECT_EQ(out[2].x, -1);
  EXPECT_EQ(out[2].y, 2);
  EXPECT_EQ(out[3].x, INT32_MAX);
  EXPECT_EQ(out[3].y, INT32_MIN);
}

}  // namespace
