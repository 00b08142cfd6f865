// jRouteGeometry::FindRoute: two geographic points to a route on one chart's road graph.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/geometry/jAngle.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/core/jContextLock.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jMetresPerUnit.h"
#include "engine/route/graph/jRoadAttributes.h"
#include "engine/route/graph/jRoadGrid.h"
#include "engine/route/graph/jRoadSnapping.h"
#include "engine/route/graph/jRouteGeometry.h"
#include "engine/route/jOneRoadRoute.h"
#include "engine/route/jRouteRoads.h"
#include "engine/route/jRouteHierarchy.h"
#include "engine/route/jRouteSearch.h"

namespace {

constexpr double kSnapLimit = 1e10;
// A heading this close to the start segment's bearing starts forwards only; this far from it,
// backwards only.
constexpr double kSameWayDeg = 30.0;
constexpr double kOppositeWayDeg = 150.0;
constexpr int32_t kFarSidePenaltyM = 10000;
// About 30 m of latitude: the start's distance from the route that still counts as on it.
constexpr double kToleranceNorthRad = 30.0 * kEarthRadiansPerMetre;

// The segment of a road that holds the point offset units along it: its two ends, and whether
// the offset lies within one unit of the segment's end with a segment following.
struct SegmentAt {
  jPoint a{}, b{};
  bool atInnerVertex = false;
  bool found = false;
};

SegmentAt FindSegment(const jChart& chart, uint32_t road, int32_t offset) {
  SegmentAt result;
  const jObjectRecord* object = chart.Object(road);
  if (object == nullptr || object->PointCount() < 2) return result;
  const uint32_t count = object->PointCount();
  double walked = 0.0;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const jPoint a = object->PointAt(i, chart);
    const jPoint b = object->PointAt(i + 1, chart);
    const double length = std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
    if (offset <= walked + length || i + 2 == count) {
      result = {a, b, i + 2 < count && std::fabs(walked + length - offset) <= 1.0, true};
      return result;
    }
    walked += length;
  }
  return result;
}

// +1 when p lies on the driver's left travelling from a to b (chart y grows southward), -1 on
// the right, 0 on the line.
int DriverSide(jPoint a, jPoint b, jPointD p) {
  const double cross = (static_cast<double>(b.x) - a.x) * (p.y - a.y) -
                       (static_cast<double>(b.y) - a.y) * (p.x - a.x);
  return cross < 0.0 ? 1 : (cross > 0.0 ? -1 : 0);
}

// The search of the last route computed on this thread, kept with its scratch arrays while the
// router stays the same and its graph small: a fresh search allocates and clears them for
// every route, which costs a small graph more than the search itself.
constexpr uint32_t kKeptSearchDirections = 1u << 18;

jRouteSearch* KeptSearch(jRouter& router, const jRouteSearchOptions& options) {
  thread_local const jRouter* keptFor = nullptr;
  thread_local std::unique_ptr<jRouteSearch> kept;
  if (2 * uint64_t{router.roadCount} > kKeptSearchDirections) {
    kept.reset();
    return nullptr;
  }
  if (kept == nullptr || keptFor != &router) {
    kept = std::make_unique<jRouteSearch>(router, options);
    keptFor = &router;
  }
  kept->SetOptions(options);
  return kept.get();
}

// The most roads a point on a junction is tried on.
constexpr int kJunctionRoads = 8;
// Roads this much farther than the nearest (chart units) meet at the same point.
constexpr double kSamePointUnits = 1.0;
// How much farther than the nearest road a route end may be put on another road when the
// nearest lead nowhere.
constexpr double kFallbackReachM = 100.0;

// The roads nearest to a route end, nearest first: at least one entry (road 0 when no road was
// found); the first `tied` are as near as the nearest (a point on a junction).
struct EndSnaps {
  jRoadSnap snaps[kJunctionRoads];
  int found = 1;
  int tied = 1;
};

EndSnaps SnapEnd(const jChart& chart, const jRoadGrid* grid, jPointD point) {
  EndSnaps end;
  end.found =
      SnapToRoads(chart, grid, point.x, point.y, kJunctionRoads, end.snaps, kSnapLimit, false);
  if (end.found < 1) {
    end.snaps[0] = jRoadSnap{};
    end.found = 1;
    return end;
  }
  while (end.tied < end.found &&
         end.snaps[end.tied].distance <= end.snaps[0].distance + kSamePointUnits) {
    ++end.tied;
  }
  return end;
}

