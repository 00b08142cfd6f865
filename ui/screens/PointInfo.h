// The map view's entry to the point information screen.
#pragma once

#include "engine/core/geometry/jGeoPoint.h"

class jDrawContext;

namespace screens {

// Shows the information of point (radians) modally, placed over the lower part of a portrait
// screen or the right part of a landscape one. When the current map has no base chart the map
// covering the point becomes current. A line chosen by "show" is centred and marked " ".
void ShowPointInfo(jDrawContext& context, const jGeoPoint& point);

}  // namespace screens
