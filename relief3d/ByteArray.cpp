/*
 * Implements the element array: Append is the only method that allocates, growing one block
 * through HeapRealloc, while Resize and SetElementSize free the block before anything else.
 */
#include "relief3d/ByteArray.h"

#include <algorithm>
#include <cstring>

#include "relief3d/Heap.h"

namespace relief3d {

void ByteArray::Init(uint32_t elementSize, uint32_t growStep) {
  Release();
  m_elementSize = elementSize;
  m_growStep = growStep;
}

void* ByteArray::Append(uint32_t n, const void* data, uint32_t* oldLength) {
  if (oldLength) *oldLength = m_length;
  if (m_elementSize == 0) return nullptr;
  // Summed in 64 bits so a length near UINT32_MAX cannot wrap.
  const uint64_t wanted = uint64_t{m_length} + n;
  if (wanted > UINT32_MAX) return nullptr;
  if (wanted > m_allocated) {
    // Length 10, grow step 16: appending 3 allocates 10 + 16 = 26 elements, appending 40 allocates
    // 50.
    const uint64_t allocated = uint64_t{m_length} + std::max(m_growStep, n);
    const uint64_t bytes = allocated * m_elementSize;
    // Sizes are 32-bit: a block that would pass that is refused, never wrapped.
    if (allocated > UINT32_MAX || bytes > UINT32_MAX) return nullptr;
    void* block = HeapRealloc(m_data, static_cast<size_t>(bytes));
    if (!block) return nullptr;
    m_data = static_cast<uint8_t*>(block);
    m_allocated = static_cast<uint32_t>(allocated);
  }
  // With no block yet, appending 0 elements returns null.
  if (!m_data) return nullptr;
  uint8_t* first = m_data + size_t{m_length} * m_elementSize;
  const size_t bytes = size_t{n} * m_elementSize;
  if (data) {
    std::memcpy(first, data, bytes);
  } else if (bytes) {
    std::memset(first, 0, bytes);
  }
  m_length += n;
  return first;
}

void* ByteArray::Resize(uint32_t n, const void* data) {
  Clear();
  return Append(n, data);
}

void ByteArray::SetElementSize(uint32_t elementSize, uint32_t growStep) {
  Clear();
  m_elementSize = elementSize;
  if (m_growStep == 0) m_growStep = growStep;
}

void* ByteArray::Data(uint32_t* length, uint32_t* bytes) const {
  if (length) *length = m_length;
  // Cannot wrap: Append never lets the allocated elements times the element size pass 32 bits.
  if (bytes) *bytes = m_length * m_elementSize;
  return m_data;
}

void* ByteArray::Get(uint32_t index) const {
  if (!m_data || index >= m_length) return nullptr;
  return m_data + size_t{index} * m_elementSize;
}

void ByteArray::Clear() {
  HeapFree(m_data);
  m_data = nullptr;
  m_length = 0;
  m_allocated = 0;
}

void ByteArray::Release() { Clear(); }

}  // namespace relief3d
