// Geometry of the view as the drawing context shows it. In the plan view a screen pixel is a
// pixel of the plane view that jContext computes. With the perspective camera on, the screen
// shows a tilted image of that plane: a screen pixel is first taken back to the plane
// (jPerspective::ScreenToMap) and only then to latitude and longitude, and the other way round.
// A screen point at or above the horizon has no plane point, and a plane point on or behind the
// camera has no screen point: the conversions then answer false.
//
// The horizon clip finds, for one drawing pass in the tilted view, the part of the screen that
// shows the map (from the horizon row down) and the plane area it shows, which is what the map
// pass must fetch.
#pragma once

#include <cstdint>

#include "engine/core/jGeoPoint.h"
#include "engine/core/jPointD.h"
#include "engine/core/jProjection.h"
#include "engine/core/jTypes.h"

class jDrawContext;
class jPerspective;

// Screen pixel -> geographic point through the context's camera when it is on.
bool ViewScreenToGeo(const jDrawContext& context, double x, double y, jGeoPoint& point);
// Geographic point -> screen pixel (unrounded) through the context's camera when it is on.
bool ViewGeoToScreen(const jDrawContext& context, const jGeoPoint& point, jPointD& pixel);

// Share of the way from the camera's bottom row to the horizon up to which the tilted view
// draws the map; the rest of the screen above it is sky.
inline constexpr double kHorizonClipFactor = 0.99;

struct jHorizonClip {
  jPixelBox planeBox;      // plane-view pixels the clipped screen rectangle shows
  int32_t horizonRow = 0;  // first screen row of the map; the rows above it are sky
  bool horizon = false;    // the rectangle's top was lowered to the horizon row
};

// Clips the screen rectangle at the camera's horizon (kHorizonClipFactor of the way to it) and
// gives the plane box of the four clipped corners. False, clip untouched, when the camera has not
// been set up for a view or a corner cannot be taken back to the plane.
bool ClipRectToHorizon(const jPerspective& camera, const jBox& screen, jHorizonClip& clip);
