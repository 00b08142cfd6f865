/*
 * Regenerates the city from the options and turns some of its streets into jam records.
 * DemoRecords chooses the roads and their speeds. BuildDemoJams sorts the records into a
 * forward-only group and a both-ways group and writes the version-4 file. WriteDemoJams stores the
 * bytes. Because the records come from GenerateCity with the same options as the map, their road
 * numbers match the map's road chart.
 */
#include "tools/mapgen/city/DemoJams.h"

#include <cstdint>
#include <vector>

#include "engine/map/update/jJamFile.h"
#include "platform/files/File.h"
#include "tools/mapgen/CatalogWriter.h"
#include "tools/mapgen/city/DemoCity.h"
#include "tools/mapwriter/JamFileWriter.h"

namespace mapgen {

namespace {

// Groups of the version-4 body by the directions they carry: forward only, both.
constexpr int kForwardGroup = 1;
constexpr int kBothGroup = 2;

// Speeds are in km/h. A backward value of -1 marks a record that carries only the forward
// direction.
struct Record {
  int32_t road;
  int32_t forward;
  int32_t backward;
};

std::vector<Record> DemoRecords(const City& city) {
  std::vector<Record> records;
  int closed = 0;
  for (const Street& street : city.streets) {
    for (const int road : street.roads) {
      const int32_t object = road + 1;
      if (street.rank == StreetRank::Avenue) {
        records.push_back({object, kDemoJamAvenueKmh, kDemoJamAvenueKmh});
      } else if (street.rank == StreetRank::Main && street.roadKind == jRoadKind::kTwoWay) {
        records.push_back({object, kDemoJamMainKmh, -1});
      }
    }
    // Two minor streets closed: the first both ways, the second one way.
    if (closed < 2 && street.rank == StreetRank::Minor && street.roadKind == jRoadKind::kTwoWay &&
        !street.roads.empty()) {
      for (const int road : street.roads) {
        records.push_back({road + 1, kDemoJamClosedKmh, closed == 0 ? kDemoJamClosedKmh : -1});
      }
      ++closed;
    }
  }
  return records;
}

}  // namespace

std::string BuildDemoJams(const CityOptions& options, int* recordCount) {
  const City city = GenerateCity(options);
  const std::vector<Record> records = DemoRecords(city);
  if (recordCount != nullptr) *recordCount = static_cast<int>(records.size());
  // Base time and offsets 0: no record expires.
  mapwriter::JamGroup forward;
  mapwriter::JamGroup both;
  for (const Record& record : records) {
    mapwriter::JamRecordV4 out;
    out.first = record.road;
    out.second = record.forward;
    out.third = record.backward;
    (record.backward < 0 ? forward : both).records.push_back(out);
  }
  return mapwriter::JamFileWriter()
      .Kind(kJamKindPlain)
      .Version(4)
      .Name(kDemoTitle)
      .MapVersion(static_cast<uint32_t>(Catalog{}.version))
      .Group(kForwardGroup, forward)
      .Group(kBothGroup, both)
      .Bytes();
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
