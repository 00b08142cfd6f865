/*
 * Plans the route from the context's start through its intermediate points to the finish, reloads
 * the graph and re-plans, and saves and restores the current router's route state. PlanRoute
 * copies the ends and intermediate points under locks and then takes one of three paths. It routes
 * straight to the finish when there are no intermediate points. It routes the first leg alone when
 * the router's leg points match a plan made within kFirstLegOnlyMs. Otherwise it plans every later
 * leg backwards on its own map and then the first leg. Locks are held in short scopes, map data
 * before route. Snapshots copy the router's three blocks and plain fields, and restoring refuses a
 * snapshot taken from another router.
 */
#include "engine/route/jRouteComputation.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jContextLock.h"
#include "engine/core/geometry/jCoverage.h"
#include "engine/core/jMapTable.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/route/jRouteServices.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jRouteGeometry.h"
#include "engine/route/jRouteSearch.h"
#include "engine/route/jRouteToFinish.h"

namespace {

constexpr char kAllocName[] = "jRouteComputation.cpp";

// The point is in radians. Coverage tests and the multi-map points use tenths of an arc-second.
jPoint Tenths(const jGeoPoint& point) {
  return {RadiansToTenths(point.latitude), RadiansToTenths(point.longitude)};
}

// A map without a coverage ring covers whatever its roads reach (as the leg calculation has it).
bool Covers(const jMapTableEntry& entry, jPoint a, jPoint b) {
  if (entry.pointCount <= 0) return true;
  return jCoverage::Contains(entry, a) && jCoverage::Contains(entry, b);
}

// The map a later leg is planned on: the current one when it covers both ends, else the
// covering map of the smallest scale value; -1 when none covers both.
int32_t LegMap(const jMapTable& table, jPoint a, jPoint b) {
  // The current map wins whenever it covers both ends, even when a covering map of smaller scale
  // value exists.
  if (const jMapTableEntry* current = table.Entry(table.current);
      current != nullptr && current->MapSet() != nullptr && Covers(*current, a, b)) {
    return table.current;
  }
  int32_t best = -1;
  for (int32_t i = 0; i < table.count; ++i) {
    const jMapTableEntry* entry = table.Entry(i);
    // Maps without a coverage ring are skipped here, so such a map can only be chosen as the
    // current map.
    if (entry == nullptr || entry->pointCount <= 0 || !Covers(*entry, a, b)) continue;
    // The comparison is strict, so of two covering maps with equal scale values the lower index is
    // kept.
    if (best < 0 || entry->Scale() < table.Entry(best)->Scale()) best = i;
  }
  return best;
}

// The base chart of map-table entry index, loaded when it is not; loading one releases the
// charts of every map but the current, the chosen, the further one and this one.
jUpdatableChart* LoadLegChart(jDrawContext& context, int32_t index) {
  jContextLock maps(context, &jContext::LockMapData);
  if (!maps.Held()) return nullptr;
  jMapTable& table = context.MapTable();
  const jMapTableEntry* entry = table.Entry(index);
  if (entry == nullptr) return nullptr;
  jChartSet* mapSet = jChartSet::Of(entry->MapSet());
  // Other maps are unloaded only when this map's base chart is missing, so that room is made
  // before it loads.
  if (mapSet == nullptr || mapSet->BaseChart() == nullptr) {
    for (int32_t i = 0; i < table.count; ++i) {
      if (i == index || i == table.current || i == table.chosen || i == table.further) continue;
      if (jChartSetBase* other = table.Entry(i)->MapSet()) other->UnloadCharts(kUnloadAllCharts);
    }
  }
  return BaseChartOf(context.MapHost(), index);
}

// The later legs, from the last back to the second, as geometry and sums.
struct LaterLegs {
  std::vector<jPoint> points;  // tenths of an arc-second, finish first
  int64_t metres = 0;
  int64_t seconds = 0;
};

// Plans leg from -> to on map index; false when the leg fails.
bool PlanLeg(jDrawContext& context, int32_t index, const jGeoPoint& from, const jGeoPoint& to,
             LaterLegs& legs) {
  // The chart is loaded before this function takes the map lock, because LoadLegChart takes and
  // releases that lock itself.
  jUpdatableChart* chart = LoadLegChart(context, index);
  jContextLock maps(context, &jContext::LockMapData);
  if (chart == nullptr || !maps.Held()) return false;
  const jMapTableEntry* entry = context.MapTable().Entry(index);
  jRouter* router = entry != nullptr ? jContext::RouterOf(entry->MapSet()) : nullptr;
  // The router must belong to the chart just loaded, and the chart needs a projection to turn the
  // line back into latitude and longitude.
  if (router == nullptr || router->chart != chart || chart->Projection() == nullptr) return false;
  jRouteGeometry geometry(*router, &context);
  // Later legs have no heading, and a result of 0 means no route was found on this map.
  if (geometry.FindRoute(context, RouteSearchOptionsOf(context.Defaults()), from.latitude,
                         from.longitude, to.latitude, to.longitude, kNoHeading) == 0) {
    return false;
  }
  int32_t count = 0;
  jPoint* line = geometry.Build(count);
  bool ok = line != nullptr && count > 0;
  // push_back can throw bad_alloc. Catching it lets the line still be freed below and the leg
  // reported as failed.
  try {
    for (int32_t i = 0; ok && i < count; ++i) {
      jGeoPoint point;
      if (!chart->Projection()->Inverse(jPointD{static_cast<double>(line[i].x),
                                                static_cast<double>(line[i].y)},
                                        point.latitude, point.longitude)) {
        // A point the projection cannot invert is dropped, and the rest of the leg is kept.
        continue;
      }
      legs.points.push_back(Tenths(point));
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  jFree(line, kAllocName, __LINE__);
  jContextLock route(context, &jContext::LockRoute);
  // The sums add up over all later legs. The router is then cleared so it can plan the next leg or
  // the first one.
  legs.metres += router->remainingM;
  legs.seconds += router->remainingS;
  router->Clear();
  return ok;
}

// The router holds a plan for exactly these intermediate points and this finish.
bool SameLegs(const jRouter& router, const std::vector<jGeoPoint>& via, const jGeoPoint& finish) {
  const auto n = static_cast<int32_t>(via.size());
  // The leg points hold the intermediate points followed by the finish, so their count is one
  // more.
  if (router.legPoints == nullptr || router.legPointCount != n + 1) return false;
  // The points are compared byte by byte, so values that are numerically equal but differently
  // encoded, such as 0.0 and -0.0, count as changed.
  return std::memcmp(router.legPoints, via.data(), via.size() * sizeof(jGeoPoint)) == 0 &&
         std::memcmp(&router.legPoints[n], &finish, sizeof(jGeoPoint)) == 0;
}

template <class T>
T* CopyBlock(const T* data, size_t count) {
  // An empty input gives null, so callers that treat null as an allocation failure check the count
  // first.
  if (count == 0) return nullptr;
  auto* block = static_cast<T*>(jAlloc(static_cast<uint32_t>(count * sizeof(T)), kAllocName,
                                       __LINE__));
  if (block != nullptr) std::memcpy(block, data, count * sizeof(T));
  return block;
}

// The first leg towards the first intermediate point on the current map, with the finish put
// back afterwards.
int PlanFirstLeg(jDrawContext& context, jChartSetBase* mapSet, const jGeoPoint& via,
                 const jGeoPoint& finish, double headingDeg) {
  // The finish is set to the first intermediate point for the length of RouteToFinish, and the
  // target kind records that it is not the real finish.
  context.SetFinishPoint(via);
  context.routeTargetKind = kRouteTargetViaPoint;
  const int found = RouteToFinish(context, mapSet, headingDeg);
  // The finish is restored whatever the result.
  context.SetFinishPoint(finish);
  return found;
}

int PlanAllLegs(jDrawContext& context, jChartSetBase* mapSet, const std::vector<jGeoPoint>& via,
                const jGeoPoint& finish, double headingDeg) {
  // Leg i runs from ends[i] to ends[i + 1]. With two intermediate points A and B, the loop plans B
  // to finish, then A to B, and the start-to-A leg is left to PlanFirstLeg.
  std::vector<jGeoPoint> ends(via);
  ends.push_back(finish);
  LaterLegs legs;
  bool complete = true;
  for (auto i = static_cast<int32_t>(via.size()) - 1; i >= 0; --i) {
    const jGeoPoint& from = ends[static_cast<size_t>(i)];
    const jGeoPoint& to = ends[static_cast<size_t>(i) + 1];
    int32_t index = -1;
    {
      jContextLock maps(context, &jContext::LockMapData);
      // When the map lock is not held, nothing is planned, not even the first leg.
      if (!maps.Held()) return 0;
      // The lock covers only the choice of map, because PlanLeg takes its own locks.
      index = LegMap(context.MapTable(), Tenths(from), Tenths(to));
    }
    if (index < 0) continue;  // no map holds the leg: it is left out
    if (!PlanLeg(context, index, from, to, legs)) {
      // One failed leg drops every later leg already planned, but the first leg is still planned
      // below.
      complete = false;
      break;
    }
  }
  if (!complete) legs = LaterLegs{};

  const int found = PlanFirstLeg(context, mapSet, via.front(), finish, headingDeg);
  if (found == 0) return 0;
  jContextLock maps(context, &jContext::LockMapData);
  jContextLock route(context, &jContext::LockRoute);
  jRouter& router = mapSet->router;
  // The old leg points are dropped before the completeness test, so an incomplete plan is never
  // matched by SameLegs and the next re-plan plans all legs again.
  jFree(router.legPoints, kAllocName, __LINE__);
  router.legPoints = nullptr;
  router.legPointCount = 0;
  if (!complete) return found;
  router.legPoints = CopyBlock(ends.data(), ends.size());
  if (router.legPoints != nullptr) router.legPointCount = static_cast<int32_t>(ends.size());
  // Multi-map points and sums are replaced only for a complete plan.
  jFree(router.multiMapPoints, kAllocName, __LINE__);
  router.multiMapPoints = CopyBlock(legs.points.data(), legs.points.size());
  router.multiMapPointCount =
      router.multiMapPoints != nullptr ? static_cast<int32_t>(legs.points.size()) : 0;
  // The 64-bit totals are capped at INT32_MAX before they are added to the router's sums.
  router.multiMapRemainingM += static_cast<int32_t>(std::min<int64_t>(legs.metres, INT32_MAX));
  router.multiMapRemainingS += static_cast<int32_t>(std::min<int64_t>(legs.seconds, INT32_MAX));
  return found;
}

// PlanRoute compares this count with the one taken before planning, to tell whether intermediate
// points were added or removed meanwhile.
int32_t ViaCount(jDrawContext& context) {
  jContextLock route(context, &jContext::LockRoute);
  return context.viaPoints != nullptr ? context.viaPointCount : 0;
}

// 0 means "not set" in routePlannedMs and lastRerouteMs, so a tick count of 0 is stored as 1.
uint32_t NonZeroTicks(uint32_t ticks) { return ticks == 0 ? 1 : ticks; }

}  // namespace

// Owns copies of the router's path, multi-map and leg blocks and frees them on destruction. The
// router pointer is used only to check identity when the snapshot is restored.
struct jRouterSnapshot {
  jRouterSnapshot() = default;
  ~jRouterSnapshot() {
    jFree(path, kAllocName, __LINE__);
    jFree(multiMapPoints, kAllocName, __LINE__);
    jFree(legPoints, kAllocName, __LINE__);
  }
  jRouterSnapshot(const jRouterSnapshot&) = delete;
  jRouterSnapshot& operator=(const jRouterSnapshot&) = delete;

  const jRouter* router = nullptr;  // the router it was taken from
  int32_t pathCount = 0;
  int32_t* path = nullptr;
  int32_t multiMapPointCount = 0;
  jPoint* multiMapPoints = nullptr;
  int32_t multiMapRemainingM = 0;
  int32_t multiMapRemainingS = 0;
  uint32_t multiMapIdentity = 0;
  jGeoPoint multiMapFinish;
  int32_t legPointCount = 0;
  jGeoPoint* legPoints = nullptr;
  int32_t startRoad = 0, finishRoad = 0, startOffset = 0, finishOffset = 0;
  double routeLength = 0.0;
  jRouteStep steps[kMaxRouteSteps] = {};
  int32_t stepCount = 0, currentStep = -1, firstStep = -1;
  jPointD nearestPoint;
  double nearestBearingDeg = kNoHeading;
  int32_t nearestSegment = 0, remainingM = 0, remainingS = 0;
  int16_t promptStage = 0, maneuverKind = 0, followingKind = 0, exitCount = 0;
  uint8_t speak = 0;
  // The context's.
  jGeoPoint start;
  double startHeadingDeg = kNoHeadingDeg;
  char16_t nextStreet[128] = {};
};

namespace {

// The route state's plain fields (everything but the three blocks), from a router into a
// snapshot and back: the two share the field names.
template <class From, class To>
void CopyRouteState(const From& from, To& to) {
  to.multiMapRemainingM = from.multiMapRemainingM;
  to.multiMapRemainingS = from.multiMapRemainingS;
  to.multiMapIdentity = from.multiMapIdentity;
  to.multiMapFinish = from.multiMapFinish;
  to.startRoad = from.startRoad;
  to.finishRoad = from.finishRoad;
  to.startOffset = from.startOffset;
  to.finishOffset = from.finishOffset;
  to.routeLength = from.routeLength;
  // The whole step array is copied, not just stepCount entries.
  std::copy(std::begin(from.steps), std::end(from.steps), to.steps);
  to.stepCount = from.stepCount;
  to.currentStep = from.currentStep;
  to.firstStep = from.firstStep;
  to.nearestPoint = from.nearestPoint;
  to.nearestBearingDeg = from.nearestBearingDeg;
  to.nearestSegment = from.nearestSegment;
  to.remainingM = from.remainingM;
  to.remainingS = from.remainingS;
  to.promptStage = from.promptStage;
  to.maneuverKind = from.maneuverKind;
  to.followingKind = from.followingKind;
  to.exitCount = from.exitCount;
  to.speak = from.speak;
}

}  // namespace

// Defined here, where jRouterSnapshot is complete, because the header only declares it.
void jRouterSnapshotFree::operator()(jRouterSnapshot* snapshot) const { delete snapshot; }

int PlanRoute(jDrawContext& context, int useHeading) {
  jGeoPoint start, finish;
  if (context.GetStart(&start) == 0 || context.GetFinish(&finish) == 0) return 0;
  context.MarkMapDirty();
  context.routeTargetKind = kRouteTargetFinish;

  jChartSetBase* mapSet = nullptr;
  {
    jContextLock maps(context, &jContext::LockMapData);
    if (!maps.Held()) return 0;
    mapSet = context.CurrentChartSet();
    jChartSet* set = jChartSet::Of(mapSet);
    if (set == nullptr || set->BaseChart() == nullptr || jContext::RouterOf(mapSet) == nullptr) {
      return 0;
    }
  }
  // kNoHeading lets the search choose any start direction.
  const double headingDeg = useHeading != 0 ? context.startHeadingDeg : kNoHeading;
  const uint32_t now = context.GetTicks();
  // Once the last plan is older than kFirstLegOnlyMs, it is forgotten so that every leg is planned
  // again. The unsigned subtraction survives tick wrap-around: a plan at 0xFFFFFF00 seen at 0x100
  // is 512 ms old.
  if (const uint32_t planned = context.routePlannedMs; planned != 0 && now - planned > kFirstLegOnlyMs) {
    context.routePlannedMs = 0;
  }

  std::vector<jGeoPoint> via;
  {
    jContextLock route(context, &jContext::LockRoute);
    if (!route.Held()) return 0;
    if (context.viaPoints != nullptr && context.viaPointCount > 0) {
      // Planning works on a copy so that the route lock is not held through the search.
      via.assign(context.viaPoints, context.viaPoints + context.viaPointCount);
    }
  }
  const auto viaCountBefore = static_cast<int32_t>(via.size());

  int found = 0;
  if (via.empty()) {
    {
      jContextLock maps(context, &jContext::LockMapData);
      jContextLock route(context, &jContext::LockRoute);
      // Without intermediate points, stale leg points would make a later plan with the same points
      // look unchanged.
      jFree(mapSet->router.legPoints, kAllocName, __LINE__);
      mapSet->router.legPoints = nullptr;
      mapSet->router.legPointCount = 0;
    }
    found = RouteToFinish(context, mapSet, headingDeg);
  } else {
    bool same = false;
    {
      jContextLock maps(context, &jContext::LockMapData);
      jContextLock route(context, &jContext::LockRoute);
      // The leg points count only while routePlannedMs is set, that is, within the window checked
      // above.
      same = context.routePlannedMs != 0 && SameLegs(mapSet->router, via, finish);
    }
    found = same ? PlanFirstLeg(context, mapSet, via.front(), finish, headingDeg)
                 : PlanAllLegs(context, mapSet, via, finish, headingDeg);
  }

  if (found == 0) {
    context.routePlannedMs = 0;
    context.lastRerouteMs = NonZeroTicks(context.GetTicks());
    context.maneuverDistanceM = 0;
    jContextLock maps(context, &jContext::LockMapData);
    jContextLock route(context, &jContext::LockRoute);
    context.nextStreet[0] = 0;
    context.currentStreet[0] = 0;
    // The router is looked up again from the current chart set under the locks.
    if (jRouter* router = jContext::RouterOf(context.CurrentChartSet())) router->ResetSearch();
    return 0;
  }
  // A time already set is kept, so the window counts from the first full plan and not from each
  // first-leg re-plan.
  if (context.routePlannedMs == 0) context.routePlannedMs = NonZeroTicks(context.GetTicks());
  context.lastRerouteMs = 0;
  // When intermediate points changed during planning, the request is left in place so that another
  // plan follows.
  if (ViaCount(context) == viaCountBefore) context.rerouteRequest = jRerouteRequest::kNone;
  if (context.follow.load() != 0 && context.drawingMode == kDrawCurrentChartRequested) {
    context.drawingMode = kDrawCurrentChartOnly;
    context.MarkMapDirty();
  }
  return 1;
}

int ReloadAndPlan(jDrawContext& context, int replan) {
  context.ShowStatusText(nullptr, context.GetIndexingText().c_str());
  RestoreGraphSpeeds(context);
  jChartSetBase* mapSet = context.CurrentChartSet();
  if (jChartSet* set = jChartSet::Of(mapSet)) context.ApplyChartUpdates(set, set->activeEntry);
  // RunPendingActions waits while any map is busy, so the flag is cleared before returning.
  if (mapSet != nullptr) mapSet->busy = 0;

  // Called with null, GetStart and GetFinish serve only as tests that both ends exist.
  if (replan == 0 || context.GetStart(nullptr) == 0 || context.GetFinish(nullptr) == 0) {
    context.MarkMapDirty();
    return 0;
  }
  // While the port is open the plan is left to the guidance step, and the port state is returned
  // instead of a route result.
  if (const int port = context.GetPortState(); port != 0) {
    context.rerouteRequest = jRerouteRequest::kReplan;
    context.MarkMapDirty();
    return port;
  }
  context.ShowStatusText(nullptr, context.GetSeekingText().c_str());
  const int found = context.CalcRoute(0);
  context.MarkMapDirty();
  return found;
}

void LastPathEntries(jDrawContext& context, int32_t out[2]) {
  out[0] = out[1] = 0;
  jContextLock maps(context, &jContext::LockMapData);
  jContextLock route(context, &jContext::LockRoute);
  const jRouter* router = jContext::RouterOf(context.CurrentChartSet());
  if (router == nullptr || router->path == nullptr || router->pathCount < 1) return;
  // The path is stored finish end first, so its last entry lies at the route's start. With a
  // single entry, out[0] stays 0.
  out[1] = router->path[router->pathCount - 1];
  if (router->pathCount >= 2) out[0] = router->path[router->pathCount - 2];
}

jRouterSnapshotPtr SaveRouterState(jDrawContext& context, int32_t* lastSteps) {
  // The entries are zeroed before any early return, so callers always read defined values.
  if (lastSteps != nullptr) lastSteps[0] = lastSteps[1] = 0;
  jContextLock maps(context, &jContext::LockMapData);
  jContextLock route(context, &jContext::LockRoute);
  if (!maps.Held() || !route.Held()) return nullptr;
  const jRouter* router = jContext::RouterOf(context.CurrentChartSet());
  if (router == nullptr) return nullptr;
  jRouterSnapshotPtr s(new (std::nothrow) jRouterSnapshot);
  if (s == nullptr) return nullptr;
  s->router = router;
  if (router->path != nullptr && router->pathCount > 0) {
    s->path = CopyBlock(router->path, static_cast<size_t>(router->pathCount));
    // An early return frees the partial snapshot, together with any blocks already copied, through
    // the deleter.
    if (s->path == nullptr) return nullptr;
    s->pathCount = router->pathCount;
  }
  if (router->multiMapPoints != nullptr && router->multiMapPointCount > 0) {
    s->multiMapPoints =
        CopyBlock(router->multiMapPoints, static_cast<size_t>(router->multiMapPointCount));
    if (s->multiMapPoints == nullptr) return nullptr;
    s->multiMapPointCount = router->multiMapPointCount;
  }
  if (router->legPoints != nullptr && router->legPointCount > 0) {
    s->legPoints = CopyBlock(router->legPoints, static_cast<size_t>(router->legPointCount));
    if (s->legPoints == nullptr) return nullptr;
    s->legPointCount = router->legPointCount;
  }
  CopyRouteState(*router, *s);
  s->start = context.routeStart;
  s->startHeadingDeg = context.startHeadingDeg;
  std::copy(std::begin(context.nextStreet), std::end(context.nextStreet), s->nextStreet);
  const int32_t current = router->currentStep;
  // A current step of 0 has no step before it, so the entries stay zero.
  if (lastSteps != nullptr && router->path != nullptr && current > 0 &&
      current < router->pathCount) {
    lastSteps[0] = router->path[current - 1];
    lastSteps[1] = router->path[current];
  }
  return s;
}

void RestoreRouterState(jDrawContext& context, jRouterSnapshotPtr s) {
  if (s == nullptr) return;
  jContextLock maps(context, &jContext::LockMapData);
  jContextLock route(context, &jContext::LockRoute);
  if (!maps.Held() || !route.Held()) return;
  jRouter* router = jContext::RouterOf(context.CurrentChartSet());
  // The map changed meanwhile: the snapshot belongs to a router no longer followed.
  if (router == nullptr || router != s->router) return;
  // Clearing first means that if the path allocation fails below, the router is left cleared.
  router->Clear();
  context.routeStart = s->start;
  context.startHeadingDeg = s->startHeadingDeg;
  std::copy(std::begin(s->nextStreet), std::end(s->nextStreet), context.nextStreet);
  if (s->pathCount > 0) {
    // The path is copied rather than moved, and the snapshot's own copy is freed with the
    // snapshot.
    router->path = CopyBlock(s->path, static_cast<size_t>(s->pathCount));
    if (router->path == nullptr) return;  // left cleared
    router->pathCount = s->pathCount;
  }
  // The blocks change owner: the snapshot is freed here anyway.
  router->multiMapPoints = std::exchange(s->multiMapPoints, nullptr);
  router->multiMapPointCount = router->multiMapPoints != nullptr ? s->multiMapPointCount : 0;
  router->legPoints = std::exchange(s->legPoints, nullptr);
  router->legPointCount = router->legPoints != nullptr ? s->legPointCount : 0;
  // The plain fields go in last, so after the early return above they are not restored.
  CopyRouteState(*s, *router);
}

void jDrawContext::RunPendingActions() {
  // The bits are read once. The call returns with them untouched until no map is busy.
  const uint8_t bits = pendingActions.load();
  if (bits == 0) return;
  {
    jContextLock maps(*this, &jContext::LockMapData);
    if (!maps.Held()) return;
    const jMapTable& table = MapTable();
    for (int32_t i = 0; i < table.count; ++i) {
      const jChartSetBase* mapSet = table.Entry(i)->MapSet();
      if (mapSet != nullptr && mapSet->busy.load() != 0) return;  // next frame
    }
  }
  // A jam reload takes precedence over a route reload, and a route reload reapplies jams when they
  // were applied.
  if ((bits & kPendingReloadJams) != 0) {
    LoadJams(0);
  } else if ((bits & kPendingReloadRoute) != 0) {
    ReloadRoute(1);
    if (jamsApplied != 0) LoadJams(0);
  }
  // Only the bits read above are cleared, so actions requested during this call stay pending for
  // the next one.
  pendingActions.fetch_and(static_cast<uint8_t>(~bits));
}
