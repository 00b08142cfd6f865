#include "engine/draw/jMapSwitching.h"

#include <string>

#include "engine/draw/jDrawContext.h"
#include "engine/map/chart/jChartSet.h"

int ChangeMap(jDrawContext& context, std::u16string_view mapPath, bool replan) {
  const std::u16string path(mapPath);
  context.ShowStatusText(nullptr, context.GetLoadingText(path.c_str(), replan ? 1 : 0).c_str());

  const uint8_t autoZoomWas = context.autoZoom;
  const bool jamsWereApplied = context.jamsApplied != 0;
  // Auto-zoom would rescale the view while the new map's first cell is chosen.
  context.SetAutoZoom(0);
  const uint8_t switchWas = context.spareDrawByte;
  context.spareDrawByte = 1;

  const int selected = context.SelectMapByName(path);
  if (selected != 0) {
    context.spareDrawByte = switchWas;
    // A failed switch must not cost the user the setting, which is saved at shutdown.
    if (autoZoomWas != 0) context.SetAutoZoom(1);
    return selected;
  }

  jChartSet* mapSet = jChartSet::Of(context.CurrentChartSet());
  if (mapSet != nullptr && mapSet->HasArchive()) {
    context.ShowStatusText(nullptr, context.GetIndexingText().c_str());
    context.jamExpiry = 0;
    context.UndoJamSpeeds();
    if (context.ChooseCell(mapSet) == nullptr) {
      // The road-edit overlays refer to a graph that is not there.
      if (context.graphOverlayFlags != 0) {
        context.graphOverlayFlags = 0;
        context.MarkMapDirty();
        context.Invalidate(1);
      }
    } else {
      if (jamsWereApplied) context.LoadJams(0);
      if (replan && context.GetFinish(nullptr) != 0) {
        if (context.CanFollowGps() != 0) {
          context.rerouteRequest.store(jRerouteRequest::kReplan);
        } else if (context.GetStart(nullptr) != 0) {
          context.ShowStatusText(nullptr, context.GetSeekingText().c_str());
          context.CalcRoute(0);
        }
      }
    }
  }

  context.OnMapTableChanged();
  context.spareDrawByte = switchWas;
  if (autoZoomWas != 0) context.SetAutoZoom(1);
  return 0;
}