// The grid of the router's chart's roads, made at the first route; null when memory ran out
// (the ends are then snapped over every road).
const jRoadGrid* RoadGridOf(jRouter& router) {
  if (router.roadGrid == nullptr && router.chart != nullptr) {
    auto grid = std::unique_ptr<jRoadGrid>(new (std::nothrow) jRoadGrid);
    if (grid != nullptr && grid->Build(*router.chart)) router.roadGrid = std::move(grid);
  }
  return static_cast<const jRoadGrid*>(router.roadGrid.get());
}

// The hierarchy a large graph's searches go through, made (or read from the file beside the
// map) at its first route for that route's costs; a graph it cannot serve keeps a bare aid, so
// that it is not tried again, and is searched plainly.
void PrepareHierarchy(jRouter& router, const jRouteSearchOptions& options) {
  if (router.hierarchy != nullptr || !GraphGetsHierarchy(router.roadCount)) return;
  std::unique_ptr<jGraphAid> made =
      LoadOrBuildHierarchy(router, RouteCostsOf(options, router.penaltyScale));
  router.hierarchy =
      made != nullptr ? std::move(made) : std::unique_ptr<jGraphAid>(new (std::nothrow) jGraphAid);
}

}  // namespace

bool GraphGetsHierarchy(uint32_t roadCount) {
  return 2 * uint64_t{roadCount} > kKeptSearchDirections;
}

