/*
 * Reads road attributes and polyline length from a chart: the kind and speed lookups try a current
 * attribute key and then an older one, and the length sums segment lengths in doubles.
 */
#include "engine/route/graph/jRoadAttributes.h"

#include <cmath>
#include <limits>

#include "engine/map/chart/jChart.h"

namespace {

const jAttribute* FindAttribute(const jChart& chart, const jFeature& feature, uint16_t key) {
  const jAttrList* list = chart.AttrListOf(feature);
  return list != nullptr ? list->Find(key, chart) : nullptr;
}

// The first key that is present wins whatever its value, so a stored 0 under the current key hides
// the older key.
int32_t FirstOf(const jChart& chart, const jFeature& feature, uint16_t key, uint16_t fallbackKey,
                int32_t none) {
  if (const jAttribute* attribute = FindAttribute(chart, feature, key))
    return attribute->IntValue();
  if (const jAttribute* attribute = FindAttribute(chart, feature, fallbackKey)) {
    return attribute->IntValue();
  }
  return none;
}

}  // namespace

int32_t GetRoadKind(const jChart& chart, const jFeature& feature) {
  return FirstOf(chart, feature, jAttrKey::kRoadKind, jAttrKey::kRoadKindOld, 0);
}

// -1 when neither key is present, distinct from a stored speed of 0.
int32_t GetRoadSpeedAttr(const jChart& chart, const jFeature& feature) {
  return FirstOf(chart, feature, jAttrKey::kSpeed, jAttrKey::kSpeedOld, -1);
}

int32_t GetRoadTypeAttr(const jChart& chart, const jFeature& feature) {
  const jAttribute* attribute = FindAttribute(chart, feature, jAttrKey::kRoadType);
  return attribute != nullptr ? attribute->IntValue() : 0;
}

uint32_t PolylineLengthUnits(const jChart& chart, uint32_t object) {
  const jObjectRecord* record = chart.Object(object);
  if (record == nullptr) return 0;
  const uint32_t count = record->PointCount();
  double length = 0.0;
  for (uint32_t i = 1; i < count; ++i) {
    const jPoint a = record->PointAt(i - 1, chart);
    const jPoint b = record->PointAt(i, chart);
    const double dx = static_cast<double>(b.x) - a.x;
    const double dy = static_cast<double>(b.y) - a.y;
    length += std::sqrt(dx * dx + dy * dy);
  }
  // Example: points (0,0), (3,4), (3,10) sum to 5 + 6 = 11; sums at or past the largest uint32
  // clamp to it.
  const double rounded = std::round(length);
  constexpr double kLargest = std::numeric_limits<uint32_t>::max();
  return rounded >= kLargest ? std::numeric_limits<uint32_t>::max()
                             : static_cast<uint32_t>(rounded);
}
