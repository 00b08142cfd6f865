#include "tests/support/contexts/HeadlessLocks.h"

namespace testsupport {

int HeadlessLocks::Lock(LockId id, int flag) {
  if (flag != 0) {
    if (m_refuse[id]) return 0;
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
