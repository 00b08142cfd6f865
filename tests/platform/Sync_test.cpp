/*
 * Exercises the platform synchronisation types and the fake clock: an auto-reset event, a joinable
 * worker thread, a reentrant lock, and how ticks and calendar time wrap.
 */
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/Clock.h"
#include "tests/support/fakes/FakeClock.h"

namespace sync_test {

using namespace platform;

TEST(AutoResetEvent, ReleasesOneWaitThenClearsItself) {
  AutoResetEvent event;
  EXPECT_FALSE(event.Wait(0));
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));
  AutoResetEvent initiallySet(true);
  EXPECT_TRUE(initiallySet.Wait(0));
}

TEST(WorkerThread, JoinWaitsForTheBodyOrTimesOut) {
  AutoResetEvent release;
  std::atomic<bool> finished{false};
  WorkerThread worker;
  ASSERT_TRUE(worker.Start([&] {
    release.Wait();
    finished = true;
  }));
  EXPECT_TRUE(worker.IsRunning());
  // The body is still blocked on release, so a join with a zero timeout reports false instead of
  // waiting.
  EXPECT_FALSE(worker.Join(0));
  release.Set();
  EXPECT_TRUE(worker.Join());
  EXPECT_TRUE(finished);
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_TRUE(worker.Join(0));
}

TEST(RecursiveLock, ReentersOnTheSameThread) {
  RecursiveLock lock;
  std::lock_guard outer(lock);
  EXPECT_TRUE(lock.try_lock());
  lock.unlock();
}

TEST(FakeClock, TicksWrapAndLocalTimeCarries) {
  // Ticks start 256 below the 32-bit limit, so advancing 0x200 ms wraps them to 0x100, and
  // 23:59:59.500 plus 512 ms carries into 00:00:00.012 of the next year.
  testsupport::FakeClock clock({2026, 12, 31, 23, 59, 59, 500, 4}, 0xFFFFFF00u);
  clock.Advance(0x200);
  EXPECT_EQ(TickCountMs(), 0x100u);
  const LocalDateTime t = LocalNow();
  EXPECT_EQ(t.year, 2027);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.millisecond, 12);
}

}  // namespace sync_test
