// A cancel signal for waits that poll: once fired (from any thread) it stays fired until the
// owner resets it, and every wait that polls its handle ends at once. Network steps poll it
// beside their socket, so stopping a worker never waits out a time-out.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

class CancelSignal {
 public:
  CancelSignal();
  ~CancelSignal();
  CancelSignal(const CancelSignal&) = delete;
  CancelSignal& operator=(const CancelSignal&) = delete;

  // Any thread; firing twice is firing once.
  void Fire();
  // Clears the signal for the next run; no wait may be polling it meanwhile.
  void Reset();
  bool IsFired() const { return m_fired.load(std::memory_order_acquire); }
  // A descriptor that polls readable while the signal is fired; -1 when none could be made
  // (waits then notice a fire only when they next look at IsFired).
  int PollHandle() const { return m_fd; }
  // Waits up to timeoutMs (real time) for the signal; true when it fired. The pauses between
  // connect attempts use it, so stopping a worker ends them at once.
  bool WaitFired(uint32_t timeoutMs) const;

 private:
  int m_fd = -1;
  std::atomic<bool> m_fired{false};
};

}  // namespace platform
