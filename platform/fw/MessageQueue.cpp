/*
 * One mutex guards the posted deque, the redraw flag, the news flag and the wake handler. Post,
 * RequestRedraw and Wake raise news through Notify only when the reader must look. WaitForNews
 * sleeps on the condition variable until news arrives and then clears it, so news raised before a
 * wait makes that wait return at once.
 */
#include "platform/fw/MessageQueue.h"

#include <chrono>

#include "platform/Sync.h"

namespace platform::fw {

void MessageQueue::SetWakeHandler(std::function<void()> handler) {
  std::lock_guard lock(m_mutex);
  m_wakeHandler = std::move(handler);
}

// The handler is copied and run after unlocking, as is the condition variable's notification. A
// handler that called back into the queue would otherwise block on m_mutex.
void MessageQueue::Notify(std::unique_lock<std::mutex>& lock) {
  m_news = true;
  std::function<void()> handler = m_wakeHandler;
  lock.unlock();
  m_cv.notify_all();
  if (handler) handler();
}

bool MessageQueue::Post(const PostedMessage& message) {
  std::unique_lock lock(m_mutex);
  if (m_posted.size() >= kMaxPosted) return false;
  const bool wasEmpty = m_posted.empty();
  m_posted.push_back(message);
  if (wasEmpty) Notify(lock);
  return true;
}

bool MessageQueue::TakePosted(PostedMessage& message) {
  std::lock_guard lock(m_mutex);
  if (m_posted.empty()) return false;
  message = m_posted.front();
  m_posted.pop_front();
  return true;
}

size_t MessageQueue::PostedCount() const {
  std::lock_guard lock(m_mutex);
  return m_posted.size();
}

void MessageQueue::RequestRedraw() {
  std::unique_lock lock(m_mutex);
  if (m_redraw) return;
  m_redraw = true;
  Notify(lock);
}

bool MessageQueue::TakeRedraw() {
  std::lock_guard lock(m_mutex);
  const bool pending = m_redraw;
  m_redraw = false;
  return pending;
}

bool MessageQueue::RedrawPending() const {
  std::lock_guard lock(m_mutex);
  return m_redraw;
}

void MessageQueue::Wake() {
  std::unique_lock lock(m_mutex);
  Notify(lock);
}

bool MessageQueue::WaitForNews(uint32_t timeoutMs) {
  std::unique_lock lock(m_mutex);
  const auto hasNews = [this] { return m_news; };
  bool news;
  if (timeoutMs == kWaitForever) {
    m_cv.wait(lock, hasNews);
    news = true;
  } else {
    news = m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), hasNews);
  }
  // Cleared on timeout too, so each wait consumes at most one round of news.
  m_news = false;
  return news;
}

}  // namespace platform::fw
