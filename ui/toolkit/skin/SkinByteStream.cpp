/*
 * Implements an append-only writer and a forward-only reader over one byte vector, with 32-bit
 * values stored low byte first.
 */
#include "ui/toolkit/skin/SkinByteStream.h"

#include <cstring>

namespace toolkit {

void CSkinByteStream::Write(const void* data, size_t count) {
  if (count == 0) return;
  if (m_bytes.capacity() - m_bytes.size() < count) {
    const size_t need = m_bytes.size() + count;
    // Capacity is rounded up to whole 1024-byte steps: with 1000 bytes held and 100 more to write,
    // need is 1100 and 2048 is reserved.
    m_bytes.reserve((need + kGrowStepBytes - 1) / kGrowStepBytes * kGrowStepBytes);
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

void CSkinByteStream::WriteUint32(uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  Write(bytes, sizeof bytes);
}

bool CSkinByteStream::Read(void* data, size_t count) {
  if (count > Remaining()) return false;
  // The copy is skipped for a zero count, which still succeeds.
  if (count > 0) std::memcpy(data, m_bytes.data() + m_readPos, count);
  m_readPos += count;
  return true;
}

bool CSkinByteStream::ReadUint32(uint32_t& value) {
  uint8_t bytes[4];
  if (!Read(bytes, sizeof bytes)) return false;
  // Low byte first, the order WriteUint32 writes.
  value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return true;
}

}  // namespace toolkit
