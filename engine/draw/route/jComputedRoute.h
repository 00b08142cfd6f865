// The found route drawn along the roads of a base chart, and the manoeuvre arrow.
//
// The router's path lists its roads from the finish end to the start end (jRouterTypes.h); the
// drawing walks it in that order, as the route polyline runs, and the route line's arrows point
// towards its first point, the way of travel. The
// start road is cut from the start attachment on in its direction of travel, the finish road up
// to the finish attachment, as the route polyline is built (jRouteGeometry). Roads outside the
// visible box (and, in the tilted view with buildings, roads drawn raised) break the line into
// runs, each drawn by itself; no run holds two equal consecutive points.
//
// The manoeuvre arrow is a shaft from a point ahead on the next road through the junction, with
// a head pointing back along the road before it; it is drawn whole or not at all.
//
// jCellPainter::DrawComputedRoute (jComputedRoute.cpp) joins these for the route overlay.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gdi/MemorySurface.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"
#include "engine/map/chart/jChartRecords.h"

class jAffineTransform;
class jChart;
class jDrawContext;
class jRouter;
struct GraphicsCanvas;

// Bits of the ends a drawing reports, and the points they were drawn at.
inline constexpr int kRouteStartDrawn = 1;
inline constexpr int kRouteFinishDrawn = 2;

struct jRouteEnds {
  int flags = 0;
  jPointD start;   // the drawn line's point at the start end (drawing coordinates)
  jPointD finish;  // at the finish end
};

// One run of the route line, drawing coordinates.
using jRouteRunSink = std::function<void(int32_t n, const jPointD* points)>;

// What the walk along the path reads.
struct jRouteWalk {
  const jRouter* router = nullptr;
  const jChart* chart = nullptr;  // holds the road objects and their features
  const jAffineTransform* transform = nullptr;
  jChartBounds visible;  // chart units
  bool hideRaised = false;  // skip roads whose feature has a lower height (drawn raised)
};

// Gathers the path's roads into runs handed to sink; work has room for the sum of the roads'
// point counts plus one. Returns the ends drawn.
jRouteEnds GatherComputedRoute(const jRouteWalk& walk, jPointD* work, const jRouteRunSink& sink);

// Room ManeuverArrowOutline needs.
inline constexpr int kManeuverArrowOutlineRoom = 12;

// The outline of the arrow at node with back and ahead vectors and shaft half-width w: a shaft
// from node + ahead through node to node + back, and a head of half-base 2w pointing on to
// node + 2 back. The number of points written (closed: the last repeats the first); 0 when
// degenerate.
int ManeuverArrowOutline(double nodeX, double nodeY, double backX, double backY, double aheadX,
                         double aheadY, double w, jPointD* out);

// The arrow's sizes for a point scale s.
struct jManeuverArrowSize {
  double back;       // Lb
  double ahead;      // La
  double halfWidth;  // w
};
jManeuverArrowSize ManeuverArrowSize(double pointScale, bool tilted);

// Points looked at beyond the first on either side of the node.
inline constexpr int kManeuverWayPoints = 64;

// The three points of the manoeuvre the router's guidance points at (chart units): the node, a
// point on the road after it, where the head points, and one on the road before it, where the
// shaft comes from. (Read along the search's path the outline's "back" vector leads onto the
// road after the node.) False when there is no such manoeuvre or a road is missing.
// Imported roads bend in short steps (a roundabout's ring a metre a point): the points that
// follow along the route on either side give the arrow a direction where the first is too near.
struct jManeuverPoints {
  jPoint node;
  jPoint head;  // the second point of the road after, in the travel
  jPoint tail;  // the last but one point of the road before
  int32_t roadAfter = 0;   // road indices
  int32_t roadBefore = 0;
  jPoint headWay[kManeuverWayPoints] = {};  // the route's points after head, in the travel
  int32_t headWayCount = 0;
  jPoint tailWay[kManeuverWayPoints] = {};  // the route's points before tail, back along it
  int32_t tailWayCount = 0;
};
bool NextManeuverPoints(const jRouter& router, const jChart& chart, jManeuverPoints& out);

// The arrow's outline in drawing coordinates for the manoeuvre, with the exclusions that do not
// depend on the view (ends within w, short roads): the number of points, 0 for no arrow. The
// head points at the first point along the route at least Lb from the node, the shaft comes
// from the first one back along it at least La / 2 away.
int ManeuverArrowForRoute(const jManeuverPoints& points, const jAffineTransform& transform,
                          const jRouteEnds& ends, const jManeuverArrowSize& size, jPointD* out);

// The chart box (chart units) of the screen rectangle rect through the chart's transform; with
// the 3D library's scene over a north-up projection, taken with the rotation the scene shows.
// False when the transform cannot take it back.
bool VisibleBox(jDrawContext& context, const jAffineTransform& transform, const jBox& rect,
                jChartBounds& box);

// True when the road's feature carries a lower (1691) and, with both, an upper height (1692).
bool RoadHasHeight(const jRouter& router, const jChart& chart, uint32_t road, bool both);

// Draws the router's next manoeuvre arrow onto canvas: flat in drawing coordinates, or in the
// tilted view projected whole inside rect (pixels). visible is the chart box the node must lie
// in; ends the drawn route's ends. True when drawn.
bool DrawManeuverArrow(jDrawContext& context, GraphicsCanvas* canvas, const jRouter& router,
                       const jChart& chart, const jAffineTransform& transform,
                       const jChartBounds& visible, const jBox& rect, const jRouteEnds& ends);

// The next manoeuvre's arrow of the current map's route over the map image in dc (guidance
// while following); true when drawn. Takes the map-table and route locks.
bool DrawRouteManeuvers(jDrawContext& context, DeviceContext dc);
