// The canvas of the raster graphics layer: a 16-bit-per-pixel off-screen image together with the
// memory surface (device context and bitmap) that the screen layer copies to a window.
//
// Every function of the layer is a plain function that takes the canvas first and does nothing
// unless the canvas is non-null and its tag is kCanvasTag (getters then return -1, null or 0).
// Pixels are u16 in the surface's own channel layout (RGB565 unless the display reports
// another); row y starts at pixels + y x stride, top row first. The surface holds one spare row
// below the last (height + 1 rows).
//
// Colours handed to the layer are COLORREF values 0x00BBGGRR; kCurrentColor (-1) stands for the
// canvas's current colour where a call allows it. Coordinates are integer pixels unless a call
// says quarter pixels (paths) or sixteenths (anti-aliased lines); x grows right, y down.
// Rectangle records are `jBox` (left, top, right, bottom, corners inclusive) passed by pointer;
// a null rectangle draws nothing unless the call says otherwise.
//
// Ownership: the canvas owns its edge lists, coverage row, path block, line tables and clip mask
// (engine blocks tagged "graphics"), its glyph cache and its surface (released through the
// destroy-surface callback given at creation). It does not own the font: every canvas refers to the
// one `BitmapFont` of the draw context, which must outlive them.
#pragma once

#include <climits>
#include <cstdint>

#include "platform/gdi/MemorySurface.h"
#include "engine/core/jTypes.h"

struct BitmapFont;  // the glyph font; its first field is a u32 tag, kBitmapFontTag when alive
struct BitmapFace;  // one face record of that font
struct GlyphCache;  // glyph coverage masks kept between frames (glyphCache.h)

using ColorRef = uint32_t;  // 0x00BBGGRR

inline constexpr uint32_t kCanvasTag = 368;
inline constexpr uint32_t kBitmapFontTag = 12;
inline constexpr ColorRef kCurrentColor = 0xFFFFFFFFu;
// Text anchors beyond plus or minus this are ignored.
inline constexpr int32_t kCanvasCoordLimit = 0x1FFFFFFF;
// Pen width in quarter pixels (2 pixels).
inline constexpr int16_t kDefaultPenWidth = 8;
// Largest width or height of a canvas: keeps every derived quantity (16 x stride for
// anti-aliased lines, 4 x height quarter rows, surface bytes) well inside 32 bits.
inline constexpr int32_t kMaxCanvasSide = 16384;
// UTF-16 characters of the requested face name, NUL included.
inline constexpr int kFaceNameChars = 32;
// Kinds of path points.
inline constexpr uint8_t kPathKindMove = 1;
inline constexpr uint8_t kPathKindLine = 2;
// Engine-block tag of this file's allocations.
inline constexpr const char* kGraphicsAllocTag = "graphics";

// One scan row's x crossings: `count` entries of the canvas's crossing store from `start`.
struct CanvasEdgeList {
  int32_t start = 0;
  int32_t count = 0;
};

struct GraphicsCanvas;
// Surface callbacks: create-surface receives (canvas, stride, height), must set memoryDC, bitmap
// and pixels (stride x (height + 1) pixels) and returns non-zero on success; destroy-surface
// releases them and sets the three fields to null.
using CreateSurfaceFn = int (*)(GraphicsCanvas* canvas, int32_t stride, int32_t height);
using DestroySurfaceFn = void (*)(GraphicsCanvas* canvas);

