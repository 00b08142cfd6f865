/*
 * A 16-bit-counted array whose storage is one heap block. Init frees any old block and sets the
 * mode. Reserve grows the block and zeroes the new part for Append and SetAt, while Get, Last and
 * Data read it without allocating. The count only rises until Free, which also runs from Init and
 * the destructor.
 */
#include "relief3d/SmallArray.h"

#include <algorithm>
#include <cstring>

#include "relief3d/Heap.h"

namespace relief3d {

void SmallArray::Init(uint16_t elementSize, uint16_t growStep, bool growable) {
  Free();
  m_elementSize = elementSize;
  m_growStep = growStep;
  m_growable = growable ? 1 : 0;
}

uint32_t SmallArray::Capacity() const {
  if (m_growable) return m_allocated;
  // Fixed mode reports no room until its single block exists, and then exactly the grow step.
  return m_data ? m_growStep : 0;
}

// Makes room for at least `elements`, zero-filling what is new. Fixed mode has one block of
// grow-step elements and nothing beyond it.
bool SmallArray::Reserve(uint32_t elements) {
  if (m_elementSize == 0) return false;
  if (!m_growable) {
    if (elements > m_growStep) return false;
    if (!m_data) m_data = HeapAllocZeroed(size_t{m_growStep} * m_elementSize);
    return m_data != nullptr;
  }
  if (elements <= m_allocated) return true;
  // Past 65535 the size would no longer fit m_allocated.
  if (elements > UINT16_MAX) return false;
  void* block = HeapRealloc(m_data, size_t{elements} * m_elementSize);
  if (!block) return false;
  // Realloc keeps the old elements and only the part past the old room is zeroed, so growing 4
  // elements to 12 clears elements 4 to 11.
  std::memset(static_cast<uint8_t*>(block) + size_t{m_allocated} * m_elementSize, 0,
              size_t{elements - m_allocated} * m_elementSize);
  m_data = block;
  m_allocated = static_cast<uint16_t>(elements);
  return true;
}

void* SmallArray::Append(const void* data, uint16_t* index) {
  if (m_count == UINT16_MAX) return nullptr;
  if (m_growable) {
    if (m_count >= m_allocated &&
        !Reserve(std::min<uint32_t>(uint32_t{m_allocated} + m_growStep, UINT16_MAX))) {
      return nullptr;
    }
  } else if (m_count >= m_growStep || !Reserve(m_growStep)) {
    return nullptr;
  }
  uint8_t* element = static_cast<uint8_t*>(m_data) + size_t{m_count} * m_elementSize;
  if (data) {
    std::memcpy(element, data, m_elementSize);
  } else {
    std::memset(element, 0, m_elementSize);
  }
  if (index) *index = m_count;
  ++m_count;
  return element;
}

void* SmallArray::SetAt(uint32_t index, const void* data) {
  if (index > kMaxSetIndex) return nullptr;
  if (!m_growable && index >= m_growStep) return nullptr;
  if (index >= Capacity()) {
    // 16-bit sizes: the growth stops at 65535 elements rather than wrapping.
    const uint32_t wanted =
        m_growable ? std::min<uint32_t>(index + m_growStep, UINT16_MAX) : m_growStep;
    if (!Reserve(wanted)) return nullptr;
  }
  uint8_t* element = static_cast<uint8_t*>(m_data) + size_t{index} * m_elementSize;
  if (data) std::memcpy(element, data, m_elementSize);
  if (index >= m_count) m_count = static_cast<uint16_t>(index + 1);
  return element;
}

void* SmallArray::Get(uint32_t index) const {
  if (index >= m_count) return nullptr;
  return static_cast<uint8_t*>(m_data) + size_t{index} * m_elementSize;
}

void* SmallArray::Last(uint16_t* index) const {
  if (m_count == 0) return nullptr;
  if (index) *index = static_cast<uint16_t>(m_count - 1);
  return Get(m_count - 1u);
}

void* SmallArray::Data(uint16_t* count) const {
  if (count) *count = m_count;
  return m_data;
}

void SmallArray::Free() {
  HeapFree(m_data);
  m_data = nullptr;
  m_count = 0;
  m_allocated = 0;
}

}  // namespace relief3d
