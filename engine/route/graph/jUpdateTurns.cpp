/*
 * Makes FindCommonNode the update overlays' turn node finder and loads a map set's overlays with
 * it in place.
 */
#include "engine/route/graph/jUpdateTurns.h"

#include "engine/map/update/jUpdateOverlays.h"
#include "engine/route/graph/jGraphEdits.h"

void InstallUpdateTurnFinder() { SetUpdateTurnFinder(&FindCommonNode); }

int ApplyGraphOverlays(jContext& context, jChartSet& mapSet, std::u16string_view mapPath,
                       bool useLimits) {
  // Installed first so turn words in the overlays loaded next can find their nodes.
  InstallUpdateTurnFinder();
  return LoadChartOverlays(context, mapSet, mapPath, useLimits);
}
