// Text and small decorations on the map, drawn by the draw context into the canvas of the device
// context it is handed: the common text entry that every label, plate and panel text goes
// through, boxed text plates, the rough text-size estimate of the label placement, the scale bar
// or numeric scale, the clock with the date, the panel scale, the marker shown while the GPS has
// no fix, and the connector drawn with symbol glyphs between a route flag and the route.
//
// Sizes are in pixels (callers multiply typographic points by PointScaleMm); text angles are in
// tenths of a degree counter-clockwise; alignments are the raster layer's bits (drawText.h).
// Colours come from the context's colour service, the text colour of a device context through
// the context. Every routine draws nothing when the device context has no canvas.
//
// The platform's own fonts are reached only through the alternative interface-font flag
// (GetAltUIFont); that path belongs to the platform's text layer, which the shell brings.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/gdi/MemorySurface.h"
#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"

class jDrawContext;

// Text flags of DrawText and DrawBoxedText.
inline constexpr int kTextFlagBold = 1;
inline constexpr int kTextFlagItalic = 2;
inline constexpr int kTextFlagStrikeOut = 4;  // platform fonts only
inline constexpr int kTextFlagUnderline = 8;
inline constexpr int kTextFlagHalo = 0x10;

// Alignment 14 (bottom centre) of the scale bar's text; 30 (baseline centre) of the no-fix
// question mark and the flag labels.
inline constexpr uint32_t kTextAlignBottomCenter = kTextAlignBottom | kTextAlignCenter;
inline constexpr uint32_t kTextAlignBaselineCenter = kTextAlignBaseline | kTextAlignCenter;

// The pixel height a map text of this size is drawn at: a little larger than asked, so that
// small labels stay legible. Measures, label boxes and symbols' text all use it.
inline double MapTextPixels(double size) { return std::fabs(size) * 1.02 + 2.0; }

// The common text entry. face null = the interface face (GetUIFontFace); size's absolute value
// is grown to |size| x 1.02 + 2 pixels; flags kTextFlag...; night chooses the darker halo
// unless haloGrey (0..255) gives the halo's grey level. The
// text goes through the context's text conversion (jDrawContext::Transliterate) first. With the
// alternative interface-font flag set and a face the glyph font lacks, the platform's fonts
// draw it (DrawSystemFontText). 1 when something was drawn.
int DrawText(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y, const char16_t* face,
             double size, int32_t angleTenths, uint32_t align, int flags, bool night,
             const char16_t* text, int32_t length, int haloGrey = -1);

// Text in the platform's fonts ("Arial Unicode MS", character height size pixels, through
// platform/gdi), with a one-pixel halo written at the four diagonal neighbours when flags carry
// kTextFlagHalo. The platform's text is upright: a turned text is drawn by the glyph font.
int DrawSystemFontText(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y, double size,
                       int32_t angleTenths, uint32_t align, int flags, bool night,
                       const char16_t* text, int32_t length);

// A text on a plate: the text's box (from its measured size and the alignment) widened by half
// its height each side is filled with plateColor and framed in the text colour (the device
// context's, remapped for the night palette), then the text is drawn over it. Nothing when the
// box lies wholly outside the view rectangle. 1 when drawn.
int DrawBoxedText(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y,
                  ColorRef plateColor, const char16_t* face, double size, uint32_t align,
                  int flags, const char16_t* text, int32_t length);

// The size DrawText would give the text (the converted text in the face and style it would
// select, at |size| x 1.02 + 2 pixels, unturned): width and height in pixels (lines x size).
// False, with both 0, without a canvas, a face or a text.
bool MeasureMapText(jDrawContext& context, DeviceContext dc, const char16_t* face, double size,
                    int flags, const char16_t* text, int32_t length, int32_t& width,
                    int32_t& height);

// A quick guess of a text's box for the label placement: width count x size x 2/7, height
// size x 5/13.
void EstimateTextBox(double size, int32_t count, double& width, double& height);

// The scale bar (ShowScale 1) or the numeric scale "1 : 25 000" (ShowScale 2) in the bottom-left
// corner of the view, right of the screen furniture there and shortened to end before the next
// piece; nothing for ShowScale 0.
void DrawScaleBar(jDrawContext& context, DeviceContext dc);
// The box the scale bar and its text take (corners inclusive); empty (right < left) for
// ShowScale 0.
jBox ScaleBarBox(const jDrawContext& context);

// The texts of the scale: a ground length in metres ("0.8 m", "250 m", "1.5 km", "12 km") and a
// scale denominator ("1 : 1 250 000").
std::u16string FormatScaleBarLength(double metres);
std::u16string FormatScaleDenominator(double scale);

// Ground length in metres between the screen points (left, bottom) and (left + pixels, bottom)
// of the view, through the camera in the tilted view. False when either point has no place on
// the map (above the horizon).
bool ScaleBarGroundLength(const jDrawContext& context, const jBox& view, int32_t pixels,
                          double& metres);

// Time "hh:mm" and below it the date "dd.mm.yyyy" at (x, y), sizes multiplied by scale; nothing
// while the clock setting (ShowDateTime) is off.
void DrawClock(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y, double scale);
// The width in pixels of the clock DrawClock draws now at scale (its wider line, bold, without
// the halo); 0 while the clock setting is off or without a canvas.
int32_t ClockWidth(jDrawContext& context, DeviceContext dc, double scale);

// The view rectangle with right and bottom moved one pixel out, and the panel unit of the
// navigation panel: min(right, bottom) / 180 pixels. True when the view is wider than tall.
bool GetPanelScale(const jDrawContext& context, jBox& rect, double& scale);

// The marker of the GPS cursor while there is no fix: a ring with a question mark, red while the
// view follows the position, dark red otherwise.
void DrawNoFixMarker(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y);

// Dashes of symbol glyphs from a route flag at (x0, y0) to where the route meets the roads at
// (x1, y1), clipped to the view; nothing when the points are closer than 10 points both ways.
void DrawFlagConnector(jDrawContext& context, DeviceContext dc, int32_t x0, int32_t y0,
                       int32_t x1, int32_t y1);

// Run callback of the polyline clipper for the flag connector: userData is the device context.
// Acts on runs of two points only.
void SymbolRunCallback(int32_t count, jPointD* points, jDrawContext* context, void* userData);
