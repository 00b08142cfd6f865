/*
 * Creates and destroys canvases, which are 16-bit pixel buffers backed by a surface, along with
 * the engine blocks for edge lists, the coverage row and the clip mask. It also turns COLORREF
 * values into pixels and blends pixels channel by channel, using masks taken from the display
 * format, and does whole-canvas fill, copy, blit and clip-mask reset. The display format sits in
 * one atomic word, so it can be set while another thread creates a canvas. Each public entry first
 * checks the canvas tag, and a canvas's tag is cleared before its record is freed.
 */
#include "engine/graphics/graphics.h"

#include "engine/graphics/glyphCache.h"

#include "engine/graphics/drawText.h"
#include "engine/graphics/rasterSupport.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/core/jAlloc.h"

namespace graphics {

// RGB 5-6-5 masks, used when the display has not reported a 16-bit format with a red mask.
constexpr uint16_t kRgb565Red = 0xF800;
constexpr uint16_t kRgb565Green = 0x07E0;
constexpr uint16_t kRgb565Blue = 0x001F;

// What the display reported: bit count and the three masks packed into one word, so the screen
// layer may set it while another thread makes a canvas.
std::atomic<uint64_t> g_displayFormat{0};

// Packs 16 bits per field: bitCount in the low word, then red, green and blue masks at bits 16, 32
// and 48; UnpackFormat reverses this exactly, and 0 unpacks to bitCount 0.
uint64_t PackFormat(const DisplayPixelFormat& f) {
  return uint64_t{f.bitCount} | uint64_t{f.redMask} << 16 | uint64_t{f.greenMask} << 32 |
         uint64_t{f.blueMask} << 48;
}

DisplayPixelFormat UnpackFormat(uint64_t v) {
  DisplayPixelFormat f;
  f.bitCount = static_cast<uint16_t>(v);
  f.redMask = static_cast<uint16_t>(v >> 16);
  f.greenMask = static_cast<uint16_t>(v >> 32);
  f.blueMask = static_cast<uint16_t>(v >> 48);
  return f;
}

// Number of the highest set bit plus one; 0 for an empty mask.
int MaskTop(uint16_t mask) {
  // Example: 0xF800 gives 16, 0x07E0 gives 11, 0x001F gives 5.
  int n = 0;
  while (mask >> n) ++n;
  return n;
}

// A positive shift moves right and a negative one left; the 64-bit intermediate keeps left shifts
// from wrapping before truncation to 32 bits.
uint32_t ShiftColor(ColorRef color, int shift) {
  const uint64_t value = color;
  return static_cast<uint32_t>(shift >= 0 ? value >> shift : value << -shift);
}

// Weighted average of one channel in place, with weight out of 256 (256 gives a, 0 gives b); bits
// below the channel are dropped by the final mask, e.g. red 0xF800 over 0 at weight 128 gives
// 0x7C00, masked to 0x7800.
uint32_t BlendChannel(uint16_t a, uint16_t b, int64_t weight, uint16_t mask) {
  const int64_t v = ((a & mask) * weight + (b & mask) * (256 - weight)) >> 8;
  return static_cast<uint32_t>(std::min<int64_t>(mask, v)) & mask;
}

void FreeBlock(void* block) {
  if (block) jFree(block, kGraphicsAllocTag, __LINE__);
}

// Releases every engine block a canvas holds (not the surface, not the record).
void FreeCanvasBlocks(GraphicsCanvas* canvas) {
  // Pointers are nulled and counts zeroed so a second call frees nothing twice; pathX, pathY and
  // pathKinds are cleared without freeing, as only pathBlock is released.
  FreeBlock(canvas->clipMask);
  canvas->clipMask = nullptr;
  FreeBlock(canvas->lineStarts);
  FreeBlock(canvas->lineWidths);
  canvas->lineStarts = nullptr;
  canvas->lineWidths = nullptr;
  canvas->lineCount = canvas->lineCapacity = 0;
  FreeBlock(canvas->pathBlock);
  canvas->pathBlock = nullptr;
  canvas->pathX = canvas->pathY = nullptr;
  canvas->pathKinds = nullptr;
  canvas->pathCount = canvas->pathCapacity = 0;
  FreeBlock(canvas->edgeLists);
  canvas->edgeLists = nullptr;
  FreeBlock(canvas->crossings);
  canvas->crossings = nullptr;
  canvas->crossingCapacity = 0;
  FreeBlock(canvas->coverageRow);
  canvas->coverageRow = nullptr;
}

// Default text state of a new canvas: face "Arial" at 14 pixels, plain, angle 0, colour 0, so
// text can be drawn at once.
void SelectDefaultText(GraphicsCanvas* canvas) {
  if (!canvas->font) return;
  CanvasSelectFont(canvas, u"Arial", 0, 0, 0, 0, 14.0, 0.0, 0);
}

// Reads the first four bytes of the font record through memcpy, which avoids alignment and
// aliasing limits; CreateCanvas keeps the font only when this equals kBitmapFontTag.
uint32_t ReadFontTag(const BitmapFont* font) {
  uint32_t tag = 0;
  std::memcpy(&tag, font, sizeof(tag));
  return tag;
}

}  // namespace graphics

