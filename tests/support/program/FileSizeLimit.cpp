/*
 * The constructor lowers the soft file-size limit and ignores SIGXFSZ. The destructor undoes both,
 * but only when the constructor succeeded.
 */
#include "tests/support/program/FileSizeLimit.h"

#include <sys/resource.h>

#include <csignal>

namespace testsupport {

ScopedFileSizeLimit::ScopedFileSizeLimit(uint64_t maxBytes) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  m_oldSoft = limit.rlim_cur;
  // The soft limit cannot exceed the hard one without privilege, so this case stays inactive.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < maxBytes) return;
  m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = maxBytes;
  m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  if (!m_active) std::signal(SIGXFSZ, m_oldHandler);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  if (!m_active) return;
  rlimit limit{};
  // Re-reading keeps the current hard limit while restoring the old soft one.
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = m_oldSoft;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, m_oldHandler);
}

}  // namespace testsupport
