// Zero-ended UTF-16 copies that stay where they are until the arena is emptied. The address
// index copies every name it lists into one arena per rebuild, so its items and hash keys never
// point into a chart that power resume or the map pass may release or remap under them.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace screens {

class NameArena {
 public:
  static constexpr size_t kBlockUnits = 32 * 1024;

  // A stable copy of text with a zero after it.
  std::u16string_view Copy(std::u16string_view text);
  void Clear();
  size_t HeapBytes() const { return m_heapUnits * sizeof(char16_t); }

 private:
  std::vector<std::unique_ptr<char16_t[]>> m_blocks;
  size_t m_used = 0;       // units of the last block in use
  size_t m_capacity = 0;   // units of the last block
  size_t m_heapUnits = 0;  // units of every block
};

}  // namespace screens
