// The standard run callbacks of the polyline clipper (jPolylineClip.h) and the drawing of one
// chart object as a line.
//
// A run callback draws one visible piece of a clipped polyline into the canvas that belongs to a
// device context (found through jDrawContext::GetCanvas; a device context without a canvas draws
// nothing). The plain callbacks take the run in view pixels; the projected ones take it in the
// camera-plane pixels of the tilted view, project it through the perspective camera and clip the
// projection again, to the drawing rectangle, before drawing each piece with a plain callback.
//
// Buffers. A projected callback needs the projected copy of its run and the second clipping's
// scratch behind it: ProjectedRunPoints(n) points. Runs of up to kRunStackPoints / 2 points use a
// buffer on the stack, longer ones one engine block per run. The object callback writes the
// projected points behind the run it received when its record says there is room there (the
// caller's buffer end), and otherwise takes an engine block for the run. A buffer that cannot be
// had makes the call draw nothing.
//
// Everything here runs on the painting thread and keeps no state between calls.
#pragma once

#include <cstdint>

#include "platform/gdi/MemorySurface.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"
#include "engine/draw/polylines/jPolylineClip.h"

class jAffineTransform;
class jChart;
class jDrawContext;

// Points of the stack buffer of the projected callbacks: a run of up to 32 points and its
// clipping's scratch.
inline constexpr int32_t kRunStackPoints = 64;

// Points a projected callback needs for a run of n points: the projected copy and the scratch
// of its clipping.
constexpr int64_t ProjectedRunPoints(int64_t n) { return n > 0 ? n + ClipScratchPoints(n) : 0; }

// User data of JamRunCallback and ProjectedJamRunCallback, built by the jam overlay. The runs
// read the device context, the speed and the direction.
struct jJamRunRecord {
  DeviceContext dc = nullptr;
  const jBox* rect = nullptr;  // the rectangle the runs were clipped to
  int32_t tilted = 0;          // the symbol form's flag: the runs are in the tilted view
  int32_t speed = 0;           // km/h, written at the run's middle
  int32_t direction = 0;       // 0 none; +1 along the run, -1 against it
  double fade = 0.0;
};

// User data of ProjectedObjectRunCallback: the device context, the rectangle the projected run
// is clipped to (pixels of the tilted screen) and the end of the buffer the runs it receives live
// in (null: no room behind them is known).
struct jObjectRunRecord {
  DeviceContext dc = nullptr;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  const jPointD* bufferEnd = nullptr;
};

// userData: the device context. Each segment as a line with rounded ends in the canvas's pen
// width and colour.
void ThickRunCallback(int32_t n, jPointD* points, jDrawContext* context, void* userData);
// userData: the device context. The run projected through the camera (nothing when any point
// cannot be projected), clipped to the context's drawing rectangle, each piece by
// ThickRunCallback.
void ProjectedThickRunCallback(int32_t n, jPointD* points, jDrawContext* context,
                               void* userData);
// userData: a jJamRunRecord. The segments as ThickRunCallback draws them; with a speed and a
// direction, a triangle pointing the direction at the run's middle and the speed beside it,
// when the run is long enough to hold them.
void JamRunCallback(int32_t n, jPointD* points, jDrawContext* context, void* userData);
// As ProjectedThickRunCallback, with JamRunCallback for the pieces.
void ProjectedJamRunCallback(int32_t n, jPointD* points, jDrawContext* context, void* userData);
// userData: a jObjectRunRecord. Each point projected through the context's camera
// (jDrawContext::MapToScreen3D), points that fail dropped; the rest clipped to the record's
// rectangle, each piece by ThickRunCallback.
void ProjectedObjectRunCallback(int32_t n, jPointD* points, jDrawContext* context,
                                void* userData);

// The building block of the two projected callbacks: projects the run (camera-plane pixels)
// through the perspective camera, and when every point projects clips it to rect and hands each
// piece to pieceCallback with userData.
void ClipProjectedRun(int32_t n, const jPointD* points, jDrawContext* context, const jBox& rect,
                      jRunCallback pieceCallback, void* userData);

// Draws object objectIndex of chart as a line in the canvas's current pen: its points through
// the chart's transform to the view (points that do not transform are dropped), clipped to the
// view rectangle, and in the tilted view projected and clipped once more to the drawing
// rectangle. Nothing for an object that is not there, has no points or whose buffer cannot be
// had.
void DrawObjectPolyline(jDrawContext& context, DeviceContext dc, const jAffineTransform& transform,
                        const jChart& chart, uint32_t objectIndex);
