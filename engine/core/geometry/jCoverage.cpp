/*
 * AddPoints builds each map's coverage ring by projecting chart points back to latitude and
 * longitude, storing them in tenths of an arc-second and widening the box as it goes. Contains
 * tests the box first and PolygonContains second. SelectFor and FindFor turn a position into
 * tenths and scan the list through BestCovering, which keeps the covering map with the smallest
 * preference below a limit. While the current map still covers the point, SelectFor sets that
 * limit to the current map's preference.
 */
#include "engine/core/geometry/jCoverage.h"

#include <limits>

#include "engine/core/jAlloc.h"
#include "engine/core/geometry/jGeometry.h"
#include "engine/core/jHelpers.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/geometry/jProjection.h"

namespace {

// The empty box puts min above max, so the first point added sets both bounds.
constexpr int32_t kEmptyMin = std::numeric_limits<int32_t>::max();
constexpr int32_t kEmptyMax = std::numeric_limits<int32_t>::min();
// The ring is one engine block, whose size is a 32-bit byte count.
constexpr int64_t kMaxRingPoints = std::numeric_limits<uint32_t>::max() / sizeof(jPoint);

// Among the maps other than skipIndex that cover p and whose preference is below limit, the one
// with the smallest preference; the first such index wins ties. -1 when there is none.
int32_t BestCovering(const jCoverageList& maps, int32_t skipIndex, const jPoint& p, int64_t limit) {
  int32_t best = -1;
  int64_t bestPreference = limit;
  for (int32_t i = 0; i < maps.Count(); ++i) {
    if (i == skipIndex) continue;
    const jCoverage* record = maps.At(i);
    // The cheap preference test first: most maps are dismissed before their ring is walked.
    if (record == nullptr || record->preference >= bestPreference) continue;
    if (!jCoverage::Contains(*record, p)) continue;
    best = i;
    bestPreference = record->preference;
  }
  return best;
}

}  // namespace

// Example: one degree, pi / 180 radians, gives 36000 tenths.
int32_t RadiansToTenths(double radians) { return RoundToInt(radians * kTenthsPerRadian); }

bool jCoverage::AddPoints(jCoverage& record, const jProjection& projection, int32_t count,
                          const jPoint* points, int32_t stride) {
  // An empty append succeeds without touching the record, even when points is null.
  if (count == 0) return true;
  if (count < 0 || points == nullptr || stride < 1 || record.pointCount < 0) return false;
  if (record.pointCount > 0 && record.points == nullptr) return false;
  // The sum is taken in 64 bits so the check cannot overflow; kMaxRingPoints keeps the byte count
  // within the 32-bit size passed to jRealloc.
  const int64_t total = static_cast<int64_t>(record.pointCount) + count;
  if (total > kMaxRingPoints) return false;
  auto* ring = static_cast<jPoint*>(
      jRealloc(record.points, static_cast<uint32_t>(total * sizeof(jPoint)), __FILE__, __LINE__));
  // Every check that can fail comes before the record is written, so on failure the record is as
  // it was.
  if (ring == nullptr) return false;
  record.points = ring;
  if (record.pointCount == 0) {
    // A fresh ring starts from an empty box whatever the record held before.
    record.minLat = record.minLon = kEmptyMin;
    record.maxLat = record.maxLon = kEmptyMax;
  }
  for (int32_t i = 0; i < count; ++i) {
    // The index is widened to 64 bits so i * stride cannot overflow an int32.
    const jPoint& source = points[static_cast<int64_t>(i) * stride];
    double latitude = 0.0;
    double longitude = 0.0;
    projection.Inverse(jPointD{static_cast<double>(source.x), static_cast<double>(source.y)},
                       latitude, longitude);
    const jPoint tenths{RadiansToTenths(latitude), RadiansToTenths(longitude)};
    ring[record.pointCount + i] = tenths;
    if (tenths.x < record.minLat) record.minLat = tenths.x;
    if (tenths.x > record.maxLat) record.maxLat = tenths.x;
    if (tenths.y < record.minLon) record.minLon = tenths.y;
    if (tenths.y > record.maxLon) record.maxLon = tenths.y;
  }
  record.pointCount = static_cast<int32_t>(total);
  return true;
}

void jCoverage::FreeRing(jCoverage& record) {
  if (record.points != nullptr) jFree(record.points, __FILE__, __LINE__);
  record.points = nullptr;
  record.pointCount = 0;
  record.minLat = record.minLon = kEmptyMin;
  record.maxLat = record.maxLon = kEmptyMax;
}

void jCoverage::Move(jCoverage& from, jCoverage& to) {
  if (&from == &to) return;
  to = from;
  // Resetting to the default gives from a zero box, not the empty one, but with no points Contains
  // still rejects every point.
  from = jCoverage{};
}

bool jCoverage::Contains(const jCoverage& record, const jPoint& p) {
  if (record.points == nullptr || record.pointCount < 2) return false;
  if (p.x < record.minLat || p.x > record.maxLat || p.y < record.minLon || p.y > record.maxLon) {
    return false;
  }
  // Only a result of 1 counts, so a point on the ring is outside.
  return PolygonContains(record.pointCount, record.points, p) == 1;
}

int jCoverage::SelectFor(const jCoverageList& maps, int32_t currentIndex, int32_t& chosenIndex,
                         double latitude, double longitude) {
  const jPoint p{RadiansToTenths(latitude), RadiansToTenths(longitude)};
  const jCoverage* current = maps.At(currentIndex);
  int32_t best = -1;
  // With the current map's preference as the limit, a map of equal preference does not win, so the
  // current map is kept.
  if (current != nullptr && Contains(*current, p)) {
    // Leave a map that still covers the point only for a better one.
    best = BestCovering(maps, currentIndex, p, current->preference);
  } else {
    // A limit one above INT32_MAX lets a map with any 32-bit preference qualify.
    best = BestCovering(maps, currentIndex, p, static_cast<int64_t>(kEmptyMin) + 1);
  }
  if (best < 0) return 0;
  chosenIndex = best;
  return 1;
}

int32_t jCoverage::FindFor(const jCoverageList& maps, int32_t currentIndex, double latitude,
                           double longitude) {
  const jPoint p{RadiansToTenths(latitude), RadiansToTenths(longitude)};
  return BestCovering(maps, currentIndex, p, static_cast<int64_t>(kEmptyMin) + 1);
}

bool RectOverlapsBox(const jChartEntryView& entry, double scale, double north, double west,
                     double south, double east) {
  if (entry.drawOrder < 0) return false;
  // Touching edges count as overlap; a NaN extent fails every comparison and is rejected.
  if (!(entry.north >= south && entry.west <= east && entry.south <= north && entry.east >= west)) {
    return false;
  }
  // Example: with scaleLower 50000 and scaleUpper 100000, scale 50000 is rejected and 100000 is
  // accepted.
  return scale > entry.scaleLower && scale <= entry.scaleUpper;
}
