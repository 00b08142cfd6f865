#include "engine/draw/polylines/jOffsetPolyline.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/core/geometry/jTrig.h"

namespace offset_polyline_test {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<jPointD> Offset(const std::vector<jPointD>& points, double distance) {
  std::vector<jPointD> out(points.size() < 2 ? 1 : 2 * points.size() - 2);
  const int count =
      OffsetPolyline(static_cast<int>(points.size()), points.data(), distance, out.data());
  EXPECT_LE(count, static_cast<int>(out.size()));
  out.resize(count > 0 ? count : 0);
  return out;
}

void ExpectPoints(const std::vector<jPointD>& got, const std::vector<jPointD>& expected,
                  const char* label) {
  ASSERT_EQ(got.size(), expected.size()) << label;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << label << ", point " << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << label << ", point " << i;
  }
}

// The offset vector of a segment in direction `degrees`, as the whole-degree tables give it.
jPointD Normal(int degrees, double distance) {
  return {-SinDeg(degrees) * distance, CosDeg(degrees) * distance};
}

jPointD Plus(const jPointD& p, const jPointD& v) { return {p.x + v.x, p.y + v.y}; }

TEST(OffsetPolyline, StraightLineMovesAlongItsNormal) {
  ExpectPoints(Offset({{0, 0}, {10, 0}}, 3.0), {{0, 3}, {10, 3}}, "+x, d > 0 goes to larger y");
  ExpectPoints(Offset({{0, 0}, {10, 0}}, -3.0), {{0, -3}, {10, -3}}, "+x, d < 0");
  ExpectPoints(Offset({{0, 0}, {0, 10}}, 2.0), {{-2, 0}, {-2, 10}}, "+y, d > 0 goes to smaller x");
  ExpectPoints(Offset({{4, 4}, {-6, 4}}, 1.0), {{4, 3}, {-6, 3}}, "-x");
  // A direction between whole degrees takes the rounded degree's normal (here 37 degrees).
  const jPointD n = Normal(37, 5.0);
  ExpectPoints(Offset({{0, 0}, {40, 30}}, 5.0), {n, Plus({40, 30}, n)}, "3-4-5 triangle");
  // Collinear segments have parallel offsets: joined like a bevel, whose two points coincide.
  ExpectPoints(Offset({{0, 0}, {5, 0}, {10, 0}}, 1.0), {{0, 1}, {5, 1}, {5, 1}, {10, 1}},
               "collinear");
}

TEST(OffsetPolyline, RightAnglesAreMitred) {
  struct Case {
    const char* label;
    std::vector<jPointD> points;
    double distance;
    std::vector<jPointD> expected;
  } cases[] = {
      {"left turn, inner side", {{0, 0}, {10, 0}, {10, 10}}, 1.0, {{0, 1}, {9, 1}, {9, 10}}},
      {"left turn, outer side", {{0, 0}, {10, 0}, {10, 10}}, -1.0, {{0, -1}, {11, -1}, {11, 10}}},
      {"right turn, outer side", {{0, 0}, {10, 0}, {10, -10}}, 1.0, {{0, 1}, {11, 1}, {11, -10}}},
      {"right turn, inner side", {{0, 0}, {10, 0}, {10, -10}}, -1.0, {{0, -1}, {9, -1}, {9, -10}}},
      {"up then left, inner", {{0, 0}, {0, 10}, {-10, 10}}, 1.0, {{-1, 0}, {-1, 9}, {-10, 9}}},
      {"up then left, outer", {{0, 0}, {0, 10}, {-10, 10}}, -1.0, {{1, 0}, {1, 11}, {-10, 11}}},
      {"left then down, outer",
       {{0, 0}, {-10, 0}, {-10, -10}},
       -1.0,
       {{0, 1}, {-11, 1}, {-11, -10}}},
      {"down then right, outer",
       {{0, 0}, {0, -10}, {10, -10}},
       -1.0,
       {{-1, 0}, {-1, -11}, {10, -11}}},
      {"up then right, outer", {{0, 0}, {0, 10}, {10, 10}}, 1.0, {{-1, 0}, {-1, 11}, {10, 11}}},
  };
  for (const Case& c : cases) ExpectPoints(Offset(c.points, c.distance), c.expected, c.label);
}

TEST(OffsetPolyline, SharpTurnIsBevelledOnItsOuterSide) {
  // A left turn of 120 degrees: (0,0) -> (10,0) -> (5, 8.66).
  const jPointD p0{0, 0}, p1{10, 0}, p2{5, 8.660254037844386};
  const jPointD nA = Normal(0, -2.0);
  const jPointD nB = Normal(120, -2.0);
  // Outer side (right of a left turn): the first segment's end, then the second's start.
  ExpectPoints(Offset({p0, p1, p2}, -2.0),
               {Plus(p0, nA), Plus(p1, nA), Plus(p1, nB), Plus(p2, nB)}, "outer bevel");
  // The same turn to the right, outer side on the left.
  const jPointD q2{5, -8.660254037844386};
  const jPointD mA = Normal(0, 2.0);
  const jPointD mB = Normal(240, 2.0);
  ExpectPoints(Offset({p0, p1, q2}, 2.0),
               {Plus(p0, mA), Plus(p1, mA), Plus(p1, mB), Plus(q2, mB)}, "outer bevel, right");

  // Inner side: one mitre point where the offset lines cross.
  const jPointD iB = Normal(120, 2.0);
  const jPointD b1 = Plus(p1, iB);
  // Line B runs from b1 in direction (-0.5, sin 60); it meets y = 2 here.
  const double t = (2.0 - b1.y) / 0.8660254037844386;
  const jPointD x{b1.x - 0.5 * t, 2.0};
  ExpectPoints(Offset({p0, p1, p2}, 2.0), {{0, 2}, x, Plus(p2, iB)}, "inner mitre");
}

