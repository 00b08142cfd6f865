// Cutting a polyline into the runs that lie inside a rectangle, and the point at half a
// polyline's length.
//
// Lines on the map (roads in the tilted view, the route, jam lines, street-name baselines) are
// drawn run by run: the polyline, 16-byte double points in view pixels (camera-plane pixels in
// the tilted view), is cut by a rectangle into the pieces inside it, and each piece goes to a run
// callback that draws it. The clipper looks at each segment once and never iterates: a segment
// entering the rectangle starts a run at its crossing with the edge, one leaving it ends the run
// at its crossing. A segment from one outside region to another that shares no edge with it is
// handed over as a run of two points, even when it passes outside a corner; those two points then
// lie outside the rectangle and the canvas's own clipping removes what is outside.
//
// Runs are written into a scratch buffer, always from its start: a run is never longer than the
// polyline (each point of the input gives at most one point of a run, an edge crossing standing
// in for the outside point it replaces), so ClipScratchPoints(n) points are enough. A callback
// may write behind the run it receives only as far as whoever called the clipper sized the
// scratch.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jPointD.h"

class jDrawContext;

// Receives one run of a clipped polyline: count contiguous points in the clipper's scratch, the
// engine context and the user data the clipper was handed, both passed through unchanged.
using jRunCallback = void (*)(int32_t count, jPointD* points, jDrawContext* context,
                              void* userData);

// Points of scratch the clipper writes into for a polyline of n points: the longest run.
constexpr int64_t ClipScratchPoints(int64_t n) { return n > 0 ? n : 0; }

// Cuts the polyline of n points into the runs inside the rectangle (pixels, bounds included) and
// calls callback once per run, in order. scratch holds at least ClipScratchPoints(n) points, or
// is null: the clipper then takes an engine block for the call and draws nothing when it cannot.
// Nothing happens for n <= 0, null points or a null callback.
void ClipPolylineToRect(int32_t n, const jPointD* points, jPointD* scratch, int32_t left,
                        int32_t top, int32_t right, int32_t bottom, jRunCallback callback,
                        jDrawContext* context, void* userData);

// The point at half the polyline's length, the vector (dx, dy) of the segment that holds it (not
// normalised) and, when length is not null, the total length. A polyline of length 0 gives its
// first point and (0, 0); no points give (0, 0) everywhere.
void PolylineMidpoint(int32_t n, const jPointD* points, jPointD& point, double& dx, double& dy,
                      double* length);
