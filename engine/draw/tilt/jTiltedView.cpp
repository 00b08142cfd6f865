/*
 * Converts between screen pixels and geographic points through the context's plane view, and
 * through its camera when that is on. Any failing step answers false.
 */
#include "engine/draw/tilt/jTiltedView.h"

#include "engine/draw/jDrawContext.h"

bool ViewScreenToGeo(const jDrawContext& context, double x, double y, jGeoPoint& point) {
  double planeX = x;
  double planeY = y;
  // With the camera off, the pixel already is the plane point.
  if (context.CameraOn() && context.ScreenToMap3D(x, y, planeX, planeY) == 0) return false;
  return context.ScreenToGeo(planeX, planeY, point.latitude, point.longitude);
}

bool ViewGeoToScreen(const jDrawContext& context, const jGeoPoint& point, jPointD& pixel) {
  jPointD plane;
  if (!context.ProjectForward(point.latitude, point.longitude, plane)) return false;
  if (!context.CameraOn()) {
    pixel = plane;
    return true;
  }
  return context.MapToScreen3D(plane.x, plane.y, pixel.x, pixel.y) != 0;
}
