// The open list of the route search: a binary min-heap of (cost, insertion order, direction)
// entries. An entry is never removed when its direction's cost improves; the search pushes the
// direction again and skips the stale entry when it comes off. Ordering by insertion number
// among equal costs makes directions of equal cost leave first in, first out.
//
// The entry array is an engine heap block, so running out of memory is a false result rather
// than an exception.
#pragma once

#include <cstdint>

class jOpenList {
 public:
  struct Entry {
    uint64_t cost;
    uint32_t order;  // insertion number within one search
    uint32_t direction;
  };

  jOpenList() = default;
  ~jOpenList();
  jOpenList(const jOpenList&) = delete;
  jOpenList& operator=(const jOpenList&) = delete;

  // Empties the list and restarts the insertion numbers; keeps the block.
  void Clear() {
    m_size = 0;
    m_nextOrder = 0;
  }
  // Makes room for at least capacity entries: false when the block cannot grow.
  bool Reserve(uint32_t capacity);
  // False when the block cannot grow (the list is unchanged).
  bool Push(uint64_t cost, uint32_t direction);
  // The entry of smallest (cost, order); the list must not be empty.
  Entry Pop();

  // The entry Pop would return next; the list must not be empty.
  const Entry& Top() const { return m_entries[0]; }
  bool Empty() const { return m_size == 0; }
  uint32_t Size() const { return m_size; }

 private:
  static bool Before(const Entry& a, const Entry& b) {
    return a.cost < b.cost || (a.cost == b.cost && a.order < b.order);
  }

  Entry* m_entries = nullptr;
  uint32_t m_size = 0;
  uint32_t m_capacity = 0;
  uint32_t m_nextOrder = 0;
};
