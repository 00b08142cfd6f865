/*
 * Keeps the owning thread and entry depth beside a recursive lock, so Leave can refuse a thread
 * that does not hold it.
 */
#include "engine/screen/jCriticalSection.h"

void jCriticalSection::Enter() {
  m_mutex.lock();
  m_owner.store(std::this_thread::get_id());
  ++m_depth;
}

bool jCriticalSection::TryEnter() {
  if (!m_mutex.try_lock()) return false;
  m_owner.store(std::this_thread::get_id());
  ++m_depth;
  return true;
}

bool jCriticalSection::Leave() {
  if (!HeldByMe()) return false;
  // The owner clears only on the outermost leave.
  if (--m_depth == 0) m_owner.store(std::thread::id{});
  m_mutex.unlock();
  return true;
}

bool jCriticalSection::HeldByMe() const {
  return m_owner.load() == std::this_thread::get_id();
}
