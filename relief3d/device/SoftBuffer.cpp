/*
 * Software buffers backed by plain byte vectors, zero-filled when built. Each buffer holds a
 * ledger reference for its lifetime and refunds its byte count to its pool when destroyed. Lock
 * exposes one range at a time until Unlock.
 */
#include "relief3d/device/SoftBuffer.h"

#include "relief3d/device/AdapterProfile.h"
#include "relief3d/device/PoolLedger.h"

namespace relief3d::device {

SoftBuffer::SoftBuffer(uint32_t bytes, uint32_t format, PoolLedger* ledger, uint32_t pool)
    : m_bytes(bytes, 0), m_format(format), m_ledger(ledger), m_pool(pool) {
  m_ledger->AddRef();
}

SoftBuffer::~SoftBuffer() {
  m_ledger->Refund(m_pool, m_bytes.size());
  m_ledger->Release();
}

Result SoftBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t /*flags*/) {
  if (data == nullptr || m_locked || offset > m_bytes.size() ||
      DeviceTestHook::Fails(DeviceCall::kLockBuffer)) {
    return kErrInvalidCall;
  }
  if (size == 0) size = static_cast<uint32_t>(m_bytes.size()) - offset;
  // Offset was checked against the size first, so this subtraction cannot wrap. With size 0,
  // offset 40 of a 100-byte buffer locks the last 60 bytes.
  if (size > m_bytes.size() - offset) return kErrInvalidCall;
  m_locked = true;
  *data = m_bytes.data() + offset;
  return kOk;
}

Result SoftBuffer::Unlock() {
  if (!m_locked) return kErrInvalidCall;
  m_locked = false;
  return kOk;
}

uint32_t VertexStride(uint32_t formatCode) {
  if ((formatCode & ~(kVertexNormal | kVertexDiffuse | kVertexTex1)) != 0) return 0;
  // Position alone is 12 bytes; with all three flags set the stride is 12 + 12 + 4 + 8 = 36.
  uint32_t stride = 12;
  if (formatCode & kVertexNormal) stride += 12;
  if (formatCode & kVertexDiffuse) stride += 4;
  if (formatCode & kVertexTex1) stride += 8;
  return stride;
}

}  // namespace relief3d::device
