#include "platform/CancelSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/PollDeadline.h"

namespace platform {

CancelSignal::CancelSignal() { m_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

CancelSignal::~CancelSignal() {
  if (m_fd >= 0) close(m_fd);
}

void CancelSignal::Fire() {
  if (m_fired.exchange(true, std::memory_order_acq_rel)) return;
  if (m_fd < 0) return;
  const uint64_t one = 1;
  // The counter stays non-zero (readable) until Reset reads it.
  while (write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

bool CancelSignal::Wait(uint32_t timeoutMs) const {
  const PollDeadline deadline(timeoutMs);
  for (;;) {
    if (IsFired()) return true;
    const int leftMs = deadline.RemainingMs();
    if (leftMs <= 0) return IsFired();
    if (m_fd < 0) {
      // Without a descriptor the fire is noticed between short naps.
      constexpr int kNapMs = 10;
      poll(nullptr, 0, leftMs < kNapMs ? leftMs : kNapMs);
      continue;
    }
    pollfd one{m_fd, POLLIN, 0};
    const int n = poll(&one, 1, leftMs);
    if (n < 0 && errno != EINTR) return IsFired();
  }
}

void CancelSignal::Reset() {
  if (m_fd >= 0) {
    uint64_t value = 0;
    while (read(m_fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
  }
  m_fired.store(false, std::memory_order_release);
}

}  // namespace platform
