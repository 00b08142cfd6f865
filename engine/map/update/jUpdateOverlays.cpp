/*
 * Reads a map's update files and applies their speed, turn and direction words to the road graph
 * that a jRouter holds for the map set's base chart. LoadChartOverlays works out up to three paths
 * and passes each to ReadUpdateFile. ReadUpdateFile parses a file into jUpdateLists, can record
 * marker words on the chart, and then calls ApplyUpdate. ApplyUpdate takes the context's route
 * lock and runs speeds, turns and directions in that order. Turns need a finder function that
 * another layer installs through a shared atomic pointer.
 */
#include "engine/map/update/jUpdateOverlays.h"

#include <atomic>

#include "engine/core/jAlloc.h"
#include "engine/core/jContext.h"
#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/files/Path.h"

namespace {

constexpr char16_t kLimitsSuffix[] = u".limits.upd";
constexpr char16_t kUserSuffix[] = u".user.upd";

// The store is a release and every load is an acquire, so a finder installed on one thread is seen
// whole by the others. constinit makes the pointer null before any dynamic initialisation runs.
constinit std::atomic<jUpdateTurnFinder> g_turnFinder{nullptr};

// Index 0 is never a road. With roadCount 10, only 1 through 9 pass.
bool IsRoad(uint32_t road, uint32_t roadCount) { return road != 0 && road < roadCount; }

void ApplySpeeds(jRouter& router, const jUpdateLists& lists) {
  const uint32_t n = router.roadCount;
  // The loop runs from the last word to the first, so an earlier word for the same road overwrites
  // a later one. For example, words (road 5, 50) then (road 5, 30) leave 50.
  for (uint32_t i = lists.speedCount; i-- > 0;) {
    const jSpeedWord word = DecodeSpeedWord(lists.speeds[i]);
    // Objects that are no roads keep their closed, costliest words.
    if (!IsRoad(word.road, n) || word.speed > kMaxUpdateSpeed ||
        router.RoadState(word.road) == kRoadNone) {
      continue;
    }
    if (word.forward) router.WriteSpeed(word.road, word.road, word.speed);
    // The reverse edge of a road sits at n + road. With n = 100, road 7's reverse edge is
    // edges[107].
    if (word.reverse) router.WriteSpeed(n + word.road, word.road, word.speed);
  }
}

void ApplyDirections(jRouter& router, const jUpdateLists& lists) {
  const uint32_t n = router.roadCount;
  for (uint32_t i = lists.directionCount; i-- > 0;) {
    const uint32_t word = lists.directions[i];
    const uint32_t road = word >> 8;
    const uint8_t state = static_cast<uint8_t>(word & 0xFFu);
    // Only states from forward-only through both-ways are accepted. The road's current state must
    // also be in that range, so an update cannot turn a non-road into a road.
    if (!IsRoad(road, n) || state < kRoadForwardOnly || state > kRoadBothWays) continue;
    const uint8_t current = router.RoadState(road);
    if (current < kRoadForwardOnly || current > kRoadBothWays) continue;
    // Only the low byte, the state, is replaced. The upper bits of roadInfo are kept.
    router.roadInfo[road] = (router.roadInfo[road] & ~0xFFu) | state;
    jRouterEdge& forward = router.edges[road];
    jRouterEdge& reverse = router.edges[n + road];
    constexpr uint32_t kTopBits = jRouterEdge::kClosedBit | jRouterEdge::kChangeBit;
    // Both edges lose their closed and change bits first, so a road set back to both ways reopens.
    // A one-way state then closes only the opposite edge.
    forward.word &= ~kTopBits;
    reverse.word &= ~kTopBits;
    if (state == kRoadForwardOnly) reverse.word |= jRouterEdge::kClosedBit;
    if (state == kRoadBackwardOnly) forward.word |= jRouterEdge::kClosedBit;
  }
}

void ApplyTurns(jRouter& router, const jChart& chart, const jUpdateLists& lists) {
  // A trailing odd turn word has no partner and is dropped.
  const uint32_t pairs = lists.turnCount / 2;
  if (pairs == 0 || router.links == nullptr) return;
  const jUpdateTurnFinder finder = g_turnFinder.load(std::memory_order_acquire);
  if (finder == nullptr) {
    jErrorLogDated("%u turn pairs of an update skipped: no road-graph support", pairs);
    return;
  }
  // The first `allowing` pairs clear the ban bit and every later pair sets it.
  const uint32_t allowing = AllowingTurnPairs(lists.turnCount, lists.allowCount);
  constexpr uint32_t kTurnBits = kTurnRoadMask | kTurnPreferReverse;
  for (uint32_t p = 0; p < pairs; ++p) {
    // Only the road index and the prefer-reverse bit reach the finder.
    const uint32_t a = lists.turns[2 * p] & kTurnBits;
    const uint32_t b = lists.turns[2 * p + 1] & kTurnBits;
    if (!IsRoad(a & kTurnRoadMask, router.roadCount) ||
        !IsRoad(b & kTurnRoadMask, router.roadCount)) {
      continue;
    }
    uint32_t from = 0;
    uint32_t to = 0;
    // A result of 0 means the roads do not meet. Otherwise from and to are the directions whose
    // link is looked up.
    if (finder(chart, a, b, from, to) == 0) continue;
    jRouterLink* link = router.FindLink(from, to);
    if (link == nullptr) continue;
    if (p < allowing) {
      link->word &= ~jRouterLink::kBannedBit;
    } else {
      link->word |= jRouterLink::kBannedBit;
    }
  }
}

}  // namespace

