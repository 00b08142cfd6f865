/*
 * Checks that the timing log stores each checkpoint with the fake clock's absolute tick count and
 * derives each delta from the previous checkpoint. The cases cover a clear, a 32-bit tick wrap and
 * a long run that must stay bounded.
 */
#include "ui/toolkit/TimingLog.h"

#include <gtest/gtest.h>

#include "tests/support/fakes/FakeClock.h"

namespace toolkit {
namespace {

TEST(TimingLog, DeltasCountFromThePreviousCheckpoint) {
  testsupport::FakeClock clock;
  CTimingLog log;
  log.Add(u"before");
  // Clear drops "before", so the next entry's delta is not measured from it.
  log.Clear();
  clock.Advance(500);
  log.Add(u"Init start");
  clock.Advance(30);
  log.Add(u"Split end");
  ASSERT_EQ(log.Entries().size(), 2u);
  // The fake clock stood at 1000 when "Init start" was added: 1500 minus the 500 just advanced.
  EXPECT_EQ(log.Entries()[0].ms, 1500u);
  EXPECT_EQ(log.Entries()[1].ms, 1530u);
  EXPECT_EQ(log.Entries()[1].text, u"Split end");
  EXPECT_EQ(log.Deltas()[0].ms, 0u);  // the first after Clear
  EXPECT_EQ(log.Deltas()[1].ms, 30u);
  EXPECT_EQ(log.Deltas()[1].text, u"Split end");
}

TEST(TimingLog, DeltaAcrossTheTickWrap) {
  testsupport::FakeClock clock({}, 0xFFFFFFF0u);
  CTimingLog log;
  log.Add(u"a");
  clock.Advance(0x20);
  log.Add(u"b");
  // The tick goes from 0xFFFFFFF0 to 0x10; unsigned subtraction still gives 0x20.
  EXPECT_EQ(log.Deltas()[1].ms, 0x20u);
}

TEST(TimingLog, StaysBoundedWithoutClear) {
  testsupport::FakeClock clock;
  CTimingLog log;
  for (size_t i = 0; i < kMaxTimingEntries * 3; ++i) {
    clock.Advance(1);
    log.Add(u"tick");
  }
  // Three times the limit is added, yet the log keeps at most the limit, one delta per entry, and
  // its last entry is the newest one.
  EXPECT_LE(log.Entries().size(), kMaxTimingEntries);
  EXPECT_EQ(log.Entries().size(), log.Deltas().size());
  EXPECT_EQ(log.Deltas().back().ms, 1u);
  EXPECT_EQ(log.Entries().back().ms, clock.TickCountMs());
}

}  // namespace
}  // namespace toolkit
