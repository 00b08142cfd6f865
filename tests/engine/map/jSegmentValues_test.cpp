/*
 * Tests jSegmentValues, which keeps one value per run, keyed by the run's first and last points. A
 * later Put raises a stored value but never lowers it, and the table holds at most kMaxEntries
 * keys.
 */
#include "engine/map/jSegmentValues.h"

#include <gtest/gtest.h>

namespace {

TEST(SegmentValues, KeysAreTheRunsEndsAndKeepTheLargerValue) {
  jSegmentValues values;
  const jPoint run[] = {{1, 2}, {5, 5}, {9, 9}};
  const jPoint sameEnds[] = {{1, 2}, {0, 0}, {7, 7}, {9, 9}};
  const jPoint reversed[] = {{9, 9}, {1, 2}};
  values.Put(3, run, 40);
  EXPECT_EQ(values.Get(3, run), 40);
  EXPECT_EQ(values.Get(4, sameEnds), 40);  // only the first and last point count
  // The point count is not part of the key, so this miss comes from the swapped ends.
  EXPECT_EQ(values.Get(2, reversed), 0);
  values.Put(4, sameEnds, 25);
  EXPECT_EQ(values.Get(3, run), 40);
  values.Put(3, run, 60);
  EXPECT_EQ(values.Get(3, run), 60);
  EXPECT_EQ(values.Count(), 1);
  values.Put(0, run, 99);
  // Put ignores a zero count or null points, and Get with a zero count finds nothing.
  values.Put(2, nullptr, 99);
  EXPECT_EQ(values.Get(0, run), 0);
  EXPECT_EQ(values.Count(), 1);
}

TEST(SegmentValues, TheThirtyThirdKeyIsDropped) {
  jSegmentValues values;
  // Thirty-three different keys: once kMaxEntries are held, a new key is dropped rather than an
  // old one replaced.
  for (int32_t i = 0; i < 33; ++i) {
    const jPoint run[] = {{i, 0}, {i, 1}};
    values.Put(2, run, i + 1);
  }
  EXPECT_EQ(values.Count(), jSegmentValues::kMaxEntries);
  const jPoint last[] = {{31, 0}, {31, 1}};
  const jPoint dropped[] = {{32, 0}, {32, 1}};
  EXPECT_EQ(values.Get(2, last), 32);
  EXPECT_EQ(values.Get(2, dropped), 0);
  values.Clear();
  EXPECT_EQ(values.Get(2, last), 0);
}

}  // namespace
