/*
 * Manages the map table's memory: an entry's path copy and map set, the growing entry block,
 * lookup by path and removal of the last entry. All entries share one jRealloc block, so AddEntry
 * may move them and any pointer to an entry taken before it goes stale.
 */
#include "engine/core/jMapTable.h"

#include <cstring>
#include <string_view>

#include "engine/core/jAlloc.h"
#include "platform/files/SameFile.h"

bool jMapTableEntry::SetPath(const char16_t* path) {
  // The old path is freed first, so a failed copy leaves the path null rather than the old text.
  jFree(ownedFirst, __FILE__, __LINE__);
  ownedFirst = nullptr;
  if (path == nullptr) return true;
  const size_t length = std::u16string_view(path).size();
  // The byte count includes the terminator: a 10-character path takes 22 bytes.
  const size_t bytes = (length + 1) * sizeof(char16_t);
  if (bytes > UINT32_MAX) return false;
  auto* copy = static_cast<char16_t*>(jAlloc(static_cast<uint32_t>(bytes), __FILE__, __LINE__));
  if (copy == nullptr) return false;
  std::memcpy(copy, path, bytes);
  ownedFirst = copy;
  return true;
}

void jMapTableEntry::SetMapSet(jChartSetBase* mapSet) {
  jChartSetBase* old = MapSet();
  ownedSecond = mapSet;
  // Deleting only a different set lets the caller store the same map set again without it being
  // freed.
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

int32_t jMapTable::FindByPath(std::u16string_view path) const {
  if (entries == nullptr) return -1;
  // Exact matches are tried over every entry before any file-identity test; going from the end
  // makes a duplicate path resolve to the later entry.
  for (int32_t i = count - 1; i >= 0; --i) {
    const char16_t* entryPath = entries[i].Path();
    if (entryPath != nullptr && std::u16string_view(entryPath) == path) return i;
  }
  // One map named two ways (the atlas's path, a path typed on the command line) is one entry.
  for (int32_t i = count - 1; i >= 0; --i) {
    const char16_t* entryPath = entries[i].Path();
    if (entryPath != nullptr && platform::SameFile(entryPath, path)) return i;
  }
  return -1;
}

jMapTableEntry* jMapTable::AddEntry() {
  // The grown size, (count + 1) entries, must fit the 32-bit byte count jRealloc takes.
  if (count < 0 || static_cast<uint64_t>(count) + 1 > UINT32_MAX / sizeof(jMapTableEntry)) {
    return nullptr;
  }
  const auto bytes = static_cast<uint32_t>((static_cast<uint64_t>(count) + 1) *
                                           sizeof(jMapTableEntry));
  auto* grown = static_cast<jMapTableEntry*>(jRealloc(entries, bytes, __FILE__, __LINE__));
  if (grown == nullptr) return nullptr;
  entries = grown;
  jMapTableEntry& entry = entries[count++];
  // The new slot is raw memory from jRealloc, so it is zeroed rather than constructed.
  std::memset(static_cast<void*>(&entry), 0, sizeof(entry));
  jCoverage::FreeRing(entry);  // sets the box empty
  return &entry;
}

void jMapTable::RemoveLastEntry() {
  if (count <= 0) return;
  jMapTableEntry::Free(entries[count - 1]);
  --count;
  // After the decrement, an index equal to count pointed at the entry just freed.
  for (int32_t* index : {&current, &chosen, &further}) {
    if (*index >= count) *index = -1;
  }
}