// Field order follows the layer's record; widths as stored.
struct GraphicsCanvas {
  uint32_t tag;                 // kCanvasTag while alive
  MemorySurface* memoryDC;      // the surface's device context
  SurfaceBitmap* bitmap;        // the surface's bitmap
  uint16_t* pixels;             // first pixel of the top row
  // Shift that moves a COLORREF channel to its mask position: positive right, negative left.
  int8_t redShift, greenShift, blueShift;
  uint16_t redMask, greenMask, blueMask;
  uint8_t shade;                // coverage offset added by ShadePixel
  int32_t stride;               // pixels per row: width rounded up to even
  int32_t width, height;        // pixels
  int32_t coordLimit;           // kCanvasCoordLimit
  // Scan conversion (filled by the path fill): edgeRowCount = 4 x height lists.
  int32_t edgeRowWidth;         // copy of stride
  int32_t edgeRowCount;
  CanvasEdgeList* edgeLists;
  int32_t* crossings;           // every row's crossings of one fill, row after row
  int32_t crossingCapacity;
  uint8_t* coverageRow;         // stride bytes, zero between pixel rows
  // Current path: one block of capacity x (i32 x, i32 y, u8 kind), quarter pixels.
  void* pathBlock;
  int32_t* pathX;
  int32_t* pathY;
  uint8_t* pathKinds;
  int32_t pathCount, pathCapacity;
  int32_t figureStartX, figureStartY;  // INT_MAX when no figure is open
  int32_t figureStartIndex;            // -1 when none
  // Text state (the text layer fills these).
  BitmapFont* font;             // null: no text
  BitmapFace* face;             // null until a face is selected
  char16_t requestedFaceName[kFaceNameChars];
  const int16_t* glyphWidths;   // advance widths of the current variant
  const uint32_t* glyphOffsets; // outline offsets of the current variant
  const int16_t* glyphXWords;
  const uint16_t* glyphYWords;
  double textSize;              // pixels, 3.0 to 1500.0
  double widthPercent, spacingPercent;
  int32_t yScale, xScale, extraSpacing;
  double textAngle;             // degrees counter-clockwise; -1.0: set as a raw pair
  int32_t dirCos, dirSin;       // cos x 256, -sin x 256
  uint32_t textAlign;
  ColorRef textColor;
  uint32_t underlineDrawing;
  uint32_t bold, italic, underline, halo, subscript, superscript;
  uint32_t savedBold, savedItalic, savedUnderline, savedHalo, savedSubscript, savedSuperscript;
  int32_t lineCount, lineCapacity;     // entries in use (lines + 1), allocated (multiple of 32)
  const char16_t** lineStarts;         // per line: pointer into the text
  int32_t* lineWidths;                 // per line: 1/1024 pixel
  int32_t widestLine;                  // 1/1024 pixel
  // Clip mask: one bit per pixel (1 = drawable), MSB first, height + 1 rows of clipRowBytes.
  uint32_t clipEnabled;
  uint8_t* clipMask;
  int32_t clipRowBytes;         // (stride + 7) / 8
  int32_t clipWidth, clipHeight;  // stride, height
  ColorRef color;               // current colour, used where a call passes kCurrentColor
  int16_t penWidth;             // quarter pixels
  uint8_t antiAlias;            // 1: lines and path fills are anti-aliased
  DestroySurfaceFn destroySurface;
  GlyphCache* glyphCache;  // made by the first text drawn; owned
};

// --- lifetime -----------------------------------------------------------------------------

// A canvas of width x height pixels over a surface made by createSurface; null when a callback
// is missing, a size is outside 1..kMaxCanvasSide, the surface cannot be made, or memory runs
// out (nothing is left allocated then). The font is kept only when its tag is kBitmapFontTag.
GraphicsCanvas* CreateCanvas(BitmapFont* font, int32_t width, int32_t height,
                             CreateSurfaceFn createSurface, DestroySurfaceFn destroySurface);
// CreateCanvas over a memory surface (CreateDibSurface / DestroyDibSurface).
GraphicsCanvas* CreateDibCanvas(BitmapFont* font, int32_t width, int32_t height);
void DestroyCanvas(GraphicsCanvas* canvas);
// True for a live canvas (non-null, tag kCanvasTag).
bool IsCanvas(const GraphicsCanvas* canvas);

// The memory surface pair: a MemorySurface with a SurfaceBitmap of stride x (height + 1) pixels
// in the canvas's channel layout, reporting the canvas's width and height.
int CreateDibSurface(GraphicsCanvas* canvas, int32_t stride, int32_t height);
void DestroyDibSurface(GraphicsCanvas* canvas);
// Copies the rectangle (or, for null, 0, 0, stride, height) of the canvas's surface to the same
// place in the target device context.
void BlitSurface(GraphicsCanvas* canvas, MemorySurface* target, const jBox* rect);

// --- pixel format -------------------------------------------------------------------------

