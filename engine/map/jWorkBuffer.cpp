/*
 * Allocates the kBytes block on first need and reuses it on later Alloc calls; Set ties the
 * block's life to the switch.
 */
#include "engine/map/jWorkBuffer.h"

#include "engine/core/jAlloc.h"

namespace work_buffer {

constexpr char kAllocName[] = "jDrawContext";

}  // namespace work_buffer

bool jWorkBuffer::Alloc() {
  m_used = 0;
  if (m_data == nullptr)
    m_data = static_cast<uint8_t*>(jAlloc(kBytes, work_buffer::kAllocName, __LINE__));
  return m_data != nullptr;
}

void jWorkBuffer::Free() {
  m_used = 0;
  jFree(m_data, work_buffer::kAllocName, __LINE__);
  m_data = nullptr;
}

void jWorkBuffer::Set(bool on) {
  // The switch is compared as 0 or 1, so a repeated Set does nothing.
  if (static_cast<uint8_t>(on) == m_on) return;
  if (on) {
    m_on = Alloc() ? 1 : 0;
  } else {
    Free();
    m_on = 0;
  }
}
