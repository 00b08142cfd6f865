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
  // Releasing makes the list call Forget, which edits the vector: collect first.
  std::vector<jDrawList*> idle;
  for (const Entry& entry : m_entries) {
    if (!entry.drawn) idle.push_back(entry.list);
  }
  for (jDrawList* list : idle) list->ReleaseVisible();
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
  while (!m_entries.empty()) {
    const size_t before = m_entries.size();
    m_entries.back().list->ReleaseVisible();
    // A list always leaves through Forget; never loop on one that did not.
    if (m_entries.size() == before) {
      m_bytes -= m_entries.back().bytes;
      m_entries.pop_back();
    }
  }
  m_bytes = 0;
}
