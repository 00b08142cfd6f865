#include "engine/route/jRouteToFinish.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/jAlloc.h"
#include "engine/core/jContextLock.h"
#include "engine/core/geometry/jCoverage.h"
#include "engine/core/jMapTable.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/polylines/jLineIntersection.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jMetresPerUnit.h"
#include "engine/route/graph/jRouteGeometry.h"
#include "engine/route/graph/jRoutingIndex.h"
#include "engine/route/jRouteSearch.h"

namespace route_to_finish {

// How far off the route the crossing may lie when the distance beyond it is measured (about
// 30 m of latitude, as the route computation's own tolerance).
constexpr double kBeyondToleranceM = 30.0;

// The map-table index that holds mapSet: the current one first, then from the last; -1 none.
int32_t IndexOf(const jMapTable& table, const jChartSetBase* mapSet) {
  if (const jMapTableEntry* current = table.Entry(table.current);
      current != nullptr && current->MapSet() == mapSet) {
    return table.current;
  }
  for (int32_t i = table.count - 1; i >= 0; --i) {
    if (table.Entry(i)->MapSet() == mapSet) return i;
  }
  return -1;
}

jPoint Tenths(const jGeoPoint& point) {
  return {RadiansToTenths(point.latitude), RadiansToTenths(point.longitude)};
}

jGeoPoint Radians(jPoint tenths) {
  return {tenths.x * kRadiansPerTenth, tenths.y * kRadiansPerTenth};
}

bool SameFinish(const jGeoPoint& a, const jGeoPoint& b) {
  return std::memcmp(&a, &b, sizeof(jGeoPoint)) == 0;
}

// The larger map that covers both points: among the opened maps of a larger scale value than
// the current one, the smallest (the first met from the last entry on ties); -1 none.
int32_t LargerCoveringMap(const jMapTable& table, int32_t current, jPoint start, jPoint finish) {
  const jMapTableEntry* here = table.Entry(current);
  if (here == nullptr) return -1;
  int32_t chosen = -1;
  for (int32_t i = table.count - 1; i >= 0; --i) {
    const jMapTableEntry* entry = table.Entry(i);
    if (i == current || entry->MapSet() == nullptr || entry->Scale() <= here->Scale()) continue;
    if (!jCoverage::Contains(*entry, start) || !jCoverage::Contains(*entry, finish)) continue;
    if (chosen < 0 || entry->Scale() < table.Entry(chosen)->Scale()) chosen = i;
  }
  return chosen;
}

// Which side of the line through a and b the point p lies on: +1, -1, or 0 on it.
int Side(jPoint a, jPoint b, jPoint p) {
  const double cross = (static_cast<double>(b.x) - a.x) * (static_cast<double>(p.y) - a.y) -
                       (static_cast<double>(b.y) - a.y) * (static_cast<double>(p.x) - a.x);
  return cross > 0.0 ? 1 : (cross < 0.0 ? -1 : 0);
}

bool SegmentsCross(jPoint a1, jPoint a2, jPoint b1, jPoint b2) {
  return Side(a1, a2, b1) * Side(a1, a2, b2) <= 0 && Side(b1, b2, a1) * Side(b1, b2, a2) <= 0 &&
         !(Side(a1, a2, b1) == 0 && Side(a1, a2, b2) == 0);
}

// Where the route's polyline (tenths, finish first) first leaves the coverage ring, walking from
// its start end: the index of the first point beyond and the crossing. False when it never
// crosses.
bool FindCrossing(const std::vector<jPoint>& line, const jCoverage& ring, int32_t& beyond,
                  jPoint& crossing) {
  for (int32_t i = static_cast<int32_t>(line.size()) - 2; i >= 0; --i) {
    const jPoint from = line[static_cast<size_t>(i) + 1];
    const jPoint to = line[static_cast<size_t>(i)];
    for (int32_t k = 0; k + 1 < ring.pointCount; ++k) {
      const jPoint e1 = ring.points[k], e2 = ring.points[k + 1];
      if (!SegmentsCross(from, to, e1, e2)) continue;
      double x = 0.0, y = 0.0;
      IntersectLinesF(from.x, from.y, to.x, to.y, e1.x, e1.y, e2.x, e2.y, x, y);
      crossing = {static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
      beyond = i;
      return true;
    }
  }
  return false;
}

// The route on the larger map from the start to the finish, up to where it leaves the current
// map's coverage: the buffer of the points beyond (finish first, the crossing last) with the
// distance and time beyond the crossing, written into the current router. False when no route
// was found on the larger map or it never leaves the coverage.
bool RouteBeyond(jDrawContext& context, jRouter& current, const jMapTableEntry& currentEntry,
                 jUpdatableChart& larger, const jGeoPoint& start, const jGeoPoint& finish,
                 double headingDeg) {
  jRouter* router = larger.Router();
  if (router == nullptr || larger.Projection() == nullptr) return false;
  jRouteGeometry geometry(*router, &context);
  bool made = false;
  if (geometry.FindRoute(context, RouteSearchOptionsOf(context.Defaults()), start.latitude,
                         start.longitude, finish.latitude, finish.longitude, headingDeg) == 1) {
    int32_t count = 0;
    jPoint* points = geometry.Build(count);
    std::vector<jPoint> line;
    for (int32_t i = 0; i < count; ++i) {
      jGeoPoint geo;
      if (!larger.Projection()->Inverse(jPointD{static_cast<double>(points[i].x),
                                                static_cast<double>(points[i].y)},
                                        geo.latitude, geo.longitude)) {
        line.clear();
        break;
      }
      line.push_back(Tenths(geo));
    }
    jFree(points, __FILE__, __LINE__);
    int32_t beyond = 0;
    jPoint crossing{};
    if (FindCrossing(line, currentEntry, beyond, crossing)) {
      // What remains beyond the crossing, from the steps of the larger map's route.
      const jGeoPoint at = Radians(crossing);
      jPointD unit;
      int32_t remainingM = 0, remainingS = 0;
      if (larger.Projection()->Forward(at.latitude, at.longitude, unit)) {
        const double tolerance = kBeyondToleranceM / std::max(1e-9, MetresPerChartUnit(larger));
        router->ExtractSteps(context, unit.x, unit.y, kNoHeading, tolerance);
        jContextLock lock(context, &jContext::LockRoute);
        remainingM = router->remainingM;
        remainingS = router->remainingS;
      }
      const auto size = static_cast<uint32_t>((beyond + 2) * sizeof(jPoint));
      auto* buffer = static_cast<jPoint*>(jAlloc(size, __FILE__, __LINE__));
      jContextLock lock(context, &jContext::LockRoute);
      current.FreePath();
      if (buffer != nullptr && lock.Held()) {
        std::copy(line.begin(), line.begin() + beyond + 1, buffer);
        buffer[beyond + 1] = crossing;
        current.multiMapPoints = buffer;
        current.multiMapPointCount = beyond + 2;
        current.multiMapRemainingM = remainingM;
        current.multiMapRemainingS = remainingS;
        current.multiMapIdentity = larger.Signature();
        current.multiMapFinish = finish;
        made = true;
      } else {
        jFree(buffer, __FILE__, __LINE__);
      }
    }
  }
  jContextLock lock(context, &jContext::LockRoute);
  router->Clear();
  return made;
}

// Frees the multi-map buffer of a router under LockRoute.
void ForgetBeyond(jDrawContext& context, jRouter& router) {
  jContextLock lock(context, &jContext::LockRoute);
  router.FreePath();
}

}  // namespace route_to_finish

int RouteToFinish(jDrawContext& context, jChartSetBase* mapSet, double headingDeg) {
  jContextLock maps(context, &jContext::LockMapData);
  if (!maps.Held() || mapSet == nullptr) return 0;
  jRouter& router = mapSet->router;
  if (context.routePlannedMs == 0) route_to_finish::ForgetBeyond(context, router);

  jGeoPoint start, finish;
  if (context.GetStart(&start) == 0 || context.GetFinish(&finish) == 0) return 0;
  const int32_t targetKind = context.routeTargetKind;
  context.Defaults().routeEndKind = static_cast<uint8_t>(targetKind);
  jGeoPoint target = finish;
  jMapTable& table = context.MapTable();
  if (table.current >= 0) {
    const int32_t index = route_to_finish::IndexOf(table, mapSet);
    const jMapTableEntry* entry = table.Entry(index);
    if (entry == nullptr) {
      route_to_finish::ForgetBeyond(context, router);
      return 0;
    }
    // A map without a coverage ring covers whatever its roads reach.
    const bool hasRing = entry->pointCount > 0;
    if (hasRing && !jCoverage::Contains(*entry, route_to_finish::Tenths(start))) {
      route_to_finish::ForgetBeyond(context, router);
      context.startOutsideMap = 1;
      return 0;
    }
    const int32_t larger =
        hasRing && !jCoverage::Contains(*entry, route_to_finish::Tenths(finish))
            ? route_to_finish::LargerCoveringMap(table, index, route_to_finish::Tenths(start),
                                                 route_to_finish::Tenths(finish))
            : -1;
    if (larger < 0) {
      // Routed directly: what lay beyond is kept only while an intermediate point is the target.
      if ((!hasRing || jCoverage::Contains(*entry, route_to_finish::Tenths(finish))) &&
          targetKind != kRouteTargetViaPoint) {
        route_to_finish::ForgetBeyond(context, router);
      }
    } else {
      jChartSet* largerSet = jChartSet::Of(table.Entry(larger)->MapSet());
      jUpdatableChart* chart = largerSet != nullptr ? largerSet->BaseChart() : nullptr;
      if (largerSet != nullptr && chart == nullptr) {
        // Room for the larger map: every other map goes but those in use.
        for (int32_t i = 0; i < table.count; ++i) {
          jChartSetBase* other = table.Entry(i)->MapSet();
          if (other == nullptr || i == index || i == table.current || i == larger ||
              i == table.further || i == table.chosen) {
            continue;
          }
          other->UnloadCharts(kUnloadAllCharts);
        }
        chart = BaseChartOf(context.MapHost(), larger);
      }
      if (chart != nullptr && chart->Router() != nullptr && !chart->Router()->HasGraph()) {
        LoadRoutingIndex(context, *chart, context.graphMemoryLocation);
      }
      if (chart == nullptr || chart->Router() == nullptr || !chart->Router()->HasGraph()) {
        route_to_finish::ForgetBeyond(context, router);
      } else {
        bool known = false;
        {
          jContextLock lock(context, &jContext::LockRoute);
          known = router.multiMapPoints != nullptr && router.multiMapPointCount > 0 &&
                  router.multiMapIdentity == chart->Signature() &&
                  route_to_finish::SameFinish(router.multiMapFinish, finish);
        }
        if (!known) {
          known = route_to_finish::RouteBeyond(context, router, *entry, *chart, start, finish,
                                               headingDeg);
          // The larger map stays loaded with its graph: every re-route and every map switch on
          // the way plans the part beyond again, and opening a country's overview each time
          // cost far more than the search. It goes when room is made for another map.
          if (!known) route_to_finish::ForgetBeyond(context, router);
        }
        if (known) {
          jContextLock lock(context, &jContext::LockRoute);
          target = route_to_finish::Radians(router.multiMapPoints[router.multiMapPointCount - 1]);
          context.Defaults().routeEndKind = static_cast<uint8_t>(kRouteTargetMapEdge);
        }
      }
    }
  } else {
    route_to_finish::ForgetBeyond(context, router);
  }
  jRouteGeometry geometry(router, &context);
  return geometry.FindRoute(context, RouteSearchOptionsOf(context.Defaults()), start.latitude,
                            start.longitude, target.latitude, target.longitude, headingDeg);
}
