// Operations of the drawing context whose bodies later layers bring: the route layer (route
// edges, saved routes, route points, jam speeds), the map drawing pass (DrawView, DrawMaps,
// ChooseCell), the jam loader and the GPS level (position log). Each answers neutrally, so the
// tools and the demo run; docs/STANDINS.md ("Draw context") says what replaces each.
#include <algorithm>

#include "engine/core/jContextLock.h"
#include "engine/draw/jDrawContext.h"
#include "engine/map/jChartSet.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/jUpdatableChart.h"

int jDrawContext::LinkRouteEdges(int32_t /*firstEdge*/, int32_t /*secondEdge*/) { return 0; }

void jDrawContext::DrawSavedRoutes(DeviceContext /*dc*/) {}

int jDrawContext::DrawMaps(DeviceContext /*dc*/, const jBox& /*rect*/) {
  // Only the lock is honoured, so callers see the failure they will see later.
  jContextLock lock(*this, &jContext::LockMapData);
  return lock.Held() ? 1 : 0;
}

void jDrawContext::DrawRouteGroup(DeviceContext /*dc*/, jRouteList* /*group*/) {}

int jDrawContext::DrawView(DeviceContext /*dc*/, int32_t /*left*/, int32_t /*top*/,
                           int32_t /*right*/, int32_t /*bottom*/) {
  return 0;
}

int jDrawContext::SetFinish(const jGeoPoint& /*point*/) { return 0; }

int jDrawContext::AddRoutePoint(const jGeoPoint& /*point*/) { return 0; }

int jDrawContext::DeleteRoutePoint(int32_t /*index*/) { return 0; }

void jDrawContext::ClearRoute() {}

jUpdatableChart* jDrawContext::ChooseCell(jChartSet* mapSet) {
  if (mapSet == nullptr) return nullptr;
  jContextLock lock(*this, &jContext::LockMapData);
  if (!lock.Held()) return nullptr;
  const jMapTable& table = MapTable();
  for (int32_t i = table.count - 1; i >= 0; --i) {
    if (table.Entry(i)->MapSet() == mapSet) return BaseChartOf(MapHost(), i);
  }
  return nullptr;
}

int jDrawContext::LoadJams(int /*flag*/) {
  // No jam file is read yet: "no current map" when there is none, else "no jam file".
  return CurrentChartSet() == nullptr ? 1 : 3;
}

void jDrawContext::UndoJamSpeeds() {}

void jDrawContext::FreeSavedRoutes() {
  // Nothing at this level creates groups yet; the route layer frees its own.
  savedRoutes = nullptr;
  flaggedRoutes = nullptr;
}

void jDrawContext::ClearPositionLog(int /*flag*/) {}
