// Raster operations the screen layer needs beyond the raster graphics layer: moving and
// stretching whole blocks of one canvas into another (drag, zoom preview) and the inverting pen
// (rubber band, view frame), which flips every bit of the pixels it touches, so that drawing the
// same figure twice restores the picture.
//
// Every figure of the inverting pen inverts each of its pixels exactly once, also where its
// edges meet, so drawing it a second time erases it whatever lay beneath. Pixels outside the
// canvas are skipped. All functions do nothing for a canvas that is not live.
#pragma once

#include <cstdint>

#include "engine/graphics/graphics.h"
#include "engine/core/jTypes.h"

// Copies src onto dst moved by (dx, dy) pixels; the strips of dst that the moved picture does not
// cover are filled with background. The two canvases may differ in size; dst and src must not be
// the same canvas.
void CopyCanvasShifted(GraphicsCanvas* dst, const GraphicsCanvas* src, int32_t dx, int32_t dy,
                       ColorRef background);

// Moves the picture inside area (corners inclusive, cut to the canvas) by (dx, dy) pixels in
// place; what moves out of the area is dropped, and the strips it uncovers keep their old pixels
// for the caller to draw. Nothing for a move of the area's size or more.
void ScrollCanvasBlock(GraphicsCanvas* canvas, const jBox& area, int32_t dx, int32_t dy);

// Stretches (or shrinks) the block srcRect of src over the block dstRect of dst, nearest pixel
// (corners inclusive). Parts of either rectangle outside their canvas are left out; nothing for
// an empty rectangle. dst and src must not be the same canvas.
void StretchCanvasBlock(GraphicsCanvas* dst, const jBox& dstRect, const GraphicsCanvas* src,
                        const jBox& srcRect);

// Inverting pen, one pixel wide.
void InvertLine(GraphicsCanvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The outline of a rectangle (corners in any order).
void InvertRectOutline(GraphicsCanvas* canvas, const jBox& rect);
// A circle of radius pixels around (cx, cy); a radius below 1 inverts the centre only.
void InvertCircle(GraphicsCanvas* canvas, int32_t cx, int32_t cy, int32_t radius);
