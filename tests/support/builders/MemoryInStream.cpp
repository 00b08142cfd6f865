/*
 * Reads from an owned copy of the bytes. m_position never passes the end, so the remaining length,
 * size minus position, cannot underflow.
 */
#include "tests/support/builders/MemoryInStream.h"

#include <cstring>

namespace testsupport {

bool MemoryInStream::Read(uint32_t count, void* buffer) {
  if (count > m_bytes.size() - m_position) {
    // A failed read leaves the stream at its end; a failed skip keeps its position.
    m_position = m_bytes.size();
    Fail(kStreamReadError);
    return false;
  }
  if (count > 0) std::memcpy(buffer, m_bytes.data() + m_position, count);
  m_position += count;
  return true;
}

bool MemoryInStream::Skip(uint32_t count) {
  if (count > m_bytes.size() - m_position) {
    Fail(kStreamReadError);
    return false;
  }
  m_position += count;
  return true;
}

bool MemoryInStream::Seek(uint64_t position) {
  // Seeking to exactly the end is allowed; a read from there fails unless it asks for zero bytes.
  if (position > m_bytes.size()) {
    Fail(kStreamReadError);
    return false;
  }
  m_position = static_cast<size_t>(position);
  return true;
}

}  // namespace testsupport
