// Scoped locks of device buffers and surfaces: a guard holds at most one locked object and
// unlocks it when it locks another, on Unlock, and when the guard ends.
#pragma once

#include <cstdint>

#include "relief3d/device/SoftBuffer.h"
#include "relief3d/device/SoftSurface.h"

namespace relief3d {

// For vertex and index buffers alike.
class CBufferLock {
 public:
  CBufferLock() = default;
  ~CBufferLock() { Unlock(); }
  CBufferLock(const CBufferLock&) = delete;
  CBufferLock& operator=(const CBufferLock&) = delete;

  // The data of the range, or null. The same range of the buffer already held gives the held
  // pointer again; another range or buffer is locked afresh.
  void* Lock(device::SoftBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags);
  void Unlock();
  void* Data() const { return m_data; }

 private:
  void* m_data = nullptr;
  device::SoftBuffer* m_buffer = nullptr;
  uint32_t m_offset = 0;
  uint32_t m_size = 0;
};

using CVertexBufferLock = CBufferLock;
using CIndexBufferLock = CBufferLock;

class CSurfaceLock {
 public:
  CSurfaceLock() = default;
  ~CSurfaceLock() { Unlock(); }
  CSurfaceLock(const CSurfaceLock&) = delete;
  CSurfaceLock& operator=(const CSurfaceLock&) = delete;

  // The whole surface; true when locked with a bits pointer.
  bool Lock(device::SoftSurface* surface, uint32_t flags);
  void Unlock();
  int32_t Pitch() const { return m_locked.pitch; }
  void* Bits() const { return m_locked.bits; }

 private:
  device::LockedRect m_locked;
  device::SoftSurface* m_surface = nullptr;
};

}  // namespace relief3d