int jRouteGeometry::FindRoute(jDrawContext& context, const jRouteSearchOptions& options,
                              double startLat, double startLon, double finishLat,
                              double finishLon, double headingDeg) {
  jContextLock lock(context, &jContext::LockRoute);
  if (!lock.Held()) return 0;
  const jChart* chart = m_router.chart;
  if (chart == nullptr || !m_router.HasGraph() || chart->Projection() == nullptr) return 0;
  jPointD start, finish;
  if (!chart->Projection()->Forward(startLat, startLon, start) ||
      !chart->Projection()->Forward(finishLat, finishLon, finish)) {
    return 0;
  }
  // A point on a junction lies on every road that meets there: each is a candidate, and the
  // cheapest route over the candidates wins (the nearest road alone may be a one-way road that
  // must be driven whole, or one that leads nowhere).
  // The hierarchy's file keeps the road grid too: read it first.
  PrepareHierarchy(m_router, options);
  const jRoadGrid* grid = RoadGridOf(m_router);
  const EndSnaps startEnd = SnapEnd(*chart, grid, start);
  const EndSnaps finishEnd = SnapEnd(*chart, grid, finish);
  const jRoadSnap* startSnaps = startEnd.snaps;
  const jRoadSnap* finishSnaps = finishEnd.snaps;

  std::unique_ptr<jRouteSearch> own;
  jRouteSearch* kept = KeptSearch(m_router, options);
  if (kept == nullptr) own = std::make_unique<jRouteSearch>(m_router, options);
  jRouteSearch& search = kept != nullptr ? *kept : *own;
  auto plan = [&](const jRoadSnap& startSnap, const jRoadSnap& finishSnap) {
    int direction = 0;
    const SegmentAt startSegment = FindSegment(*chart, startSnap.road, startSnap.offset);
    if (headingDeg != kNoHeading && startSegment.found) {
      const double bearing =
          CompassBearingDeg(-(static_cast<double>(startSegment.b.y) - startSegment.a.y),
                            static_cast<double>(startSegment.b.x) - startSegment.a.x);
      const double difference = std::fabs(NormalizeAngle(headingDeg - bearing, 180.0));
      if (difference < kSameWayDeg) direction = 1;
      if (difference > kOppositeWayDeg) direction = -1;
    }
    const auto startRoad = static_cast<int32_t>(startSnap.road);
    const auto finishRoad = static_cast<int32_t>(finishSnap.road);
    search.AttachStart(startRoad, startSnap.offset, direction);

    int32_t sidePenaltyM = 0;
    if (finishSnap.offset != 0 && (RoadTypeOf(*chart, m_router, finishSnap.road) &
                                   jRoadType::kTypeMask) == jRoadType::kSideMatters) {
      const SegmentAt segment = FindSegment(*chart, finishSnap.road, finishSnap.offset);
      const jPointD rounded{std::round(finish.x), std::round(finish.y)};
      int side = segment.found ? DriverSide(segment.a, segment.b, rounded) : 0;
      if (segment.atInnerVertex) {
        const int32_t corner = ::RoadSideAt(*chart, rounded.x, rounded.y,
                                            finishSnap.distance + 1.0, false);
        if (std::abs(corner) == finishRoad) side = corner > 0 ? 1 : -1;
      }
      sidePenaltyM = side * kFarSidePenaltyM;
      if (DrivesOnTheLeft(*chart, context)) sidePenaltyM = -sidePenaltyM;
    }
    search.AttachFinish(finishRoad, finishSnap.offset, sidePenaltyM, MetresPerChartUnit(*chart));

    if (startRoad == finishRoad) {
      // One road: the stretch between the two points, travelled towards the finish (round the
      // block when that is against the road's one way).
      search.RestoreAttachments();
      return OneRoadRoute(m_router, options, startRoad, m_router.startOffset,
                          m_router.finishOffset, MetresPerChartUnit(*chart));
    }
    return search.Search();
  };
  int found = 0;
  int bestStart = 0, bestFinish = 0, lastStart = -1, lastFinish = -1;
  uint64_t bestCost = 0;
  for (int i = 0; i < startEnd.tied; ++i) {
    for (int j = 0; j < finishEnd.tied; ++j) {
      if (startSnaps[i].road == 0 || finishSnaps[j].road == 0) continue;
      const int result = plan(startSnaps[i], finishSnaps[j]);
      lastStart = i;
      lastFinish = j;
      if (result > 0 && m_router.HasRoute() && (found <= 0 || m_router.searchCost < bestCost)) {
        found = result;
        bestCost = m_router.searchCost;
        bestStart = i;
        bestFinish = j;
      }
    }
  }
  // The router holds the last plan's route: plan the best again when it was another.
  if (found > 0 && (bestStart != lastStart || bestFinish != lastFinish)) {
    found = plan(startSnaps[bestStart], finishSnaps[bestFinish]);
  }
  if (found <= 0) {
    // The nearest roads lead nowhere (one cut off from the rest, such as a parking aisle
    // reached only through a road closed to cars): the nearest other pair of roads within
    // reach that routes, nearer pairs first.
    const double reach = kFallbackReachM / std::max(1e-9, MetresPerChartUnit(*chart));
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < startEnd.found; ++i) {
      for (int j = 0; j < finishEnd.found; ++j) {
        if ((i < startEnd.tied && j < finishEnd.tied) || startSnaps[i].road == 0 ||
            finishSnaps[j].road == 0 || startSnaps[i].distance > startSnaps[0].distance + reach ||
            finishSnaps[j].distance > finishSnaps[0].distance + reach) {
          continue;
        }
        pairs.emplace_back(i, j);
      }
    }
    std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
      return startSnaps[a.first].distance + finishSnaps[a.second].distance <
             startSnaps[b.first].distance + finishSnaps[b.second].distance;
    });
    for (const auto& [i, j] : pairs) {
      const int result = plan(startSnaps[i], finishSnaps[j]);
      if (result > 0 && m_router.HasRoute()) {
        found = result;
        bestStart = i;
        bestFinish = j;
        break;
      }
    }
  }
  const jRoadSnap& startSnap = startSnaps[bestStart];
  context.currentStreet[0] = 0;
  context.nextStreet[0] = 0;
  m_router.ResetSearch();
  if (found <= 0 || !m_router.HasRoute()) return 0;

  // The steps from the snapped start, within about 30 m of the route.
  double tolerance = 0.0;
  double snappedLat = 0.0, snappedLon = 0.0;
  jPointD north;
  if (chart->Projection()->Inverse(startSnap.point, snappedLat, snappedLon) &&
      chart->Projection()->Forward(snappedLat + kToleranceNorthRad, snappedLon, north)) {
    jPointD again;
    tolerance = chart->Projection()->Forward(snappedLat, snappedLon, again)
                    ? std::fabs(north.y - again.y)
                    : 0.0;
  }
  // A route that comes back over its start road (round the block) begins on its last entry,
  // which the nearest-road search alone would not tell from the first.
  const int32_t last = m_router.pathCount - 1;
  const bool loop = last > 1 && std::abs(m_router.path[0]) == std::abs(m_router.path[last]);
  if (loop) m_router.currentStep = last;
  m_router.ExtractSteps(context, startSnap.point.x, startSnap.point.y, headingDeg, tolerance);
  if (loop && m_router.currentStep == last) {
    const std::u16string name =
        RoadStreetName(*chart, m_router, static_cast<uint32_t>(std::abs(m_router.path[last])));
    const size_t length = std::min<size_t>(name.size(), 127);
    std::copy_n(name.data(), length, context.currentStreet);
    context.currentStreet[length] = 0;
  }
  context.AnnounceStep(const_cast<jChart*>(chart));
  return m_router.HasRoute() ? 1 : 0;
}
