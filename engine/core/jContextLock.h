// Holds one of the engine context's locks for a scope:
//   jContextLock lock(context, &jContext::LockView);
//   if (!lock.Held()) return ...;
// The lock is left when the object goes out of scope. Take several in the program's lock
// order: drawing lock -> view -> map table -> route -> trail -> position log.
#pragma once

#include "engine/core/jContext.h"

class jContextLock {
 public:
  using LockOperation = int (jContext::*)(int flag);

  jContextLock(jContext& context, LockOperation lock)
      : m_context(context), m_lock(lock), m_held((context.*lock)(1) != 0) {}
  // Takes over a lock the caller has taken already (held) or failed to take.
  jContextLock(jContext& context, LockOperation lock, bool held)
      : m_context(context), m_lock(lock), m_held(held) {}
  ~jContextLock() {
    if (m_held) (m_context.*m_lock)(0);
  }
  jContextLock(const jContextLock&) = delete;
  jContextLock& operator=(const jContextLock&) = delete;

  bool Held() const { return m_held; }

 private:
  jContext& m_context;
  LockOperation m_lock;
  bool m_held;
};
