/*
 * Runs are keyed only by their first and last points, so runs with equal ends but different
 * middles share one entry, found by a linear scan.
 */
#include "engine/map/jSegmentValues.h"

#include "engine/core/jHelpers.h"

int32_t jSegmentValues::Find(int32_t count, const jPoint* points) const {
  if (count <= 0 || points == nullptr) return -1;
  const jPoint& first = points[0];
  const jPoint& last = points[count - 1];
  for (int32_t i = 0; i < m_count; ++i) {
    if (PointsEqual(m_entries[i].first, first) && PointsEqual(m_entries[i].last, last)) return i;
  }
  return -1;
}

void jSegmentValues::Put(int32_t count, const jPoint* points, int32_t value) {
  if (count <= 0 || points == nullptr) return;
  const int32_t found = Find(count, points);
  if (found >= 0) {
    // A repeated key keeps the larger value: storing 5 and then 3 leaves 5.
    if (value > m_entries[found].value) m_entries[found].value = value;
    return;
  }
  // Once 32 keys are held, new keys are dropped.
  if (m_count >= kMaxEntries) return;
  m_entries[m_count++] = {points[0], points[count - 1], value};
}

int32_t jSegmentValues::Get(int32_t count, const jPoint* points) const {
  const int32_t found = Find(count, points);
  return found >= 0 ? m_entries[found].value : 0;
}
