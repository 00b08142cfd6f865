// The memory device context and its bitmap: what a canvas draws into and what the screen layer
// copies to a window. A `SurfaceBitmap` is a block of 16-bit pixels in a known channel layout,
// rows top first; it reports a width and height (what a screenshot of it shows) and holds
// `stride` x `rows` pixels, which may be wider and taller. A `MemorySurface` is the device
// context: it has one bitmap selected (not owned), carries the text colour and alignment that
// the drawing code sets on a device context, and knows the canvas it belongs to, so the drawing
// code can find a canvas from the device context it is handed.
//
// Both are plain handles made and released by the functions below; a tag tells a live one
// from anything else, and every function ignores a null or dead handle.
#pragma once

#include <cstdint>

struct GraphicsCanvas;

inline constexpr uint32_t kSurfaceBitmapTag = 0x4D425331;   // "1SBM"
inline constexpr uint32_t kMemorySurfaceTag = 0x43445331;   // "1SDC"

struct SurfaceBitmap {
  uint32_t tag = 0;
  int32_t width = 0;    // pixels reported to readers of the bitmap
  int32_t height = 0;
  int32_t stride = 0;   // pixels per row in memory (>= width)
  int32_t rows = 0;     // rows in memory (>= height)
  uint16_t bitCount = 16;
  uint16_t redMask = 0;
  uint16_t greenMask = 0;
  uint16_t blueMask = 0;
  uint16_t* pixels = nullptr;  // stride x rows, owned
};

struct MemorySurface {
  uint32_t tag = 0;
  SurfaceBitmap* bitmap = nullptr;   // selected bitmap, not owned
  GraphicsCanvas* canvas = nullptr;  // the canvas this surface serves, or null
  uint32_t textColor = 0;            // COLORREF 0x00BBGGRR
  uint32_t textAlign = 0;
};

// The handle type the drawing code passes around as "device context".
using DeviceContext = MemorySurface*;

// A zeroed bitmap of stride x rows pixels reporting width x height; null when a size is not
// positive, width > stride, height > rows, or memory runs out.
SurfaceBitmap* CreateSurfaceBitmap(int32_t width, int32_t height, int32_t stride, int32_t rows,
                                   uint16_t redMask, uint16_t greenMask, uint16_t blueMask);
void DestroySurfaceBitmap(SurfaceBitmap* bitmap);
bool IsSurfaceBitmap(const SurfaceBitmap* bitmap);

MemorySurface* CreateMemorySurface();
void DestroyMemorySurface(MemorySurface* surface);
bool IsMemorySurface(const MemorySurface* surface);

// Selects a bitmap into the surface; returns the one selected before (null if none or if the
// surface is not live).
SurfaceBitmap* SelectSurfaceBitmap(MemorySurface* surface, SurfaceBitmap* bitmap);
SurfaceBitmap* GetSurfaceBitmap(const MemorySurface* surface);

// Text colour and alignment of a device context; the setters return the previous value (0 for
// a dead surface).
uint32_t SetSurfaceTextColor(MemorySurface* surface, uint32_t color);
uint32_t GetSurfaceTextColor(const MemorySurface* surface);
uint32_t SetSurfaceTextAlign(MemorySurface* surface, uint32_t align);
uint32_t GetSurfaceTextAlign(const MemorySurface* surface);

// The canvas a device context belongs to, or null.
GraphicsCanvas* GetSurfaceCanvas(const MemorySurface* surface);

// Channel masks of a 16-bit pixel layout.
struct ChannelMasks16 {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
};
ChannelMasks16 SurfaceBitmapMasks(const SurfaceBitmap* bitmap);
// A pixel moved from one layout to another: a narrower channel keeps its high bits, a wider
// one repeats them into its low bits.
uint16_t ConvertPixel16(uint16_t pixel, const ChannelMasks16& from, const ChannelMasks16& to);

// Copies a w x h block from (sx, sy) of the source's bitmap to (x, y) of the target's bitmap,
// clipped to both bitmaps' memory (stride x rows). Pixels are converted when the channel
// layouts differ. False when either surface has no live bitmap or nothing overlaps.
bool BlitSurfaceBlock(MemorySurface* target, int32_t x, int32_t y, int32_t w, int32_t h,
                      const MemorySurface* source, int32_t sx, int32_t sy);
