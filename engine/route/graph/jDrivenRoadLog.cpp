/*
 * Keeps a newest-first array of driven roads in an engine-allocated block, together with running
 * sums of metres weighted by road speed and by achieved speed. Log checks both references and then
 * takes one of two paths. For path references, it checks that they meet. For plain road indices,
 * LogPlain works out directions from the shared end and may pass through one intermediate road.
 * Both paths end in Append. Append closes the newest entry, adds its metres to the sums and pushes
 * a new entry.
 */
#include "engine/route/graph/jDrivenRoadLog.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChart.h"
#include "engine/route/graph/jRoadEnds.h"

namespace {

bool IsRoad(const jRouter& router, uint32_t road) {
  // GetRoadEnds dereferences router.chart, so both a graph and a chart are required.
  return router.HasGraph() && router.chart != nullptr && road != 0 && road < router.roadCount;
}

// The entry count is an int16_t, so growth stops at 32767 entries.
constexpr int16_t kMaxEntries = 0x7FFF;

}  // namespace

void jDrivenRoadLog::Clear() {
  if (m_entries != nullptr) jFree(m_entries, __FILE__, __LINE__);
  m_entries = nullptr;
  m_count = 0;
}

int jDrivenRoadLog::Log(const jRouter& router, int32_t a, int32_t b, bool checkOnly, uint32_t nowS,
                        double metresPerUnit) {
  if (a == b || a == 0 || b == 0) return 0;
  // The absolute value is taken in 64 bits so that INT32_MIN does not overflow.
  const uint32_t roadA = static_cast<uint32_t>(std::abs(static_cast<int64_t>(a)));
  const uint32_t roadB = static_cast<uint32_t>(std::abs(static_cast<int64_t>(b)));
  if (!IsRoad(router, roadA) || !IsRoad(router, roadB)) return 0;
  if (!checkOnly) {
    // Plain mode takes only non-negative road indices.
    if (a < 0 || b < 0) return 0;
    return LogPlain(router, roadA, roadB, nowS, metresPerUnit, true);
  }
  jRoadEnds ea, eb;
  if (!GetRoadEnds(*router.chart, roadA, ea) || !GetRoadEnds(*router.chart, roadB, eb)) return 0;
  // Path references: negative = from the first point to the last.
  const jPoint arrival = a < 0 ? ea.last : ea.first;
  const jPoint departure = b < 0 ? eb.first : eb.last;
  // When the roads do not meet, the newest entry's road is zeroed, so the next Append does not
  // match it or add its metres to the sums.
  if (!SamePoint(arrival, departure)) {
    if (m_count > 0) m_entries[0].road = 0;
    return 0;
  }
  // Path references count negative as first point to last, while Append counts positive that way,
  // so both are negated.
  Append(router, -a, -b, nowS, metresPerUnit);
  return 0;
}

int jDrivenRoadLog::LogPlain(const jRouter& router, uint32_t a, uint32_t b, uint32_t nowS,
                             double metresPerUnit, bool allowDetour) {
  jRoadEnds ea, eb;
  if (!GetRoadEnds(*router.chart, a, ea) || !GetRoadEnds(*router.chart, b, eb)) return 0;
  const bool firstShared = ea.Touches(eb.first);
  const bool lastShared = ea.Touches(eb.last);
  // If b's two ends both touch a, the direction is ambiguous.
  if (firstShared && lastShared) return 0;
  if (firstShared || lastShared) {
    const jPoint shared = firstShared ? eb.first : eb.last;
    // a is travelled forwards when the shared point is a's last point. b is travelled forwards
    // when the shared point is b's first point.
    const int32_t forwardA =
        SamePoint(shared, ea.last) ? static_cast<int32_t>(a) : -static_cast<int32_t>(a);
    const int32_t forwardB = firstShared ? static_cast<int32_t>(b) : -static_cast<int32_t>(b);
    Append(router, forwardA, forwardB, nowS, metresPerUnit);
    return firstShared ? 255 : 1;
  }
  if (!allowDetour) return 0;
  // One road between them, open in the direction from a to b.
  for (uint32_t n = router.roadCount; n-- > 1;) {
    if (n == a || n == b) continue;
    const uint8_t state = router.RoadState(n);
    if (state == kRoadNone) continue;
    jRoadEnds en;
    if (!GetRoadEnds(*router.chart, n, en)) continue;
    // Bit 1 of the state opens the road from its first point to its last, and bit 2 opens it the
    // other way.
    const bool alongOpen = (state & 1) != 0 && ea.Touches(en.first) && eb.Touches(en.last);
    const bool backOpen = (state & 2) != 0 && ea.Touches(en.last) && eb.Touches(en.first);
    if (!alongOpen && !backOpen) continue;
    if (LogPlain(router, a, n, nowS, metresPerUnit, false) == 0) continue;
    return LogPlain(router, n, b, nowS, metresPerUnit, false);
  }
  return 0;
}

void jDrivenRoadLog::Append(const jRouter& router, int32_t forwardA, int32_t forwardB,
                            uint32_t nowS, double metresPerUnit) {
  // Entries store the negated forwardB, so the newest entry is the road being left when its
  // reference equals -forwardA.
  if (m_count > 0 && m_entries[0].road == -forwardA) {
    jDrivenRoad& left = m_entries[0];
    left.leftS = nowS;
    const auto road = static_cast<uint32_t>(std::abs(forwardA));
    const uint32_t direction = forwardA > 0 ? road : router.roadCount + road;
    const double metres = router.RoadLength(road) * metresPerUnit;
    // km/h divided by 3.6 gives m/s. For example, 72 km/h becomes 20 m/s.
    const double roadSpeed = router.edges[direction].Speed() / 3.6;
    const uint32_t seconds = nowS - left.enteredS;
    // With zero elapsed seconds the road speed stands in for the achieved speed. For example, 500
    // m in 50 s is 10 m/s, and that value is capped at the road speed below.
    const double achieved = seconds > 0 ? metres / seconds : roadSpeed;
    metresDriven += metres;
    speedWeighted += metres * roadSpeed;
    achievedWeighted += metres * std::min(achieved, roadSpeed);
  }
  int16_t count = m_count;
  // The log grows only while its oldest entry left within the last kKeepSeconds + 1 seconds. For
  // example, at nowS 5000 an oldest leftS of 1000 gives 4000, so the size is kept and the oldest
  // entry is dropped.
  if (count == 0 || (nowS - m_entries[count - 1].leftS < kKeepSeconds + 1 && count < kMaxEntries)) {
    auto* grown = static_cast<jDrivenRoad*>(jRealloc(
        m_entries, static_cast<uint32_t>((count + 1) * sizeof(jDrivenRoad)), __FILE__, __LINE__));
    if (grown == nullptr) {
      // If the block cannot grow, the whole log is discarded.
      Clear();
      return;
    }
    m_entries = grown;
    ++count;
  }
  // Newest first: everything moves one place on, the oldest falling off when the log kept its size.
  for (int16_t i = static_cast<int16_t>(count - 1); i > 0; --i) m_entries[i] = m_entries[i - 1];
  // The new entry is entered at nowS, with leftS 0 while the road is being driven.
  m_entries[0] = {nowS, 0, -forwardB};
  m_count = count;
}
