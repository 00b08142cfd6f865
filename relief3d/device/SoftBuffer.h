// A vertex or index buffer of the software device: plain bytes locked by range. A vertex buffer
// knows its vertex format code, an index buffer its index format (16-bit only).
#pragma once

#include <cstdint>
#include <vector>

#include "relief3d/device/DeviceObject.h"
#include "relief3d/device/DeviceTypes.h"

namespace relief3d::device {

class PoolLedger;

class SoftBuffer : public DeviceObject {
 public:
  SoftBuffer(uint32_t bytes, uint32_t format, PoolLedger* ledger, uint32_t pool);
  ~SoftBuffer() override;

  // size 0 locks from offset to the end; a range past the buffer or a second lock is refused.
  Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
  Result Unlock();

  uint32_t Length() const { return static_cast<uint32_t>(m_bytes.size()); }
  // Vertex format code of a vertex buffer, index format of an index buffer.
  uint32_t Format() const { return m_format; }
  const uint8_t* Data() const { return m_bytes.data(); }

 private:
  std::vector<uint8_t> m_bytes;
  uint32_t m_format;
  PoolLedger* m_ledger;
  uint32_t m_pool;
  bool m_locked = false;
};

using SoftVertexBuffer = SoftBuffer;
using SoftIndexBuffer = SoftBuffer;

// Bytes of one vertex of a format code; 0 for a code the device does not know.
uint32_t VertexStride(uint32_t formatCode);

}  // namespace relief3d::device
