#include "platform/fw/MessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using platform::fw::MessageQueue;
using platform::fw::PostedMessage;

TEST(MessageQueue, WakesOnlyForNews) {
  MessageQueue queue;
  std::atomic<int> wakes{0};
  queue.SetWakeHandler([&] { ++wakes; });

  queue.RequestRedraw();
  queue.RequestRedraw();
  EXPECT_EQ(wakes, 1);  // the second request folds into the pending one
  EXPECT_TRUE(queue.TakeRedraw());
  EXPECT_FALSE(queue.TakeRedraw());
  queue.RequestRedraw();
  EXPECT_EQ(wakes, 2);

  // A message into an empty queue is news; one behind it is not (the reader empties the queue
  // before it waits again).
  EXPECT_TRUE(queue.Post({1, 0, 0}));
  EXPECT_TRUE(queue.Post({2, 0, 0}));
  EXPECT_EQ(wakes, 3);
  PostedMessage m;
  EXPECT_TRUE(queue.TakePosted(m));
  EXPECT_TRUE(queue.TakePosted(m));
  EXPECT_FALSE(queue.TakePosted(m));
  EXPECT_TRUE(queue.Post({3, 0, 0}));
  EXPECT_EQ(wakes, 4);
  queue.Wake();
  EXPECT_EQ(wakes, 5);
}

TEST(MessageQueue, RefusesPostsWhenFull) {
  MessageQueue queue;
  for (size_t i = 0; i < MessageQueue::kMaxPosted; ++i) {
    ASSERT_TRUE(queue.Post({static_cast<uint32_t>(i), 0, 0}));
  }
  EXPECT_FALSE(queue.Post({0xFFFF, 0, 0}));
  PostedMessage m;
  ASSERT_TRUE(queue.TakePosted(m));
  EXPECT_EQ(m.message, 0u);
  EXPECT_TRUE(queue.Post({0xFFFF, 0, 0}));
  EXPECT_EQ(queue.PostedCount(), MessageQueue::kMaxPosted);
}

TEST(MessageQueue, WaitForNewsReturnsOnNewsFromAnotherThreadAndTimesOut) {
  MessageQueue queue;
  EXPECT_FALSE(queue.WaitForNews(0));
  std::thread poster([&] { queue.Post({42, 7, -7}); });
  EXPECT_TRUE(queue.WaitForNews(60000));
  poster.join();
  PostedMessage m;
  ASSERT_TRUE(queue.TakePosted(m));
  EXPECT_EQ(m.message, 42u);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(m.lParam, -7);
  EXPECT_FALSE(queue.WaitForNews(0));  // the news was taken by the wait
}
