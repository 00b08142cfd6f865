// Geometry of the view as the drawing context shows it. In the plan view a screen pixel is a
// pixel of the plane view that jContext computes. With the perspective camera on, the screen
// shows a tilted image of that plane: a screen pixel is first taken back to the plane
// (jPerspective::ScreenToMap) and only then to latitude and longitude, and the other way round.
// A screen point at or above the horizon has no plane point, and a plane point on or behind the
// camera has no screen point: the conversions then answer false.
//
// What one drawing pass of the tilted view fetches (the plane area under its horizon row) is
// jPerspective::FlatAreaOfScreenRect's.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/geometry/jProjection.h"

class jDrawContext;

// Screen pixel -> geographic point through the context's camera when it is on.
bool ViewScreenToGeo(const jDrawContext& context, double x, double y, jGeoPoint& point);
// Geographic point -> screen pixel (unrounded) through the context's camera when it is on.
bool ViewGeoToScreen(const jDrawContext& context, const jGeoPoint& point, jPointD& pixel);
