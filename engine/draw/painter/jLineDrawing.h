// Lines of the cell painter (class 1652, and the direction lines and arcs built at a point):
// each style of a line is a stroke (solid or dashed, at a width, moved sideways by an offset, so
// that a wide dark style under a narrower light one gives a cased road) or a run of glyphs laid
// along the line at the spacing of the style's dash list.
//
// In the tilted view the geometry is in the camera's plane: strokes at least two pixels wide
// become ribbons whose width shrinks with depth, thinner ones are projected point by point, and
// dashes and glyphs are projected before they are drawn. Offsets and widths are halved there.
#pragma once

#include <cstdint>
#include <span>

#include "platform/gdi/MemorySurface.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/draw/painter/jCellPainter.h"

class jDrawContext;
struct GraphicsCanvas;
struct jAttrList;
struct jGlyphRun;

// Points of a projected thin stroke are joined only within this range (pixels); a point behind
// the camera projects far outside it.
inline constexpr double kProjectedStrokeLimit = 32000.0;
// Strokes at least this wide (pixels, before the tilted view halves them) become ribbons there.
inline constexpr double kRibbonMinWidth = 2.0;
// Glyphs of one glyph style along a line; one fewer when the style carries a spacing list.
inline constexpr int32_t kLineGlyphCodes = 32;

// Draws one line with its styles (attributes 132/133, 1655, 1659 extra offset, 1660 width of '*'
// styles, 16560 colour). Without a style text the line is drawn once in its colour attribute
// (black without one) at the smallest pen width.
void DrawLine(jCellPainter& painter, DeviceContext dc, const jLineGeometry& geometry,
              const jAttrList& list);

// One run of a stroke in the canvas's pen and colour: flat view, round-capped segments; tilted
// view with ribbon, a perspective ribbon of half the width; tilted without, the projected points
// joined (points far off the screen skipped, the run carried on past them).
void DrawStyledRun(const jCellPainter& painter, GraphicsCanvas* canvas, const jPointD* points,
                   int32_t n, double width, bool ribbon);
// One dashed run: tilted view with ribbon, dashes as ribbon quads of half the width; otherwise
// thin dashes at the canvas's pen (projected first in the tilted view).
void DrawDashedRun(const jCellPainter& painter, DeviceContext dc, const jPointD* points,
                   int32_t n, std::span<const double> dashes, double width, bool ribbon);
// One run of glyphs: flat view, the points rounded and handed on; tilted view, projected and
// clipped to the painter's rectangle, each visible piece handed on (GlyphRunCallback).
void DrawGlyphRun(const jCellPainter& painter, const jPointD* points, int32_t n,
                  const jGlyphRun& run);
// Run callback of the tilted glyph runs: userData is the jGlyphRun.
void GlyphRunCallback(int32_t n, jPointD* points, jDrawContext* context, void* userData);
