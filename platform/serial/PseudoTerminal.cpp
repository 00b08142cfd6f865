/*
 * Opens a pseudo-terminal pair and moves bytes through its master descriptor. Open sets up the
 * master completely before storing it, so a failure at any step closes that descriptor and leaves
 * the object closed. Write and Read loop over the non-blocking master and poll only while the
 * PollDeadline has time left. HoldSlaveOpen keeps a slave descriptor so that PendingInput can
 * count unread bytes through it, and Close releases that held slave before the master.
 */
#include "platform/serial/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/PollDeadline.h"

namespace platform {
namespace {

// ptsname_r wants room for the whole path; /dev/pts/ names are short.
constexpr size_t kMaxSlavePathLength = 128;

}  // namespace

PseudoTerminal::~PseudoTerminal() { Close(); }

bool PseudoTerminal::Open(LineMode mode) {
  // Reopening first drops the previous pair and any held slave, so their descriptors do not leak.
  Close();
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  char name[kMaxSlavePathLength] = {};
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    close(master);
    return false;
  }
  // Terminal settings made on the master apply to the slave side of the pair.
  if (mode == LineMode::kRaw) {
    termios settings{};
    if (tcgetattr(master, &settings) != 0) {
      close(master);
      return false;
    }
    cfmakeraw(&settings);
    if (tcsetattr(master, TCSANOW, &settings) != 0) {
      close(master);
      return false;
    }
  }
  // A non-blocking master makes read and write return EAGAIN instead of blocking, so Write and
  // Read can bound their waits with poll.
  const int flags = fcntl(master, F_GETFL);
  if (flags < 0 || fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) {
    close(master);
    return false;
  }
  m_master = master;
  m_slavePath = name;
  return true;
}

bool PseudoTerminal::HoldSlaveOpen() {
  if (m_master < 0) return false;
  // A repeated call keeps the descriptor already held rather than opening a second one.
  if (m_heldSlave >= 0) return true;
  m_heldSlave = open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  return m_heldSlave >= 0;
}

long PseudoTerminal::PendingInput() const {
  if (m_heldSlave < 0) return -1;
  int pending = 0;
  if (ioctl(m_heldSlave, FIONREAD, &pending) != 0) return -1;
  return pending;
}

long PseudoTerminal::Write(const void* data, size_t size, uint32_t timeoutMs) {
  if (m_master < 0) return -1;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const PollDeadline deadline(timeoutMs);
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(m_master, bytes + written, size - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A hard error after part of the data went out reports that partial count; -1 comes only when
    // nothing was written.
    if (n < 0 && errno != EAGAIN) return written > 0 ? static_cast<long>(written) : -1;
    const int waitMs = deadline.RemainingMs();
    // With timeoutMs 0, the first EAGAIN returns whatever was written so far without polling.
    if (waitMs == 0) break;
    pollfd fd{m_master, POLLOUT, 0};
    if (poll(&fd, 1, waitMs) < 0 && errno != EINTR) break;
  }
  return static_cast<long>(written);
}

long PseudoTerminal::Read(void* buffer, size_t capacity, uint32_t timeoutMs) {
  if (m_master < 0) return -1;
  const PollDeadline deadline(timeoutMs);
  for (;;) {
    const ssize_t n = read(m_master, buffer, capacity);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return -1;  // EIO: no slave descriptor is open
    const int waitMs = deadline.RemainingMs();
    if (waitMs == 0) return 0;
    pollfd fd{m_master, POLLIN, 0};
    const int ready = poll(&fd, 1, waitMs);
    if (ready < 0 && errno != EINTR) return -1;
    if (ready == 0) return 0;
    // Woken without input but with a hang-up or error means the slave side is gone; otherwise the
    // loop reads again.
    if ((fd.revents & POLLIN) == 0 && (fd.revents & (POLLHUP | POLLERR)) != 0) return -1;
  }
}

void PseudoTerminal::Close() {
  if (m_heldSlave >= 0) {
    close(m_heldSlave);
    m_heldSlave = -1;
  }
  if (m_master >= 0) {
    close(m_master);
    m_master = -1;
  }
  m_slavePath.clear();
}

}  // namespace platform
