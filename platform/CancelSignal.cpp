/*
 * Builds the signal from an atomic flag plus a non-blocking eventfd. Fire sets the flag and adds
 * one to the counter, so the descriptor polls readable. Reset drains the counter and clears the
 * flag. WaitFired polls the descriptor until the signal fires or time runs out.
 */
#include "platform/CancelSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

namespace platform {

// If eventfd fails, m_fd stays negative and every method relies on the flag alone.
CancelSignal::CancelSignal() { m_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

CancelSignal::~CancelSignal() {
  if (m_fd >= 0) close(m_fd);
}

void CancelSignal::Fire() {
  // The exchange lets only the first Fire since the last Reset write, so the counter is written at
  // most once per run.
  if (m_fired.exchange(true, std::memory_order_acq_rel)) return;
  if (m_fd < 0) return;
  const uint64_t one = 1;
  // The counter stays non-zero (readable) until Reset reads it.
  while (write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void CancelSignal::Reset() {
  if (m_fd >= 0) {
    uint64_t value = 0;
    // The descriptor is non-blocking, so reading an unfired counter fails at once instead of
    // waiting.
    while (read(m_fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
  }
  m_fired.store(false, std::memory_order_release);
}

bool CancelSignal::WaitFired(uint32_t timeoutMs) const {
  if (IsFired()) return true;
  if (m_fd < 0) {
    // Without a descriptor, a fire during the sleep is only seen when the sleep ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return IsFired();
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return IsFired();
    pollfd fd{m_fd, POLLIN, 0};
    // Each poll waits only the milliseconds left, capped at 2^30 to fit poll's int. An interrupted
    // poll loops and works out the remainder again.
    const int ready = poll(&fd, 1, static_cast<int>(std::min<int64_t>(left.count(), 1 << 30)));
    if (ready > 0 || IsFired()) return IsFired();
    if (ready < 0 && errno != EINTR) return IsFired();
  }
}

}  // namespace platform
