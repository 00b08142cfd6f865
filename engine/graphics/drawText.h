// Text in the program's own bitmap fonts: the font file loaded into memory, face and style
// selection on a canvas, the inline markup, multi-line layout, alignment, rotation, halo text
// and measuring.
//
// A `BitmapFont` holds every face of "system.oaf" (BitmapFontFile.h describes the file); the
// draw context loads it once and owns it, every canvas refers to it. Symbol sets are faces too
// (names beginning "S52-"); their glyphs are addressed by ordinary characters.
//
// Text state lives in the canvas (graphics.h): the selected face, its style variant, the size
// in pixels, width and spacing percent, the direction pair (cos x 256, -sin x 256 of the
// angle), alignment bits, text colour, style flags and the line table of the last layout. A
// glyph is drawn by turning its outline into the canvas's current path and filling it with the
// anti-aliased even-odd fill in the text colour, so drawing text replaces the current path and
// obeys the clip mask while it is enabled.
//
// Units: outline lengths are 1/256 of the text size; line widths 1/1024 pixel; the pen moves
// in 1/262144 pixel (64-bit here, so anchors anywhere within +-kCanvasCoordLimit pixels work;
// anchors beyond it are ignored).
//
// Markup inside texts: <b> <i> <u> <sub> <super> switch a style on, the same with '/' after
// '<' switch it off (names compared without regard to case); anything else that begins with
// '<' is ordinary text. A line feed starts a new line.
//
// Alignment bits: horizontal (bits & 6) 0 left, 2 right, 6 centre (4 acts as left); vertical
// (bits & 24) 0 the top of the first line's em box, 8 the bottom of the last line's em box,
// 24 the first line's baseline (16 acts as 0).
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/graphics/BitmapFontFile.h"
#include "engine/graphics/graphics.h"

// One face in memory: the header as read, then its four tables (owned).
struct BitmapFace {
  OafFaceHeader header;
  uint16_t* charMap;  // header.mapLength entries, each below header.glyphCount
  int16_t* widths;    // variantCount x glyphCount
  uint32_t* offsets;  // variantCount x glyphCount + 1, non-decreasing, last = point count
  uint16_t* outline;  // header.dataWords words: x words, then y words
};

struct BitmapFont {
  uint32_t tag;       // kBitmapFontTag while alive
  uint8_t faceCount;  // at least 1
  BitmapFace* faces;
};

// Text sizes in pixels, width and spacing percentages a canvas accepts.
inline constexpr double kMinTextSize = 3.0;
inline constexpr double kMaxTextSize = 1500.0;
inline constexpr double kMinWidthPercent = 30.0;
inline constexpr double kMaxWidthPercent = 300.0;
inline constexpr double kMinSpacingPercent = -70.0;
inline constexpr double kMaxSpacingPercent = 300.0;
inline constexpr double kDefaultWidthPercent = 95.0;
inline constexpr double kDefaultSpacingPercent = 5.0;

// Alignment bits.
inline constexpr uint32_t kTextAlignRight = 2;
inline constexpr uint32_t kTextAlignCenter = 6;
inline constexpr uint32_t kTextAlignBottom = 8;
inline constexpr uint32_t kTextAlignBaseline = 24;
// The combinations the map's texts use: horizontal place, then the vertical anchor.
inline constexpr uint32_t kAlignLeftTop = 0;
inline constexpr uint32_t kAlignRightTop = kTextAlignRight;
inline constexpr uint32_t kAlignCentreTop = kTextAlignCenter;
inline constexpr uint32_t kAlignLeftBottom = kTextAlignBottom;
inline constexpr uint32_t kAlignCentreBottom = kTextAlignBottom | kTextAlignCenter;
inline constexpr uint32_t kAlignLeftBaseline = kTextAlignBaseline;
inline constexpr uint32_t kAlignRightBaseline = kTextAlignBaseline | kTextAlignRight;
inline constexpr uint32_t kAlignCentreBaseline = kTextAlignBaseline | kTextAlignCenter;

// The 60-byte text-metrics record, laid out as the platform's TEXTMETRICW.
struct CanvasTextMetrics {
  int32_t height;
  int32_t ascent;
  int32_t descent;
  int32_t internalLeading;
  int32_t externalLeading;
  int32_t aveCharWidth;
  int32_t maxCharWidth;
  int32_t weight;
  int32_t overhang;
  int32_t digitizedAspectX;
  int32_t digitizedAspectY;
  char16_t firstChar;
  char16_t lastChar;
  char16_t defaultChar;
  char16_t breakChar;
  uint8_t italic;
  uint8_t underlined;
  uint8_t struckOut;
  uint8_t pitchAndFamily;
  uint8_t charSet;
};
static_assert(sizeof(CanvasTextMetrics) == 60);

// --- the font file --------------------------------------------------------------------------

// Reads a font file (a name without a folder is taken from the program folder). Null for a
// null or empty name, a missing file ("Font file not found.\n" on the debug output), a header
// size other than kOafFaceHeaderBytes ("Invalid font file version.\n"), a damaged file (a short
// read, a table that disagrees with its header) or no memory. A bad file is refused whole.
BitmapFont* LoadBitmapFont(const char16_t* fileName);
// Frees the font; null or a dead font is ignored.
void FreeBitmapFont(BitmapFont* font);
// Opens a file read-only as a byte stream: a name without a folder is taken from the program
// folder. Null when it cannot be opened.
std::FILE* OpenProgramFile(const char16_t* fileName);

