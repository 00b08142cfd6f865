#include "engine/route/graph/jRoutingIndex.h"

#include "engine/core/jContextLock.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/jRouterTypes.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/route/graph/jGraphFile.h"
#include "engine/route/graph/jRoadGraph.h"
#include "engine/route/graph/jUpdateTurns.h"
#include "platform/Text.h"

namespace {

// The caller holds LockRoute. cacheNotSaved: a built graph's cache could not be written.
int LoadLocked(jRouter& router, jUpdatableChart& chart, std::u16string_view location,
               bool& cacheNotSaved) {
  router.graphLocation.assign(location);
  router.FreeGraph();
  const int archive = router.LoadGraph(&chart);
  if (archive == 0) return 1;
  if (router.LoadCache(&chart) != 0) return 1;
  if (router.BuildGraph(&chart) == 0) return 0;
  if (archive != 2) return 1;
  if (router.SaveCache() == 0) {
    cacheNotSaved = true;
    return 1;
  }
  // Read back so the graph lies where graphs are placed.
  if (router.LoadCache(&chart) != 0) return 1;
  // The file just written cannot be read back: the heap keeps the graph instead of nothing.
  return router.BuildGraph(&chart);
}

}  // namespace

int LoadRoutingIndex(jContext& context, jUpdatableChart& chart,
                     std::u16string_view graphMemoryLocation) {
  // Whoever holds a graph can meet an overlay's turn words from now on.
  InstallUpdateTurnFinder();
  int result = 0;
  bool cacheNotSaved = false;
  if (jRouter* router = chart.Router()) {
    jContextLock lock(context, &jContext::LockRoute);
    if (lock.Held()) result = LoadLocked(*router, chart, graphMemoryLocation, cacheNotSaved);
  }
  // Told outside LockRoute: the status text takes locks that come before it.
  if (cacheNotSaved) {
    const std::u16string cache = jRouter::CachePath(MapPathOfChart(&chart));
    if (!cache.empty()) context.OnFileNotSaved(cache);
  }
  if (result == 0) {
    jErrorLogDated("cannot load ndx of %s", platform::Utf16ToUtf8(MapPathOfChart(&chart)).c_str());
    jRefuse(jGraphRefusal::kNoIndex);
  }
  return result;
}
