#include "engine/draw/tilt/jMeasuredPath.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

MeasuredPath::Params Stretch(double from, double to, double extension = 0.0, bool caps = false) {
  MeasuredPath::Params params;
  params.extension = extension;
  params.startFraction = from;
  params.endFraction = to;
  params.caps = caps;
  return params;
}

TEST(EasedValue, FollowsTheRampBetweenItsBreakpoints) {
  struct Case {
    double t, start, middle, end, expected;
  };
  const Case cases[] = {
      // Values rising steadily: one ramp over the first eighth.
      {0.1, 0.0, 5.0, 10.0, 0.0},
      {0.5, 0.0, 5.0, 10.0, 7.0},
      {0.8, 0.0, 5.0, 10.0, 10.0},
      {0.3125, 0.0, 5.0, 10.0, 2.0},  // halfway between T[2] = 0.1 and T[3] = 0.3
      // Up to the middle and down again: a ramp each side of the middle.
      {0.25, 0.0, 10.0, 0.0, 7.0},
      {0.5, 0.0, 10.0, 0.0, 10.0},
      {0.5625, 0.0, 10.0, 0.0, 10.0},
      {0.75, 0.0, 10.0, 0.0, 3.0},
      {1.0, 0.0, 10.0, 0.0, 0.0},
      // Outside the line.
      {-0.1, 2.0, 10.0, 4.0, 2.0},
      {1.5, 2.0, 10.0, 4.0, 4.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EasedValue(c.t, c.start, c.middle, c.end), c.expected, 1e-12)
        << "t " << c.t << " values " << c.start << "/" << c.middle << "/" << c.end;
  }
}

TEST(MeasuredPath, BothCutsInOneSegmentKeepExactlyTheStretch) {
  const jPointD line[] = {{0.0, 0.0}, {100.0, 0.0}};
  MeasuredPath::Params params = Stretch(0.25, 0.75);
  params.startValue = 0.0;
  params.middleValue = 50.0;
  params.endValue = 100.0;
  const MeasuredPath path(line, 2, params);
  ASSERT_FALSE(path.Empty());
  ASSERT_EQ(path.PointCount(), 4);  // start cap, 25, 75, end cap
  EXPECT_EQ(path.TotalLength(), 100.0);
  EXPECT_EQ(path.StartLength(), 25.0);
  EXPECT_EQ(path.EndLength(), 75.0);
  const PathPoint& first = path.At(1);
  const PathPoint& last = path.At(2);
  EXPECT_DOUBLE_EQ(first.x, 25.0);
  EXPECT_DOUBLE_EQ(last.x, 75.0);
  EXPECT_DOUBLE_EQ(first.length, 50.0);
  // The values were 0 and 100 at the ends of the one segment: cut along with it.
  EXPECT_DOUBLE_EQ(first.value, 25.0);
  EXPECT_DOUBLE_EQ(first.valueNext, 75.0);
  EXPECT_DOUBLE_EQ(last.value, 75.0);
}

TEST(MeasuredPath, CapsReachOutAndContinueTheValues) {
  const jPointD line[] = {{0.0, 0.0}, {100.0, 0.0}};
  MeasuredPath::Params params = Stretch(0.0, 1.0, 10.0, true);
  params.startValue = 0.0;
  params.middleValue = 50.0;
  params.endValue = 100.0;
  const MeasuredPath whole(line, 2, params);
  ASSERT_EQ(whole.SegmentCount(), 3);
  EXPECT_DOUBLE_EQ(whole.At(0).x, -10.0);
  EXPECT_DOUBLE_EQ(whole.At(0).length, 10.0);
  EXPECT_DOUBLE_EQ(whole.At(0).value, 0.0);  // the first input point: the start value
  EXPECT_DOUBLE_EQ(whole.At(3).x, 110.0);
  EXPECT_DOUBLE_EQ(whole.At(2).length, 10.0);
  EXPECT_DOUBLE_EQ(whole.At(3).value, 100.0);

  // Cut ends go on at the slope of the segment they were cut from; without caps the caps have
  // no length.
  params = Stretch(0.25, 0.75, 10.0, false);
  params.startValue = 0.0;
  params.middleValue = 50.0;
  params.endValue = 100.0;
  const MeasuredPath cut(line, 2, params);
  ASSERT_EQ(cut.SegmentCount(), 3);
  EXPECT_DOUBLE_EQ(cut.At(0).x, 15.0);
  EXPECT_DOUBLE_EQ(cut.At(0).value, 15.0);
  EXPECT_DOUBLE_EQ(cut.At(0).length, 0.0);
  EXPECT_DOUBLE_EQ(cut.At(3).x, 85.0);
  EXPECT_DOUBLE_EQ(cut.At(3).value, 85.0);
  EXPECT_DOUBLE_EQ(cut.At(2).length, 0.0);
}

