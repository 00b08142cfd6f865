// Which chart a named object lies in, carried in the one 32-bit number the address index keeps
// per object (an item's index, a key of the "address" entry): the feature index in the low 24
// bits and the chart's slot above them. Slot 0 is the base chart, so the base chart's objects
// keep their plain feature index and maps with one chart read as they always did; slot n >= 1 is
// the n-th name chart of the catalog ("#names", jCatalog.h). A chart body holds at most
// 16 777 215 bytes, so no chart has a feature index that needs more than 24 bits.
#pragma once

#include <cstdint>

inline constexpr unsigned kNameChartShift = 24;
inline constexpr uint32_t kNameChartFeatureMask = (1u << kNameChartShift) - 1;
// Slots 1..127 keep the number positive.
inline constexpr int32_t kMaxNameCharts = 127;

// The number of feature in the chart of slot; -1 when either does not fit.
inline int32_t NameChartKey(int32_t slot, uint32_t feature) {
  if (slot < 0 || slot > kMaxNameCharts || feature > kNameChartFeatureMask) return -1;
  return static_cast<int32_t>((static_cast<uint32_t>(slot) << kNameChartShift) | feature);
}
inline int32_t NameChartSlot(int32_t key) {
  return static_cast<int32_t>(static_cast<uint32_t>(key) >> kNameChartShift);
}
inline uint32_t NameChartFeature(int32_t key) {
  return static_cast<uint32_t>(key) & kNameChartFeatureMask;
}
