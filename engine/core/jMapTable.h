// The map table: every map file the program knows, with where it lies and, once opened, its map
// set. The engine context owns one table; the atlas file saves it between runs so that start-up
// need not open every map archive.
//
// An entry is a coverage record (the map's outline and box in tenths of an arc-second, with the
// catalog scale as its preference value) whose two owned pointers are the map file's path and
// the map set. Ownership: the table owns the entry block (jAlloc); each entry owns its ring,
// its path (a jAlloc block of UTF-16 text with its zero) and its map set (new/delete).
// jMapTableEntry::Free gives all three back.
//
// The map set is one open map file: its catalog, charts, layers and road graph. The map layer
// builds it (`jChartSet`); the table holds it through jChartSetBase, what the context knows.
#pragma once

#include <cstdint>

#include <string_view>

#include "engine/core/jChartSetBase.h"
#include "engine/core/geometry/jCoverage.h"

struct jMapTableEntry : jCoverage {
  // The catalog's "#scale:" value, which is also the entry's preference.
  int32_t Scale() const { return preference; }
  uint32_t HiddenLayerMask() const { return static_cast<uint32_t>(extra); }
  void SetHiddenLayerMask(uint32_t mask) { extra = static_cast<int32_t>(mask); }
  // Full path of the map file, or null.
  const char16_t* Path() const { return static_cast<const char16_t*>(ownedFirst); }
  // Stores a copy of path (the old one is freed); false when the copy cannot be allocated, with
  // the path then null.
  bool SetPath(const char16_t* path);
  // The map set, or null while the map is not opened or its file is missing.
  jChartSetBase* MapSet() const { return static_cast<jChartSetBase*>(ownedSecond); }
  // Takes ownership of mapSet; a map set held before is deleted.
  void SetMapSet(jChartSetBase* mapSet);

  // Frees the path and the ring, deletes the map set and zeroes the entry.
  static void Free(jMapTableEntry& entry);
};
static_assert(sizeof(jMapTableEntry) == sizeof(jCoverage));

struct jMapTable {
  int32_t count = 0;
  int32_t current = -1;  // the map on show, -1 = none
  int32_t chosen = -1;   // the map chosen for a position by its coverage, -1 = none
  // A map the drawing level keeps loaded besides the current and chosen ones, -1 = none.
  int32_t further = -1;
  jMapTableEntry* entries = nullptr;  // engine block of count entries
  uint8_t atlasUpToDate = 0;

  // Entry index, or null outside the table.
  jMapTableEntry* Entry(int32_t index) const {
    if (index < 0 || index >= count || entries == nullptr) return nullptr;
    return entries + index;
  }
  jCoverageList Coverage() const { return jCoverageList::Of(entries, count); }

  // The index of the last entry whose path equals path exactly (file names are case-sensitive
  // here), or -1.
  int32_t FindByPath(std::u16string_view path) const;
  // Appends a zeroed entry (empty box, no ring, path or map set); null when memory runs out,
  // with the table unchanged.
  jMapTableEntry* AddEntry();
  // Frees the last entry and forgets the current, chosen and further indices that pointed
  // past the end.
  void RemoveLastEntry();
};
