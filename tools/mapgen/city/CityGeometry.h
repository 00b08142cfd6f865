// Plane geometry of the demo city, in metres east (x) and north (y) of the city centre. The
// generator lays the whole city out in this frame; CityFrame turns it into chart units and
// geographic positions only when the charts are written.
#pragma once

#include <vector>

namespace mapgen {

struct LocalPoint {
  double x = 0.0;  // metres east of the centre
  double y = 0.0;  // metres north of the centre
};

inline LocalPoint operator+(LocalPoint a, LocalPoint b) { return {a.x + b.x, a.y + b.y}; }
inline LocalPoint operator-(LocalPoint a, LocalPoint b) { return {a.x - b.x, a.y - b.y}; }
inline LocalPoint operator*(LocalPoint a, double k) { return {a.x * k, a.y * k}; }
inline double Dot(LocalPoint a, LocalPoint b) { return a.x * b.x + a.y * b.y; }
inline double Cross(LocalPoint a, LocalPoint b) { return a.x * b.y - a.y * b.x; }
double Length(LocalPoint a);
double Distance(LocalPoint a, LocalPoint b);
// The unit vector of a, or (0, 0) for a zero vector.
LocalPoint Unit(LocalPoint a);
// a turned 90 degrees counter-clockwise: the left-hand normal of a direction.
inline LocalPoint LeftOf(LocalPoint a) { return {-a.y, a.x}; }

using Polyline = std::vector<LocalPoint>;
// A closed ring repeats its first point at the end.
using Ring = std::vector<LocalPoint>;

// Where two segments meet: the parameters along each (0 at the start, 1 at the end, both
// within [0, 1] up to a small tolerance). False for parallel or disjoint segments.
bool SegmentIntersection(LocalPoint a0, LocalPoint a1, LocalPoint b0, LocalPoint b1, double& ta,
                         double& tb);
double PointSegmentDistance(LocalPoint p, LocalPoint s0, LocalPoint s1);
// 0 when the segments cross or touch.
double SegmentDistance(LocalPoint a0, LocalPoint a1, LocalPoint b0, LocalPoint b1);
// Even-odd test against a closed ring.
bool RingContains(const Ring& ring, LocalPoint p);
// Distance between two closed rings' outlines, 0 when they overlap or one holds the other.
double RingDistance(const Ring& a, const Ring& b);
// Distance from a closed ring to a segment, 0 when the segment touches or enters the ring.
double RingSegmentDistance(const Ring& ring, LocalPoint s0, LocalPoint s1);

double PolylineLength(const Polyline& line);
// The point at a distance along a polyline and the unit direction of the segment there
// (clamped to the ends).
LocalPoint PointAlong(const Polyline& line, double distance, LocalPoint* direction = nullptr);

// A rectangle centred at c with half sizes along the unit direction u and across it, as a
// closed ring of five points (counter-clockwise).
Ring OrientedRectangle(LocalPoint c, LocalPoint u, double halfAlong, double halfAcross);
// A closed ring approximating an ellipse with the given number of corners.
Ring EllipseRing(LocalPoint c, double radiusX, double radiusY, int corners);

}  // namespace mapgen
