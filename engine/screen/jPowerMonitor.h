// The power-notification thread of the screen context. It opens a queue for the platform's
// transition and resume notifications, then waits on it for the life of the context and hands
// each suspend (a transition into exactly the suspend state) and each resume to its handler;
// other notifications are ignored. The handler runs on the power thread.
//
// The queue is opened before the thread starts, so a notification delivered right after Start
// returns is not lost. Stop wakes the thread for good (a notification still queued is not
// handled), waits for it up to a time-out and logs " -- cannot stop Power thread" when it did not
// end in time; it then keeps waiting, because the handler still uses its owner.
//
// Pause is the wait the resume handling makes for storage to come back: it returns early, with
// false, as soon as Stop is called, so shutting down never waits for it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/Power.h"
#include "platform/Sync.h"

// How long Stop waits for the thread before logging.
inline constexpr uint32_t kPowerStopWaitMs = 5000;

class jPowerMonitor {
 public:
  enum class Event : uint8_t { Suspend, Resume };
  using Handler = std::function<void(Event)>;

  jPowerMonitor() = default;
  ~jPowerMonitor();  // Stop
  jPowerMonitor(const jPowerMonitor&) = delete;
  jPowerMonitor& operator=(const jPowerMonitor&) = delete;

  // Opens the queue and starts the thread; false (the program runs without power handling)
  // when either cannot be had, or when the monitor was started before.
  bool Start(Handler handler);
  // True when the thread ended within timeoutMs (or never ran). Safe to call repeatedly.
  bool Stop(uint32_t timeoutMs = kPowerStopWaitMs);
  bool Running() const { return m_thread.IsRunning(); }
  // Waits up to ms of real time; false when Stop was called before or during the wait.
  bool Pause(uint32_t ms);

 private:
  void Run();

  std::unique_ptr<platform::PowerNotificationQueue> m_queue;
  platform::WorkerThread m_thread;
  Handler m_handler;
  std::mutex m_mutex;
  std::condition_variable m_stopCv;
  bool m_stopping = false;
  bool m_started = false;
};
