/*
 * Copies names into large heap blocks that never move, so each returned view stays valid until
 * Clear frees every block.
 */
#include "ui/screens/address/NameArena.h"

#include <algorithm>
#include <cstring>

namespace screens {

std::u16string_view NameArena::Copy(std::u16string_view text) {
  const size_t need = text.size() + 1;
  // A new block starts when the last one lacks room for the text and its zero. For example, with 8
  // units left, a 10-unit text needs 11, so the old block's tail stays unused. A text longer than
  // kBlockUnits gets a block of exactly its own size.
  if (m_blocks.empty() || m_capacity - m_used < need) {
    const size_t units = std::max(kBlockUnits, need);
    // Not cleared: every unit handed out is written first.
    m_blocks.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
    m_capacity = units;
    m_used = 0;
    m_heapUnits += units;
  }
  char16_t* at = m_blocks.back().get() + m_used;
  if (!text.empty()) std::memcpy(at, text.data(), text.size() * sizeof(char16_t));
  at[text.size()] = 0;
  m_used += need;
  return {at, text.size()};
}

void NameArena::Clear() {
  m_blocks.clear();
  m_used = 0;
  m_capacity = 0;
  m_heapUnits = 0;
}

}  // namespace screens
