/*
 * Grows the heap blocks of both open lists. Capacities start at 1024 entries and double up to a
 * cap. Each block is resized with jRealloc, and on failure the old block is kept with its recorded
 * capacity, so a false result leaves the list usable. jNarrowOpenList grows its key heap and its
 * direction-by-insertion array separately, because the heap fills with m_size (which Pop lowers)
 * while the array fills with m_nextOrder, which only Clear resets.
 */
#include "engine/route/jOpenList.h"

#include "engine/core/jAlloc.h"

namespace {

// Entries of a fresh block; the block then doubles.
constexpr uint32_t kInitialCapacity = 1024;
// The largest count whose byte size still fits the uint32_t that jRealloc takes, for 16-byte
// entries 268435455. The same cap serves the 8- and 4-byte narrow blocks, so their sizes fit too.
constexpr uint32_t kMaxCapacity = 0xFFFFFFFFu / sizeof(jOpenList::Entry);

// The capacity after capacity: doubled, capped; equal to it when it cannot grow.
uint32_t NextCapacity(uint32_t capacity) {
  if (capacity == 0) return kInitialCapacity;
  // For example, 1024 gives 2048. From half the cap upward it jumps straight to the cap, and at
  // the cap it returns the cap itself, which both Grow methods read as "cannot grow".
  return capacity >= kMaxCapacity / 2 ? kMaxCapacity : capacity * 2;
}

// Grows one engine block to capacity elements of size bytes; false (block kept) when it cannot.
template <typename T>
bool GrowBlock(T*& block, uint32_t capacity) {
  // capacity never exceeds kMaxCapacity here, because Reserve checks it and NextCapacity caps it,
  // so the product cannot wrap.
  void* grown = jRealloc(block, capacity * static_cast<uint32_t>(sizeof(T)), __FILE__, __LINE__);
  if (grown == nullptr) return false;
  block = static_cast<T*>(grown);
  return true;
}

}  // namespace

jOpenList::~jOpenList() { jFree(m_entries, __FILE__, __LINE__); }

bool jOpenList::Reserve(uint32_t capacity) {
  if (capacity <= m_capacity) return true;
  if (capacity > kMaxCapacity || !GrowBlock(m_entries, capacity)) return false;
  m_capacity = capacity;
  return true;
}

bool jOpenList::Grow() {
  const uint32_t capacity = NextCapacity(m_capacity);
  // Equal capacities mean the cap was reached, which is a failure rather than a no-op.
  return capacity != m_capacity && Reserve(capacity);
}

jNarrowOpenList::~jNarrowOpenList() {
  jFree(m_keys, __FILE__, __LINE__);
  jFree(m_directionOf, __FILE__, __LINE__);
}

bool jNarrowOpenList::Reserve(uint32_t capacity) {
  // A failure on the second block after the first grew leaves the first block's larger capacity
  // recorded, which keeps the list consistent.
  if (capacity > kMaxCapacity) return false;
  if (capacity > m_capacity) {
    if (!GrowBlock(m_keys, capacity)) return false;
    m_capacity = capacity;
  }
  if (capacity > m_orderCapacity) {
    if (!GrowBlock(m_directionOf, capacity)) return false;
    m_orderCapacity = capacity;
  }
  return true;
}

bool jNarrowOpenList::Grow() {
  // Push calls Grow when either block is full, so each is checked against its own fill count and
  // only the full one doubles.
  if (m_size == m_capacity) {
    const uint32_t capacity = NextCapacity(m_capacity);
    if (capacity == m_capacity || !GrowBlock(m_keys, capacity)) return false;
    m_capacity = capacity;
  }
  if (m_nextOrder == m_orderCapacity) {
    const uint32_t capacity = NextCapacity(m_orderCapacity);
    if (capacity == m_orderCapacity || !GrowBlock(m_directionOf, capacity)) return false;
    m_orderCapacity = capacity;
  }
  return true;
}
