// The largest street record of a map's "address" entry, found from the entry's directory (u16
// 880, u32 n, n x (i32 key, u32 offset, u32 size)) read once: reading each street's record would
// inflate the entry each time. Header-only, for the benchmarks that need the street with the
// most houses.
#pragma once

#include <cstdint>

#include "engine/core/jAlloc.h"
#include "engine/map/jAddressEntry.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jChartSet.h"
#include "ui/screens/address/ContentFileLines.h"

namespace benchsupport {

struct HouseBlock {
  int32_t key = 0;     // the street's feature index
  uint32_t bytes = 0;  // the record's size
  int32_t houses = 0;
};

inline HouseBlock LargestHouseBlock(jChartSet& mapSet) {
  HouseBlock block;
  uint64_t size = 0;
  char* entry = screens::ReadArchiveEntry(mapSet.Archive(), kAddressEntryName, size);
  if (entry != nullptr && size >= 6) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(entry);
    const uint32_t count = ReadU32LE(bytes + 2);
    for (uint64_t r = 0; r < count && 6 + 12 * (r + 1) <= size; ++r) {
      const uint8_t* directory = bytes + 6 + 12 * r;
      if (ReadU32LE(directory + 8) > block.bytes) {
        block.bytes = ReadU32LE(directory + 8);
        block.key = ReadI32LE(directory);
      }
    }
  }
  jFree(entry, __FILE__, __LINE__);
  jAddressRecord record;
  if (record.Read(mapSet, block.key)) {
    jHouseWalker walker = record.Houses();
    jHouseRecord house;
    while (walker.Next(house)) ++block.houses;
  }
  return block;
}

}  // namespace benchsupport