void SetUpdateTurnFinder(jUpdateTurnFinder finder) {
  g_turnFinder.store(finder, std::memory_order_release);
}

jUpdateTurnFinder UpdateTurnFinder() { return g_turnFinder.load(std::memory_order_acquire); }

std::u16string ProductUpdatePath(const jContext& context, std::u16string_view mapPath) {
  const std::u16string stem = platform::MapStem(mapPath);
  // A path with no stem gives an empty string, which LoadChartOverlays treats as nothing to load.
  if (stem.empty()) return {};
  return context.GetModulePath(stem + kProductUpdateSuffix);
}

namespace {

std::u16string BesideMap(std::u16string_view mapPath, const char16_t* suffix) {
  const std::u16string stem = platform::MapStem(mapPath);
  if (stem.empty()) return {};
  // The folder part is joined with the stem and the suffix. For example, folder "maps/" and stem
  // "city" give "maps/city.limits.upd".
  return std::u16string(platform::FolderPart(mapPath)) + stem + suffix;
}

}  // namespace

std::u16string LimitsUpdatePath(std::u16string_view mapPath) {
  return BesideMap(mapPath, kLimitsSuffix);
}

std::u16string UserUpdatePath(std::u16string_view mapPath) {
  return BesideMap(mapPath, kUserSuffix);
}

int LoadChartOverlays(jContext& context, jChartSet& mapSet, std::u16string_view mapPath,
                      bool useLimits) {
  jUpdatableChart* chart = mapSet.BaseChart();
  if (chart == nullptr) return 0;
  const std::u16string product = ProductUpdatePath(context, mapPath);
  if (product.empty()) return 0;

  int applied = 0;
  // The stamp is cleared before the read. stamp starts at -1, and that -1 is what gets stored
  // unless ReadUpdateLists writes a value.
  mapSet.productStamp = 0;
  int32_t stamp = -1;
  // Only the product update records markers, because recordMarkers is true only here.
  if (ReadUpdateFile(*chart, mapSet.version, product, true, &stamp)) ++applied;
  mapSet.productStamp = stamp;
  if (useLimits && ReadUpdateFile(*chart, mapSet.version, LimitsUpdatePath(mapPath), false,
                                  nullptr)) {
    ++applied;
  }
  if (ReadUpdateFile(*chart, mapSet.version, UserUpdatePath(mapPath), false, nullptr)) ++applied;
  // The result is 0 to 3, one for each file that was read and applied to a graph.
  return applied;
}

bool ReadUpdateFile(jUpdatableChart& chart, uint16_t mapVersion, std::u16string_view path,
                    bool recordMarkers, int32_t* stamp) {
  jUpdateLists lists;
  if (ReadUpdateLists(path, mapVersion, lists, stamp) != jUpdateRead::kRead) return false;
  // Markers are recorded before ApplyUpdate runs, so they stay on the chart even when no graph
  // takes the update.
  if (recordMarkers) RecordUpdateMarkers(chart, lists);
  return ApplyUpdate(chart, lists);
}

