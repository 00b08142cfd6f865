/*
 * Wraps each raster text call so that, when a trace hook is set, the canvas's text state is
 * captured before the draw and handed to the hook only after the raster call returns non-zero. The
 * hook lives in one function-local static that every wrapper and SetTextTraceHook share. Each
 * wrapper first asks Traceable, and when that fails it forwards straight to the raster call, so an
 * unset hook costs a single emptiness test. The halo wrappers overwrite captured values with the
 * colours, and for the styled call the style flags, that they pass to the raster layer as
 * arguments.
 */
#include "engine/draw/labels/jTextTrace.h"

#include "engine/graphics/drawText.h"

namespace {

// A function-local static is constructed on first use, so any wrapper may run before or after
// SetTextTraceHook without depending on static initialisation order.
jTextTraceHook& Hook() {
  static jTextTraceHook hook;
  return hook;
}

// The canvas's text state as the next drawing call will use it.
jTextTraceEntry Capture(const GraphicsCanvas* canvas, double x, double y, const char16_t* text,
                        int32_t length) {
  jTextTraceEntry entry;
  entry.face = canvas->requestedFaceName;
  entry.size = canvas->textSize;
  // A negative length means a NUL-terminated text, so assigning the pointer copies up to the first
  // NUL. Otherwise exactly length characters are copied, embedded NULs included: length 3 on
  // u"abcd" records u"abc".
  if (length < 0) {
    entry.text = text;
  } else {
    entry.text.assign(text, static_cast<size_t>(length));
  }
  entry.x = x;
  entry.y = y;
  entry.align = canvas->textAlign;
  entry.color = canvas->textColor;
  entry.bold = canvas->bold != 0;
  entry.italic = canvas->italic != 0;
  entry.underline = canvas->underline != 0;
  entry.angle = canvas->textAngle;
  entry.dirCos = canvas->dirCos;
  entry.dirSin = canvas->dirSin;
  return entry;
}

// Only a live canvas with a selected face can draw; anything else is not reported.
bool Traceable(const GraphicsCanvas* canvas, const char16_t* text) {
  // Hook() is tested first, so with no hook set the canvas is never inspected. A canvas without a
  // face is skipped because the raster layer would not draw for it.
  return Hook() && IsCanvas(canvas) && canvas->face != nullptr && text != nullptr;
}

}  // namespace

void SetTextTraceHook(jTextTraceHook hook) { Hook() = std::move(hook); }

bool TextTraceOn() { return static_cast<bool>(Hook()); }

int TracedDrawText(GraphicsCanvas* canvas, int32_t x, int32_t y, const char16_t* text,
                   int32_t length) {
  if (!Traceable(canvas, text)) return CanvasDrawText(canvas, x, y, text, length);
  // Captured before the raster call, so the entry holds the canvas state as it stood when the call
  // began.
  const jTextTraceEntry entry = Capture(canvas, x, y, text, length);
  const int drawn = CanvasDrawText(canvas, x, y, text, length);
  // A zero result means nothing was drawn, and such calls go unreported.
  if (drawn != 0) Hook()(entry);
  return drawn;
}

int TracedDrawTextF(GraphicsCanvas* canvas, double x, double y, const char16_t* text,
                    int32_t length) {
  if (!Traceable(canvas, text)) return CanvasDrawTextF(canvas, x, y, text, length);
  const jTextTraceEntry entry = Capture(canvas, x, y, text, length);
  const int drawn = CanvasDrawTextF(canvas, x, y, text, length);
  if (drawn != 0) Hook()(entry);
  return drawn;
}

int TracedDrawHaloText(GraphicsCanvas* canvas, int32_t x, int32_t y, const char16_t* text,
                       int32_t length, int bold, int italic, int underline, ColorRef haloColor,
                       ColorRef textColor) {
  if (!Traceable(canvas, text)) {
    return CanvasDrawHaloText(canvas, x, y, text, length, bold, italic, underline, haloColor,
                              textColor);
  }
  // Capture reads colour and style flags from the canvas, but this call passes them as arguments.
  // They are overwritten so the entry shows what the call was given; for example, bold 2 is
  // recorded as true.
  jTextTraceEntry entry = Capture(canvas, x, y, text, length);
  entry.halo = true;
  entry.haloColor = haloColor;
  entry.color = textColor;
  entry.bold = bold != 0;
  entry.italic = italic != 0;
  entry.underline = underline != 0;
  const int drawn = CanvasDrawHaloText(canvas, x, y, text, length, bold, italic, underline,
                                       haloColor, textColor);
  if (drawn != 0) Hook()(entry);
  return drawn;
}

int TracedDrawHaloTextPlain(GraphicsCanvas* canvas, int32_t x, int32_t y, const char16_t* text,
                            int32_t length, ColorRef haloColor, ColorRef textColor) {
  // Forwards with bold, italic and underline all zero. It is traced and drawn through
  // CanvasDrawHaloText, not a plain raster call of its own.
  return TracedDrawHaloText(canvas, x, y, text, length, 0, 0, 0, haloColor, textColor);
}

int TracedDrawHaloTextPlainF(GraphicsCanvas* canvas, double x, double y, const char16_t* text,
                             int32_t length, ColorRef haloColor, ColorRef textColor) {
  if (!Traceable(canvas, text)) {
    return CanvasDrawHaloTextPlainF(canvas, x, y, text, length, haloColor, textColor);
  }
  jTextTraceEntry entry = Capture(canvas, x, y, text, length);
  entry.halo = true;
  entry.haloColor = haloColor;
  // Unlike the styled halo call, bold, italic and underline keep the canvas's values from Capture,
  // because this call takes none.
  entry.color = textColor;
  const int drawn = CanvasDrawHaloTextPlainF(canvas, x, y, text, length, haloColor, textColor);
  if (drawn != 0) Hook()(entry);
  return drawn;
}
