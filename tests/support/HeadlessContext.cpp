#include "tests/support/HeadlessContext.h"

#include "platform/Path.h"

namespace testsupport {

std::u16string HeadlessContext::GetModulePath(std::u16string_view fileName) const {
  return platform::ProgramFolder() + std::u16string(fileName);
}

int HeadlessContext::Lock(LockId id, int flag) {
  if (flag != 0) {
    m_locks[id].lock();
    ++m_taken[id];
    ++m_depth[id];
  } else {
    if (m_depth[id] <= 0) return 0;  // leaving a lock that is not held
    --m_depth[id];
    m_locks[id].unlock();
  }
  return 1;
}

}  // namespace testsupport
