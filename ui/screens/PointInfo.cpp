/*
 * Opens the point-information dialog, placed by screen orientation, after making sure a base chart
 * exists where it can. When the current map set has none, the map covering the point is switched
 * in and a cell is chosen. If the dialog ends with OK and yields a point, that point is marked
 * with the blank name and centred, and the map is marked for redrawing.
 */
#include "ui/screens/PointInfo.h"

#include "engine/core/jMapTable.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/jMapSwitching.h"
#include "engine/map/chart/jChartSet.h"
#include "host/DeviceDependent.h"
#include "ui/screens/CInfoDlg.h"
#include "ui/screens/bookmarks/MarkPoint.h"

namespace screens {

void ShowPointInfo(jDrawContext& context, const jGeoPoint& point) {
  CInfoDlg dialog(nullptr);
  dialog.context = &context;
  // Portrait: the lower 60 %; landscape: the right 60 % below the caption band.
  const bool portrait = shellbase::GetScreenHeight() >= shellbase::GetScreenWidth();
  // Placement is given in percent of the screen: portrait spans x 0 to 100 and y 40 to 100,
  // landscape x 40 to 100 and y 14 to 100.
  dialog.SetPlacement(portrait ? platform::gdi::Rect{0, 40, 100, 100}
                               : platform::gdi::Rect{40, 14, 100, 100});
  jUpdatableChart* baseChart = nullptr;
  if (auto* mapSet = dynamic_cast<jChartSet*>(context.CurrentChartSet())) {
    baseChart = mapSet->BaseChart();
  }
  if (baseChart == nullptr) {
    // A switch happens only when a map covers the point, it is not already current and it has a
    // path; a ChangeMap result of 0 is taken as success, and only then is a cell chosen.
    const int32_t index = context.FindMapAt(point.latitude, point.longitude);
    const jMapTableEntry* entry = context.MapTable().Entry(index);
    if (entry != nullptr && index != context.MapTable().current && entry->Path() != nullptr &&
        ChangeMap(context, entry->Path(), false) == 0) {
      if (auto* mapSet = dynamic_cast<jChartSet*>(context.CurrentChartSet())) {
        baseChart = context.ChooseCell(mapSet);
      }
    }
  }
  // baseChart can still be null here when no map covers the point or the switch failed.
  dialog.FillLines(point, baseChart);
  jGeoPoint chosen;
  if (dialog.DoModal() == platform::fw::kIdOk && dialog.GetResult(&chosen)) {
    MarkAndCentre(context, chosen, kBlankMarkName, false);
    context.MarkMapDirty();
  }
}

}  // namespace screens
