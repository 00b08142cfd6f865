/*
 * Sorts the street records by key, then appends each record's houses to one data string while a
 * directory notes the record's key, data offset and length (12 bytes a record). The entry is the
 * magic, the record count, the directory and then the data.
 */
#include "tools/mapwriter/AddressWriter.h"

#include <algorithm>
#include <cstring>

#include "engine/map/jKeyedEntryFormat.h"
#include "engine/core/jLittleEndian.h"

namespace mapwriter {

std::string WriteAddressEntry(std::vector<AddressRecord> records) {
  std::sort(records.begin(), records.end(),
            [](const AddressRecord& a, const AddressRecord& b) { return a.key < b.key; });
  std::string data;
  std::string directory;
  for (const AddressRecord& record : records) {
    const auto offset = static_cast<uint32_t>(data.size());
    for (const AddressHouse& house : record.houses) {
      PutF32(data, house.latitude);
      PutF32(data, house.longitude);
      data.append(house.number);
      data.push_back('\0');
    }
    PutU32(directory, static_cast<uint32_t>(record.key));
    PutU32(directory, offset);
    // The length is the bytes this record appended, so a record with no houses gets length 0 at
    // the current offset.
    PutU32(directory, static_cast<uint32_t>(data.size()) - offset);
  }
  std::string out;
  PutU16(out, kKeyedEntryMagic);
  PutU32(out, static_cast<uint32_t>(records.size()));
  out += directory;
  out += data;
  return out;
}

}  // namespace mapwriter
