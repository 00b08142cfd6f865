// Map symbols drawn from the glyphs of the symbol faces ("S52-C", "S52-4", "S52-5", ...) of the
// glyph font: the compass needle, the GPS cursor with the dot at the raw GPS position, the
// start, finish and numbered via-point flags of a route, the four-point arrow of the own
// position, two glyph helpers (three layered glyphs, one glyph with a halo), and the glyph run
// that repeats a glyph text along a polyline (one-way arrows, dashes of the flag connector,
// symbols of the road-graph overlay).
//
// Symbol sizes are typographic points times PointScaleMm; colours come from the context's colour
// service with a day and a night value. Every routine starts from the canvas of the device
// context it is handed (FindDrawCanvas) and draws nothing without one.
#pragma once

#include <cstdint>

#include "platform/gdi/MemorySurface.h"
#include "engine/core/geometry/jGeoPoint.h"
#include "engine/core/jTypes.h"

class jDrawContext;
struct GraphicsCanvas;

// The canvas of a device context (jDrawContext::GetCanvas); without one, "No viewport\n" goes to
// the debug output and the result is null.
GraphicsCanvas* FindDrawCanvas(jDrawContext& context, DeviceContext dc);

// The arrow polygon of the own position at (x, y), its tip size pixels away in the heading
// (degrees clockwise from up): (x, y), the corner at heading - 120, the tip, the corner at
// heading + 120. Returns 4, the number of points written.
int PositionArrow(int32_t x, int32_t y, double size, double heading, jPoint out[4]);

// The cursor of the GPS position and the dot at the raw position, while the GPS runs and its
// data is valid, drawn when within 50 pixels of the visible area; marks the data as drawn
// (GPS-valid byte 2). The screen points of the predicted and the guidance position are kept in
// the context's screen words (0, 1 and 2, 3).
void DrawGpsCursor(jDrawContext& context, DeviceContext dc, int32_t left, int32_t top,
                   int32_t right, int32_t bottom);

// The screen point of a route end's flag: the map pixel within the view grown by 50 pixels and,
// in the tilted view, the camera's point within the same box, its top the horizon row when the
// horizon is on screen (no ground point stands above it), and no higher than firstRow (the
// screen passes the panel's bottom: a flag is never drawn over the panel); false when no flag
// is drawn.
inline constexpr int32_t kAnyFlagRow = INT32_MIN;
bool RouteFlagPoint(jDrawContext& context, const jGeoPoint& point, jPoint& out,
                    int32_t firstRow = kAnyFlagRow);
// Route flags at a screen point: "S" for the start, "F" for the finish.
void DrawStartFlag(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y);
void DrawFinishFlag(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y);
// One flag per via point strictly within 50 pixels of the view (below the horizon in the
// tilted view), numbered firstNumber + its index.
void DrawViaPointFlags(jDrawContext& context, DeviceContext dc, int32_t count,
                       const jGeoPoint* points, int32_t firstNumber);

// Three glyphs of "S52-C" stacked at (x, y): the third character in yellow, the first in black,
// the second in red. A negative size is used as it is (its absolute value); a positive one grows
// by 1.5 pixels.
void DrawLayeredGlyph(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y, double size,
                      int32_t angleDeg, const char16_t glyphs[3]);
// One glyph with a halo through the common text entry, in colour, turned by angleTenths.
void DrawHaloGlyph(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y,
                   const char16_t* face, double size, uint32_t colour, int32_t angleTenths,
                   char16_t glyph);

// What DrawGlyphsAlongLine repeats along a polyline.
struct jGlyphRun {
  DeviceContext dc = nullptr;
  const char16_t* face = nullptr;
  int32_t count = 0;                 // characters of text
  int32_t style = 0;                 // 1 bold, 2 italic
  const char16_t* text = nullptr;    // one glyph per character
  // count distances (pixels) along the line from one character to the next, or null; an entry
  // below 1.0 is replaced by the character's width (at least one pixel).
  const double* advances = nullptr;
  double startOffset = 0.0;          // pixels along the line before the first character
  double size = 0.0;                 // glyph size; its absolute value is used
  int32_t angleOffset = 0;           // degrees added to every segment's direction
  uint8_t repeat = 0;                // 1: repeat to the line's end, never reversed
  // While the labels wait, each glyph is kept erasable: one a placed name covers is taken out
  // (jErasableGlyphs.h).
  bool erasable = false;
};

// Characters of a glyph run whose advances are kept on the stack; longer runs allocate.
inline constexpr int32_t kGlyphRunStackChars = 128;
// A segment longer than this either way ends the run.
inline constexpr int32_t kGlyphRunMaxSegment = 10000;

// Repeats the run's glyphs along the polyline of count points (pixels), in the device context's
// text colour. Without repeat, a line whose first stretch points left is walked with the text
// reversed, so it never reads upside down.
void DrawGlyphsAlongLine(jDrawContext& context, const jGlyphRun& run, int32_t count,
                         const jPoint* points);
