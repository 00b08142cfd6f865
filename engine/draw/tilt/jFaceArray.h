// A growable array of faces for the tilted view's face collector, in one engine block. It
// starts without memory, grows by doubling from its initial capacity through jRealloc and keeps
// its memory from frame to frame; emptying it only sets the count to 0.
//
// Nothing here throws: an index outside the capacity gives null, a count outside 0 .. capacity
// is refused, and a growth that fails leaves the array as it was and answers false, so the
// caller drops the shape it was adding.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/jAlloc.h"


template <typename Item>
class FaceArray {
  static_assert(std::is_trivially_copyable_v<Item>);

 public:
  explicit FaceArray(int32_t initialCapacity) : m_initialCapacity(initialCapacity) {}
  ~FaceArray() { jFree(m_data, "FaceArray", __LINE__); }
  FaceArray(const FaceArray&) = delete;
  FaceArray& operator=(const FaceArray&) = delete;

  // Room for n items; false (nothing changed) when it cannot be had.
  bool Reserve(int64_t n) {
    if (n <= m_capacity) return true;
    int64_t capacity = m_capacity > 0 ? m_capacity : m_initialCapacity;
    if (capacity <= 0) capacity = 1;
    while (capacity < n) capacity *= 2;
    const uint64_t bytes = static_cast<uint64_t>(capacity) * sizeof(Item);
    if (capacity > INT32_MAX || bytes > UINT32_MAX) return false;
    void* grown = jRealloc(m_data, static_cast<uint32_t>(bytes), "FaceArray", __LINE__);
    if (grown == nullptr) return false;
    m_data = static_cast<Item*>(grown);
    m_capacity = static_cast<int32_t>(capacity);
    return true;
  }

  // The item at i for 0 <= i < capacity, else null.
  Item* At(int32_t i) { return i >= 0 && i < m_capacity ? m_data + i : nullptr; }
  const Item* At(int32_t i) const { return i >= 0 && i < m_capacity ? m_data + i : nullptr; }

  // false, count unchanged, unless 0 <= n <= capacity.
  bool SetCount(int32_t n) {
    if (n < 0 || n > m_capacity) return false;
    m_count = n;
    return true;
  }
  // Appends item after reserving room for it; false when there is none.
  bool Append(const Item& item) {
    if (!Reserve(int64_t{m_count} + 1)) return false;
    m_data[m_count] = item;
    return SetCount(m_count + 1);
  }

  int32_t Count() const { return m_count; }
  int32_t Capacity() const { return m_capacity; }
  Item* Data() { return m_data; }
  const Item* Data() const { return m_data; }

 private:
  Item* m_data = nullptr;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
  int32_t m_initialCapacity;
};
