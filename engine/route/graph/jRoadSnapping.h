// Nearest-road searches: the roads of a chart (or of a road graph) closest to a point, the
// nearest point on each, and the side of a road on which a point lies. Route ends, taps and
// guidance snap to roads with these.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jPointD.h"

class jChart;
class jRoadGrid;
class jRouter;

inline constexpr int kMaxNearRoads = 32;

// One road found near a point: its best point lies on segment `segment` (from point segment to
// point segment + 1) at parameter t (0..1); distance in chart units.
struct jNearRoad {
  uint32_t road = 0;
  int32_t segment = 0;
  double t = 0.0;
  double distance = 0.0;
};

// The chart's roads of kinds 1-3 within radius chart units of (x, y), nearest first, at most
// count (capped at 32); a road found later goes before roads at the same distance. The number
// found.
int FindNearestRoads(const jChart& chart, double x, double y, double radius, int count,
                     jNearRoad* out);
// The same, the same roads in the same order, reading only the roads of the grid's squares
// around the point (the grid made from this chart); over every road when the grid is or turns
// Faulted().
int FindNearestRoads(const jChart& chart, const jRoadGrid& grid, double x, double y, double radius,
                     int count, jNearRoad* out);

// The same over the graph's roads whose direction state is not 0 (geometry from the graph's
// chart). The number found; 0 without a graph.
int SnapToGraph(const jRouter& router, double x, double y, int count, double radius,
                jNearRoad* out);

// A road point found by SnapToRoads.
struct jRoadSnap {
  uint32_t road = 0;
  jPointD point;          // the nearest point on the road, chart units
  int32_t offset = 0;     // distance along the road from its first point, rounded chart units
  // Of the segment in the road's point order, when asked: a compass bearing (degrees clockwise
  // from north, chart y growing southward), 0 for none.
  double bearingDeg = 0;
  double distance = 0.0;  // from the searched point
};

// FindNearestRoads within maxDistance, then per road the nearest point, the distance along the
// road to it and, when withBearing, the bearing of its segment. The number found.
int SnapToRoads(const jChart& chart, double x, double y, int count, jRoadSnap* out,
                double maxDistance, bool withBearing);
// The same through the grid of the chart's roads (null: over every road, as above).
int SnapToRoads(const jChart& chart, const jRoadGrid* grid, double x, double y, int count,
                jRoadSnap* out, double maxDistance, bool withBearing);

// Among the snaps as near as the first (the list SnapToRoads gives, nearest first), moves to the
// front the one whose point a route reaches driving least of its road: a two-way road from its
// nearer end, a one-way road only from where its open direction enters it (any direction when
// ignoreOneWay). So a finish on a junction does not snap onto a one-way road that leads away
// from it and force a loop round the block. Snaps of roads outside the graph count as
// unreachable.
void PreferReachableFinish(const jRouter& router, jRoadSnap* snaps, int count, bool ignoreOneWay);

// The nearest road within radius and the side of it on which (x, y) lies: the road index when
// the point lies to the left of the road's point order, its negation when to the right, the
// other way round when leftTraffic; 0 when no road is near or the point lies on the road's line.
// Chart y grows southward, so "left" is taken in that frame: travelling along the points, the
// point lies on the driver's left. At a vertex where the two adjacent segments disagree, the
// corner's own turn decides.
int32_t RoadSideAt(const jChart& chart, double x, double y, double radius, bool leftTraffic);
