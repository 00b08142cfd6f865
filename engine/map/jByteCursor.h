// Forward cursor over a file held in memory, for formats read field by field (jam files, the
// atlas). A read that does not fit reads nothing and clears the success flag, which stays
// cleared, so a reader may check once after a run of reads. Values are little-endian and read
// with memcpy (no alignment is assumed). The cursor never owns its bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "file fields are copied in place");

class jByteCursor {
 public:
  jByteCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  bool Ok() const { return m_ok; }
  size_t Offset() const { return m_offset; }
  size_t Remaining() const { return m_size - m_offset; }

  // Copies n bytes and advances; when fewer remain, reads nothing and fails.
  bool Read(void* out, size_t n) {
    const uint8_t* bytes = Take(n);
    if (bytes == nullptr) return false;
    if (n != 0) std::memcpy(out, bytes, n);
    return true;
  }
  bool ReadU8(uint8_t* value) { return Read(value, sizeof(*value)); }
  bool ReadU16(uint16_t* value) { return Read(value, sizeof(*value)); }
  bool ReadU32(uint32_t* value) { return Read(value, sizeof(*value)); }
  bool ReadI32(int32_t* value) { return Read(value, sizeof(*value)); }
  bool ReadF64(double* value) { return Read(value, sizeof(*value)); }

  // The next n bytes in place, advancing past them; null (and failed) when fewer remain.
  const uint8_t* Take(size_t n) {
    if (!m_ok || n > Remaining()) {
      m_ok = false;
      return nullptr;
    }
    const uint8_t* bytes = m_data + m_offset;
    m_offset += n;
    return bytes;
  }

  // Skips a block of a 32-bit length L and L bytes and returns L; 0, with the cursor where it
  // was and failed, when the block does not fit.
  uint32_t SkipBlock() {
    const size_t start = m_offset;
    uint32_t length = 0;
    if (!ReadU32(&length) || Take(length) == nullptr) {
      m_offset = start;
      m_ok = false;
      return 0;
    }
    return length;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_offset = 0;
  bool m_ok = true;
};
