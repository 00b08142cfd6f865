// The drawing level's working buffer: one 4096-byte engine block (the label pass keeps its list
// of placed labels in it) with its used length and a switch. The buffer exists exactly while
// the switch is on, unless it was allocated or freed directly.
#pragma once

#include <cstdint>

class jWorkBuffer {
 public:
  static constexpr uint32_t kBytes = 4096;

  jWorkBuffer() = default;
  ~jWorkBuffer() { Free(); }
  jWorkBuffer(const jWorkBuffer&) = delete;
  jWorkBuffer& operator=(const jWorkBuffer&) = delete;

  // Empties the buffer, allocating it when there is none; true when it exists.
  bool Alloc();
  // Empties and frees the buffer.
  void Free();
  // Turns the buffer on (allocating it; the switch then says whether that worked) or off
  // (freeing it); nothing when the switch already says so.
  void Set(bool on);

  uint8_t* Data() const { return m_data; }
  uint32_t Used() const { return m_used; }
  void SetUsed(uint32_t used) { m_used = used <= kBytes ? used : kBytes; }
  bool IsOn() const { return m_on != 0; }

 private:
  uint8_t* m_data = nullptr;  // engine block of kBytes, or null
  uint32_t m_used = 0;
  uint8_t m_on = 0;
};
