/*
 * Checks power notification queues and power requirements, both kept process-wide.
 * RequestPowerNotifications gives a queue for the kinds in its mask, or nullptr for a mask it
 * refuses. DeliverPowerNotification copies one notification to every open queue that asked for its
 * kind and returns how many took it. Each queue is read with Wait and ended with Stop or by
 * dropping its pointer. Every test lets its queues and handles go before it ends, so the counts in
 * the next test see only that test's own.
 */
#include "platform/Power.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/Sync.h"

namespace power_test {

using namespace platform;

namespace {

// A suspend is a Transition that carries exactly the kPowerStateSuspend flags.
constexpr PowerNotification kSuspend{PowerNotificationKind::Transition, kPowerStateSuspend};
constexpr PowerNotification kResume{PowerNotificationKind::Resume, 0};

}  // namespace

// Only an exact match counts: adding kPowerStateOn to the flags, or sending the flags with the
// Resume kind, is not a suspend.
TEST(PowerNotifications, OnlyATransitionIntoExactlySuspendIsASuspend) {
  struct Case {
    const char* label;
    PowerNotification notification;
    bool suspend;
  };
  const Case cases[] = {
      {"transition to suspend", kSuspend, true},
      {"transition to on", {PowerNotificationKind::Transition, kPowerStateOn}, false},
      {"suspend with another flag",
       {PowerNotificationKind::Transition, kPowerStateSuspend | kPowerStateOn}, false},
      {"resume carrying suspend flags", {PowerNotificationKind::Resume, kPowerStateSuspend}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSuspendNotification(c.notification), c.suspend) << c.label;
  }
}

TEST(PowerNotifications, ReachEveryOpenQueueThatAskedForTheKind) {
  // An empty mask is refused with nullptr rather than given a queue, and so is a mask of 4.
  EXPECT_EQ(RequestPowerNotifications(0), nullptr);
  EXPECT_EQ(RequestPowerNotifications(4), nullptr);
  auto both = RequestPowerNotifications(kPowerNotifyTransitionAndResume);
  auto resumeOnly = RequestPowerNotifications(static_cast<uint32_t>(PowerNotificationKind::Resume));
  ASSERT_NE(both, nullptr);
  ASSERT_NE(resumeOnly, nullptr);

  // A transition reaches only the queue that asked for both kinds, so one queue takes it.
  EXPECT_EQ(DeliverPowerNotification(kSuspend), 1);
  // A resume reaches both queues, so two take it.
  EXPECT_EQ(DeliverPowerNotification(kResume), 2);
  PowerNotification n;
  // A timeout of 0 returns at once. Notifications come out in the order they were delivered, and
  // an empty queue reports TimedOut.
  ASSERT_EQ(both->Wait(n, 0), PowerNotificationQueue::WaitResult::Notification);
  EXPECT_TRUE(IsSuspendNotification(n));
  ASSERT_EQ(both->Wait(n, 0), PowerNotificationQueue::WaitResult::Notification);
  EXPECT_EQ(n.kind, PowerNotificationKind::Resume);
  EXPECT_EQ(both->Wait(n, 0), PowerNotificationQueue::WaitResult::TimedOut);
  ASSERT_EQ(resumeOnly->Wait(n, 0), PowerNotificationQueue::WaitResult::Notification);
  EXPECT_EQ(n.kind, PowerNotificationKind::Resume);

  // Dropping the pointer closes the queue, so the next resume counts only one taker.
  resumeOnly.reset();  // a closed queue receives nothing more
  EXPECT_EQ(DeliverPowerNotification(kResume), 1);
}

// Once the queue holds kMaxQueuedPowerNotifications, a new delivery is dropped and counts 0.
// Draining the queue then yields exactly that many suspends, so none of the queued ones were
// pushed out.
TEST(PowerNotifications, AFullQueueLosesTheNewest) {
  auto queue = RequestPowerNotifications(kPowerNotifyTransitionAndResume);
  for (size_t i = 0; i < kMaxQueuedPowerNotifications; ++i) {
    ASSERT_EQ(DeliverPowerNotification(kSuspend), 1);
  }
  EXPECT_EQ(DeliverPowerNotification(kResume), 0);
  PowerNotification n;
  size_t taken = 0;
  while (queue->Wait(n, 0) == PowerNotificationQueue::WaitResult::Notification) {
    EXPECT_TRUE(IsSuspendNotification(n));
    ++taken;
  }
  EXPECT_EQ(taken, kMaxQueuedPowerNotifications);
}

TEST(PowerNotifications, StopWakesTheReaderAndWinsOverQueuedNotifications) {
  auto queue = RequestPowerNotifications(kPowerNotifyTransitionAndResume);
  AutoResetEvent handled;
  PowerNotificationQueue::WaitResult last = PowerNotificationQueue::WaitResult::TimedOut;
  int notifications = 0;
  std::thread reader([&] {
    PowerNotification n;
    using Result = PowerNotificationQueue::WaitResult;
    while ((last = queue->Wait(n, kWaitForever)) == Result::Notification) {
      ++notifications;
      handled.Set();
    }
  });
  ASSERT_EQ(DeliverPowerNotification(kResume), 1);
  // Waiting for the handled event makes sure the resume has been taken before Stop. Without it,
  // Stop could win and leave the count at 0.
  ASSERT_TRUE(handled.Wait(60000));
  queue->Stop();
  reader.join();
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(last, PowerNotificationQueue::WaitResult::Stopped);

  // After Stop nothing is taken, and a late resume is not handled.
  EXPECT_EQ(DeliverPowerNotification(kResume), 0);
  PowerNotification n;
  // A stopped queue takes no more deliveries and reports Stopped even with a zero timeout.
  EXPECT_EQ(queue->Wait(n, 0), PowerNotificationQueue::WaitResult::Stopped);
}

// A handle of 0 means the requirement was refused, here for an empty device name or a name one
// longer than kMaxPowerDeviceNameLength. A handle can be released once, and 0 never.
TEST(PowerRequirements, AreRecordedUntilReleased) {
  const PowerRequirementHandle backlight = SetPowerRequirement(u"BKL1:", DevicePowerState::D0);
  ASSERT_NE(backlight, 0u);
  std::vector<PowerRequirement> held = ActivePowerRequirements();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].handle, backlight);
  EXPECT_EQ(held[0].device, u"BKL1:");
  EXPECT_EQ(held[0].state, DevicePowerState::D0);

  EXPECT_EQ(SetPowerRequirement(u"", DevicePowerState::D0), 0u);
  EXPECT_EQ(SetPowerRequirement(std::u16string(kMaxPowerDeviceNameLength + 1, u'x'),
                                DevicePowerState::D0),
            0u);
  EXPECT_TRUE(ReleasePowerRequirement(backlight));
  EXPECT_FALSE(ReleasePowerRequirement(backlight));
  EXPECT_FALSE(ReleasePowerRequirement(0));
  EXPECT_TRUE(ActivePowerRequirements().empty());

  std::vector<PowerRequirementHandle> handles;
  for (size_t i = 0; i < kMaxPowerRequirements; ++i) {
    handles.push_back(SetPowerRequirement(u"BKL1:", DevicePowerState::D0));
    ASSERT_NE(handles.back(), 0u);
  }
  // The table holds kMaxPowerRequirements entries, so one more is refused until the handles are
  // released below.
  EXPECT_EQ(SetPowerRequirement(u"BKL1:", DevicePowerState::D0), 0u);
  for (PowerRequirementHandle h : handles) EXPECT_TRUE(ReleasePowerRequirement(h));
}

}  // namespace power_test
