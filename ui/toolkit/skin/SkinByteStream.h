// An in-memory byte stream: what property maps are saved to and loaded from. Writes append and
// grow the buffer by whole steps; reads move forwards and refuse to pass the end, so a reader
// can always ask how many bytes are left before it trusts a count it has read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace toolkit {

class CSkinByteStream {
 public:
  static constexpr size_t kGrowStepBytes = 1024;

  CSkinByteStream() = default;
  explicit CSkinByteStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

  void Write(const void* data, size_t count);
  void WriteUint32(uint32_t value);
  // False (and nothing read) when fewer than count bytes are left.
  bool Read(void* data, size_t count);
  bool ReadUint32(uint32_t& value);

  size_t Remaining() const { return m_bytes.size() - m_readPos; }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  void Rewind() { m_readPos = 0; }

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_readPos = 0;
};

}  // namespace toolkit
