// The anti-aliased and plain fills of the canvas's current path that the path fill chooses
// between (not part of the raster layer's API).
#pragma once

#include <cstdint>

#include "engine/graphics/crossingLists.h"
#include "engine/graphics/graphics.h"

namespace pathfill {

// The fills through the sorted crossing lists of `grid`, which they leave empty.
void FillRowsPlain(GraphicsCanvas* canvas, const EdgeGrid& grid, uint16_t pixel, int level);
void FillRowsAA(GraphicsCanvas* canvas, const EdgeGrid& grid, uint16_t pixel, int level);

// Whether the path is one closed figure whose outline, in its own order and horizontal edges
// aside, goes only down and then only up (a road's stroke figure that keeps heading down or up,
// a capsule, a convex building): each of its quarter rows then crosses exactly one edge going
// down and one going up. Sets the figure's top and bottom.
bool IsMonotoneFigure(const GraphicsCanvas* canvas, int32_t* top, int32_t* bottom);

// The fill of a figure IsMonotoneFigure accepts, in quarter rows (anti-aliased) or whole-pixel
// rows. Each row's two crossings, walked edge by edge exactly as for the crossing lists, go to
// one array for the edges going down and one for those going up, and the rows are filled from
// them directly (anti-aliased: every pixel row the single-span way): no counting, laying out or
// sorting of rows. The two crossings of a row run opposite ways, so the non-zero rule fills
// between them as the even-odd one does. Returns 1, or 0 when the crossing store
// could not grow (nothing drawn).
int FillMonotoneFigure(GraphicsCanvas* canvas, int32_t top, int32_t bottom, uint16_t pixel,
                       int level, bool antiAlias, bool winding);

// The anti-aliased non-zero fill of the path through the cells. Returns 1, or -1 when the path is
// left to the crossing lists (too many edges, or no room for the cells).
int FillCells(GraphicsCanvas* canvas, uint16_t pixel, int level);

}  // namespace pathfill
