#include "engine/draw/jDrawListCache.h"

#include <algorithm>

#include "engine/draw/jDrawList.h"

jDrawListCache::~jDrawListCache() { ReleaseAll(); }

void jDrawListCache::BeginFrame(bool allowKeeping) {
  if (!allowKeeping) ReleaseAll();
  m_keeping = allowKeeping;
  for (Entry& entry : m_entries) entry.drawn = false;
}

void jDrawListCache::EndFrame() {
  m_keeping = false;
  // Releasing makes the list Forget its entry; from the back, the entries not yet seen stay put.
  for (size_t i = m_entries.size(); i-- > 0;) {
    if (!m_entries[i].drawn) m_entries[i].list->ReleaseVisible();
  }
}

bool jDrawListCache::Keep(jDrawList& list, uint64_t bytes) {
  if (!m_keeping) return false;
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const Entry& e) { return e.list == &list; });
  const uint64_t before = it != m_entries.end() ? it->bytes : 0;
  if (m_bytes - before + bytes > kMaxKeptBytes) return false;
  m_bytes = m_bytes - before + bytes;
  if (it != m_entries.end()) {
    it->bytes = bytes;
    it->drawn = true;
  } else {
    m_entries.push_back(Entry{&list, bytes, true});
  }
  return true;
}

void jDrawListCache::Forget(const jDrawList& list) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const Entry& e) { return e.list == &list; });
  if (it == m_entries.end()) return;
  m_bytes -= it->bytes;
  m_entries.erase(it);
}

void jDrawListCache::ReleaseAll() {
  // Every entry's list was kept through KeepVisible, so releasing it calls Forget.
  while (!m_entries.empty()) m_entries.back().list->ReleaseVisible();
}
