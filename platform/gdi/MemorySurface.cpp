/*
 * Implements the tagged bitmap and memory-surface handles and the pixel-layout conversion used
 * when copying between them. Each Create sets the tag, each Destroy clears it before freeing, and
 * each accessor first checks for a non-null handle with the right tag, returning 0, null or false
 * otherwise. A surface only points at its bitmap, so SelectSurfaceBitmap swaps that pointer and
 * destroying a surface leaves the bitmap alive. BlitSurfaceBlock clips in 64-bit to both bitmaps'
 * memory. It then copies rows raw when the channel masks match, or converts each pixel through
 * ConvertPixel16 when they differ.
 */
#include "platform/gdi/MemorySurface.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Upper bound of a bitmap's memory, in pixels (2 GiB of 16-bit pixels).
constexpr int64_t kMaxSurfacePixels = int64_t{1} << 30;

int LowestBit(uint16_t mask) {
  // A zero mask would never end the loop below, so it returns 0.
  if (mask == 0) return 0;
  int bit = 0;
  while (!(mask & (1u << bit))) ++bit;
  return bit;
}

int BitCount(uint16_t mask) {
  int n = 0;
  // Each pass clears the lowest set bit, so the loop runs once per set bit.
  for (uint32_t m = mask; m; m &= m - 1) ++n;
  return n;
}

// One channel of a pixel moved from one mask to another: narrowing drops the low bits, widening
// repeats the high bits into the new low ones (so full intensity stays full).
uint32_t ConvertChannel(uint16_t pixel, uint16_t from, uint16_t to) {
  const int fromBits = BitCount(from);
  const int toBits = BitCount(to);
  // A layout without this channel contributes 0.
  if (fromBits == 0 || toBits == 0) return 0;
  uint32_t value = (pixel & from) >> LowestBit(from);
  uint32_t result;
  if (fromBits >= toBits) {
    // Narrowing keeps the high bits: 6-bit 63 becomes 63 >> 1 = 31.
    result = value >> (fromBits - toBits);
  } else {
    result = 0;
    int filled = 0;
    // Widening tiles the source bits downward. For 5-bit 31 into 6 bits, the first pass shifts
    // left 1 to give 62, and the second shifts right 4 to add 1, giving 63.
    while (filled < toBits) {
      const int shift = toBits - filled - fromBits;
      result |= shift >= 0 ? value << shift : value >> -shift;
      filled += fromBits;
    }
  }
  // The final mask keeps the result inside the target channel's field.
  return (result << LowestBit(to)) & to;
}

}  // namespace

uint16_t ConvertPixel16(uint16_t pixel, const ChannelMasks16& from, const ChannelMasks16& to) {
  // Identical layouts pass the pixel through unchanged.
  if (from.red == to.red && from.green == to.green && from.blue == to.blue) return pixel;
  return static_cast<uint16_t>(ConvertChannel(pixel, from.red, to.red) |
                               ConvertChannel(pixel, from.green, to.green) |
                               ConvertChannel(pixel, from.blue, to.blue));
}

ChannelMasks16 SurfaceBitmapMasks(const SurfaceBitmap* bitmap) {
  // A dead bitmap yields empty masks, which ConvertChannel turns into zero channels.
  if (!IsSurfaceBitmap(bitmap)) return {};
  return {bitmap->redMask, bitmap->greenMask, bitmap->blueMask};
}

SurfaceBitmap* CreateSurfaceBitmap(int32_t width, int32_t height, int32_t stride, int32_t rows,
                                   uint16_t redMask, uint16_t greenMask, uint16_t blueMask) {
  if (width <= 0 || height <= 0 || stride < width || rows < height) return nullptr;
  // Checked in 64-bit before allocating: stride 40000 by 30000 rows is 1.2e9 pixels, over the 2^30
  // limit.
  const int64_t count = int64_t{stride} * rows;
  if (count > kMaxSurfacePixels) return nullptr;
  auto* bitmap = new (std::nothrow) SurfaceBitmap;
  if (!bitmap) return nullptr;
  // The () zero-fills the pixels.
  bitmap->pixels = new (std::nothrow) uint16_t[static_cast<size_t>(count)]();
  if (!bitmap->pixels) {
    delete bitmap;
    return nullptr;
  }
  bitmap->tag = kSurfaceBitmapTag;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->stride = stride;
  bitmap->rows = rows;
  bitmap->bitCount = 16;
  bitmap->redMask = redMask;
  bitmap->greenMask = greenMask;
  bitmap->blueMask = blueMask;
  return bitmap;
}

// Does not deselect the bitmap from any surface that still points at it, so callers select it out
// before destroying it.
void DestroySurfaceBitmap(SurfaceBitmap* bitmap) {
  if (!IsSurfaceBitmap(bitmap)) return;
  bitmap->tag = 0;
  delete[] bitmap->pixels;
  delete bitmap;
}

