/*
 * Derives the opening view from the base chart's projection, and falls back to the catalog extent
 * when the set has no such projection.
 */
#include "shell/startup/MapOwnView.h"

#include <algorithm>

#include "engine/core/geometry/jProjection.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"

namespace shell {

MapOwnView OwnViewOf(jChartSetBase* mapSetBase) {
  MapOwnView view;
  jChartSet* mapSet = jChartSet::Of(mapSetBase);
  if (mapSet == nullptr) return view;
  const jUpdatableChart* chart = mapSet->BaseChart();
  const jMercatorProjection* projection = chart != nullptr ? chart->Projection() : nullptr;
  if (projection != nullptr) {
    double latitude = 0;
    double longitude = 0;
    projection->GetAnchorPoint(latitude, longitude);
    // An anchor of exactly 0, 0 counts as none. With bounds north 60, south 50, west 30 and east
    // 40, the centre becomes 55, 35.
    if (latitude == 0 && longitude == 0) {
      const jGeoBox bounds = projection->GetGeoBox();
      latitude = (bounds.north + bounds.south) / 2;
      longitude = (bounds.west + bounds.east) / 2;
    }
    view.known = true;
    view.centre = {latitude, longitude};
    // The catalog's scale when it gives one, but never above the chart's own; else the chart's.
    const double catalogScale = mapSet->scale;
    const double chartScale = projection->Scale();
    // Example: a catalog scale of 50000 with a chart scale of 100000 gives 50000, and a catalog
    // scale of 0 gives 100000.
    view.scale = catalogScale > 0 ? std::min(catalogScale, chartScale) : chartScale;
    return view;
  }
  // This is reached only without a projection; if there is no home box either, the view stays
  // unknown.
  if (mapSet->HasHomeBox()) {
    view.known = true;
    view.centre = {(mapSet->extentNorth + mapSet->extentSouth) / 2,
                   (mapSet->extentWest + mapSet->extentEast) / 2};
  }
  return view;
}

}  // namespace shell
