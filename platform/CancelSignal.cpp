#include "platform/CancelSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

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

void CancelSignal::Reset() {
  if (m_fd >= 0) {
    uint64_t value = 0;
    while (read(m_fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
  }
  m_fired.store(false, std::memory_order_release);
}

}  // namespace platform
