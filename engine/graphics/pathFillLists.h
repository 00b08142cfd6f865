// The path fills taken the general way, through the per-row crossing lists, whatever the path:
// the reference that the fills' shortcut for one-figure outlines going down on one side and up
// on the other must match pixel for pixel.
#pragma once

#include "engine/graphics/graphics.h"

// As FillPath (antiAlias from the canvas flag) or FillPathAA, or with winding as FillPathNonZero.
int FillPathByCrossingLists(GraphicsCanvas* canvas, ColorRef color, int level, bool antiAlias,
                            bool winding);

// Whether the fills take the canvas's current path the short way.
bool PathTakesMonotoneFill(const GraphicsCanvas* canvas);
