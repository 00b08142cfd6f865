// Where a map shows itself when it is opened: its chart's own centre point (the middle of the
// chart's bounds when the chart names none) and the smaller of the catalog's scale and the
// chart's own scale; without a loaded chart, the middle of the map's catalog extent and no scale.
#pragma once

#include "engine/core/geometry/jGeoPoint.h"

class jChartSetBase;

namespace shell {

struct MapOwnView {
  bool known = false;  // false: the map names no place at all
  jGeoPoint centre{};
  double scale = 0;  // scale denominator; none when not above 0
};

// The caller holds the context's map-data lock. A null or foreign map set gives an unknown view.
MapOwnView OwnViewOf(jChartSetBase* mapSet);

}  // namespace shell
