// Lines, pens, paths, polygon fill, spans and rectangles of the raster layer.
//
// Lines. A one-pixel line is drawn directly: a Bresenham walk in whole pixels (`LinePlain`) or
// an anti-aliased walk in sixteenths of a pixel (`LineFixedAA`) that shades the two pixels
// straddling the line in each column (row for steep lines). A wider line becomes an outline
// polygon in the canvas's current path (butt ends, or half-octagon ends for the Round forms) that
// is filled opaque; drawing it therefore replaces the current path.
//
// Paths. The current path lives in the canvas: parallel arrays of x, y (quarter pixels, clamped
// to +-kPathCoordLimit) and kinds (kPathKindMove, kPathKindLine) in one engine block. Filling
// never changes the path, so one path can be filled and stroked several times. Fills use the
// even-odd rule over per-row crossing lists; the anti-aliased fill samples 4 x 4 per pixel and
// writes each pixel row once. Fills (and so wide lines) obey the clip mask while it is enabled;
// one-pixel lines, spans and rectangles never do.
//
// Widths: integer arguments are pixels, -1 meaning the canvas's pen width and 1..kMaxPenPixels
// meaning that many pixels; anything else draws nothing. Colours are COLORREF, kCurrentColor
// meaning the canvas's colour (lines and fills; spans and rectangles convert what they get).
//
// Coordinates far outside the canvas are fine: walks skip the outside parts arithmetically, so
// a vertex at +-2^31 pixels costs no more than one inside the canvas.
#pragma once

#include <cstdint>

#include "engine/graphics/graphics.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"

// Widest pen and line, in pixels.
inline constexpr int32_t kMaxPenPixels = 200;
// Path coordinates are clamped to this many quarter pixels either way.
inline constexpr int32_t kPathCoordLimit = 2000000000;
// Largest translucency level of a fill (0 = opaque).
inline constexpr int kMaxFillLevel = 15;

// --- pens and lines -------------------------------------------------------------------------

// Above kMaxPenPixels: ignored; 1 or less: one pixel; pen := pixels x 4 quarter pixels.
void CanvasSetPenWidth(GraphicsCanvas* canvas, int32_t pixels);
// Above 200.0: ignored; 1.0 or less: 1.0; pen := (int)(pixels x 4 + 0.5).
void CanvasSetPenWidthF(GraphicsCanvas* canvas, double pixels);
int32_t CanvasGetPenWidth(const GraphicsCanvas* canvas);  // quarter pixels; -1 if not a canvas

// A line between pixel centres. One-pixel width: anti-aliased or plain by the canvas flag;
// wider: a butt-ended outline filled opaque (replaces the current path).
void CanvasDrawLine(GraphicsCanvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    int32_t width, ColorRef color);
// Double pixels; a width whose integer part is -1 means the pen, (0, 200] pixels otherwise.
void CanvasDrawLineF(GraphicsCanvas* canvas, double x0, double y0, double x1, double y1,
                     double width, ColorRef color);
// As above with half-octagon ends reaching half the width beyond each endpoint.
void CanvasDrawLineRound(GraphicsCanvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         int32_t width, ColorRef color);
void CanvasDrawLineRoundF(GraphicsCanvas* canvas, double x0, double y0, double x1, double y1,
                          double width, ColorRef color);
// A polyline of n points stroked as one shape: each segment's outline with half-octagon ends,
// all filled at once by the non-zero rule, so joins are round and every pixel is drawn once.
// Width as in CanvasDrawLineF; one pixel draws each segment as a one-pixel line. Replaces the
// current path.
void CanvasDrawPolylineRoundF(GraphicsCanvas* canvas, const jPointD* points, int32_t n,
                              double width, ColorRef color);
// `count` separate lines, ends[2k] to ends[2k + 1], butt-ended as CanvasDrawLineF draws them,
// but filled together by the non-zero rule: a pixel where two overlap is written once, from
// their summed coverage held to full. Width as in CanvasDrawLineF; a one-pixel pen draws each
// line on its own. Replaces the current path.
void CanvasDrawSegmentsF(GraphicsCanvas* canvas, const jPointD* ends, int32_t count, double width,
                         ColorRef color);
// An anti-aliased one-pixel line whatever the canvas flag.
void CanvasDrawLineAA(GraphicsCanvas* canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                      ColorRef color);
// Strokes every line segment of the current path (segments independently, butt ends) and leaves
// the path as it was. Returns 0 when nothing could be drawn (bad width, out of memory).
int StrokePath(GraphicsCanvas* canvas, int32_t width, ColorRef color);

// Plain Bresenham line in whole pixels, written as the given pixel value.
void LinePlain(GraphicsCanvas* canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               uint16_t pixel);
// Anti-aliased line, coordinates in 1/16 pixel; nothing for equal endpoints.
void LineFixedAA(GraphicsCanvas* canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                 uint16_t pixel);
// Replace the current path by the outline of a segment of width quarter pixels (coordinates in
// quarter pixels). Return 0 and leave the path when the width is negative, the endpoints
// coincide or the path cannot grow; else 1.
int SegmentOutline(GraphicsCanvas* canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                   int32_t width);
int SegmentOutlineRound(GraphicsCanvas* canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                        int32_t width);
// Floor of the square root of n (results up to 0xFFFF).
uint32_t ISqrt(uint32_t n);

