// The five engine-context locks as the screen level makes them (recursive), for test contexts.
// Each lock counts how often it was entered and how deep it is held, so tests can check that an
// operation took the lock it should; a lock can also be made to refuse, for the failure paths.
#pragma once

#include <array>

#include "platform/Sync.h"

namespace testsupport {

class HeadlessLocks {
 public:
  enum LockId { kMapData, kView, kTrail, kPositionLog, kRoute, kLockCount };

  // flag 1 enters lock id, flag 0 leaves it; 1 when done, 0 when leaving a lock not held or
  // when entering a lock set to refuse.
  int Lock(LockId id, int flag);

  int TimesTaken(LockId id) const { return m_taken[id]; }
  int Depth(LockId id) const { return m_depth[id]; }
  // While set, entering lock id fails (leaving still works).
  void SetRefuse(LockId id, bool refuse) { m_refuse[id] = refuse; }

 private:
  std::array<platform::RecursiveLock, kLockCount> m_locks;
  std::array<int, kLockCount> m_taken{};
  std::array<int, kLockCount> m_depth{};
  std::array<bool, kLockCount> m_refuse{};
};

}  // namespace testsupport