TEST(OffsetPolyline, InnerCrossingsOutsideTheSegmentsAreCut) {
  const double s60 = 0.8660254037844386;
  const jPointD nB = Normal(120, 2.0);
  {
    // The first segment is shorter than the inner overlap: its start replaces the crossing.
    const jPointD p0{0, 0}, p1{1, 0}, p2{-4, 10 * s60};
    const auto got = Offset({p0, p1, p2}, 2.0);
    ExpectPoints(got, {{0, 2}, {0, 2}, Plus(p2, nB)}, "crossing before A1");
  }
  {
    // The second segment is short: the crossing lies beyond its end, which is added too.
    const jPointD p0{0, 0}, p1{10, 0}, p2{9.5, s60};
    const jPointD b1 = Plus(p1, nB);
    const double t = (2.0 - b1.y) / s60;
    const jPointD x{b1.x - 0.5 * t, 2.0};
    ExpectPoints(Offset({p0, p1, p2}, 2.0), {{0, 2}, x, Plus(p2, nB), Plus(p2, nB)},
                 "crossing beyond B2");
  }
}

TEST(OffsetPolyline, UTurnsAndHairpinsStayNearTheLine) {
  // Straight back along itself: parallel offset lines, joined like a bevel.
  ExpectPoints(Offset({{0, 0}, {10, 0}, {0, 0}}, 1.0), {{0, 1}, {10, 1}, {10, -1}, {0, -1}},
               "u-turn");
  // A hairpin whose offset lines meet far behind the start: the inner side keeps to the
  // segments' own ends, no spike.
  const auto got = Offset({{0, 0}, {10, 0}, {0, 0.01}}, 1.0);
  for (const jPointD& p : got) {
    EXPECT_GE(p.x, -1.0);
    EXPECT_LE(p.x, 11.0);
  }
}

TEST(OffsetPolyline, SkipsRepeatedAndUnusablePoints) {
  const std::vector<jPointD> clean = Offset({{0, 0}, {10, 0}, {10, 10}}, 1.0);
  struct Case {
    const char* label;
    std::vector<jPointD> points;
  } cases[] = {
      {"repeated first point", {{0, 0}, {0, 0}, {10, 0}, {10, 10}}},
      {"repeated corner", {{0, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 10}}},
      {"repeated last point", {{0, 0}, {10, 0}, {10, 10}, {10, 10}}},
      {"NaN first point", {{kNaN, 0}, {0, 0}, {10, 0}, {10, 10}}},
      {"NaN in the middle", {{0, 0}, {10, 0}, {3, kNaN}, {10, 10}}},
      {"infinite point", {{0, 0}, {10, 0}, {kInf, 5}, {10, 10}, {-kInf, -kInf}}},
  };
  for (const Case& c : cases) ExpectPoints(Offset(c.points, 1.0), clean, c.label);
}

TEST(OffsetPolyline, NothingToOffset) {
  jPointD out[8];
  const jPointD same[4] = {{3, 3}, {3, 3}, {3, 3}, {3, 3}};
  EXPECT_EQ(OffsetPolyline(4, same, 1.0, out), 0) << "all points coincide";
  const jPointD line[2] = {{0, 0}, {5, 5}};
  EXPECT_EQ(OffsetPolyline(1, line, 1.0, out), 0) << "one point";
  EXPECT_EQ(OffsetPolyline(0, line, 1.0, out), 0) << "no point";
  EXPECT_EQ(OffsetPolyline(-3, line, 1.0, out), 0) << "negative count";
  EXPECT_EQ(OffsetPolyline(2, line, kNaN, out), 0) << "NaN distance";
  EXPECT_EQ(OffsetPolyline(2, line, kInf, out), 0) << "infinite distance";
  const jPointD nan[3] = {{kNaN, kNaN}, {kNaN, 1}, {2, kNaN}};
  EXPECT_EQ(OffsetPolyline(3, nan, 1.0, out), 0) << "all NaN";
  // Distance 0 gives the line itself.
  ASSERT_EQ(OffsetPolyline(2, line, 0.0, out), 2);
  EXPECT_EQ(out[0].x, 0.0);
  EXPECT_EQ(out[1].y, 5.0);
}

TEST(OffsetPolyline, ZigzagStaysWithinTheCallersRoom) {
  // Every join of a zigzag with short legs writes two points: exactly 2n - 2 in all.
  std::vector<jPointD> zigzag;
  for (int i = 0; i < 50; ++i) zigzag.push_back({i * 1.0, (i % 2) * 10.0});
  std::vector<jPointD> out(2 * zigzag.size() - 2 + 1, jPointD{-7.0, -7.0});
  const int count = OffsetPolyline(static_cast<int>(zigzag.size()), zigzag.data(), 3.0, out.data());
  EXPECT_GT(count, 0);
  EXPECT_LE(count, static_cast<int>(2 * zigzag.size() - 2));
  EXPECT_EQ(out.back().x, -7.0) << "wrote past 2n - 2";
}

}  // namespace offset_polyline_test
