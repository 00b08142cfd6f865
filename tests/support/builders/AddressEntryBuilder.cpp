/*
 * Collects street records by key, writes the whole entry with the map writer, and derives broken
 * forms by patching a fresh Build() at offsets worked out from the layout. That layout is a 6-byte
 * head, then 12-byte directory records taken to be in ascending key order, then the data.
 * AddressMapFile wraps a chart and an optional entry in a map archive behind a catalog.
 */
#include "tests/support/builders/AddressEntryBuilder.h"

#include <algorithm>
#include <cstring>

#include "engine/map/jAddressEntry.h"
#include "tests/support/builders/CatalogBuilder.h"

namespace testsupport {

namespace {

// Reads a native-endian u32 at an unaligned offset; the caller must keep at + 4 within bytes.
uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

void PutU32At(std::string& bytes, size_t at, uint32_t value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

}  // namespace

AddressEntryBuilder& AddressEntryBuilder::Street(int32_t key) {
  const auto sameKey = [key](const mapwriter::AddressRecord& r) { return r.key == key; };
  // A duplicate key adds nothing, so a key keeps the position of its first use.
  if (std::none_of(m_records.begin(), m_records.end(), sameKey)) m_records.push_back({key, {}});
  return *this;
}

AddressEntryBuilder& AddressEntryBuilder::House(int32_t key, double latitude, double longitude,
                                                std::string number) {
  // Makes sure the record exists, then appends the house to the first record with that key, with
  // the coordinates narrowed to float.
  Street(key);
  for (mapwriter::AddressRecord& record : m_records) {
    if (record.key != key) continue;
    record.houses.push_back(
        {static_cast<float>(latitude), static_cast<float>(longitude), std::move(number)});
    break;
  }
  return *this;
}

std::string AddressEntryBuilder::Build() const { return mapwriter::WriteAddressEntry(m_records); }

size_t AddressEntryBuilder::DirectoryOffset(int32_t key) const {
  std::vector<int32_t> keys;
  for (const mapwriter::AddressRecord& record : m_records) keys.push_back(record.key);
  std::sort(keys.begin(), keys.end());
  const auto found = std::find(keys.begin(), keys.end(), key);
  if (found == keys.end()) return std::string::npos;
  // With keys 7, 2 and 5 the sorted order is 2, 5, 7, so key 7 sits at index 2 and its record
  // starts at 6 + 12*2 = 30.
  return kHeadBytes + kDirectoryRecord * static_cast<size_t>(found - keys.begin());
}

bool AddressEntryBuilder::DataSpan(int32_t key, size_t& offset, size_t& size) const {
  const size_t at = DirectoryOffset(key);
  if (at == std::string::npos) return false;
  const std::string entry = Build();
  // The stored offset counts from the end of the directory: with two records and a stored 0, the
  // data starts at 6 + 24 = 30.
  offset = kHeadBytes + kDirectoryRecord * m_records.size() + U32At(entry, at + 4);
  size = U32At(entry, at + 8);
  return true;
}

std::string AddressEntryBuilder::TruncatedDirectory() const {
  const std::string entry = Build();
  const size_t end = kHeadBytes + kDirectoryRecord * m_records.size();
  // With two records the directory ends at 30 and the cut is at 24, leaving 6 bytes of the last
  // record.
  return entry.substr(0, end - kDirectoryRecord / 2);
}

std::string AddressEntryBuilder::WithoutKey(int32_t key) const {
  std::string entry = Build();
  const size_t at = DirectoryOffset(key);
  if (at == std::string::npos) return entry;
  entry.erase(at, kDirectoryRecord);
  // The count sits at byte 2, just after the 2-byte magic.
  PutU32At(entry, 2, static_cast<uint32_t>(m_records.size() - 1));
  return entry;
}

std::string AddressEntryBuilder::RecordWithoutZero(int32_t key) const {
  std::string entry = Build();
  size_t offset = 0;
  size_t size = 0;
  // A missing key or an empty record leaves the entry unchanged.
  if (DataSpan(key, offset, size) && size > 0) entry[offset + size - 1] = 'X';
  return entry;
}

std::string AddressEntryBuilder::RecordPastEnd(int32_t key) const {
  std::string entry = Build();
  const size_t at = DirectoryOffset(key);
  size_t offset = 0;
  size_t size = 0;
  if (at == std::string::npos || !DataSpan(key, offset, size)) return entry;
  // With a 50-byte entry and data at 30, the size becomes 21, one byte more than the 20 that are
  // left.
  PutU32At(entry, at + 8, static_cast<uint32_t>(entry.size() - offset + 1));
  return entry;
}

std::string AddressEntryBuilder::WithMagic(uint16_t magic) const {
  std::string entry = Build();
  // Overwrites only the first two bytes and keeps everything after them.
  std::memcpy(entry.data(), &magic, sizeof magic);
  return entry;
}

bool AddressMapFile::Write(std::u16string_view path, const std::string& chart,
                           const std::optional<std::string>& address) const {
  CatalogChart base;
  base.name = "@roads";
  base.north = 56.0;
  base.west = 36.0;
  base.south = 54.0;
  base.east = 38.0;
  CatalogBuilder catalog;
  // The catalog's extent matches the bounds of the base chart "@roads" set above.
  catalog.Title(title).CodePage(codePage).Version(1).Scale(10000).Extent(56.0, 36.0, 54.0, 38.0);
  if (!localTitle.empty()) catalog.LocalTitle(localTitle);
  catalog.Chart(base);
  mapwriter::MapArchiveBuilder archive;
  archive.Add("Catalog", catalog.Build(), mapwriter::ArchiveMethod::Stored)
      .Add("roads", chart, mapwriter::ArchiveMethod::Deflated);
  // The catalog is stored, the roads chart is deflated, and the address entry, when given, uses
  // addressMethod.
  if (address) archive.Add(kAddressEntryName, *address, addressMethod);
  return archive.WriteTo(path);
}

}  // namespace testsupport
