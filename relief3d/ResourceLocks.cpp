/*
 * Each guard tracks the single object it has locked, so Lock first releases what it holds and a
 * failed lock leaves the guard empty; the buffer guard returns its held pointer for a repeated
 * range instead of locking twice.
 */
#include "relief3d/ResourceLocks.h"

namespace relief3d {

void* CBufferLock::Lock(device::SoftBuffer* buffer, uint32_t offset, uint32_t size,
                        uint32_t flags) {
  if (buffer != nullptr && buffer == m_buffer && offset == m_offset && size == m_size) {
    return m_data;
  }
  Unlock();
  if (buffer == nullptr) return nullptr;
  void* data = nullptr;
  if (device::Failed(buffer->Lock(offset, size, &data, flags)) || data == nullptr) {
    return nullptr;
  }
  m_buffer = buffer;
  m_data = data;
  m_offset = offset;
  m_size = size;
  return data;
}

void CBufferLock::Unlock() {
  if (m_buffer != nullptr) m_buffer->Unlock();
  // Offset and size are kept, but with no buffer held they cannot match again, because the reuse
  // test needs a non-null buffer.
  m_buffer = nullptr;
  m_data = nullptr;
}

bool CSurfaceLock::Lock(device::SoftSurface* surface, uint32_t flags) {
  Unlock();
  if (surface == nullptr) return false;
  device::LockedRect locked;
  if (device::Failed(surface->LockRect(&locked, nullptr, flags))) return false;
  // The surface is recorded before the bits check so that the Unlock below releases the lock that
  // did succeed.
  m_surface = surface;
  m_locked = locked;
  if (locked.bits == nullptr) {
    Unlock();
    return false;
  }
  return true;
}

void CSurfaceLock::Unlock() {
  if (m_surface != nullptr) m_surface->UnlockRect();
  m_surface = nullptr;
  m_locked = device::LockedRect();
}

}  // namespace relief3d
