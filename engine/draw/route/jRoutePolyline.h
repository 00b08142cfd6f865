// The route polyline: a route drawn as a blue band with a yellow core and small direction
// arrows repeated along it at a spacing that follows the map scale. In the flat view the band and
// the core are pen strokes with rounded ends in screen pixels; in the tilted view the points are
// the camera's plane coordinates and band and core are ribbons (jTiltRibbon.h), whose width
// shrinks with depth.
//
// Sizes scale with PointScaleMm (s below); colours come from the context's MakeColor and its
// night flag:
//   band and arrows (0, 0, 255), at night (0, 0, 128);
//   core (255, 255, 0) / (128, 128, 0); the dim core (192, 192, 0) / (96, 96, 0).
// The arrows' triangles point from the end of each arrow piece back to its start: a polyline
// listed from the finish to the start (as the router keeps its points) shows them pointing along
// the way to the finish.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jTrig.h"
#include "platform/gdi/MemorySurface.h"
#include "engine/core/geometry/jPointD.h"

class jDrawContext;

// Flat strokes: the band's width (points) and how many pixels narrower the core is.
inline constexpr double kRouteFlatBandPoints = 9.0;
inline constexpr double kRouteFlatCoreInsetPx = 2.0;
// The tilted ribbons with the 3D library's projection set: the core's half-width (points) and
// how much wider the band is each side (the library's plane units are not screen pixels).
inline constexpr double kRouteRibbonLibraryPoints = 1.2;
inline constexpr double kRouteRibbonLibraryBandExtra = 0.2;
// Without the library the plane is the flat view's, so the ribbons take the flat band's widths:
// the route is as broad at the car as in the flat view and narrows with depth. A thinner ribbon
// at the scale a driver follows at reads as a faint dashed line.
inline constexpr double kRouteRibbonPoints = kRouteFlatBandPoints / 2.0;
inline constexpr double kRouteRibbonBandExtraPx = kRouteFlatCoreInsetPx / 2.0;
// The view is widened by this many points before clipping.
inline constexpr double kRouteClipMarginPoints = 10.0;
// The ground length between arrows at the finest spacing (metres), one nautical mile, and
// one arc-minute of latitude in radians.
inline constexpr double kRouteArrowBaseSpacingM = 50.0;
inline constexpr double kNauticalMileM = 1852.0;
inline constexpr double kArcMinuteRad = kRadiansPerDegree / 60.0;
// Arrow sizes in points: length, half-width and least spacing on screen, for the flat view, the
// tilted view with the library's projection set, and the tilted view without it (on the flat
// view's plane, so the flat view's arrows that fit its broad ribbon).
struct jRouteArrowSizes {
  double length;
  double halfWidth;
  double leastSpacing;
};
inline constexpr jRouteArrowSizes kFlatArrowPoints{12.0, 4.0, 36.0};
inline constexpr jRouteArrowSizes kTiltedLibraryArrowPoints{3.6, 1.2, 10.8};
inline constexpr jRouteArrowSizes kTiltedArrowPoints = kFlatArrowPoints;
// Arrows of a doubled spacing (style non-zero) are this much smaller.
inline constexpr double kRouteArrowShrink = 0.66;

// The colours of the route style for the context's day or night palette.
uint32_t RouteBandColor(const jDrawContext& context);
uint32_t RouteCoreColor(const jDrawContext& context, bool dim);

// Run painters for one visible run of n points (plane points tilted, screen pixels flat): the
// band over the whole run, then the core. The flat ones draw nothing for fewer than 2 points or
// a device context without a canvas.
void DrawRouteRunRibbon(jDrawContext& context, DeviceContext dc, int32_t n, const jPointD* points);
void DrawRouteRunRibbonDim(jDrawContext& context, DeviceContext dc, int32_t n,
                           const jPointD* points);
void DrawRouteRunFlat(jDrawContext& context, DeviceContext dc, int32_t n, const jPointD* points);
void DrawRouteRunFlatDim(jDrawContext& context, DeviceContext dc, int32_t n,
                         const jPointD* points);
// The same in the clipper's run-callback form (jPolylineClip.h); userData is the device context.
void DrawRouteRunRibbonCallback(int32_t n, jPointD* points, jDrawContext* context, void* userData);
void DrawRouteRunFlatCallback(int32_t n, jPointD* points, jDrawContext* context, void* userData);

// The arrow spacing for M pixels per nautical mile and a least spacing (pixels): the smallest
// 50 x 2^k metres on screen that is at least leastSpacing; k is written to doublings. False
// when M is not positive.
bool RouteArrowSpacing(double pixelsPerMile, double leastSpacing, double& spacing, int& doublings);

// Draws n points as the route line: clipped to the view widened by 10 points, each visible run
// by the painter of the view (tilted or flat) and of dim, then the direction arrows (none while
// the context draws plainly).
void DrawRoutePolyline(jDrawContext& context, DeviceContext dc, int32_t n, const jPointD* points,
                       bool dim);

// The piece callback of the arrows (WalkDashPattern): one arrow from piece[0] to piece[1];
// userData is a DashContext (halfWidth, ribbon and clip box, arrowStyle).
void DrawRouteArrow(const jPointD* piece, void* userData);
