/*
 * Opens the route legend for the current map set. It checks that there is a route to list, builds
 * a CLegendDlg under the map data lock, runs it, and marks and centres the point of the chosen
 * row.
 */
#include "ui/screens/routes/RouteLegendCommand.h"

#include "engine/core/jContextLock.h"
#include "engine/draw/jDrawContext.h"
#include "ui/screens/CLegendDlg.h"
#include "ui/screens/bookmarks/MarkPoint.h"

namespace screens {

void RunRouteLegend(jDrawContext& context, int codePage, bool automatic, const LegendRun& run) {
  if (context.routeLineActive != 0) return;
  jGeoPoint start, finish;
  const bool hasStart = context.GetStart(&start) != 0;
  const bool hasFinish = context.GetFinish(&finish) != 0;
  if (!hasStart && !hasFinish && context.viaPointCount == 0) return;
  CLegendDlg dialog(nullptr);
  dialog.context = &context;
  dialog.codePage = codePage;
  dialog.automatic = automatic;
  {
    // The map set and its road graph stay while the rows are copied out of the route.
    jContextLock maps(context, &jContext::LockMapData);
    jChartSetBase* mapSet = context.CurrentChartSet();
    jRouter* router = mapSet != nullptr ? jContext::RouterOf(mapSet) : nullptr;
    if (router == nullptr) return;
    const bool both = hasStart && hasFinish;
    // Start and finish are passed only as a pair. When only one is set, Build uses its fixed start
    // and finish texts.
    if (dialog.Build(router, both ? &start : nullptr, both ? &finish : nullptr) != 1) return;
  }
  jGeoPoint chosen;
  // The map data lock's scope has ended, so the dialog runs unlocked.
  const int result = run ? run(dialog) : dialog.DoModal();
  if (result == platform::fw::kIdOk && dialog.GetChosenPoint(&chosen) == 1) {
    MarkAndCentre(context, chosen, kBlankMarkName, false);
  }
}

}  // namespace screens
