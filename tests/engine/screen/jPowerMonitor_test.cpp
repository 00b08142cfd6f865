/*
 * Tests jPowerMonitor, which runs one thread that takes platform power notifications and hands
 * Suspend and Resume events to the handler given to Start. The handler runs on that thread, so the
 * test guards the events vector with a mutex and waits on a condition variable. After Stop, no
 * notification is taken and Pause returns at once.
 */
#include "engine/screen/jPowerMonitor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/Power.h"

namespace {

TEST(PowerMonitor, HandsSuspendAndResumeToItsHandlerAndStopsForGood) {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<jPowerMonitor::Event> events;
  jPowerMonitor monitor;
  ASSERT_TRUE(monitor.Start([&](jPowerMonitor::Event event) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(event);
    cv.notify_all();
  }));
  EXPECT_FALSE(monitor.Start([](jPowerMonitor::Event) {}));  // one thread per monitor

  using platform::PowerNotificationKind;
  // A transition to a state other than suspend gives no event, so only the resume and then the
  // suspend transition reach the handler, in that order.
  platform::DeliverPowerNotification({PowerNotificationKind::Transition, 0x00400000});
  platform::DeliverPowerNotification({PowerNotificationKind::Resume, 0});
  platform::DeliverPowerNotification(
      {PowerNotificationKind::Transition, platform::kPowerStateSuspend});
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return events.size() >= 2; }));
    EXPECT_EQ(events[0], jPowerMonitor::Event::Resume);
    EXPECT_EQ(events[1], jPowerMonitor::Event::Suspend);
  }

  EXPECT_TRUE(monitor.Stop());
  EXPECT_FALSE(monitor.Running());
  EXPECT_FALSE(monitor.Pause(60000));  // returns at once once stopped
  // With the thread stopped, delivery reports 0 takers; a second Stop still succeeds.
  EXPECT_EQ(platform::DeliverPowerNotification({PowerNotificationKind::Resume, 0}), 0);
  EXPECT_TRUE(monitor.Stop());
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(events.size(), 2u);
}

TEST(PowerMonitor, WithoutAHandlerThereIsNoThread) {
  jPowerMonitor monitor;
  EXPECT_FALSE(monitor.Start(nullptr));
  EXPECT_FALSE(monitor.Running());
  EXPECT_TRUE(monitor.Stop());
}

}  // namespace