// Index of the face a request names, or -1: first the face whose name equals the request
// (without regard to case); else, in file order, the first face whose name begins with the
// request (with a request beginning "S52-", with all of it but its last character).
int FindBitmapFace(const BitmapFont* font, const char16_t* name);
// Glyph index a face draws for a UTF-16 code: its own glyph, glyph 0 for a code mapped to 0,
// the glyph of code 0 for a code beyond the map.
uint16_t BitmapFaceGlyph(const BitmapFace* face, char16_t code);
// Total outline points of a face (the last outline offset).
uint32_t BitmapFacePointCount(const BitmapFace* face);

// --- selection ------------------------------------------------------------------------------

// Selects face, style, size, angle (degrees counter-clockwise) and colour, with width 95 and
// spacing 5 percent. 0 (nothing changed) without a font, a name, or for a size outside
// kMinTextSize..kMaxTextSize or an angle that is not a finite number.
int CanvasSelectFont(GraphicsCanvas* canvas, const char16_t* faceName, int bold, int italic,
                     int underline, int halo, double size, double angle, ColorRef color);
// The same with width (30..300) and spacing (-70..300) percent given.
int CanvasSelectFontEx(GraphicsCanvas* canvas, const char16_t* faceName, int bold, int italic,
                       int underline, int halo, double size, double widthPercent,
                       double spacingPercent, double angle, ColorRef color);
// Face lookup of the canvas's font; -1 also without a font or a name.
int CanvasFindFontFace(const GraphicsCanvas* canvas, const char16_t* name);
// Selects face and style, keeps size, angle and colour. A name no face answers selects face 0;
// the name is kept as given (cut to kFaceNameChars - 1 characters). 0 without a font or name.
int CanvasSetFontFace(GraphicsCanvas* canvas, const char16_t* faceName, int bold, int italic,
                      int underline, int halo);
// These need a selected face (else 0, nothing changed).
int CanvasSetFontSize(GraphicsCanvas* canvas, double size);
int CanvasSetTextAngle(GraphicsCanvas* canvas, double degrees);
int CanvasSetTextColor(GraphicsCanvas* canvas, ColorRef color);
int CanvasSetTextAlign(GraphicsCanvas* canvas, uint32_t bits);
// Stores the direction pair as given (cos x 256, -sin x 256; each clamped to +-65536) and
// marks the angle as -1.0.
int CanvasSetTextDirection(GraphicsCanvas* canvas, int32_t cos256, int32_t minusSin256);

// --- drawing (length -1: up to the NUL) ------------------------------------------------------

// Lays out and draws the text at the anchor; 0 when nothing was drawn for want of a face, a
// text, memory, or because the anchor lies beyond +-kCanvasCoordLimit.
int CanvasDrawText(GraphicsCanvas* canvas, int32_t x, int32_t y, const char16_t* text,
                   int32_t length);
int CanvasDrawTextF(GraphicsCanvas* canvas, double x, double y, const char16_t* text,
                    int32_t length);
// The halo variants in the halo colour, then the text over them in the text colour. The style
// is the given bold, italic and underline.
int CanvasDrawHaloText(GraphicsCanvas* canvas, int32_t x, int32_t y, const char16_t* text,
                       int32_t length, int bold, int italic, int underline, ColorRef haloColor,
                       ColorRef textColor);
int CanvasDrawHaloTextPlain(GraphicsCanvas* canvas, int32_t x, int32_t y, const char16_t* text,
                            int32_t length, ColorRef haloColor, ColorRef textColor);
int CanvasDrawHaloTextF(GraphicsCanvas* canvas, double x, double y, const char16_t* text,
                        int32_t length, int bold, int italic, int underline, ColorRef haloColor,
                        ColorRef textColor);
int CanvasDrawHaloTextPlainF(GraphicsCanvas* canvas, double x, double y, const char16_t* text,
                             int32_t length, ColorRef haloColor, ColorRef textColor);

// Width of the widest line (pixels, truncated) and height (lines x size, rounded). Both 0 and
// the result 0 without a face or a text.
int CanvasMeasureText(GraphicsCanvas* canvas, int32_t* width, int32_t* height, const char16_t* text,
                      int32_t length);
// The box of a character's outline drawn alone at an anchor with the canvas's face, size, style
// and alignment, in pixels from the anchor: along the text (left, right) and across it,
// downwards on its page (top, bottom), before the text's direction turns it. The result 0 (and
// the box empty) without a face or for a character without an outline (a space).
struct CanvasGlyphInk {
  double left, top, right, bottom;
};
int CanvasMeasureGlyphInk(const GraphicsCanvas* canvas, char16_t code, CanvasGlyphInk* ink);
// Zero except height (the size, rounded), ascent, descent and internal leading (the face's
// values x size / 256, rounded). All zero and the result 0 without a face.
int CanvasGetFontMetrics(const GraphicsCanvas* canvas, CanvasTextMetrics* metrics);
