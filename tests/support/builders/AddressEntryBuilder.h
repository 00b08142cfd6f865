// Address entries for tests: whole ones written by the map writer's address-entry writer, the
// broken forms a reader must survive, and a small map file that carries one.
//
//   AddressEntryBuilder address;
//   address.House(1, lat, lon, "12").House(1, lat2, lon2, "14").Street(2);
//   const std::string good = address.Build();
//   const std::string broken = address.TruncatedDirectory();
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/mapwriter/AddressWriter.h"
#include "tools/mapwriter/MapArchiveBuilder.h"

namespace testsupport {

class AddressEntryBuilder {
 public:
  static constexpr size_t kHeadBytes = 6;        // u16 880, u32 count
  static constexpr size_t kDirectoryRecord = 12;  // i32 key, u32 offset, u32 size

  // A record for key without houses.
  AddressEntryBuilder& Street(int32_t key);
  // A house at the end of key's record (the record is made on first use); radians.
  AddressEntryBuilder& House(int32_t key, double latitude, double longitude, std::string number);

  // The whole entry.
  std::string Build() const;

  // ---- Broken forms of Build() ----

  // The entry ends in the middle of the last directory record; the count is unchanged.
  std::string TruncatedDirectory() const;
  // Key's directory record is gone (the count one less); its data stays where it was.
  std::string WithoutKey(int32_t key) const;
  // The last byte of key's record, the zero that ends its last house number, is 'X'.
  std::string RecordWithoutZero(int32_t key) const;
  // Key's record claims one byte more than the entry holds.
  std::string RecordPastEnd(int32_t key) const;
  std::string WithMagic(uint16_t magic) const;

  // Byte offset of key's directory record in Build(), or std::string::npos.
  size_t DirectoryOffset(int32_t key) const;
  // Offset and size of key's data in Build() (from the entry's start); false for no such key.
  bool DataSpan(int32_t key, size_t& offset, size_t& size) const;

 private:
  std::vector<mapwriter::AddressRecord> m_records;
};

// A map file for address tests: a "Catalog" with a title, a local title and a code page, the
// base chart "@roads" and, when given, an "address" entry.
struct AddressMapFile {
  std::string title = "Address test";
  std::string localTitle;  // in the code page
  int codePage = 1251;
  mapwriter::ArchiveMethod addressMethod = mapwriter::ArchiveMethod::Deflated;

  bool Write(std::u16string_view path, const std::string& chart,
             const std::optional<std::string>& address) const;
};

}  // namespace testsupport
