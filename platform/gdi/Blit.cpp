/*
 * The three blits share one routine, Stretch. BitBlt passes its own width and height as the source
 * size, so column i maps to sx + i exactly, and StretchBltKeyed differs only by switching the key
 * test on. SourceOf turns a Dc's bitmap or a Dib8 into a BlitSource; an empty one fails IsValid,
 * so any blit from it returns false. Stretch clips the target, works out the source column of each
 * destination column once, and converts each pixel into the destination bitmap's channel layout.
 */
#include "platform/gdi/Blit.h"

#include <vector>

namespace platform::gdi {
namespace {

// A source needs either 16-bit pixels or 8-bit pixels with a palette, and a stride of at least the
// width so that the rows do not overlap.
bool IsValid(const BlitSource& s) {
  return (s.pixels16 != nullptr || (s.pixels8 != nullptr && s.palette != nullptr)) &&
         s.width > 0 && s.height > 0 && s.stride >= s.width;
}

// Scaled copy; with keyed, source pixels of the key colour are skipped.
bool Stretch(Dc& dst, int32_t x, int32_t y, int32_t w, int32_t h, const BlitSource& src,
             int32_t sx, int32_t sy, int32_t sw, int32_t sh, bool keyed) {
  // A zero or negative size on either side, or an invalid source or destination, fails. A target
  // clipped away entirely below still counts as success, with nothing drawn.
  if (!dst.IsValid() || !IsValid(src) || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return false;
  const Rect target = Intersect(dst.ToDevice(Rect{x, y, x + w, y + h}), dst.Clip());
  if (target.IsEmpty()) return true;
  // Destination offsets i and j are measured from the unclipped device origin of (x, y), so
  // clipping cuts pixels off without shifting the scale.
  const Point origin = dst.ToDevice(x, y);
  const ChannelMasks16 toMasks = SurfaceBitmapMasks(dst.Bitmap());

  // Palette entries in the destination layout, and which of them are the key.
  uint16_t lut[256] = {};
  bool lutKey[256] = {};
  if (src.pixels8 != nullptr) {
    for (int i = 0; i < 256; ++i) {
      const PaletteEntry& e = src.palette[i];
      const ColorRef c = Rgb(e.red, e.green, e.blue);
      lut[i] = ConvertPixel16(ToRgb565(c), kRgb565Masks, toMasks);
      lutKey[i] = c == kKeyColor;
    }
  }
  // For 16-bit sources the key is compared after reduction to the source's layout: any pixel equal
  // to that 16-bit value is skipped.
  const uint16_t key16 = ConvertPixel16(ToRgb565(kKeyColor), kRgb565Masks, src.masks);

  // Source column of each destination column (64-bit: no overflow for large sizes).
  std::vector<int32_t> columns(static_cast<size_t>(target.Width()));
  for (int32_t dx = target.left; dx < target.right; ++dx) {
    const int64_t i = dx - origin.x;
    // Example: sw = 2, w = 4, sx = 0 gives the columns 0, 0, 1, 1. Shrinking with sw = 4, w = 2
    // gives 1 and 3.
    columns[dx - target.left] = sx + static_cast<int32_t>((2 * i + 1) * sw / (2 * int64_t{w}));
  }
  for (int32_t dy = target.top; dy < target.bottom; ++dy) {
    const int64_t j = dy - origin.y;
    const int32_t row = sy + static_cast<int32_t>((2 * j + 1) * sh / (2 * int64_t{h}));
    // Rows and columns falling outside the source are skipped and leave the destination unchanged;
    // this is how the source rectangle is cut to the source.
    if (row < 0 || row >= src.height) continue;
    uint16_t* out = dst.Row(dy);
    for (int32_t dx = target.left; dx < target.right; ++dx) {
      const int32_t col = columns[dx - target.left];
      if (col < 0 || col >= src.width) continue;
      if (src.pixels8 != nullptr) {
        const uint8_t index = src.pixels8[static_cast<ptrdiff_t>(row) * src.stride + col];
        if (keyed && lutKey[index]) continue;
        out[dx] = lut[index];
      } else {
        const uint16_t p = src.pixels16[static_cast<ptrdiff_t>(row) * src.stride + col];
        if (keyed && p == key16) continue;
        out[dx] = ConvertPixel16(p, src.masks, toMasks);
      }
    }
  }
  return true;
}

}  // namespace

// With no valid surface bitmap the result stays empty and is rejected by IsValid.
BlitSource SourceOf(Dc& dc) {
  BlitSource s;
  const SurfaceBitmap* b = dc.Bitmap();
  if (!IsSurfaceBitmap(b)) return s;
  s.pixels16 = b->pixels;
  s.masks = SurfaceBitmapMasks(b);
  s.width = b->width;
  s.height = b->height;
  s.stride = b->stride;
  return s;
}

BlitSource SourceOf(const Dib8& dib) {
  BlitSource s;
  if (dib.IsEmpty()) return s;
  // Rows follow Stride bytes apart from row 0. All 256 palette entries are exposed, whatever
  // ColorsUsed says.
  s.pixels8 = dib.Row(0);
  s.palette = dib.Palette().data();
  s.width = dib.Width();
  s.height = dib.Height();
  s.stride = dib.Stride();
  return s;
}

bool BitBlt(Dc& dst, int32_t x, int32_t y, int32_t w, int32_t h, const BlitSource& src,
            int32_t sx, int32_t sy) {
  return Stretch(dst, x, y, w, h, src, sx, sy, w, h, false);
}

bool StretchBlt(Dc& dst, int32_t x, int32_t y, int32_t w, int32_t h, const BlitSource& src,
                int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  return Stretch(dst, x, y, w, h, src, sx, sy, sw, sh, false);
}

bool StretchBltKeyed(Dc& dst, int32_t x, int32_t y, int32_t w, int32_t h, const BlitSource& src,
                     int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  return Stretch(dst, x, y, w, h, src, sx, sy, sw, sh, true);
}

}  // namespace platform::gdi
