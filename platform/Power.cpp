/*
 * Two registries, each under its own mutex. The first is the list of open notification queues: a
 * queue adds itself when it is created, removes itself in its destructor, and is fed by
 * DeliverPowerNotification. The second is the list of power requirements, each keyed by a handle.
 * Delivery holds the list's mutex while it takes each queue's own mutex. So a queue whose
 * destructor is running waits until any delivery in progress has finished with it.
 */
#include "platform/Power.h"

#include <algorithm>
#include <chrono>

#include "platform/Sync.h"

namespace platform {
namespace {

std::mutex g_queuesMutex;
std::vector<PowerNotificationQueue*> g_queues;

std::mutex g_requirementsMutex;
std::vector<PowerRequirement> g_requirements;
PowerRequirementHandle g_lastHandle = 0;

}  // namespace

std::unique_ptr<PowerNotificationQueue> RequestPowerNotifications(uint32_t kindMask) {
  // At least one of the two known kind bits must be set: a mask of 4 gives null, while 5 is
  // accepted and then only ever receives Transition.
  if ((kindMask & kPowerNotifyTransitionAndResume) == 0) return nullptr;
  // The constructor is private and reachable only through the friend declaration, so
  // std::make_unique cannot be used here.
  std::unique_ptr<PowerNotificationQueue> queue(new PowerNotificationQueue(kindMask));
  std::lock_guard lock(g_queuesMutex);
  // The list holds a raw pointer that stays valid because the destructor removes it before the
  // queue's storage goes away.
  g_queues.push_back(queue.get());
  return queue;
}

int DeliverPowerNotification(const PowerNotification& notification) {
  const uint32_t bit = static_cast<uint32_t>(notification.kind);
  int taken = 0;
  std::lock_guard lock(g_queuesMutex);
  for (PowerNotificationQueue* queue : g_queues) {
    // Only queues that accepted the notification are counted; a full or stopped queue that asked
    // for the kind adds nothing.
    if ((queue->KindMask() & bit) != 0 && queue->Offer(notification)) ++taken;
  }
  return taken;
}

PowerNotificationQueue::~PowerNotificationQueue() {
  std::lock_guard lock(g_queuesMutex);
  g_queues.erase(std::remove(g_queues.begin(), g_queues.end(), this), g_queues.end());
}

bool PowerNotificationQueue::Offer(const PowerNotification& notification) {
  {
    std::lock_guard lock(m_mutex);
    // A full queue keeps its four older entries and drops the new one.
    if (m_stopped || m_queue.size() >= kMaxQueuedPowerNotifications) return false;
    m_queue.push_back(notification);
  }
  // The notification is sent after the lock is released, so the woken reader does not block at
  // once on the mutex.
  m_cv.notify_one();
  return true;
}

void PowerNotificationQueue::Stop() {
  {
    std::lock_guard lock(m_mutex);
    m_stopped = true;
  }
  m_cv.notify_all();
}

PowerNotificationQueue::WaitResult PowerNotificationQueue::Wait(PowerNotification& notification,
                                                                uint32_t timeoutMs) {
  std::unique_lock lock(m_mutex);
  // The predicate covers spurious wake-ups and a notification or Stop that arrived before Wait
  // began.
  const auto ready = [this] { return m_stopped || !m_queue.empty(); };
  if (timeoutMs == kWaitForever) {
    m_cv.wait(lock, ready);
  } else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return WaitResult::TimedOut;
  }
  // Stopped is checked before the queue, so entries still queued are never handed out after Stop.
  if (m_stopped) return WaitResult::Stopped;
  notification = m_queue.front();
  m_queue.pop_front();
  return WaitResult::Notification;
}

PowerRequirementHandle SetPowerRequirement(std::u16string_view device, DevicePowerState state) {
  // The length is counted in UTF-16 code units.
  if (device.empty() || device.size() > kMaxPowerDeviceNameLength) return 0;
  std::lock_guard lock(g_requirementsMutex);
  if (g_requirements.size() >= kMaxPowerRequirements) return 0;
  // Handles are never 0 and not reused while held.
  do {
    // The counter wraps from 0xFFFFFFFF to 0, which the loop skips. It always finds a free value
    // because at most 64 handles are held.
    ++g_lastHandle;
  } while (g_lastHandle == 0 ||
           std::any_of(g_requirements.begin(), g_requirements.end(),
                       [](const PowerRequirement& r) { return r.handle == g_lastHandle; }));
  g_requirements.push_back(PowerRequirement{g_lastHandle, std::u16string(device), state});
  return g_lastHandle;
}

bool ReleasePowerRequirement(PowerRequirementHandle handle) {
  if (handle == 0) return false;
  std::lock_guard lock(g_requirementsMutex);
  const auto it = std::find_if(g_requirements.begin(), g_requirements.end(),
                               [handle](const PowerRequirement& r) { return r.handle == handle; });
  if (it == g_requirements.end()) return false;
  g_requirements.erase(it);
  return true;
}

std::vector<PowerRequirement> ActivePowerRequirements() {
  std::lock_guard lock(g_requirementsMutex);
  // The caller gets a copy taken under the lock, so it can read it while other threads set or
  // release requirements.
  return g_requirements;
}

}  // namespace platform
