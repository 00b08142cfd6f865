// The start-up drawing thread: the first drawing of the map, made while the start menu is shown
// so that the maps are loaded on the way. It paints into the context's back buffers only (a
// background thread never reaches the screen); clearing them afterwards makes the first frame
// on the user-interface thread a full one. The view waits for the first-drawing-done flag.
#pragma once

#include "platform/Sync.h"

namespace shell {

class OrtaviaContext;

class StarterThread {
 public:
  StarterThread() = default;
  ~StarterThread() { Join(); }
  StarterThread(const StarterThread&) = delete;
  StarterThread& operator=(const StarterThread&) = delete;

  // Starts the drawing on its own thread; false when a thread could not be made (or runs).
  bool Start(OrtaviaContext& context);
  bool IsRunning() const { return m_thread.IsRunning(); }
  // True when it has ended within timeoutMs.
  bool Join(uint32_t timeoutMs = platform::kWaitForever) { return m_thread.Join(timeoutMs); }

  // The thread's body (also run directly by tests): the drawing; 0.
  static int Run(OrtaviaContext& context);

 private:
  platform::WorkerThread m_thread;
};

}  // namespace shell
