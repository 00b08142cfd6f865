/*
 * Builds a jam file for the demo city. The city is regenerated from the same options, and its
 * roads are turned into speed records by street rank. The records are written after a header of
 * magic, kind, version text, title and three 32-bit words.
 */
#include "tools/mapgen/DemoJams.h"

#include <cstdint>
#include <cstring>

#include "engine/map/jJamFile.h"
#include "platform/File.h"
#include "tools/mapgen/CatalogWriter.h"
#include "tools/mapgen/DemoCity.h"

namespace mapgen {

namespace {

// The version-3 record: first, second, third value, 4 unused bytes, time (days), fourth value.
constexpr size_t kRecordBytes = 28;
constexpr char kVersionText[] = "03";
// Records without a time never expire.
constexpr double kNoExpiry = 0.0;

struct Record {
  int32_t road;
  int32_t forward;
  int32_t backward;
};

// Little-endian, lowest byte first, whatever the host's byte order.
void PutU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// 4 + 4 + 4 + 4 + 8 + 4 = 28 bytes, matching kRecordBytes. The time field is the byte image of the
// double kNoExpiry, written lowest byte first.
void PutRecord(std::string& out, const Record& record) {
  PutU32(out, static_cast<uint32_t>(record.road));
  PutU32(out, static_cast<uint32_t>(record.forward));
  PutU32(out, static_cast<uint32_t>(record.backward));
  PutU32(out, 0);
  uint64_t time = 0;
  std::memcpy(&time, &kNoExpiry, sizeof time);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(time >> (8 * i)));
  PutU32(out, 0);
}

std::vector<Record> DemoRecords(const City& city) {
  std::vector<Record> records;
  bool closedOne = false;
  for (const Street& street : city.streets) {
    for (const int road : street.roads) {
      // Road indices here count from 0 and the file's objects from 1, so road 0 is written as
      // object 1.
      const int32_t object = road + 1;
      if (street.rank == StreetRank::Avenue) {
        records.push_back({object, kDemoJamAvenueKmh, kDemoJamAvenueKmh});
      } else if (street.rank == StreetRank::Main && street.roadKind == kRoadTwoWay) {
        records.push_back({object, kDemoJamMainKmh, -1});
      }
    }
    // Only the first minor two-way street with at least one road gets this record, and only for
    // its first road. Minor streets add no other records, so that road appears only once.
    if (!closedOne && street.rank == StreetRank::Minor && street.roadKind == kRoadTwoWay &&
        !street.roads.empty()) {
      records.push_back({street.roads.front() + 1, kDemoJamClosedKmh, kDemoJamClosedKmh});
      closedOne = true;
    }
  }
  return records;
}

}  // namespace

std::string BuildDemoJams(const CityOptions& options, int* recordCount) {
  const City city = GenerateCity(options);
  const std::vector<Record> records = DemoRecords(city);
  // The count is set before anything is written, so WriteDemoJams reports it even when the write
  // then fails.
  if (recordCount != nullptr) *recordCount = static_cast<int>(records.size());
  const std::string name = kDemoTitle;
  std::string out = "JA";
  out.push_back(jJamFile::kKindPlain);
  out += kVersionText;
  out.push_back(static_cast<char>(name.size()));
  out += name;
  // The version word is the default catalog version, followed by a zero word and the record count.
  PutU32(out, static_cast<uint32_t>(Catalog{}.version));
  PutU32(out, 0);
  PutU32(out, static_cast<uint32_t>(records.size()));
  out.reserve(out.size() + records.size() * kRecordBytes);
  for (const Record& record : records) PutRecord(out, record);
  return out;
}

bool WriteDemoJams(const CityOptions& options, std::u16string_view path, int* records,
                   std::string* error) {
  const std::string bytes = BuildDemoJams(options, records);
  if (!platform::WriteFileAtomically(path, bytes)) {
    if (error != nullptr) *error = "cannot write the jam file";
    return false;
  }
  return true;
}

}  // namespace mapgen
