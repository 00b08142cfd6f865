// A small array of fixed-size elements with 16-bit counts, for per-tile records and buffer
// pools. Fixed mode allocates room for exactly grow-step elements on first use and refuses
// more; growable mode grows by the grow step, stopping at 65535 elements (sizes are 16-bit)
// rather than wrapping. Failures (no memory, an element past the sizes) are
// null results with the contents unchanged.
#pragma once

#include <cstdint>

namespace relief3d {

class SmallArray {
 public:
  static constexpr uint32_t kMaxSetIndex = 32766;

  SmallArray() = default;
  SmallArray(uint16_t elementSize, uint16_t growStep, bool growable) {
    Init(elementSize, growStep, growable);
  }
  ~SmallArray() { Free(); }
  SmallArray(const SmallArray&) = delete;
  SmallArray& operator=(const SmallArray&) = delete;

  void Init(uint16_t elementSize, uint16_t growStep, bool growable);
  // The new element, copied from data or zeroed; *index gets its place.
  void* Append(const void* data, uint16_t* index = nullptr);
  // Writes element index (data or, when null, leaves it as it is), growing as needed; the count
  // becomes at least index + 1. Null when index passes kMaxSetIndex.
  void* SetAt(uint32_t index, const void* data);
  void* Get(uint32_t index) const;
  // Null when empty.
  void* Last(uint16_t* index = nullptr) const;
  void* Data(uint16_t* count = nullptr) const;
  void Free();

  uint16_t Count() const { return m_count; }
  // Elements the block has room for.
  uint32_t Capacity() const;

 private:
  bool Reserve(uint32_t elements);

  uint16_t m_elementSize = 0;
  uint16_t m_count = 0;
  uint16_t m_growStep = 0;  // the fixed size in fixed mode
  uint16_t m_allocated = 0;
  uint32_t m_growable = 0;
  void* m_data = nullptr;
};

}  // namespace relief3d
