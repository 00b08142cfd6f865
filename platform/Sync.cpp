/*
 * Builds the event, recursive lock and worker thread on standard mutexes and condition variables.
 * The worker's completion flag lives in a shared State that the thread's lambda also holds, so
 * Join can wait on it with a time-out before it calls the blocking std::thread::join.
 */
#include "platform/Sync.h"

#include <pthread.h>

#include <chrono>

namespace platform {

RecursiveLock::~RecursiveLock() { pthread_mutex_destroy(native_handle()); }

void AutoResetEvent::Set() {
  {
    std::lock_guard lock(m_mutex);
    m_set = true;
  }
  // Notifying after the lock is released means the woken waiter does not block on the mutex
  // straight away.
  m_cv.notify_one();
}

void AutoResetEvent::Reset() {
  std::lock_guard lock(m_mutex);
  m_set = false;
}

bool AutoResetEvent::Wait(uint32_t timeoutMs) {
  std::unique_lock lock(m_mutex);
  if (timeoutMs == kWaitForever) {
    m_cv.wait(lock, [this] { return m_set; });
  } else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_set; })) {
    return false;
  }
  // Consuming the set state is what makes the event auto-reset: a second Wait blocks until the
  // next Set.
  m_set = false;
  return true;
}

WorkerThread::~WorkerThread() { Join(); }

bool WorkerThread::Start(std::function<void()> body) {
  if (m_thread.joinable() || !body) return false;
  m_state = std::make_shared<State>();
  auto state = m_state;
  m_thread = std::thread([state, body = std::move(body)] {
    body();
    {
      std::lock_guard lock(state->mutex);
      state->done = true;
    }
    state->cv.notify_all();
  });
  return true;
}

bool WorkerThread::IsRunning() const {
  if (!m_thread.joinable()) return false;
  std::lock_guard lock(m_state->mutex);
  return !m_state->done;
}

bool WorkerThread::Join(uint32_t timeoutMs) {
  if (!m_thread.joinable()) return true;
  {
    std::unique_lock lock(m_state->mutex);
    auto done = [this] { return m_state->done; };
    if (timeoutMs == kWaitForever) {
      m_state->cv.wait(lock, done);
    } else if (!m_state->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), done)) {
      return false;
    }
  }
  m_thread.join();
  return true;
}

}  // namespace platform
