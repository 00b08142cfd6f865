// The saved-routes screen's two document operations until that screen exists
// (docs/STANDINS.md): the route list opens nothing, and saving a route keeps the current route
// as a new group of the saved routes and writes "routes.dat".
#include "engine/core/jContextLock.h"
#include "engine/draw/jRouteList.h"
#include "engine/map/jChartSet.h"
#include "shell/OrtaviaContext.h"
#include "shell/OrtaviaDoc.h"

namespace shell {

void OrtaviaDoc::ListRoutes() {}

void OrtaviaDoc::SaveRoute() {
  if (m_context == nullptr) return;
  OrtaviaContext& c = *m_context;
  jGeoPoint start;
  jGeoPoint finish;
  const bool hasStart = c.GetStart(&start) != 0;
  const bool hasFinish = c.GetFinish(&finish) != 0;
  {
    jContextLock maps(c, &jContext::LockMapData);
    jContextLock route(c, &jContext::LockRoute);
    jChartSet* mapSet = jChartSet::Of(c.CurrentChartSet());
    jRouteList::AddFromRoute(c.savedRoutes, mapSet != nullptr ? mapSet->BaseChart() : nullptr,
                             hasFinish ? &finish : nullptr, hasStart ? &start : nullptr,
                             c.viaPoints, c.viaPointCount, nullptr);
  }
  SaveRoutesList();
}

}  // namespace shell
