// Two-colour linear gradients and the rounded-rectangle family (frames, fills, gradients, each
// optionally translucent), with the anti-aliased corner mask they share.
//
// Rectangles are four integers left, top, right, bottom, corners inclusive, in either order; a
// rectangle wholly outside the canvas draws nothing, any other is clamped to columns
// 0..stride - 1 and rows 0..height - 1, and gradients run over the clamped extent. Colours are
// COLORREF values; every blend is BlendPixel with the drawn colour as a and the old pixel as b.
// Alphas are weights 0..256 (256 opaque). None of these consult the clip mask.
//
// A gradient runs from colour 1 at the row (column) of the first y (x) argument to colour 2 at
// the other: passing bottom above top mirrors the ramp. A gradient whose clamped extent is a
// single row (vertical) or column (horizontal) draws nothing.
#pragma once

#include <cstdint>

#include "engine/graphics/graphics.h"
#include "engine/core/jTypes.h"

// Engine-block tag of the corner masks.
inline constexpr const char* kGradientsAllocTag = "gradients";

// --- rectangle gradients ------------------------------------------------------------------

// Equal colours: CanvasFillRect.
void CanvasGradientRectV(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, ColorRef color1, ColorRef color2);
void CanvasGradientRectH(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, ColorRef color1, ColorRef color2);
// Colour and alpha both ramp; blended over the old pixels.
void CanvasGradientRectAlphaV(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, ColorRef color1, ColorRef color2, int alpha1,
                              int alpha2);
void CanvasGradientRectAlphaH(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, ColorRef color1, ColorRef color2, int alpha1,
                              int alpha2);

// --- rounded rectangles (radius in pixels; R forms take a rectangle record) ----------------

// One-pixel outline with anti-aliased corner rings; radius <= 0: CanvasFrameRect.
void CanvasFrameRoundRect(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, int radius, ColorRef color);
void CanvasFrameRoundRectR(GraphicsCanvas* canvas, const jBox* rect, int radius, ColorRef color);
// The same, translucent (alpha capped at 256); radius <= 0: CanvasFrameRectAlpha.
void CanvasFrameRoundRectAlpha(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, int radius, ColorRef color, int alpha);

// Solid with anti-aliased corners; radius <= 0: CanvasFillRect.
void CanvasFillRoundRect(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                         int32_t bottom, int radius, ColorRef color);
void CanvasFillRoundRectR(GraphicsCanvas* canvas, const jBox* rect, int radius, ColorRef color);
// Translucent; radius <= 0: CanvasFillRectAlpha.
void CanvasFillRoundRectAlpha(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, int radius, ColorRef color, int alpha);
void CanvasFillRoundRectAlphaR(GraphicsCanvas* canvas, const jBox* rect, int radius,
                               ColorRef color, int alpha);

// Row (V) or column (H) gradient with anti-aliased corners; equal colours: CanvasFillRoundRect.
void CanvasGradientRoundRectV(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, int radius, ColorRef color1, ColorRef color2);
void CanvasGradientRoundRectVR(GraphicsCanvas* canvas, const jBox* rect, int radius,
                               ColorRef color1, ColorRef color2);
void CanvasGradientRoundRectH(GraphicsCanvas* canvas, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, int radius, ColorRef color1, ColorRef color2);
void CanvasGradientRoundRectHR(GraphicsCanvas* canvas, const jBox* rect, int radius,
                               ColorRef color1, ColorRef color2);
// Colour and alpha gradients; radius 0: CanvasGradientRectAlphaV / H.
void CanvasGradientRoundRectAlphaV(GraphicsCanvas* canvas, int32_t left, int32_t top,
                                   int32_t right, int32_t bottom, int radius, ColorRef color1,
                                   ColorRef color2, int alpha1, int alpha2);
void CanvasGradientRoundRectAlphaVR(GraphicsCanvas* canvas, const jBox* rect, int radius,
                                    ColorRef color1, ColorRef color2, int alpha1, int alpha2);
void CanvasGradientRoundRectAlphaH(GraphicsCanvas* canvas, int32_t left, int32_t top,
                                   int32_t right, int32_t bottom, int radius, ColorRef color1,
                                   ColorRef color2, int alpha1, int alpha2);
void CanvasGradientRoundRectAlphaHR(GraphicsCanvas* canvas, const jBox* rect, int radius,
                                    ColorRef color1, ColorRef color2, int alpha1, int alpha2);

// --- corner mask --------------------------------------------------------------------------

// Weights (0..256) of the top-left r x r corner of a rounded rectangle, row by row, cell (0, 0)
// the outermost: border 0 gives the quarter disc, border t >= 1 a ring t pixels wide. Each
// weight is 16 per covered sample of the cell's 4 x 4 samples. An engine block ("gradients")
// to be released with FreeCornerMask; null for a radius outside 1..kMaxCanvasSide or when
// memory runs out.
uint16_t* AllocCornerMask(int radius, int border);
void FreeCornerMask(uint16_t* mask);

// --- gradient weights (shared with the tests and the round forms) ---------------------------

// Colour weight of step k of n (n >= 1): min(256, (256 k + n - 1) / n).
int GradientColorWeight(int64_t k, int64_t n);
// Alpha of step k of n: min(256, alpha1 + (n - 1 + k (alpha2 - alpha1)) / n), kept in 0..256.
int GradientAlpha(int64_t k, int64_t n, int alpha1, int alpha2);
