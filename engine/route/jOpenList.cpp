#include "engine/route/jOpenList.h"

#include "engine/core/jAlloc.h"

namespace {

// Entries of a fresh block; the block then doubles.
constexpr uint32_t kInitialCapacity = 1024;
constexpr uint32_t kMaxCapacity = 0xFFFFFFFFu / sizeof(jOpenList::Entry);

}  // namespace

jOpenList::~jOpenList() { jFree(m_entries, __FILE__, __LINE__); }

bool jOpenList::Reserve(uint32_t capacity) {
  if (capacity <= m_capacity) return true;
  if (capacity > kMaxCapacity) return false;
  void* grown = jRealloc(m_entries, capacity * static_cast<uint32_t>(sizeof(Entry)), __FILE__,
                         __LINE__);
  if (grown == nullptr) return false;
  m_entries = static_cast<Entry*>(grown);
  m_capacity = capacity;
  return true;
}

bool jOpenList::Push(uint64_t cost, uint32_t direction) {
  if (m_size == m_capacity) {
    uint32_t capacity = m_capacity == 0 ? kInitialCapacity : m_capacity * 2;
    if (capacity < m_capacity || capacity > kMaxCapacity) capacity = kMaxCapacity;
    if (capacity == m_capacity || !Reserve(capacity)) return false;
  }
  const Entry entry{cost, m_nextOrder++, direction};
  uint32_t hole = m_size++;
  while (hole > 0) {
    const uint32_t parent = (hole - 1) / 2;
    if (!Before(entry, m_entries[parent])) break;
    m_entries[hole] = m_entries[parent];
    hole = parent;
  }
  m_entries[hole] = entry;
  return true;
}

jOpenList::Entry jOpenList::Pop() {
  const Entry top = m_entries[0];
  const Entry last = m_entries[--m_size];
  uint32_t hole = 0;
  for (;;) {
    uint32_t child = 2 * hole + 1;
    if (child >= m_size) break;
    if (child + 1 < m_size && Before(m_entries[child + 1], m_entries[child])) ++child;
    if (!Before(m_entries[child], last)) break;
    m_entries[hole] = m_entries[child];
    hole = child;
  }
  if (m_size > 0) m_entries[hole] = last;
  return top;
}
