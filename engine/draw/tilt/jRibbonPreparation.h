// Preparing a polyline before the perspective module extrudes it into a ribbon in the tilted
// view (class-1652 lines extruded by the cell painter, the polylines of the 3D building pass).
// The ribbon builder joins its segments at their shared vertices; a sharp turn at the first or
// last vertex folds the ribbon's end over itself, and a line of two or three points gives too
// few vertices for a smooth ribbon. So a sharp turn (more than 45 degrees) at either end of a
// longer polyline is trimmed, and a polyline of two or three points is resampled to five.
//
// Both operations change a caller's array of 16-byte double points in place and return the new
// point count. capacity is the number of points the array holds: a polyline is resampled only
// when the array has room for the five points.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jPointD.h"

// Points of a resampled short polyline.
inline constexpr int32_t kRibbonMinPoints = 5;

// With n >= 4: drops the second point when the turn there exceeds 45 degrees, then replaces the
// second-to-last point by the last when the turn at it (of what is left) exceeds 45 degrees.
// Then ResampleShortPolyline. A polyline of four points can come out as the straight line from
// its first point to its last, resampled to five.
int32_t PrepareRibbonPolyline(int32_t n, jPointD* points, int32_t capacity);

// n = 2: the points at 0, 1/4, 1/2, 3/4 and 1 of the segment. n = 3 with a turn of at most
// 45 degrees: the three points with the middle of each segment between them; with a sharper turn
// the middle point is dropped and the line from the first point to the last is resampled as for
// n = 2. Returns 5 in these cases; any other n (or capacity below kRibbonMinPoints) leaves the
// points alone and returns n.
int32_t ResampleShortPolyline(int32_t n, jPointD* points, int32_t capacity);
