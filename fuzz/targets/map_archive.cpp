// Map archives: a zip file opened as a map set (catalog, map-information entries, coverage), every
// chart it lists loaded from its entry, and the keyed "address" entry read for a few streets.
#include <array>

#include "engine/core/jMapTable.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jAddressEntry.h"
#include "fuzz/FuzzInput.h"
#include "tests/support/builders/MapFixtures.h"

namespace {

constexpr int32_t kMostChartsLoaded = 8;
constexpr int32_t kStreetKeysRead = 4;

// A map-table entry outside any table, as the map table would hand one to Open.
struct LooseEntry {
  LooseEntry() { jCoverage::FreeRing(entry); }
  ~LooseEntry() { jMapTableEntry::Free(entry); }
  jMapTableEntry entry{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz::WriteScratchFile(u"map.dcm", data, size);
  testsupport::LockableContext context;
  jChartSet mapSet(&context);
  LooseEntry loose;
  if (mapSet.Open(path, &loose.entry, false) == kMapSetOk) {
    for (int32_t i = 0; i < mapSet.chartCount && i < kMostChartsLoaded; ++i) {
      jChart chart;
      if (chart.LoadFromArchive(mapSet.Archive(), mapSet.entries[i].Name(), path.c_str()) ==
          kChartOk) {
        chart.ValidateReferences();
      }
    }
    std::array<uint8_t, 512> record;
    for (int32_t key = 0; key < kStreetKeysRead; ++key) {
      const int32_t read = mapSet.ReadEntry(kAddressEntryName, key, record.data(), record.size() - 1);
      if (read <= 0) continue;
      jHouseWalker houses(record.data(), static_cast<size_t>(read));
      jHouseRecord house;
      while (houses.Next(house)) {
      }
    }
  }
  return 0;
}
