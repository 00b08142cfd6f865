// Thread primitives of the platform: an auto-reset event (one waiter released per Set, the
// event clears itself), a thread that can be joined with a time-out, and the recursive lock the
// engine's critical sections are (a thread may re-enter a lock it holds).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// A recursive mutex that also ends the system's mutex when it goes: the standard one leaves a
// statically initialised mutex alone, so a thread checker keeps its lock order and takes a new
// lock later made at the same address (a context on the stack, test after test) for the old one.
class RecursiveLock : public std::recursive_mutex {
 public:
  RecursiveLock() = default;
  ~RecursiveLock();
  RecursiveLock(const RecursiveLock&) = delete;
  RecursiveLock& operator=(const RecursiveLock&) = delete;
};

class AutoResetEvent {
 public:
  explicit AutoResetEvent(bool initiallySet = false) : m_set(initiallySet) {}
  void Set();
  void Reset();
  // True when the event was set (and is now clear again), false on time-out.
  bool Wait(uint32_t timeoutMs = kWaitForever);

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_set;
};

// A worker thread whose end can be awaited with a time-out, as the shutdown paths do.
class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread();  // waits for the thread to end
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  bool Start(std::function<void()> body);
  bool IsRunning() const;
  // True when the thread has ended (or never started) within timeoutMs; it is then joined.
  bool Join(uint32_t timeoutMs = kWaitForever);

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
  };
  std::shared_ptr<State> m_state;
  std::thread m_thread;
};

}  // namespace platform