// --- lifetime -----------------------------------------------------------------------------

bool IsCanvas(const GraphicsCanvas* canvas) { return canvas && canvas->tag == kCanvasTag; }

// Returns null when a surface callback is missing, when a side is outside 1..kMaxCanvasSide, or
// when any allocation or the surface fails.
GraphicsCanvas* CreateCanvas(BitmapFont* font, int32_t width, int32_t height,
                             CreateSurfaceFn createSurface, DestroySurfaceFn destroySurface) {
  if (!createSurface || !destroySurface) return nullptr;
  if (width < 1 || height < 1 || width > kMaxCanvasSide || height > kMaxCanvasSide) return nullptr;
  auto* canvas = static_cast<GraphicsCanvas*>(
      jCalloc(1, sizeof(GraphicsCanvas), kGraphicsAllocTag, __LINE__));
  if (!canvas) return nullptr;
  // Width rounded up to even, e.g. 5 gives stride 6 and 6 stays 6.
  canvas->stride = ((width + 1) / 2) * 2;
  canvas->tag = kCanvasTag;
  canvas->width = width;
  canvas->height = height;
  canvas->shade = 0;
  canvas->font = font && graphics::ReadFontTag(font) == kBitmapFontTag ? font : nullptr;
  // Must run after the tag is set, since it checks IsCanvas, and before createSurface, because
  // CreateDibSurface passes the probed masks to the bitmap.
  ProbePixelFormat(canvas);

  // The surface is destroyed only if the callback left part of it behind; the tag is cleared
  // before freeing so a stale pointer fails IsCanvas.
  if (!createSurface(canvas, canvas->stride, height) || !canvas->pixels) {
    if (canvas->memoryDC || canvas->bitmap || canvas->pixels) destroySurface(canvas);
    canvas->tag = 0;
    jFree(canvas, kGraphicsAllocTag, __LINE__);
    return nullptr;
  }
  // Back link that CanvasFromDC checks.
  if (IsMemorySurface(canvas->memoryDC)) canvas->memoryDC->canvas = canvas;

  canvas->edgeRowWidth = canvas->stride;
  // Four edge lists for each pixel row.
  canvas->edgeRowCount = 4 * height;
  canvas->edgeLists = static_cast<CanvasEdgeList*>(
      jCalloc(static_cast<uint32_t>(canvas->edgeRowCount), sizeof(CanvasEdgeList),
              kGraphicsAllocTag, __LINE__));
  canvas->coverageRow = static_cast<uint8_t*>(
      jCalloc(static_cast<uint32_t>(canvas->stride), 1, kGraphicsAllocTag, __LINE__));

  canvas->pathCount = canvas->pathCapacity = 0;
  canvas->textAngle = 0.0;
  canvas->dirCos = 256;
  canvas->dirSin = 0;
  canvas->face = nullptr;
  graphics::SelectDefaultText(canvas);

  canvas->textAlign = 0;
  canvas->clipWidth = canvas->stride;
  canvas->clipHeight = height;
  // One clip bit per column, rounded up to whole bytes (stride 6 gives 1, stride 10 gives 2);
  // height + 1 rows are allocated, matching what CanvasResetClipMask clears.
  canvas->clipRowBytes = (canvas->stride + 7) / 8;
  canvas->clipMask = static_cast<uint8_t*>(
      jCalloc(static_cast<uint32_t>(canvas->clipRowBytes) * static_cast<uint32_t>(height + 1), 1,
              kGraphicsAllocTag, __LINE__));
  canvas->clipEnabled = 0;

  // Whichever of the three blocks did get allocated are freed (FreeBlock skips null ones) before
  // the surface and the record.
  if (!canvas->edgeLists || !canvas->coverageRow || !canvas->clipMask) {
    graphics::FreeCanvasBlocks(canvas);
    destroySurface(canvas);
    canvas->tag = 0;
    jFree(canvas, kGraphicsAllocTag, __LINE__);
    return nullptr;
  }

  canvas->penWidth = kDefaultPenWidth;
  canvas->figureStartX = INT_MAX;
  canvas->figureStartY = INT_MAX;
  canvas->figureStartIndex = -1;
  canvas->coordLimit = kCanvasCoordLimit;
  canvas->antiAlias = 1;
  canvas->color = 0;
  // Stored only on success, and DestroyCanvas calls it; the failure paths above call the parameter
  // directly.
  canvas->destroySurface = destroySurface;
  return canvas;
}

