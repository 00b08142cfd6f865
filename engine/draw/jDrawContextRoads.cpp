// The drawing context's road-graph services for taps and guidance: which road and which side of
// it a tap on the map picks, and the log of roads driven (jDrawContext.h).
#include <cmath>

#include "engine/core/jContextLock.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jMetresPerUnit.h"
#include "engine/route/graph/jRoadSnapping.h"

namespace {

constexpr uint32_t kMsPerSecond = 1000;

bool DrivesOnTheLeft(const jUpdatableChart& chart, const jChartSet& mapSet) {
  return chart.HasFlag(kChartFlagLeftTraffic) ||
         (mapSet.flags & jChartSetBase::kFlagLeftTraffic) != 0;
}

}  // namespace

int32_t jDrawContext::RoadSideAt(int32_t x, int32_t y) {
  jContextLock view(*this, &jContext::LockView);
  if (!view.Held()) return 0;
  // The tap and a point the tap radius to its right, so that the radius follows the chart's
  // own scale and the view's rotation.
  const double radiusPx = ViewProjection().PixelsPerMm() * kRoadTapRadiusMm;
  double latitude = 0.0, longitude = 0.0, edgeLatitude = 0.0, edgeLongitude = 0.0;
  if (!ScreenToGeo(x, y, latitude, longitude) ||
      !ScreenToGeo(x + radiusPx, y, edgeLatitude, edgeLongitude)) {
    return 0;
  }

  jContextLock maps(*this, &jContext::LockMapData);
  if (!maps.Held()) return 0;
  jChartSet* mapSet = jChartSet::Of(CurrentChartSet());
  jUpdatableChart* chart = mapSet != nullptr ? mapSet->BaseChart() : nullptr;
  if (chart == nullptr || !chart->IsLoaded() || chart->Projection() == nullptr) return 0;
  jPointD tap, edge;
  chart->Projection()->Forward(latitude, longitude, tap);
  chart->Projection()->Forward(edgeLatitude, edgeLongitude, edge);
  const double radius = std::hypot(edge.x - tap.x, edge.y - tap.y);
  if (!std::isfinite(tap.x) || !std::isfinite(tap.y) || !std::isfinite(radius)) return 0;
  return ::RoadSideAt(*chart, tap.x, tap.y, radius, DrivesOnTheLeft(*chart, *mapSet));
}

int jDrawContext::LogDrivenRoad(int32_t a, int32_t b, int checkOnly) {
  jRouter* router = RouterOf(CurrentChartSet());
  if (router == nullptr) return 0;
  // The moves are read off the graph's roads, which only change under LockRoute.
  jContextLock route(*this, &jContext::LockRoute);
  if (!route.Held() || !router->HasGraph() || router->chart == nullptr) return 0;
  const double metresPerUnit = MetresPerChartUnit(*router->chart);
  const uint32_t nowS = GetTicks() / kMsPerSecond;
  jContextLock log(*this, &jContext::LockPositionLog);
  if (!log.Held()) return 0;
  return drivenRoads.Log(*router, a, b, checkOnly != 0, nowS, metresPerUnit);
}
