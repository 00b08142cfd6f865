// Planar geometry shared by the chart reader, the map drawing and the route code: plain functions
// on integer points (chart units, pixels, or tenths of an arc-second) and on double points.
//
// The integer tests are exact over the whole signed 32-bit range. A coordinate difference needs
// 33 bits and a product of two differences up to 64 bits plus sign, so cross products are formed
// in 128-bit integers: a huge triangle spanning the range keeps its true orientation, and
// coverage rings in tenths of an arc-second (products far beyond 32 bits) are never mistaken for
// collinear points. No floating point is involved in any integer test.
//
// Axes: "counter-clockwise" means counter-clockwise with y pointing up. Rings are arrays of points
// whose last point repeats the first.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"

// ---- Integer points ------------------------------------------------------------------------

// 1 when p, q, r turn counter-clockwise, -1 clockwise, 0 when they lie on one line: the sign of
// (r.x - q.x)(p.y - q.y) - (r.y - q.y)(p.x - q.x).
int Orientation(const jPoint& p, const jPoint& q, const jPoint& r);

// True when q lies in the closed box spanned by p and r.
bool InBox(const jPoint& p, const jPoint& q, const jPoint& r);

// True when q lies on the closed segment p-r (in its box and on its line).
bool OnSegment(const jPoint& p, const jPoint& q, const jPoint& r);

// True unless p, q, r lie on one line (a repeated point counts as on the line).
bool NotCollinear(const jPoint& p, const jPoint& q, const jPoint& r);

// The side of p against the two-segment path a-b-c: 1 left, -1 right, 0 on the path or where
// the side is undefined (a path that doubles back on itself).
int PathSide(const jPoint& a, const jPoint& b, const jPoint& c, const jPoint& p);

// How segment a-b meets segment c-d, as a union of these bits; 0 when they share no point.
enum : int {
  kSegAInsideCD = 1,  // a lies inside c-d (not at an end)
  kSegAEqualsC = 2,
  kSegAEqualsD = 4,
  kSegBInsideCD = 8,
  kSegBEqualsC = 16,
  kSegBEqualsD = 32,
  kSegCInsideAB = 64,
  kSegDInsideAB = 128,
  kSegCross = 256,  // the segments cross at a point inside both
};
int SegmentsIntersect(const jPoint& a, const jPoint& b, const jPoint& c, const jPoint& d);

// Point in ring by winding count: 1 inside, 0 outside, -1 on the boundary (a vertex or a point of
// an edge). Edges are (i, i + 1) for i below count - 1; either orientation works.
int PolygonContains(int32_t count, const jPoint* points, const jPoint& p);

// Copies the ring into out without repeated points and collinear middle points, closed (the last
// point repeats the first). Returns the number of points written, the closing point included.
// out holds at least count + 1 points and may be the same array as points.
int32_t CleanRing(jPoint* out, const jPoint* points, int32_t count);

// +1 for a counter-clockwise ring, -1 for a clockwise one. The points are the ring's vertices
// without the closing repeat (the edge from the last point back to the first is implied); a
// degenerate ring gives 0.
int RingOrientation(const jPoint* points, int32_t count);

void ReversePoints(jPoint* points, int32_t count);

// Signed change of direction at q in radians within [-pi, pi]: positive turns left
// (counter-clockwise). Directions come from the engine's fast Atan2.
double TurnAngle(const jPoint& p, const jPoint& q, const jPoint& r);

// ---- Double points -------------------------------------------------------------------------

double DistanceSquared(double x1, double y1, double x2, double y2);

// Squared distance from (px, py) to the segment (x1, y1)-(x2, y2). t receives the position of the
// foot of the perpendicular along the segment (0 at the first end, 1 at the second), not clamped,
// so callers can tell which end is nearest; a segment of length 0 gives t = 0.
double PointSegmentDistance(double x1, double y1, double x2, double y2, double px, double py,
                            double& t);

double TurnAngleD(const jPointD& p, const jPointD& q, const jPointD& r);

// a - b brought into [-h, h], for angles with a period of 2h: a and b are each shifted by 2h once
// when outside [-h, h], then their difference once more.
double AngleDifference(double a, double b, double h);
