// What other threads hand the user-interface thread: posted messages, kept in the order they
// were posted, and one redraw request that any number of requests fold into. Both are safe to
// call from any thread; only the user-interface thread takes from the queue.
//
// News (a message posted into an empty queue, a redraw request when none was pending, or an
// explicit Wake) releases one WaitForNews and calls the wake handler, which a backend uses to
// wake its own event wait. A message posted into a non-empty queue needs no wake: the reader
// empties the queue before it waits again.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace platform::fw {

struct PostedMessage {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

class MessageQueue {
 public:
  // A full queue refuses further posts, as the platform's own queue does, rather than grow
  // without bound behind a stalled reader.
  static constexpr size_t kMaxPosted = 10000;

  MessageQueue() = default;
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Set once, before other threads use the queue. Called outside the queue's lock.
  void SetWakeHandler(std::function<void()> handler);

  // False when the queue is full.
  bool Post(const PostedMessage& message);
  bool TakePosted(PostedMessage& message);
  size_t PostedCount() const;

  void RequestRedraw();
  // True (and the request cleared) when a redraw was requested.
  bool TakeRedraw();
  bool RedrawPending() const;

  // News without a message: input arrived for a backend that waits here.
  void Wake();
  // Blocks until news arrived since the last wait returned, or timeoutMs passed (kWaitForever
  // from platform/Sync.h waits without limit). True on news.
  bool WaitForNews(uint32_t timeoutMs);

 private:
  void Notify(std::unique_lock<std::mutex>& lock);

  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<PostedMessage> m_posted;
  bool m_redraw = false;
  bool m_news = false;
  std::function<void()> m_wakeHandler;
};

}  // namespace platform::fw
