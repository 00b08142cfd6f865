// Writer of the map archive's "address" entry (kAddressEntryName): a keyed directory
// (jKeyedEntryFormat.h) whose key is the index of a street feature in the routing chart and whose
// record lists that street's houses.
//   data: per house f32 latitude, f32 longitude (radians), the house number in the map's
//         code page, ended by a zero byte.
// Records are written in ascending key order, their data in the same order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mapwriter {

struct AddressHouse {
  float latitude = 0.0f;   // radians
  float longitude = 0.0f;  // radians
  std::string number;      // 8-bit text without a zero
};

struct AddressRecord {
  int32_t key = 0;
  std::vector<AddressHouse> houses;
};

// The entry's bytes; records are sorted by key, and keys must be distinct.
std::string WriteAddressEntry(std::vector<AddressRecord> records);

}  // namespace mapwriter
