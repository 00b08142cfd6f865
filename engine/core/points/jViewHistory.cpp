/*
 * Keeps the views in a fixed array, newest at index 0, and Push and RemoveFirst shift every entry
 * by one place so that entries keep their order.
 */
#include "engine/core/points/jViewHistory.h"

void jViewHistory::Push(const jViewHistoryEntry& entry) {
  for (int i = kSize - 1; i > 0; --i) m_entries[i] = m_entries[i - 1];
  m_entries[0] = entry;
}

void jViewHistory::RemoveFirst() {
  for (int i = 0; i + 1 < kSize; ++i) m_entries[i] = m_entries[i + 1];
  m_entries[kSize - 1] = jViewHistoryEntry{};
}

void jViewHistory::Clear() { m_entries.fill(jViewHistoryEntry{}); }

const jViewHistoryEntry& jViewHistory::Entry(int i) const {
  static const jViewHistoryEntry kEmpty{};
  if (i < 0 || i >= kSize) return kEmpty;
  return m_entries[i];
}

int jViewHistory::Count() const {
  int count = 0;
  while (count < kSize && !m_entries[count].IsEmpty()) ++count;
  return count;
}
