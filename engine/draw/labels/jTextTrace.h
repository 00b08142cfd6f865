// The text trace of the map drawing: every text and symbol glyph that the draw layer writes into
// a canvas goes through the small drawing entries below, which report what is about to be
// written (face, size, text, anchor, alignment, colours, direction) to a hook when one is set,
// then draw it with the raster layer's text calls. Tests set the hook to check the texts of the
// scale bar, the clock, the flags and the glyph runs without reading glyph pixels; the program
// sets none, and an unset hook costs one test of an empty function per text.
//
// A text is reported only when the raster layer drew it (a face was selected, the anchor was in
// range); the values are the canvas's text state at the moment of the call, so a report shows
// what the canvas really used, not what the caller asked for.
//
// The hook is one process-wide function. Only the user-interface thread draws, so it is set and
// called there; a test sets it for its own duration (ScopedTextTrace).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/graphics.h"

// One text written into a canvas.
struct jTextTraceEntry {
  std::u16string face;   // the face name as requested from the canvas
  double size = 0.0;     // pixels
  std::u16string text;   // the characters handed to the raster layer
  double x = 0.0;        // anchor, pixels
  double y = 0.0;
  uint32_t align = 0;    // alignment bits of the raster layer
  ColorRef color = 0;    // text colour
  bool halo = false;     // drawn as halo text
  ColorRef haloColor = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  double angle = 0.0;    // degrees counter-clockwise; -1.0 when set as a direction pair
  int32_t dirCos = 256;  // direction pair: cos x 256, -sin x 256
  int32_t dirSin = 0;
};

using jTextTraceHook = std::function<void(const jTextTraceEntry&)>;

// Replaces the hook; an empty function switches the trace off.
void SetTextTraceHook(jTextTraceHook hook);
// True while a hook is set: what is drawn must then really be drawn, to be reported.
bool TextTraceOn();

// Sets a hook that collects every entry for as long as it lives, then switches the trace off.
class ScopedTextTrace {
 public:
  ScopedTextTrace() {
    SetTextTraceHook([this](const jTextTraceEntry& entry) { m_entries.push_back(entry); });
  }
  ~ScopedTextTrace() { SetTextTraceHook({}); }
  ScopedTextTrace(const ScopedTextTrace&) = delete;
  ScopedTextTrace& operator=(const ScopedTextTrace&) = delete;

  const std::vector<jTextTraceEntry>& Entries() const { return m_entries; }
  void Clear() { m_entries.clear(); }

 private:
  std::vector<jTextTraceEntry> m_entries;
};

// The raster layer's text calls, traced. Same arguments and results as CanvasDrawText,
// CanvasDrawTextF, CanvasDrawHaloText, CanvasDrawHaloTextPlain and CanvasDrawHaloTextPlainF
// (drawText.h).
int TracedDrawText(GraphicsCanvas* canvas, int32_t x, int32_t y, const char16_t* text,
                   int32_t length);
int TracedDrawTextF(GraphicsCanvas* canvas, double x, double y, const char16_t* text,
                    int32_t length);
int TracedDrawHaloText(GraphicsCanvas* canvas, int32_t x, int32_t y, const char16_t* text,
                       int32_t length, int bold, int italic, int underline, ColorRef haloColor,
                       ColorRef textColor);
int TracedDrawHaloTextPlain(GraphicsCanvas* canvas, int32_t x, int32_t y, const char16_t* text,
                            int32_t length, ColorRef haloColor, ColorRef textColor);
int TracedDrawHaloTextPlainF(GraphicsCanvas* canvas, double x, double y, const char16_t* text,
                             int32_t length, ColorRef haloColor, ColorRef textColor);
