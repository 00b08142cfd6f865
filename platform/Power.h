// Power on this platform: notifications of suspend and resume, and power requirements that keep
// a device (the backlight) on.
//
// Notifications. A reader opens a queue with RequestPowerNotifications for the kinds it wants
// (a mask of PowerNotificationKind bits) and waits on it on its own thread; a queue holds at
// most kMaxQueuedPowerNotifications, and a notification that finds it full is lost for that
// reader, as with the handheld's message queue. DeliverPowerNotification hands a notification
// to every open queue that asked for its kind: the system's source (sleep/SleepSignalWatcher.h)
// calls it, and tests inject suspend and resume through it. Stop wakes the reader for good: from then
// on Wait answers Stopped at once, even with notifications still queued, so a reader that is
// being torn down never handles a late resume.
//
// Power requirements are recorded, not enforced: the desktop has no backlight to hold, but
// what the program asked for stays visible (ActivePowerRequirements) until it is released.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The kinds, as mask bits.
enum class PowerNotificationKind : uint32_t { Transition = 1, Resume = 2 };
inline constexpr uint32_t kPowerNotifyTransitionAndResume = 3;

// System power-state flags carried by a transition.
inline constexpr uint32_t kPowerStateOn = 0x00010000;
inline constexpr uint32_t kPowerStateSuspend = 0x00200000;

struct PowerNotification {
  PowerNotificationKind kind = PowerNotificationKind::Resume;
  uint32_t stateFlags = 0;  // Transition: the new state's flags
};

// A transition into exactly the suspend state.
inline bool IsSuspendNotification(const PowerNotification& n) {
  return n.kind == PowerNotificationKind::Transition && n.stateFlags == kPowerStateSuspend;
}

inline constexpr size_t kMaxQueuedPowerNotifications = 4;

class PowerNotificationQueue {
 public:
  enum class WaitResult : uint8_t { Notification, Stopped, TimedOut };

  ~PowerNotificationQueue();  // stops receiving
  PowerNotificationQueue(const PowerNotificationQueue&) = delete;
  PowerNotificationQueue& operator=(const PowerNotificationQueue&) = delete;

  // The oldest queued notification, waiting up to timeoutMs (kWaitForever of platform/Sync.h:
  // no limit).
  WaitResult Wait(PowerNotification& notification, uint32_t timeoutMs);
  // Any thread.
  void Stop();
  uint32_t KindMask() const { return m_kindMask; }

 private:
  friend std::unique_ptr<PowerNotificationQueue> RequestPowerNotifications(uint32_t kindMask);
  friend int DeliverPowerNotification(const PowerNotification& notification);
  explicit PowerNotificationQueue(uint32_t kindMask) : m_kindMask(kindMask) {}
  bool Offer(const PowerNotification& notification);

  const uint32_t m_kindMask;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<PowerNotification> m_queue;
  bool m_stopped = false;
};

// Null for a mask with no known kind.
std::unique_ptr<PowerNotificationQueue> RequestPowerNotifications(uint32_t kindMask);
// The number of queues that took the notification.
int DeliverPowerNotification(const PowerNotification& notification);

// Device power states, D0 full power to D4 off.
enum class DevicePowerState : uint8_t { D0 = 0, D1 = 1, D2 = 2, D3 = 3, D4 = 4 };

using PowerRequirementHandle = uint32_t;  // 0: none
inline constexpr size_t kMaxPowerRequirements = 64;
inline constexpr size_t kMaxPowerDeviceNameLength = 64;

struct PowerRequirement {
  PowerRequirementHandle handle = 0;
  std::u16string device;  // e.g. u"BKL1:", the backlight
  DevicePowerState state = DevicePowerState::D0;
};

// Records that device must stay at least in state; 0 for an empty or over-long device name
// or when kMaxPowerRequirements are held.
PowerRequirementHandle SetPowerRequirement(std::u16string_view device, DevicePowerState state);
// False for a handle that is not held.
bool ReleasePowerRequirement(PowerRequirementHandle handle);
std::vector<PowerRequirement> ActivePowerRequirements();

}  // namespace platform
