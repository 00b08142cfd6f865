// A 16-bit surface of the software device: render target, read-back or image surface, or one
// level of a texture. Pixels are held in rows of width × 2 bytes (the pitch). A level surface
// belongs to its texture: its references are the texture's, so a level outlives nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "relief3d/device/DeviceObject.h"
#include "relief3d/device/DeviceTypes.h"

namespace relief3d::device {

class PoolLedger;

class SoftSurface : public DeviceObject {
 public:
  // container: the owning texture, or null for a surface of its own (charged to pool).
  SoftSurface(uint32_t width, uint32_t height, uint32_t format, bool lockable,
              DeviceObject* container, PoolLedger* ledger, uint32_t pool);
  ~SoftSurface() override;

  uint32_t AddRef() override;
  uint32_t Release() override;

  // Whole-surface lock only (rect must be null).
  Result LockRect(LockedRect* locked, const void* rect, uint32_t flags);
  Result UnlockRect();

  uint32_t Width() const { return m_width; }
  uint32_t Height() const { return m_height; }
  uint32_t Format() const { return m_format; }
  uint16_t* Pixels() { return m_pixels.data(); }
  const uint16_t* Pixels() const { return m_pixels.data(); }
  uint64_t Bytes() const { return m_pixels.size() * 2ull; }

 private:
  uint32_t m_width;
  uint32_t m_height;
  uint32_t m_format;
  bool m_lockable;
  bool m_locked = false;
  DeviceObject* m_container;
  PoolLedger* m_ledger;  // held when the surface is its own
  uint32_t m_pool;
  std::vector<uint16_t> m_pixels;
};

class SoftTexture : public DeviceObject {
 public:
  SoftTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t format,
              PoolLedger* ledger, uint32_t pool);
  ~SoftTexture() override;

  uint32_t LevelCount() const { return static_cast<uint32_t>(m_levels.size()); }
  // The level's surface with a new reference (the texture's).
  Result GetSurfaceLevel(uint32_t level, SoftSurface** surface);
  SoftSurface* Level(uint32_t level) const { return m_levels[level]; }
  uint32_t Format() const { return m_format; }
  uint64_t Bytes() const { return m_bytes; }

 private:
  std::vector<SoftSurface*> m_levels;
  uint32_t m_format;
  PoolLedger* m_ledger;
  uint32_t m_pool;
  uint64_t m_bytes = 0;
};

}  // namespace relief3d::device