GraphicsCanvas* CreateDibCanvas(BitmapFont* font, int32_t width, int32_t height) {
  return CreateCanvas(font, width, height, CreateDibSurface, DestroyDibSurface);
}

// Frees the blocks and glyph cache, unlinks the memory surface only if it still points here,
// destroys the surface, then clears the tag and frees the record.
void DestroyCanvas(GraphicsCanvas* canvas) {
  if (!IsCanvas(canvas)) return;
  graphics::FreeCanvasBlocks(canvas);
  DestroyGlyphCache(canvas->glyphCache);
  canvas->glyphCache = nullptr;
  if (IsMemorySurface(canvas->memoryDC) && canvas->memoryDC->canvas == canvas) {
    canvas->memoryDC->canvas = nullptr;
  }
  if (canvas->destroySurface) canvas->destroySurface(canvas);
  canvas->tag = 0;
  jFree(canvas, kGraphicsAllocTag, __LINE__);
}

// Returns 1 on success and 0 on failure; since stride >= width the visible width is always width,
// and the bitmap is allocated with height + 1 rows.
int CreateDibSurface(GraphicsCanvas* canvas, int32_t stride, int32_t height) {
  if (!canvas) return 0;
  MemorySurface* dc = CreateMemorySurface();
  if (!dc) return 0;
  // One spare row below the last, as the surface always had.
  SurfaceBitmap* bitmap = CreateSurfaceBitmap(std::min(canvas->width, stride), height, stride,
                                              height + 1, canvas->redMask, canvas->greenMask,
                                              canvas->blueMask);
  if (!bitmap) {
    DestroyMemorySurface(dc);
    return 0;
  }
  SelectSurfaceBitmap(dc, bitmap);
  dc->canvas = canvas;
  canvas->memoryDC = dc;
  canvas->bitmap = bitmap;
  canvas->pixels = bitmap->pixels;
  return 1;
}

void DestroyDibSurface(GraphicsCanvas* canvas) {
  if (!canvas) return;
  // The bitmap is deselected before it and the surface are destroyed.
  SelectSurfaceBitmap(canvas->memoryDC, nullptr);
  DestroySurfaceBitmap(canvas->bitmap);
  DestroyMemorySurface(canvas->memoryDC);
  canvas->bitmap = nullptr;
  canvas->memoryDC = nullptr;
  canvas->pixels = nullptr;
}