// What the display reports: bit count and channel masks of its pixels. The screen layer tells
// the canvas layer once at start-up; until then (or after null) nothing is reported.
struct DisplayPixelFormat {
  uint16_t bitCount = 0;
  uint16_t redMask = 0;
  uint16_t greenMask = 0;
  uint16_t blueMask = 0;
};
void SetDisplayPixelFormat(const DisplayPixelFormat* format);
DisplayPixelFormat GetDisplayPixelFormat();
// Sets the canvas's masks and shifts: the display's masks when it reports 16 bits with a
// non-zero red mask, else RGB565.
void ProbePixelFormat(GraphicsCanvas* canvas);

// --- accessors ----------------------------------------------------------------------------

int32_t CanvasGetWidth(const GraphicsCanvas* canvas);   // -1 if not a canvas
int32_t CanvasGetHeight(const GraphicsCanvas* canvas);  // -1 if not a canvas
MemorySurface* CanvasGetDC(const GraphicsCanvas* canvas);
SurfaceBitmap* CanvasGetBitmap(const GraphicsCanvas* canvas);
void CanvasSetColor(GraphicsCanvas* canvas, ColorRef color);
ColorRef CanvasGetColor(const GraphicsCanvas* canvas);   // 0 if not a canvas
void CanvasSetAntiAlias(GraphicsCanvas* canvas, int flag);
int CanvasGetAntiAlias(const GraphicsCanvas* canvas);    // 0 if not a canvas
void CanvasSetShade(GraphicsCanvas* canvas, int shade);  // 0..255
// The canvas whose memory device context is dc, or null.
GraphicsCanvas* CanvasFromDC(const MemorySurface* dc);

// --- colours and blending -----------------------------------------------------------------

uint16_t ColorToPixel(const GraphicsCanvas* canvas, ColorRef color);
// Per channel ((a & m) x w + (b & m) x (256 - w)) >> 8, w from 0 (b) to 256 (a).
uint16_t BlendPixel(const GraphicsCanvas* canvas, uint16_t a, uint16_t b, int weight);
// 16-level blend in place: w := min(cap & 0xFF, (level + shade) & 0xFF), per channel
// (w x colour + (16 - w) x old) >> 4.
void ShadePixel(const GraphicsCanvas* canvas, uint16_t* pixel, int level, uint16_t colorPixel,
                int cap);

// --- whole-canvas operations --------------------------------------------------------------

// Every pixel of every row (stride x height) := the converted colour.
void CanvasClear(GraphicsCanvas* canvas, ColorRef color);
// Same stride and height: one block copy; else row by row over the smaller height, min of the
// strides pixels per row.
void CanvasCopy(GraphicsCanvas* destination, const GraphicsCanvas* source);
void CanvasBlit(GraphicsCanvas* canvas, MemorySurface* target, const jBox* rect);

// --- clip mask ----------------------------------------------------------------------------

// Every mask byte (row bytes x (height + 1)) := 0xFF if flag, else 0.
void CanvasResetClipMask(GraphicsCanvas* canvas, int flag);
void CanvasEnableClipMask(GraphicsCanvas* canvas, int flag);

// --- helpers for the other files of the layer (no tag check; the caller has made it) -------

inline uint16_t* CanvasRow(const GraphicsCanvas* canvas, int32_t y) {
  return canvas->pixels + static_cast<intptr_t>(y) * canvas->stride;
}
// Clip bit of pixel (x, y), 0 <= x < clipWidth, 0 <= y <= clipHeight: row y at byte
// y x clipRowBytes, bit 0x80 >> (x mod 8) of byte x / 8.
inline bool CanvasClipBit(const GraphicsCanvas* canvas, int32_t x, int32_t y) {
  const uint8_t* row = canvas->clipMask + static_cast<intptr_t>(y) * canvas->clipRowBytes;
  return (row[x >> 3] & (0x80u >> (x & 7))) != 0;
}
// kCurrentColor resolved to the canvas's colour.
inline ColorRef CanvasResolveColor(const GraphicsCanvas* canvas, ColorRef color) {
  return color == kCurrentColor ? canvas->color : color;
}
// Saturating conversion for coordinates scaled at entry in 64 bits.
inline int32_t SaturateToInt32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}
