// Map coverage: the outline of the area a map covers, and the tests that choose a map for a
// position.
//
// A coverage record holds one closed ring (the last point repeats the first) of integer points
// in tenths of an arc-second, latitude as x and longitude as y, with its bounding box and a
// preference value (smaller wins when several maps cover a point; the map table uses the map's
// catalog scale). The record is the head of every map-table entry, which is why it also carries
// one 32-bit value and two pointers for its owner: they travel with the ring when a record is
// moved, but the coverage functions never read or free them.
//
// Ownership: the ring's points are one engine block (jAlloc) owned by the record; FreeRing gives
// it back, Move hands it (and the two owner pointers) to another record.
//
// Map tables are reached through jCoverageList, a read-only view by index, so that any table
// whose entries start with (or derive from) a jCoverage can be searched without this file
// knowing the entry type.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/geometry/jTrig.h"
#include "engine/core/jTypes.h"

class jProjection;
class jCoverageList;

// Tenths of an arc-second per radian, and back (the second one ulp above pi / 6480000, kept
// as it always was: results are rounded from it).
inline constexpr double kTenthsPerRadian = 6480000.0 / kPi;
inline constexpr double kRadiansPerTenth = 4.84813681109536e-07;

// Radians to tenths of an arc-second, rounded to the nearest (halves away from zero); values
// beyond the 32-bit range saturate.
int32_t RadiansToTenths(double radians);

struct jCoverage {
  int32_t pointCount = 0;
  int32_t preference = 0;  // smaller wins
  // Kept for the owner, never read here (the map table keeps its hidden-layer mask in it).
  int32_t extra = 0;
  // Bounding box of the ring, tenths of an arc-second; empty is min = INT32_MAX, max = INT32_MIN.
  int32_t minLat = 0;
  int32_t minLon = 0;
  int32_t maxLat = 0;
  int32_t maxLon = 0;
  jPoint* points = nullptr;  // engine block of pointCount points, owned
  // Two further blocks owned together with the ring (Move hands them over); their owner decides
  // what they hold and frees them.
  void* ownedFirst = nullptr;
  void* ownedSecond = nullptr;

  // Converts count chart points (points[0], points[stride], ...) to latitude and longitude with
  // the chart's projection, then to tenths of an arc-second, appends them to the ring and grows
  // the box (a ring that was empty starts from an empty box). False, with the record unchanged,
  // when the arguments are invalid or memory runs out.
  static bool AddPoints(jCoverage& record, const jProjection& projection, int32_t count,
                        const jPoint* points, int32_t stride);

  // Frees the ring and sets the box empty; the owner's value and pointers stay.
  static void FreeRing(jCoverage& record);

  // Copies from into to and clears from, so that the ring and the two owner pointers change
  // owner. Whatever to held before is overwritten, not freed.
  static void Move(jCoverage& from, jCoverage& to);

  // True when p (tenths of an arc-second, latitude as x) lies in the box, bounds included, and
  // strictly inside the ring: a point on the boundary is outside.
  static bool Contains(const jCoverage& record, const jPoint& p);

  // Chooses a map for a position (radians). When the current map covers it, the covering map
  // with the smallest preference below the current map's wins; otherwise the covering map with
  // the smallest preference among all others. Ties keep the lower index. Returns 1 and stores
  // the index in chosenIndex when a map other than the current one was chosen; returns 0 and
  // leaves chosenIndex alone otherwise (the current map stays).
  static int SelectFor(const jCoverageList& maps, int32_t currentIndex, int32_t& chosenIndex,
                       double latitude, double longitude);

  // The index of the map other than currentIndex that covers the position (radians) with the
  // smallest preference (ties: the lower index), or -1.
  static int32_t FindFor(const jCoverageList& maps, int32_t currentIndex, double latitude,
                         double longitude);
};

// A read-only view of the coverage records of a table of maps, by index.
class jCoverageList {
 public:
  // Returns the record of entry index (0 <= index < count), or null for an entry without one.
  using AtFunction = const jCoverage* (*)(const void* table, int32_t index);

  jCoverageList(const void* table, int32_t count, AtFunction at)
      : m_table(table), m_count(count < 0 ? 0 : count), m_at(at) {}

  // An array of entries of any type that is, or derives from, jCoverage.
  template <class Entry>
  static jCoverageList Of(const Entry* entries, int32_t count) {
    static_assert(std::is_base_of_v<jCoverage, Entry>, "entries must derive from jCoverage");
    return jCoverageList(entries, entries == nullptr ? 0 : count, &EntryAt<Entry>);
  }

  // An array of record pointers; a null pointer is a map without coverage.
  static jCoverageList Of(const jCoverage* const* records, int32_t count) {
    return jCoverageList(records, records == nullptr ? 0 : count, &PointerAt);
  }

  int32_t Count() const { return m_count; }
  // Null outside 0..Count() - 1.
  const jCoverage* At(int32_t index) const {
    if (index < 0 || index >= m_count || m_at == nullptr) return nullptr;
    return m_at(m_table, index);
  }

 private:
  template <class Entry>
  static const jCoverage* EntryAt(const void* table, int32_t index) {
    return static_cast<const Entry*>(table) + index;
  }
  static const jCoverage* PointerAt(const void* table, int32_t index) {
    return static_cast<const jCoverage* const*>(table)[index];
  }

  const void* m_table;
  int32_t m_count;
  AtFunction m_at;
};

// What RectOverlapsBox reads of a catalog chart entry.
struct jChartEntryView {
  // Extent in radians.
  float north = 0.0f;
  float west = 0.0f;
  float south = 0.0f;
  float east = 0.0f;
  // The chart is drawn at scale denominators above scaleLower and up to scaleUpper.
  int32_t scaleLower = 0;
  int32_t scaleUpper = 0;
  // Where the chart stands in the drawing; negative means it is not drawn at all (the map set
  // fills it from the entry's layer, negative for a hidden layer).
  int32_t drawOrder = 0;
};

// True when the entry is drawn (drawOrder >= 0), its extent overlaps the view's (touching
// counts) and scaleLower < scale <= scaleUpper. The view box is in radians.
bool RectOverlapsBox(const jChartEntryView& entry, double scale, double north, double west,
                     double south, double east);