// A null rect means the whole stride x height; width and height come from 64-bit differences
// saturated to int32 so extreme boxes cannot overflow, and pixels are copied to the same position
// in the target.
void BlitSurface(GraphicsCanvas* canvas, MemorySurface* target, const jBox* rect) {
  if (!IsCanvas(canvas)) return;
  const jBox whole{0, 0, canvas->stride, canvas->height};
  const jBox& r = rect ? *rect : whole;
  const int32_t w = SaturateToInt32(int64_t{r.right} - r.left);
  const int32_t h = SaturateToInt32(int64_t{r.bottom} - r.top);
  BlitSurfaceBlock(target, r.left, r.top, w, h, canvas->memoryDC, r.left, r.top);
}

// --- pixel format -------------------------------------------------------------------------

void SetDisplayPixelFormat(const DisplayPixelFormat* format) {
  // A null format stores 0, which ProbePixelFormat treats as no 16-bit format and answers with
  // 5-6-5.
  graphics::g_displayFormat.store(format ? graphics::PackFormat(*format) : 0);
}

DisplayPixelFormat GetDisplayPixelFormat() {
  return graphics::UnpackFormat(graphics::g_displayFormat.load());
}

void ProbePixelFormat(GraphicsCanvas* canvas) {
  if (!IsCanvas(canvas)) return;
  const DisplayPixelFormat display = GetDisplayPixelFormat();
  // Only a 16-bit display with a nonzero red mask is taken, and its green and blue masks are used
  // as reported.
  if (display.bitCount == 16 && display.redMask != 0) {
    canvas->redMask = display.redMask;
    canvas->greenMask = display.greenMask;
    canvas->blueMask = display.blueMask;
  } else {
    canvas->redMask = graphics::kRgb565Red;
    canvas->greenMask = graphics::kRgb565Green;
    canvas->blueMask = graphics::kRgb565Blue;
  }
  // Aligns each COLORREF byte (red low, green middle, blue high) so its top bits land in the mask.
  // For 5-6-5: red -8 moves bits 0..7 to 8..15 and keeps the top 5; green 5 keeps bits 5..10; blue
  // 19 keeps bits 0..4.
  canvas->blueShift = static_cast<int8_t>(24 - graphics::MaskTop(canvas->blueMask));
  canvas->greenShift = static_cast<int8_t>(16 - graphics::MaskTop(canvas->greenMask));
  canvas->redShift = static_cast<int8_t>(8 - graphics::MaskTop(canvas->redMask));
}

// --- accessors ----------------------------------------------------------------------------

int32_t CanvasGetWidth(const GraphicsCanvas* canvas) {
  return IsCanvas(canvas) ? canvas->width : -1;
}

int32_t CanvasGetHeight(const GraphicsCanvas* canvas) {
  return IsCanvas(canvas) ? canvas->height : -1;
}

MemorySurface* CanvasGetDC(const GraphicsCanvas* canvas) {
  return IsCanvas(canvas) ? canvas->memoryDC : nullptr;
}

SurfaceBitmap* CanvasGetBitmap(const GraphicsCanvas* canvas) {
  return IsCanvas(canvas) ? canvas->bitmap : nullptr;
}

void CanvasSetColor(GraphicsCanvas* canvas, ColorRef color) {
  if (IsCanvas(canvas)) canvas->color = color;
}

ColorRef CanvasGetColor(const GraphicsCanvas* canvas) {
  return IsCanvas(canvas) ? canvas->color : 0;
}

void CanvasSetAntiAlias(GraphicsCanvas* canvas, int flag) {
  if (IsCanvas(canvas)) canvas->antiAlias = flag ? 1 : 0;
}

int CanvasGetAntiAlias(const GraphicsCanvas* canvas) {
  return IsCanvas(canvas) ? canvas->antiAlias : 0;
}

