#include "platform/fw/Timers.h"

#include <gtest/gtest.h>

#include <vector>

using platform::fw::TimerSet;

namespace {

std::vector<uint32_t> TakeAll(TimerSet& timers, uint32_t nowMs) {
  std::vector<uint32_t> ids;
  uint32_t id = 0;
  while (timers.TakeDue(nowMs, id)) ids.push_back(id);
  return ids;
}

}  // namespace

TEST(TimerSet, FiresEarliestFirstAndFoldsLateTicksIntoOne) {
  TimerSet timers;
  timers.Set(7, 100, 1000);
  timers.Set(3, 250, 1000);
  EXPECT_TRUE(TakeAll(timers, 1099).empty());
  EXPECT_EQ(timers.MsUntilNext(1099), 1u);
  EXPECT_EQ(TakeAll(timers, 1100), (std::vector<uint32_t>{7}));
  // At 1250 timer 7 is 50 ms late (due 1200), timer 3 exactly due.
  EXPECT_EQ(TakeAll(timers, 1250), (std::vector<uint32_t>{7, 3}));
  // Ten periods late: one tick each, re-armed from the moment taken.
  EXPECT_EQ(TakeAll(timers, 3250), (std::vector<uint32_t>{7, 3}));
  EXPECT_EQ(timers.MsUntilNext(3250), 100u);
}

TEST(TimerSet, EqualDueTimesKeepTheOrderTheyWereSet) {
  TimerSet timers;
  timers.Set(9, 100, 0);
  timers.Set(2, 100, 0);
  timers.Set(5, 100, 0);
  EXPECT_EQ(TakeAll(timers, 100), (std::vector<uint32_t>{9, 2, 5}));
}

TEST(TimerSet, SetAgainRestartsKillStops) {
  TimerSet timers;
  timers.Set(1, 100, 0);
  timers.Set(1, 500, 90);  // restarted: next due at 590, not 100
  EXPECT_EQ(timers.Count(), 1u);
  EXPECT_TRUE(TakeAll(timers, 589).empty());
  EXPECT_EQ(TakeAll(timers, 590), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(timers.Kill(1));
  EXPECT_FALSE(timers.Kill(1));
  EXPECT_FALSE(timers.IsSet(1));
  EXPECT_TRUE(TakeAll(timers, 100000).empty());
  EXPECT_EQ(timers.MsUntilNext(0), TimerSet::kNoTimer);
}

TEST(TimerSet, PeriodsAreBoundedAndTicksWrap) {
  TimerSet timers;
  timers.Set(1, 0, 0);  // raised to the shortest period
  EXPECT_TRUE(TakeAll(timers, TimerSet::kMinPeriodMs - 1).empty());
  EXPECT_EQ(TakeAll(timers, TimerSet::kMinPeriodMs), (std::vector<uint32_t>{1}));

  TimerSet wrapping;
  wrapping.Set(4, 0x200, 0xFFFFFF00u);  // due at 0x100 after the wrap
  EXPECT_TRUE(TakeAll(wrapping, 0xFFFFFFF0u).empty());
  EXPECT_TRUE(TakeAll(wrapping, 0xFFu).empty());
  EXPECT_EQ(wrapping.MsUntilNext(0xFFu), 1u);
  EXPECT_EQ(TakeAll(wrapping, 0x100u), (std::vector<uint32_t>{4}));

  // The longest period still compares correctly across the wrap.
  TimerSet longest;
  longest.Set(8, 0xFFFFFFFFu, 5);
  EXPECT_TRUE(TakeAll(longest, 5 + TimerSet::kMaxPeriodMs - 1).empty());
  EXPECT_EQ(TakeAll(longest, 5 + TimerSet::kMaxPeriodMs), (std::vector<uint32_t>{8}));
}