bool ApplyUpdate(jUpdatableChart& chart, const jUpdateLists& lists) {
  jContext* context = chart.Context();
  if (context == nullptr) return false;
  jContextLock lock(*context, &jContext::LockRoute);
  if (!lock.Held()) return false;
  jRouter* router = chart.Router();
  // The router must hold a graph built for this same chart. A graph of another chart would have
  // different road indices.
  if (router == nullptr || !router->HasGraph() || router->chart != &chart ||
      router->roadInfo == nullptr) {
    return false;
  }
  // Empty lists succeed without walking the graph.
  if (lists.Empty()) return true;
  ApplySpeeds(*router, lists);
  ApplyTurns(*router, chart, lists);
  ApplyDirections(*router, lists);
  return true;
}

uint32_t BuildUpdateMarkers(const jUpdateLists& lists, uint32_t roadCount, uint32_t* out) {
  uint32_t count = 0;
  const uint32_t pairs = lists.turnCount / 2;
  // The loop starts at the first banning pair, so allowing pairs leave no marker.
  for (uint32_t p = AllowingTurnPairs(lists.turnCount, lists.allowCount); p < pairs; ++p) {
    const uint32_t a = lists.turns[2 * p];
    const uint32_t b = lists.turns[2 * p + 1];
    if (!IsRoad(a & kTurnRoadMask, roadCount) || !IsRoad(b & kTurnRoadMask, roadCount)) continue;
    // The road index goes above the low byte. For example, road 300 gives 124 | 300 << 8 = 76924.
    out[count++] = kTurnMarker | (a & kTurnRoadMask) << 8;
    // The low byte is 124, or 125 when the second road carries the prefer-reverse bit.
    out[count++] = (kTurnMarker + ((b & kTurnPreferReverse) != 0 ? 1u : 0u)) |
                   (b & kTurnRoadMask) << 8;
  }
  for (uint32_t i = 0; i < lists.speedCount; ++i) {
    const uint32_t word = lists.speeds[i];
    const jSpeedWord speed = DecodeSpeedWord(word);
    // A speed word becomes a marker only if it has both direction bits. It is then copied
    // unchanged.
    if (!speed.forward || !speed.reverse || speed.speed > kMaxUpdateSpeed ||
        !IsRoad(speed.road, roadCount)) {
      continue;
    }
    out[count++] = word;
  }
  for (uint32_t i = 0; i < lists.directionCount; ++i) {
    const uint32_t word = lists.directions[i];
    const uint32_t state = word & 0xFFu;
    if (state < kRoadForwardOnly || state > kRoadBothWays || !IsRoad(word >> 8, roadCount)) {
      continue;
    }
    // Adding 120 shifts the low byte only, because a state of 3 or less cannot carry. For example,
    // road 5 with state 2 is 1282, which becomes 1402 with low byte 122.
    out[count++] = word + kDirectionMarkerBase;
  }
  return count;
}

bool RecordUpdateMarkers(jUpdatableChart& chart, const jUpdateLists& lists) {
  jContext* context = chart.Context();
  if (context == nullptr) return false;
  jContextLock lock(*context, &jContext::LockRoute);
  if (!lock.Held()) return false;
  // The old markers are dropped first, so a later failure leaves none.
  chart.SetOverlayMarkers(nullptr, 0);
  // The sum is taken in 64 bits so that three 32-bit counts cannot wrap. Each marker comes from
  // one input word (a banning pair yields two words from its two turn words), so this sum always
  // has enough room.
  const uint64_t room = uint64_t{lists.speedCount} + lists.turnCount + lists.directionCount;
  if (room == 0) return true;
  auto* words = static_cast<uint32_t*>(
      jAlloc(static_cast<uint32_t>(room * sizeof(uint32_t)), kChartAllocName, __LINE__));
  if (words == nullptr) return false;
  const uint32_t count = BuildUpdateMarkers(lists, chart.ObjectCount(), words);
  // If no word qualifies, the block is freed and the chart is left without markers.
  if (count == 0) {
    jFree(words, kChartAllocName, __LINE__);
    return true;
  }
  chart.SetOverlayMarkers(words, count);
  return true;
}
