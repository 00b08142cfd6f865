/*
 * Tests a view history capped at twenty entries with the newest at index zero: a twenty-first Push
 * drops the oldest, indexes past the end read as empty, and RemoveFirst shifts the rest up.
 */
#include "engine/core/points/jViewHistory.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewHistory, TheTwentyFirstRecordedViewDropsTheOldestAndRemovalMovesUp) {
  jViewHistory history;
  for (int i = 1; i <= 21; ++i) history.Push({static_cast<double>(i), 0.0, 0.0});
  EXPECT_EQ(history.Count(), 20);
  EXPECT_DOUBLE_EQ(history.Entry(0).scale, 21.0);
  EXPECT_DOUBLE_EQ(history.Entry(19).scale, 2.0);
  EXPECT_TRUE(history.Entry(20).IsEmpty());
  history.RemoveFirst();
  EXPECT_DOUBLE_EQ(history.Entry(0).scale, 20.0);
  EXPECT_TRUE(history.Entry(19).IsEmpty());
}

}  // namespace