bool IsSurfaceBitmap(const SurfaceBitmap* bitmap) {
  return bitmap && bitmap->tag == kSurfaceBitmapTag;
}

MemorySurface* CreateMemorySurface() {
  auto* surface = new (std::nothrow) MemorySurface;
  if (surface) surface->tag = kMemorySurfaceTag;
  return surface;
}

// The selected bitmap is not owned and is left alive.
void DestroyMemorySurface(MemorySurface* surface) {
  if (!IsMemorySurface(surface)) return;
  surface->tag = 0;
  delete surface;
}

bool IsMemorySurface(const MemorySurface* surface) {
  return surface && surface->tag == kMemorySurfaceTag;
}

SurfaceBitmap* SelectSurfaceBitmap(MemorySurface* surface, SurfaceBitmap* bitmap) {
  if (!IsMemorySurface(surface)) return nullptr;
  // A null bitmap deselects. A dead non-null one is refused, and the selection stays unchanged.
  if (bitmap && !IsSurfaceBitmap(bitmap)) return nullptr;
  SurfaceBitmap* previous = surface->bitmap;
  surface->bitmap = bitmap;
  return previous;
}

SurfaceBitmap* GetSurfaceBitmap(const MemorySurface* surface) {
  return IsMemorySurface(surface) ? surface->bitmap : nullptr;
}

uint32_t SetSurfaceTextColor(MemorySurface* surface, uint32_t color) {
  if (!IsMemorySurface(surface)) return 0;
  return std::exchange(surface->textColor, color);
}

uint32_t GetSurfaceTextColor(const MemorySurface* surface) {
  return IsMemorySurface(surface) ? surface->textColor : 0;
}

uint32_t SetSurfaceTextAlign(MemorySurface* surface, uint32_t align) {
  if (!IsMemorySurface(surface)) return 0;
  return std::exchange(surface->textAlign, align);
}

uint32_t GetSurfaceTextAlign(const MemorySurface* surface) {
  return IsMemorySurface(surface) ? surface->textAlign : 0;
}

GraphicsCanvas* GetSurfaceCanvas(const MemorySurface* surface) {
  return IsMemorySurface(surface) ? surface->canvas : nullptr;
}

bool BlitSurfaceBlock(MemorySurface* target, int32_t x, int32_t y, int32_t w, int32_t h,
                      const MemorySurface* source, int32_t sx, int32_t sy) {
  if (!IsMemorySurface(target) || !IsMemorySurface(source)) return false;
  SurfaceBitmap* to = target->bitmap;
  const SurfaceBitmap* from = source->bitmap;
  if (!IsSurfaceBitmap(to) || !IsSurfaceBitmap(from)) return false;
  // 64-bit so that far-off rectangles cannot wrap.
  int64_t dx = x, dy = y, srcX = sx, srcY = sy, cw = w, ch = h;
  if (cw <= 0 || ch <= 0) return false;
  // Advances both starts past any negative coordinate and shortens the length to match: x -3, sx
  // 5, w 10 becomes 0, 8, 7.
  auto clipStart = [](int64_t& a, int64_t& b, int64_t& len) {
    const int64_t cut = std::max<int64_t>({0, -a, -b});
    a += cut;
    b += cut;
    len -= cut;
  };
  clipStart(dx, srcX, cw);
  clipStart(dy, srcY, ch);
  // Clipped to stride and rows, the memory size, not to the reported width and height.
  cw = std::min({cw, int64_t{to->stride} - dx, int64_t{from->stride} - srcX});
  ch = std::min({ch, int64_t{to->rows} - dy, int64_t{from->rows} - srcY});
  if (cw <= 0 || ch <= 0) return false;
  const ChannelMasks16 fromMasks = SurfaceBitmapMasks(from);
  const ChannelMasks16 toMasks = SurfaceBitmapMasks(to);
  const bool same = fromMasks.red == toMasks.red && fromMasks.green == toMasks.green &&
                    fromMasks.blue == toMasks.blue;
  for (int64_t row = 0; row < ch; ++row) {
    // Offsets are computed in 64-bit, so large strides and rows cannot overflow.
    const uint16_t* src = from->pixels + (srcY + row) * from->stride + srcX;
    uint16_t* dst = to->pixels + (dy + row) * to->stride + dx;
    if (same) {
      std::memmove(dst, src, static_cast<size_t>(cw) * sizeof(uint16_t));
    } else {
      for (int64_t i = 0; i < cw; ++i) dst[i] = ConvertPixel16(src[i], fromMasks, toMasks);
    }
  }
  return true;
}
