#include "ui/screens/PointInfo.h"

#include <algorithm>

#include "engine/core/jMapTable.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/jMapSwitching.h"
#include "engine/map/chart/jChartSet.h"
#include "shell/base/DeviceDependent.h"
#include "ui/screens/CInfoDlg.h"
#include "ui/screens/bookmarks/MarkPoint.h"

namespace screens {
namespace {

// Screens whose shorter side is below this show the information on the whole screen.
constexpr int32_t kWholeScreenBelowPx = 320;

}  // namespace

void ShowPointInfo(jDrawContext& context, const jGeoPoint& point) {
  CInfoDlg dialog(nullptr);
  dialog.context = &context;
  // Portrait: the lower 60 %; landscape: the right 60 % below the caption band. A screen too
  // small for the list and its keys in 60 % of it gets them on the whole screen.
  const int32_t width = shellbase::GetScreenWidth();
  const int32_t height = shellbase::GetScreenHeight();
  const bool portrait = height >= width;
  const bool small = std::min(width, height) < kWholeScreenBelowPx;
  dialog.SetPlacement(small      ? platform::gdi::Rect{0, 0, 100, 100}
                      : portrait ? platform::gdi::Rect{0, 40, 100, 100}
                                 : platform::gdi::Rect{40, 14, 100, 100});
  jUpdatableChart* baseChart = nullptr;
  if (auto* mapSet = dynamic_cast<jChartSet*>(context.CurrentChartSet())) {
    baseChart = mapSet->BaseChart();
  }
  if (baseChart == nullptr) {
    const int32_t index = context.FindMapAt(point.latitude, point.longitude);
    const jMapTableEntry* entry = context.MapTable().Entry(index);
    if (entry != nullptr && index != context.MapTable().current && entry->Path() != nullptr &&
        ChangeMap(context, entry->Path(), false) == 0) {
      if (auto* mapSet = dynamic_cast<jChartSet*>(context.CurrentChartSet())) {
        baseChart = context.ChooseCell(mapSet);
      }
    }
  }
  dialog.FillLines(point, baseChart);
  jGeoPoint chosen;
  if (dialog.DoModal() == platform::fw::kIdOk && dialog.GetResult(&chosen)) {
    MarkAndCentre(context, chosen, kBlankMarkName, false);
    context.MarkMapDirty();
  }
}

}  // namespace screens
