/*
 * Start opens the notification queue and launches Run, which passes suspend and resume events to
 * the handler until the queue's wait returns anything but a notification; Stop sets the stopping
 * flag, wakes Pause and the queue, then joins.
 */
#include "engine/screen/jPowerMonitor.h"

#include <chrono>

#include "engine/core/text/jErrorLog.h"

jPowerMonitor::~jPowerMonitor() { Stop(); }

bool jPowerMonitor::Start(Handler handler) {
  if (m_started || !handler) return false;
  // Set before the queue opens, so a failed Start still counts as started and a retry is refused.
  m_started = true;
  m_queue = platform::RequestPowerNotifications(platform::kPowerNotifyTransitionAndResume);
  if (m_queue == nullptr) return false;
  m_handler = std::move(handler);
  if (!m_thread.Start([this] { Run(); })) {
    m_queue.reset();
    return false;
  }
  return true;
}

bool jPowerMonitor::Stop(uint32_t timeoutMs) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_stopCv.notify_all();
  if (m_queue != nullptr) m_queue->Stop();
  bool ended = m_thread.Join(timeoutMs);
  if (!ended) {
    jErrorLogDated("cannot stop Power thread");
    m_thread.Join(platform::kWaitForever);
  }
  m_queue.reset();
  return ended;
}

bool jPowerMonitor::Pause(uint32_t ms) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // wait_for yields the predicate's value, so true there means stopping.
  return !m_stopCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

void jPowerMonitor::Run() {
  for (;;) {
    platform::PowerNotification notification;
    if (m_queue->Wait(notification, platform::kWaitForever) !=
        platform::PowerNotificationQueue::WaitResult::Notification) {
      return;
    }
    if (platform::IsSuspendNotification(notification)) {
      m_handler(Event::Suspend);
    } else if (notification.kind == platform::PowerNotificationKind::Resume) {
      m_handler(Event::Resume);
    }
  }
}
