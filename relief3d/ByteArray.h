// A growable array of fixed-size elements on the run-time heap, sized in elements. It grows by
// at least its grow step at a time and reports every failure (no memory, a size past 32 bits) by
// a null result, leaving its contents as they were. The zero state is a valid empty array, so
// arrays of records that hold a ByteArray can start from zeroed memory.
#pragma once

#include <cstdint>

namespace relief3d {

class ByteArray {
 public:
  ByteArray() = default;
  ByteArray(uint32_t elementSize, uint32_t growStep) { Init(elementSize, growStep); }
  ~ByteArray() { Release(); }
  ByteArray(const ByteArray&) = delete;
  ByteArray& operator=(const ByteArray&) = delete;

  // Empty, no memory.
  void Init(uint32_t elementSize, uint32_t growStep);
  // Adds n elements copied from data, or zero-filled when data is null. Returns the first new
  // element, or null (array unchanged) on failure; *oldLength gets the length before.
  void* Append(uint32_t n, const void* data, uint32_t* oldLength = nullptr);
  // Clear, then Append.
  void* Resize(uint32_t n, const void* data);
  // Clear; the grow step is taken only when none was set.
  void SetElementSize(uint32_t elementSize, uint32_t growStep);
  void* Data(uint32_t* length = nullptr, uint32_t* bytes = nullptr) const;
  // Null when index is past the end.
  void* Get(uint32_t index) const;
  void Clear();
  void Release();

  uint32_t Length() const { return m_length; }
  uint32_t Allocated() const { return m_allocated; }
  uint32_t ElementSize() const { return m_elementSize; }

 private:
  uint32_t m_elementSize = 0;
  uint32_t m_growStep = 0;
  uint8_t* m_data = nullptr;
  uint32_t m_length = 0;     // elements in use
  uint32_t m_allocated = 0;  // elements allocated
};

}  // namespace relief3d