void CanvasSetShade(GraphicsCanvas* canvas, int shade) {
  // Out-of-range shades are clamped to 0..255 instead of being truncated.
  if (IsCanvas(canvas)) canvas->shade = static_cast<uint8_t>(std::clamp(shade, 0, 255));
}

GraphicsCanvas* CanvasFromDC(const MemorySurface* dc) {
  GraphicsCanvas* canvas = GetSurfaceCanvas(dc);
  // The surface's canvas must also point back at this surface, so a canvas that has moved to
  // another surface is not returned.
  return IsCanvas(canvas) && canvas->memoryDC == dc ? canvas : nullptr;
}

// --- colours and blending -----------------------------------------------------------------

uint16_t ColorToPixel(const GraphicsCanvas* canvas, ColorRef color) {
  if (!IsCanvas(canvas)) return 0;
  return static_cast<uint16_t>(
      (canvas->blueMask & graphics::ShiftColor(color, canvas->blueShift)) |
      (canvas->greenMask & graphics::ShiftColor(color, canvas->greenShift)) |
      (canvas->redMask & graphics::ShiftColor(color, canvas->redShift)));
}

uint16_t BlendPixel(const GraphicsCanvas* canvas, uint16_t a, uint16_t b, int weight) {
  if (!IsCanvas(canvas)) return 0;
  return static_cast<uint16_t>(graphics::BlendChannel(a, b, weight, canvas->redMask) |
                               graphics::BlendChannel(a, b, weight, canvas->greenMask) |
                               graphics::BlendChannel(a, b, weight, canvas->blueMask));
}

void ShadePixel(const GraphicsCanvas* canvas, uint16_t* pixel, int level, uint16_t colorPixel,
                int cap) {
  if (!IsCanvas(canvas) || !pixel) return;
  ShadeCanvasPixel(*canvas, pixel, level, colorPixel, cap);
}

// --- whole-canvas operations --------------------------------------------------------------

void CanvasClear(GraphicsCanvas* canvas, ColorRef color) {
  if (!IsCanvas(canvas)) return;
  const uint16_t pixel = ColorToPixel(canvas, color);
  // Fills stride x height pixels, including the padding column of an odd width.
  std::fill_n(canvas->pixels, static_cast<size_t>(canvas->stride) * canvas->height, pixel);
}

void CanvasCopy(GraphicsCanvas* destination, const GraphicsCanvas* source) {
  if (!IsCanvas(destination) || !IsCanvas(source) || destination == source) return;
  // With the same geometry one memcpy copies everything, padding included; otherwise only the
  // overlap of rows and strides is copied, row by row.
  if (destination->stride == source->stride && destination->height == source->height) {
    std::memcpy(destination->pixels, source->pixels,
                static_cast<size_t>(source->stride) * source->height * sizeof(uint16_t));
    return;
  }
  const int32_t rows = std::min(destination->height, source->height);
  const size_t count = static_cast<size_t>(std::min(destination->stride, source->stride));
  for (int32_t y = 0; y < rows; ++y) {
    std::memcpy(CanvasRow(destination, y), CanvasRow(source, y), count * sizeof(uint16_t));
  }
}

void CanvasBlit(GraphicsCanvas* canvas, MemorySurface* target, const jBox* rect) {
  BlitSurface(canvas, target, rect);
}

// --- clip mask ----------------------------------------------------------------------------

void CanvasResetClipMask(GraphicsCanvas* canvas, int flag) {
  if (!IsCanvas(canvas) || !canvas->clipMask) return;
  // A nonzero flag sets every bit and zero clears them, over clipHeight + 1 rows.
  std::memset(canvas->clipMask, flag ? 0xFF : 0,
              static_cast<size_t>(canvas->clipRowBytes) * (canvas->clipHeight + 1));
}

void CanvasEnableClipMask(GraphicsCanvas* canvas, int flag) {
  // The flag is stored as given, not reduced to 0 or 1.
  if (IsCanvas(canvas)) canvas->clipEnabled = static_cast<uint32_t>(flag);
}
