// An input stream over bytes held in memory, for feeding crafted and mutated chart streams to
// the reader without a file. It behaves like a file: forward and backward seeks are allowed,
// and a read or skip past the end fails as a short read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/map/jInStream.h"

namespace testsupport {

class MemoryInStream : public jInStream {
 public:
  explicit MemoryInStream(std::string_view bytes) : m_bytes(bytes) {}

  bool Read(uint32_t count, void* buffer) override;
  bool Skip(uint32_t count) override;
  bool Seek(uint64_t position) override;
  bool IsOpen() const override { return true; }

  size_t Position() const { return m_position; }

 private:
  std::string m_bytes;
  size_t m_position = 0;
};

}  // namespace testsupport
