/*
 * Converts between screen pixels, plane-view pixels and geographic points, going through the
 * perspective camera only while the context has it on. ClipRectToHorizon lowers a screen
 * rectangle's top to the horizon row, takes the four corners back to the plane and keeps their
 * bounding box, so the map pass fetches only what the tilted picture shows.
 */
#include "engine/draw/jTiltedView.h"

#include <algorithm>
#include <cmath>

#include "engine/draw/jDrawContext.h"
#include "engine/draw/jTiltCamera.h"

bool ViewScreenToGeo(const jDrawContext& context, double x, double y, jGeoPoint& point) {
  double planeX = x;
  double planeY = y;
  // With the camera on, a pixel at or above the horizon has no plane point, and the conversion
  // stops here.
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

bool ClipRectToHorizon(const jPerspective& camera, const jBox& screen, jHorizonClip& clip) {
  // Negated comparisons also reject a NaN distance or tilt cosine before the division below.
  if (!(camera.CameraDistance() > 0.0) || !(camera.CosTilt() > 0.0)) return false;
  // The horizon is the screen row where a plane point's depth reaches 0.
  const double horizonY =
      camera.CentreY() -
      kHorizonClipFactor * camera.GetZoom() * camera.DistanceSinTilt() / camera.CosTilt();
  int32_t top = screen.top;
  if (horizonY > static_cast<double>(top)) {
    const double row = std::ceil(horizonY);
    // Rounded up so the top is the first whole row under the horizon; a horizon at or below the
    // bottom gives a zero-height rectangle at the bottom row.
    top = row >= static_cast<double>(screen.bottom) ? screen.bottom : static_cast<int32_t>(row);
  }

  const double corners[4][2] = {{static_cast<double>(screen.left), static_cast<double>(top)},
                                {static_cast<double>(screen.right), static_cast<double>(top)},
                                {static_cast<double>(screen.right), static_cast<double>(screen.bottom)},
                                {static_cast<double>(screen.left), static_cast<double>(screen.bottom)}};
  // Starts inverted so the first corner sets every edge.
  jPixelBox box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const auto& corner : corners) {
    double x = 0.0;
    double y = 0.0;
    if (camera.ScreenToMap(corner[0], corner[1], x, y) == 0) return false;
    box.x0 = std::min(box.x0, x);
    box.y0 = std::min(box.y0, y);
    box.x1 = std::max(box.x1, x);
    box.y1 = std::max(box.y1, y);
  }
  clip.planeBox = box;
  clip.horizonRow = top;
  clip.horizon = top > screen.top;
  return true;
}
