// A small disk for one scope: the process may not make any file larger than a given size
// (RLIMIT_FSIZE), with the signal that would end it ignored, so that a write, a truncate or a
// space reservation past the limit fails with EFBIG as on a full disk. Restores both when it ends.
// Needs no privilege, unlike a loop-mounted image.
#pragma once

#include <cstdint>

namespace testsupport {

class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(uint64_t maxBytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  bool Active() const { return m_active; }

 private:
  bool m_active = false;
  uint64_t m_oldSoft = 0;
  void (*m_oldHandler)(int) = nullptr;
};

}  // namespace testsupport
