// Planar line helpers of the drawing on double points (screen pixels, or the plane coordinates
// the perspective camera projects): where a point on a segment's line falls against the
// segment, and the crossing point of two lines given by two points each.
//
// A line through P1 and P2 is held as p*x + q*y + r = 0 with one of p, q set to 1 when the
// line is vertical or horizontal, else p = 1/(P2.x - P1.x) and q = 1/(P1.y - P2.y). Two points
// that coincide give the vertical line through them.
#pragma once

// Where p, a point on the line through start and end, lies: -1 before start, +1 beyond end,
// 0 on the segment (ends included). Decided on x, or on y when the segment is vertical; 0 for
// a segment of one point and for NaN.
int SegmentSide(double startX, double startY, double px, double py, double endX, double endY);

// The crossing point of the line a1-a2 with the line b1-b2. 1 with the point written; 0, with
// nothing written, when the lines are nearly parallel (the sine of the angle between them below
// kParallelSine, whatever the segments' lengths) or no finite crossing comes out (NaN input).
int IntersectLines(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                   double b2x, double b2y, double& outX, double& outY);

// The same without the parallel test, for callers that know the lines cross; always writes and
// returns the y written. Lines with no single crossing (parallel, or a crossing that is not a
// finite number) give the point a2, which lies on both when they are the same line.
double IntersectLinesF(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                       double b2x, double b2y, double& outX, double& outY);

// Lines closer to parallel than this sine have no usable crossing.
inline constexpr double kParallelSine = 1e-7;
