// Areas of the cell painter (class 1653, a feature of sub-features): each style of the area is
// either a plain fill of the whole area in one colour, or a glyph pattern: one glyph of a symbol
// face repeated on a grid over the area's box, clipped to the area by the canvas clip mask. The
// area's parts are one path, each part a closed figure, filled even-odd, so inner rings leave
// holes.
//
// Patterns are costly, so their extent is cut to the view first, grids too fine to be meant
// (kPatternMaxColumns, kPatternMaxRows) are not tiled at all, and tiling stops once it has run
// for kPatternTimeCapMs by the drawing context's tick count, leaving the rest unpatterned.
#pragma once

#include <cstdint>

#include "platform/gdi/MemorySurface.h"
#include "engine/draw/painter/jCellPainter.h"

struct GraphicsCanvas;
struct jAttrList;
struct jFeature;

// Tiling limits of a glyph pattern.
inline constexpr uint32_t kPatternTimeCapMs = 100;
inline constexpr int32_t kPatternRowsPerCheck = 20;
inline constexpr int64_t kPatternMaxColumns = 2000;
inline constexpr int64_t kPatternMaxRows = 1000;
// Added to a pattern glyph's size, pixels.
inline constexpr double kPatternSizeBias = 1.5;

// Begins the canvas's path and adds every part of the geometry as a closed figure (in the tilted
// view each point projected through the camera first). 1.
int BuildAreaPath(const jCellPainter& painter, GraphicsCanvas* canvas,
                  const jLineGeometry& geometry);

// Draws one area with its styles (attributes 132/133, 1655, 1662/1663 pattern offsets, 1674 size
// multiplier, 16560 colour). Without a style text the area is filled in its colour attribute
// (black without one). patternOff leaves out the glyph patterns.
void DrawArea(jCellPainter& painter, DeviceContext dc, bool patternOff,
              const jLineGeometry& geometry, const jFeature& feature, const jAttrList& list);

// The feature's box in view pixels (through the camera in the tilted view): its object's or
// block's box, or for a feature of sub-features the first sub-feature's. False when it has none
// or a corner cannot be transformed.
bool AreaViewBox(const jCellPainter& painter, const jFeature& feature, jBox& box);
