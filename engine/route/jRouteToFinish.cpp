#include "engine/route/jRouteToFinish.h"

#include "engine/core/jContextLock.h"
#include "engine/core/jCoverage.h"
#include "engine/core/jMapTable.h"
#include "engine/core/jRouterTypes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/route/graph/jRouteGeometry.h"
#include "engine/route/jRouteSearch.h"

namespace {

// The map-table entry that holds mapSet: the current one first, then from the last.
const jMapTableEntry* EntryOf(const jMapTable& table, const jChartSetBase* mapSet) {
  if (const jMapTableEntry* current = table.Entry(table.current);
      current != nullptr && current->MapSet() == mapSet) {
    return current;
  }
  for (int32_t i = table.count - 1; i >= 0; --i) {
    if (table.Entry(i)->MapSet() == mapSet) return table.Entry(i);
  }
  return nullptr;
}

jPoint Tenths(const jGeoPoint& point) {
  return {RadiansToTenths(point.latitude), RadiansToTenths(point.longitude)};
}

}  // namespace

int RouteToFinish(jDrawContext& context, jChartSetBase* mapSet, double headingDeg) {
  jContextLock maps(context, &jContext::LockMapData);
  if (!maps.Held() || mapSet == nullptr) return 0;
  jRouter& router = mapSet->router;
  if (context.routePlannedMs == 0) router.FreePath();

  jGeoPoint start, finish;
  if (context.GetStart(&start) == 0 || context.GetFinish(&finish) == 0) return 0;
  const jMapTable& table = context.MapTable();
  if (table.current >= 0) {
    const jMapTableEntry* entry = EntryOf(table, mapSet);
    if (entry == nullptr) {
      router.FreePath();
      return 0;
    }
    // A map without a coverage ring covers whatever its roads reach.
    const bool hasRing = entry->pointCount > 0;
    if (hasRing && !jCoverage::Contains(*entry, Tenths(start))) {
      router.FreePath();
      context.startOutsideMap = 1;
      return 0;
    }
    if (context.routeTargetKind != kRouteTargetViaPoint) router.FreePath();
  } else {
    router.FreePath();
  }
  jRouteGeometry geometry(router, &context);
  return geometry.FindRoute(context, RouteSearchOptionsOf(context.Defaults()), start.latitude,
                            start.longitude, finish.latitude, finish.longitude, headingDeg);
}
