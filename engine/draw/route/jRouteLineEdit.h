// Editing the route line point by point while it is active (the user draws it on the map).
#pragma once

#include <cstdint>

#include "engine/core/geometry/jGeoPoint.h"

class jDrawContext;

// Inserts point before index into the context's route line (a negative index appends), under
// LockRoute and only while the route line is active. The first point of an empty line makes two
// equal points; while the line is exactly two equal points, index 0 overwrites the first and
// any other index the second. Clears the selected segment, marks the map for redrawing and
// restarts the prompts. 1 when stored; 0 when the line is not active, the lock is refused or the
// points cannot be allocated (the line then stays as it was).
int InsertRoutePoint(jDrawContext& context, int32_t index, const jGeoPoint& point);
