/*
 * Writes jam speeds into a router's road edges and records each written road in a jJamSpeedList
 * that owns an engine heap block. ApplyJamSpeeds frees the old list, sizes a block for two entries
 * per row, writes the accepted rows, then shrinks the block to the entries used and hands it over
 * with Adopt; UndoJamSpeeds drops only the list.
 */
#include "engine/route/graph/jJamSpeeds.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/jAlloc.h"
#include "engine/core/jRouterTypes.h"
#include "engine/route/graph/jGraphEdits.h"

namespace {

// Widening to 64 bits keeps the absolute value of INT32_MIN defined; negative values inside the
// bound also pass.
bool InRange(int32_t speed) { return std::abs(static_cast<int64_t>(speed)) <= kMaxEditSpeed; }

void WriteJamSpeed(jRouter& router, uint32_t direction, uint32_t road, uint8_t speed) {
  jRouterEdge& edge = router.edges[direction];
  if (edge.Speed() == speed) return;
  // Only the closed bit of the old word survives; the speed fills bits 0-7 and the road's cost at
  // that speed fills the bits above.
  edge.word = (edge.word & jRouterEdge::kClosedBit) | speed |
              (RouteEdgeCost(router.RoadLength(road), speed) << 8);
}

}  // namespace

void jJamSpeedList::Free() {
  if (m_entries != nullptr) jFree(m_entries, __FILE__, __LINE__);
  m_entries = nullptr;
  m_count = 0;
  m_applied = 0;
}

void jJamSpeedList::Adopt(uint32_t* entries, int32_t count) {
  Free();
  m_entries = entries;
  m_count = entries != nullptr ? count : 0;
  m_applied = m_count > 0 ? 1 : 0;
}

int ApplyJamSpeeds(jRouter& router, jJamSpeedList& list, int32_t count, const int32_t* roads,
                   const int32_t* forward, const int32_t* reverse) {
  // The old list goes even when the inputs are refused below, so a refused load leaves no jams
  // listed.
  list.Free();
  if (!router.HasGraph() || count <= 0 || roads == nullptr || forward == nullptr ||
      reverse == nullptr) {
    return 0;
  }
  const uint32_t n = router.roadCount;
  // At most two entries per row, and never more than two per road of the graph.
  const uint64_t room = std::min<uint64_t>(2 * static_cast<uint64_t>(count), 2 * uint64_t{n});
  auto* entries =
      static_cast<uint32_t*>(jAlloc(static_cast<uint32_t>(room * 4), __FILE__, __LINE__));
  if (entries == nullptr) return 0;

  uint64_t used = 0;
  // Stops once fewer than two slots remain, even for a row that would need only one.
  for (int32_t i = 0; i < count && used + 2 <= room; ++i) {
    const int32_t road = roads[i];
    if (road <= 0 || static_cast<uint32_t>(road) >= n) continue;
    const auto r = static_cast<uint32_t>(road);
    if (router.RoadState(r) == kRoadNone) continue;
    const int32_t fwd = forward[i];
    const int32_t rev = reverse[i];
    if (!InRange(fwd) || !InRange(rev)) continue;
    if (fwd >= 0) WriteJamSpeed(router, r, r, static_cast<uint8_t>(fwd));
    if (rev >= 0) WriteJamSpeed(router, n + r, r, static_cast<uint8_t>(rev));
    if (fwd >= 0 && rev < 0) {
      entries[used++] = MakeJamEntry(r, static_cast<uint8_t>(fwd), kJamEntryForwardOnly);
    } else if (fwd < 0 && rev >= 0) {
      entries[used++] = MakeJamEntry(r, static_cast<uint8_t>(rev), kJamEntryReverseOnly);
    } else if (fwd >= 0 && fwd == rev) {
      entries[used++] = MakeJamEntry(r, static_cast<uint8_t>(fwd), 0);
    } else if (fwd >= 0) {
      // Different speeds take two entries, reverse first; a row with both speeds negative writes
      // nothing and adds no entry.
      entries[used++] = MakeJamEntry(r, static_cast<uint8_t>(rev), kJamEntryReverseOnly);
      entries[used++] = MakeJamEntry(r, static_cast<uint8_t>(fwd), kJamEntryForwardOnly);
    }
  }

  if (used == 0) {
    jFree(entries, __FILE__, __LINE__);
    return 0;
  }
  auto* shrunk = static_cast<uint32_t*>(
      jRealloc(entries, static_cast<uint32_t>(used * 4), __FILE__, __LINE__));
  if (shrunk == nullptr) {
    // The speeds are written; only the list for the overlay is lost.
    jFree(entries, __FILE__, __LINE__);
    return 0;
  }
  list.Adopt(shrunk, static_cast<int32_t>(used));
  return list.Count();
}

void UndoJamSpeeds(jJamSpeedList& list) { list.Free(); }
