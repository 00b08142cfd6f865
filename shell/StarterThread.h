// The start-up drawing thread: while the start menu is shown it draws the first frame (loading
// the maps' charts on the way), so the map is ready when the menu closes. Its body clears the
// back buffer, paints through the context over the whole screen, clears the back buffer again
// (the finished frame stays in the second buffer) and marks the first drawing done.
//
// The thread object is the document's starter-thread handle; the map view joins it before it
// paints. It is always joined: a body that outlasts the wait is logged and waited for all the
// same (DECISIONS 53).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace shell {

class OrtaviaContext;

inline constexpr uint32_t kStarterJoinWaitMs = 30000;

// The thread's body; 0.
int StarterThread(OrtaviaContext* context);

class CStarterThread {
 public:
  CStarterThread() = default;
  ~CStarterThread() { Join(kStarterJoinWaitMs); }
  CStarterThread(const CStarterThread&) = delete;
  CStarterThread& operator=(const CStarterThread&) = delete;

  // Starts the body for context; false when a thread exists already or could not start.
  bool Start(OrtaviaContext* context);
  // A thread was started and not joined yet.
  bool Exists() const { return m_thread.joinable(); }
  bool FirstDrawingDone() const { return m_done.load(); }
  // Waits up to waitMs (real time) for the body, logs " -- cannot stop starter thread" when it
  // has not ended by then, and joins it. Nothing without a thread.
  void Join(uint32_t waitMs);

 private:
  std::thread m_thread;
  std::atomic<bool> m_done{false};
  std::mutex m_mutex;
  std::condition_variable m_ended;
  bool m_bodyEnded = false;
};

// The program's starter thread (the document's handle to it).
CStarterThread& DocumentStarterThread();

}  // namespace shell
