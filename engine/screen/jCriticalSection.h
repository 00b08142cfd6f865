// One of the engine context's critical sections: a lock a thread may enter again while it holds
// it, and must leave as often as it entered. Leaving a section the calling thread does not hold
// is refused (false) instead of corrupting the lock, so a caller's unbalanced unlock shows up as
// a failed call rather than as a lock another thread silently loses.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/Sync.h"

class jCriticalSection {
 public:
  jCriticalSection() = default;
  jCriticalSection(const jCriticalSection&) = delete;
  jCriticalSection& operator=(const jCriticalSection&) = delete;

  // Blocks until the section is free or already held by this thread.
  void Enter();
  // Enters when the section is free or already held by this thread; false (not entered) when
  // another thread holds it.
  bool TryEnter();
  // False (nothing changed) when the calling thread does not hold the section.
  bool Leave();
  // True when the calling thread holds the section.
  bool HeldByMe() const;
  // How often the holder has entered it; meaningful to the holder only.
  int32_t Depth() const { return m_depth; }

 private:
  platform::RecursiveLock m_mutex;
  std::atomic<std::thread::id> m_owner{};
  int32_t m_depth = 0;  // written by the holder only
};
