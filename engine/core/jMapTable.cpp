#include "engine/core/jMapTable.h"

#include <cstring>
#include <string_view>

#include "engine/core/jAlloc.h"

bool jMapTableEntry::SetPath(const char16_t* path) {
  jFree(ownedFirst, __FILE__, __LINE__);
  ownedFirst = nullptr;
  if (path == nullptr) return true;
  const size_t length = std::u16string_view(path).size();
  const size_t bytes = (length + 1) * sizeof(char16_t);
  if (bytes > UINT32_MAX) return false;
  auto* copy = static_cast<char16_t*>(jAlloc(static_cast<uint32_t>(bytes), __FILE__, __LINE__));
  if (copy == nullptr) return false;
  std::memcpy(copy, path, bytes);
  ownedFirst = copy;
  return true;
}

void jMapTableEntry::SetMapSet(jChartSet* mapSet) {
  jChartSet* old = MapSet();
  ownedSecond = mapSet;
  if (old != mapSet) delete old;
}

void jMapTableEntry::Free(jMapTableEntry& entry) {
  jFree(entry.ownedFirst, __FILE__, __LINE__);
  entry.ownedFirst = nullptr;
  jCoverage::FreeRing(entry);
  delete entry.MapSet();
  entry.ownedSecond = nullptr;
  static_cast<jCoverage&>(entry) = jCoverage{};
}

// Stand-in until the map-set layer reads map archives: a map set is built empty, and its end
// releases only its road graph (it can hold no charts or records yet).
jChartSet::jChartSet(jContext* owner) : m_owner(owner) {}

jChartSet::~jChartSet() = default;
