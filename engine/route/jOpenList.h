// The open list of the route search: a binary min-heap of directions keyed by (cost, insertion
// order). An entry is never removed when its direction's cost improves; the search pushes the
// direction again and skips the stale entry when it comes off. Ordering by insertion number
// among equal costs makes directions of equal cost leave first in, first out; as insertion
// numbers are unique, no two entries compare equal, so the order in which entries leave does
// not depend on how the heap is laid out.
//
// Two forms with one interface:
//  - jOpenList takes any costs: 16-byte entries of the whole cost, the insertion number and the
//    direction.
//  - jNarrowOpenList serves a search whose open costs never lie kMaxCostSpread or more apart
//    and come off in rising order, as a search's do when no single step costs that much: the
//    key is the cost's low 32 bits above the insertion number in one 64-bit word, compared by
//    the sign of their difference, and each direction is kept once, by insertion number, out of
//    the heap. Every level of the heap then costs one 8-byte load and one subtraction, and
//    twice as many keys share the cache; Pop rebuilds the whole cost from the last one popped.
// Each list's arrays are engine heap blocks, kept and reused until the list is destroyed, so
// running out of memory is a false result rather than an exception. Push and Pop are inline: the
// search calls them once per direction it reaches and settles. Pop sends the hole down to a
// leaf along the smaller children (one comparison a level, without branches: which child is
// smaller is a coin toss to the processor's predictor), then lets the last entry rise from there;
// it belongs near the bottom, so it rarely rises far.
#pragma once

#include <cstdint>

class jOpenList {
 public:
  struct Entry {
    uint64_t cost;
    uint32_t order;  // insertion number since the last Clear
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
  // False when the block cannot grow or the insertion numbers ran out (the list is unchanged).
  bool Push(uint64_t cost, uint32_t direction) {
    if ((m_size == m_capacity && !Grow()) || m_nextOrder == kNoMoreOrders) return false;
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
  // The entry of smallest (cost, order); the list must not be empty.
  Entry Pop() {
    const Entry top = m_entries[0];
    const uint32_t size = --m_size;
    if (size == 0) return top;
    const Entry last = m_entries[size];
    uint32_t hole = 0;
    uint32_t child = 1;
    while (child + 1 < size) {
      child += Before(m_entries[child + 1], m_entries[child]) ? 1u : 0u;
      m_entries[hole] = m_entries[child];
      hole = child;
      child = 2 * hole + 1;
    }
    if (child < size) {
      m_entries[hole] = m_entries[child];
      hole = child;
    }
    while (hole > 0) {
      const uint32_t parent = (hole - 1) / 2;
      if (!Before(last, m_entries[parent])) break;
      m_entries[hole] = m_entries[parent];
      hole = parent;
    }
    m_entries[hole] = last;
    return top;
  }

  // The entry Pop would return next; the list must not be empty.
  const Entry& Top() const { return m_entries[0]; }
  uint32_t TopDirection() const { return m_entries[0].direction; }
  // The direction of the entry at heap position index (below Size()).
  uint32_t DirectionAt(uint32_t index) const { return m_entries[index].direction; }
  bool Empty() const { return m_size == 0; }
  uint32_t Size() const { return m_size; }

 private:
  static constexpr uint32_t kNoMoreOrders = 0xFFFFFFFFu;

  static bool Before(const Entry& a, const Entry& b) {
    return (a.cost < b.cost) | ((a.cost == b.cost) & (a.order < b.order));
  }
  // Doubles the block (or makes the first one); false when it cannot.
  bool Grow();

  Entry* m_entries = nullptr;
  uint32_t m_size = 0;
  uint32_t m_capacity = 0;
  uint32_t m_nextOrder = 0;
};

class jNarrowOpenList {
 public:
  using Entry = jOpenList::Entry;
  // Open costs must stay below this far apart: then the difference of two keys, read as a
  // signed 64-bit number, has the sign of their (cost, order) comparison.
  static constexpr uint64_t kMaxCostSpread = uint64_t{1} << 31;

  jNarrowOpenList() = default;
  ~jNarrowOpenList();
  jNarrowOpenList(const jNarrowOpenList&) = delete;
  jNarrowOpenList& operator=(const jNarrowOpenList&) = delete;

  // Empties the list, restarts the insertion numbers and the costs from 0; keeps the blocks.
  void Clear() {
    m_size = 0;
    m_nextOrder = 0;
    m_lastCost = 0;
  }
  // Makes room for at least capacity entries and as many insertions: false when a block
  // cannot grow.
  bool Reserve(uint32_t capacity);
  // cost must be at least that of the last entry popped since Clear (0 before the first), and
  // less than kMaxCostSpread above it. False when a block cannot grow (the list is unchanged).
  bool Push(uint64_t cost, uint32_t direction) {
    if ((m_size == m_capacity || m_nextOrder == m_orderCapacity) && !Grow()) return false;
    const uint32_t order = m_nextOrder++;
    m_directionOf[order] = direction;
    const uint64_t key = (cost << 32) | order;
    uint32_t hole = m_size++;
    while (hole > 0) {
      const uint32_t parent = (hole - 1) / 2;
      if (!Before(key, m_keys[parent])) break;
      m_keys[hole] = m_keys[parent];
      hole = parent;
    }
    m_keys[hole] = key;
    return true;
  }
  // The entry of smallest (cost, order); the list must not be empty.
  Entry Pop() {
    const uint64_t topKey = m_keys[0];
    const uint32_t size = --m_size;
    if (size > 0) {
      const uint64_t lastKey = m_keys[size];
      uint32_t hole = 0;
      uint32_t child = 1;
      while (child + 1 < size) {
        child += Before(m_keys[child + 1], m_keys[child]) ? 1u : 0u;
        m_keys[hole] = m_keys[child];
        hole = child;
        child = 2 * hole + 1;
      }
      if (child < size) {
        m_keys[hole] = m_keys[child];
        hole = child;
      }
      while (hole > 0) {
        const uint32_t parent = (hole - 1) / 2;
        if (!Before(lastKey, m_keys[parent])) break;
        m_keys[hole] = m_keys[parent];
        hole = parent;
      }
      m_keys[hole] = lastKey;
    }
    // The cost lies less than 2^32 above the last one: its low 32 bits tell how far.
    const auto low = static_cast<uint32_t>(topKey >> 32);
    m_lastCost += static_cast<uint32_t>(low - static_cast<uint32_t>(m_lastCost));
    const auto order = static_cast<uint32_t>(topKey);
    return Entry{m_lastCost, order, m_directionOf[order]};
  }

  uint32_t TopDirection() const { return m_directionOf[static_cast<uint32_t>(m_keys[0])]; }
  // The direction of the entry at heap position index (below Size()).
  uint32_t DirectionAt(uint32_t index) const {
    return m_directionOf[static_cast<uint32_t>(m_keys[index])];
  }
  bool Empty() const { return m_size == 0; }
  uint32_t Size() const { return m_size; }

 private:
  static bool Before(uint64_t a, uint64_t b) { return static_cast<int64_t>(a - b) < 0; }
  // Doubles whichever block is full; false when it cannot.
  bool Grow();

  uint64_t* m_keys = nullptr;          // the heap: cost's low 32 bits, then insertion number
  uint32_t* m_directionOf = nullptr;   // by insertion number; written once, read when popped
  uint32_t m_size = 0;
  uint32_t m_capacity = 0;             // of m_keys
  uint32_t m_orderCapacity = 0;        // of m_directionOf: insertions until the next Clear
  uint32_t m_nextOrder = 0;
  uint64_t m_lastCost = 0;             // of the entry popped last
};
