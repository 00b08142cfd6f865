// Thick lines of the tilted view. A pen stroke keeps its width at every depth; a ribbon's width
// must shrink with the distance from the eye, so each segment is drawn as a filled octagon whose
// corners lie half the width either side of the segment in the camera's plane and are projected
// one by one. The ends are bevelled halfway towards a tip one half-width beyond each end, so
// consecutive segments overlap without gaps.
//
// A segment whose corners do not all project inside the band the canvas can take (a segment
// crossing the horizon, or reaching far off the screen) is halved and each half tried again, at
// most kRibbonMaxDepth levels deep; what still does not fit is left out.
#pragma once

#include <cstdint>

#include "engine/core/geometry/jPointD.h"

class jDrawContext;
struct GraphicsCanvas;

// Shorter segments (plane units) draw nothing.
inline constexpr double kRibbonMinLength = 0.05;
// Projected corners must lie within this band on both axes.
inline constexpr double kRibbonScreenLow = -500.0;
inline constexpr double kRibbonScreenHigh = 3000.0;
// Halvings of a segment that does not fit.
inline constexpr int kRibbonMaxDepth = 3;

// One segment (x1, y1) - (x2, y2) of the camera's plane as a ribbon 2 x halfWidth wide, filled in
// the canvas's colour; depth is 0 for a caller. Replaces the canvas's path.
void PerspectiveRibbon(const jDrawContext& context, GraphicsCanvas* canvas, double x1, double y1,
                       double x2, double y2, double halfWidth, int depth);
// One ribbon per segment of the n points.
void DrawRibbonPolyline(const jDrawContext& context, GraphicsCanvas* canvas, int32_t n,
                        const jPointD* points, double halfWidth);