// --- paths and fills ------------------------------------------------------------------------

// Path count := 0; the open figure is left as it is.
void CanvasBeginPath(GraphicsCanvas* canvas);
// Appends a point in quarter pixels (clamped to +-kPathCoordLimit); a point equal to the last
// one in x, y and kind is not added again. A move point opens a figure. Returns 1, or 0 when
// the path cannot grow (the path is then unchanged).
int CanvasAddPathPoint(GraphicsCanvas* canvas, int32_t x, int32_t y, int kind);
// The same in whole pixels, and in double pixels rounded to quarter pixels (NaN: 0, not added).
int CanvasPathPoint(GraphicsCanvas* canvas, int32_t x, int32_t y, int kind);
int CanvasPathPointF(GraphicsCanvas* canvas, double x, double y, int kind);
int32_t CanvasGetPathCount(const GraphicsCanvas* canvas);  // -1 if not a canvas
// Appends a rectangle as a figure of its own: a move to (left, top), then lines round to it
// again, in double pixels as CanvasPathPointF.
void CanvasPathRectF(GraphicsCanvas* canvas, double left, double top, double right, double bottom);
// Appends the path's first point as a line point (no duplicate test). Returns 2, or 0 when the
// path cannot grow.
int CanvasClosePath(GraphicsCanvas* canvas);
// Closes the open figure: a figure of fewer than three points is dropped, else its start point
// is appended when the last point differs. Returns 1, or 0 when the path cannot grow.
int CanvasCloseFigure(GraphicsCanvas* canvas);
// A closed figure of n double-pixel points: CanvasPathPointF for each (the first a move, the
// rest lines) and then CanvasCloseFigure, with the same result in the path.
void CanvasPathFigureF(GraphicsCanvas* canvas, const jPointD* points, int32_t n);

// Fills the path even-odd with the colour at translucency level 0 (opaque) .. kMaxFillLevel;
// anti-aliased when the canvas flag is set. Returns 1, or 0 for a bad level or when a crossing
// list cannot grow (the fill stops there).
int FillPath(GraphicsCanvas* canvas, ColorRef color, int level);
// Always anti-aliased (text glyphs).
int FillPathAA(GraphicsCanvas* canvas, ColorRef color, int level);
// Blends width x height coverage bytes (rows top first, each 0..16 quarter-pixel samples, as
// the anti-aliased fill counts them) in the colour, opaque, with pixel (0, 0) at (left, top):
// each pixel as FillPathAA writes a pixel of that coverage (shade and clip mask included). The
// block must lie inside the canvas (stride x height); else 0 and nothing is drawn. rowSpans,
// when given, holds each row's first and one-past-last byte worth reading (the rest are 0).
int BlendCoverageMask(GraphicsCanvas* canvas, ColorRef color, int32_t left, int32_t top,
                      int32_t width, int32_t height, const uint8_t* coverage,
                      const uint8_t* rowSpans = nullptr);
// As FillPath by the non-zero winding rule: figures of one orientation add up instead of
// cancelling where they overlap.
int FillPathNonZero(GraphicsCanvas* canvas, ColorRef color, int level);
// Sets (flag non-zero) or clears the clip-mask bits of every pixel the path covers (plain scan).
// Returns 1, or 0 when a crossing list cannot grow.
int CanvasClipToPath(GraphicsCanvas* canvas, int flag);

// --- spans and rectangles (clamped to the canvas; the clip mask is not consulted) ------------

void CanvasHLine(GraphicsCanvas* canvas, int32_t x0, int32_t x1, int32_t y, ColorRef color);
// alpha below 256: each pixel := BlendPixel(colour, old, alpha); 256 or more: solid.
void CanvasHLineAlpha(GraphicsCanvas* canvas, int32_t x0, int32_t x1, int32_t y, ColorRef color,
                      uint16_t alpha);
void CanvasVLine(GraphicsCanvas* canvas, int32_t x, int32_t y0, int32_t y1, ColorRef color);
void CanvasVLineAlpha(GraphicsCanvas* canvas, int32_t x, int32_t y0, int32_t y1, ColorRef color,
                      uint16_t alpha);
// Corners inclusive, in either order.
void CanvasFillRect(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, ColorRef color);
void CanvasFillRectR(GraphicsCanvas* canvas, const jBox* rect, ColorRef color);
// alpha above 255: CanvasFillRect; else every pixel blended with weight alpha.
void CanvasFillRectAlpha(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, ColorRef color, uint16_t alpha);
void CanvasFillRectAlphaR(GraphicsCanvas* canvas, const jBox* rect, ColorRef color, uint16_t alpha);
// One-pixel outline of the rectangle clamped to the canvas: top row, bottom row, left column,
// right column.
void CanvasFrameRect(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, ColorRef color);
void CanvasFrameRectR(GraphicsCanvas* canvas, const jBox* rect, ColorRef color);
// Translucent outline, alpha clamped to 0..256, every pixel blended once.
void CanvasFrameRectAlpha(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, ColorRef color, int alpha);