TEST(MeasuredPath, CutsAcrossSegmentsMoveTheEndsOntoTheLine) {
  const jPointD line[] = {{0.0, 0.0}, {50.0, 0.0}, {100.0, 0.0}};
  const MeasuredPath path(line, 3, Stretch(0.3, 0.8));
  ASSERT_EQ(path.PointCount(), 5);
  EXPECT_DOUBLE_EQ(path.At(1).x, 30.0);
  EXPECT_DOUBLE_EQ(path.At(2).x, 50.0);
  EXPECT_DOUBLE_EQ(path.At(3).x, 80.0);
  EXPECT_DOUBLE_EQ(path.At(2).length, 30.0);

  // A cut on a corner keeps the corner as it is.
  const MeasuredPath corner(line, 3, Stretch(0.5, 1.0));
  ASSERT_EQ(corner.PointCount(), 4);
  EXPECT_DOUBLE_EQ(corner.At(1).x, 50.0);
  EXPECT_DOUBLE_EQ(corner.At(2).x, 100.0);
}

TEST(MeasuredPath, RepeatsAreDroppedBeforeMeasuring) {
  const jPointD line[] = {{0.0, 0.0}, {0.0, 0.0}, {30.0, 40.0}, {30.0, 40.0},
                          {30.0, 40.0}, {60.0, 80.0}};
  const MeasuredPath path(line, 6, Stretch(0.0, 1.0));
  ASSERT_EQ(path.PointCount(), 5);  // three kept points and the two caps
  EXPECT_EQ(path.TotalLength(), 100.0);
  EXPECT_EQ(path.At(1).length, 50.0);
  EXPECT_EQ(path.At(2).x, 30.0);
}

TEST(MeasuredPath, TooLittleLineIsEmpty) {
  const jPointD one[] = {{5.0, 5.0}};
  const jPointD same[] = {{5.0, 5.0}, {5.0, 5.0}, {5.0, 5.0}};
  const jPointD line[] = {{0.0, 0.0}, {100.0, 0.0}};
  EXPECT_TRUE(MeasuredPath(one, 1, Stretch(0.0, 1.0)).Empty());
  EXPECT_TRUE(MeasuredPath(same, 3, Stretch(0.0, 1.0)).Empty());
  EXPECT_TRUE(MeasuredPath(nullptr, 2, Stretch(0.0, 1.0)).Empty());
  EXPECT_TRUE(MeasuredPath(line, 2, Stretch(0.6, 0.6)).Empty());
  EXPECT_TRUE(MeasuredPath(line, 2, Stretch(0.7, 0.2)).Empty());
  EXPECT_EQ(MeasuredPath(line, 2, Stretch(0.6, 0.6)).PointCount(), 0);
  // Fractions outside the line are held to its ends.
  const MeasuredPath held(line, 2, Stretch(-1.0, 2.0));
  ASSERT_FALSE(held.Empty());
  EXPECT_EQ(held.StartLength(), 0.0);
  EXPECT_EQ(held.EndLength(), 100.0);
}

}  // namespace
