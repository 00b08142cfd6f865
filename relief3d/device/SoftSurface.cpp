/*
 * Implements the 16-bit software surfaces and the textures built from them. A surface with no
 * container holds a reference on its pool ledger and refunds its own bytes when destroyed. The
 * levels a texture creates get no ledger and forward AddRef and Release to the texture, which
 * refunds their summed bytes once. A lock hands out the pixel buffer itself and only flags the
 * surface until UnlockRect.
 */
#include "relief3d/device/SoftSurface.h"

#include "relief3d/device/AdapterProfile.h"
#include "relief3d/device/PoolLedger.h"

namespace relief3d::device {

SoftSurface::SoftSurface(uint32_t width, uint32_t height, uint32_t format, bool lockable,
                         DeviceObject* container, PoolLedger* ledger, uint32_t pool)
    : m_width(width),
      m_height(height),
      m_format(format),
      m_lockable(lockable),
      m_container(container),
      m_ledger(container == nullptr ? ledger : nullptr),
      m_pool(pool),
      m_pixels(static_cast<size_t>(width) * height, 0) {
  if (m_ledger != nullptr) m_ledger->AddRef();
}

SoftSurface::~SoftSurface() {
  if (m_ledger != nullptr) {
    m_ledger->Refund(m_pool, Bytes());
    m_ledger->Release();
  }
}

uint32_t SoftSurface::AddRef() {
  return m_container != nullptr ? m_container->AddRef() : DeviceObject::AddRef();
}

uint32_t SoftSurface::Release() {
  return m_container != nullptr ? m_container->Release() : DeviceObject::Release();
}

Result SoftSurface::LockRect(LockedRect* locked, const void* rect, uint32_t /*flags*/) {
  if (locked == nullptr || rect != nullptr || !m_lockable || m_locked ||
      DeviceTestHook::Fails(DeviceCall::kLockRect)) {
    return kErrInvalidCall;
  }
  m_locked = true;
  // A nonzero test-hook pitch narrower than the real row of width × 2 bytes replaces it. For
  // example, width 100 gives a pitch of 200, and a hook value of 160 turns it into 160.
  const uint32_t narrower = DeviceTestHook::Current().lockPitchBytes;
  locked->pitch = static_cast<int32_t>(narrower != 0 && narrower < m_width * 2 ? narrower
                                                                              : m_width * 2);
  locked->bits = m_pixels.data();
  return kOk;
}

Result SoftSurface::UnlockRect() {
  if (!m_locked) return kErrInvalidCall;
  m_locked = false;
  return kOk;
}

SoftTexture::SoftTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t format,
                         PoolLedger* ledger, uint32_t pool)
    : m_format(format), m_ledger(ledger), m_pool(pool) {
  m_ledger->AddRef();
  for (uint32_t i = 0; i < levels; ++i) {
    m_levels.push_back(new SoftSurface(width, height, format, true, this, nullptr, pool));
    m_bytes += m_levels.back()->Bytes();
    // Halving clamps at 1, so a 5 × 3 texture with three levels gets levels of 5 × 3, 2 × 1 and 1
    // × 1.
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
}

SoftTexture::~SoftTexture() {
  for (SoftSurface* level : m_levels) delete level;
  m_ledger->Refund(m_pool, m_bytes);
  m_ledger->Release();
}

Result SoftTexture::GetSurfaceLevel(uint32_t level, SoftSurface** surface) {
  if (surface == nullptr || level >= m_levels.size() ||
      DeviceTestHook::Fails(DeviceCall::kGetSurfaceLevel)) {
    return kErrInvalidCall;
  }
  // The reference taken is the texture's, and the caller's Release on the level gives it back.
  AddRef();
  *surface = m_levels[level];
  return kOk;
}

}  // namespace relief3d::device
