// Block copies onto a device context: straight (BitBlt) and scaled by nearest neighbour
// (StretchBlt), optionally leaving the source's magenta (0xFF00FF) pixels out
// (StretchBltKeyed). Sources are another device context's bitmap (16-bit, any channel layout)
// or an 8-bit Dib8 through its palette. Destination coordinates are logical and clipped by the
// destination Dc; source rectangles are cut to the source.
#pragma once

#include "platform/gdi/Dc.h"
#include "platform/gdi/Dib8.h"

namespace platform::gdi {

// A read-only view of blit source pixels.
struct BlitSource {
  const uint16_t* pixels16 = nullptr;  // 16-bit source, or
  ChannelMasks16 masks;
  const uint8_t* pixels8 = nullptr;     // 8-bit source with its palette
  const PaletteEntry* palette = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // pixels (16-bit) or bytes (8-bit) per row
};

BlitSource SourceOf(Dc& dc);  // the Dc's bitmap in device pixels (origin ignored)
BlitSource SourceOf(const Dib8& dib);

bool BitBlt(Dc& dst, int32_t x, int32_t y, int32_t w, int32_t h, const BlitSource& src,
            int32_t sx, int32_t sy);
// Source pixel of destination column i of w: sx + (2i + 1) * sw / (2w) (the nearest centre).
bool StretchBlt(Dc& dst, int32_t x, int32_t y, int32_t w, int32_t h, const BlitSource& src,
                int32_t sx, int32_t sy, int32_t sw, int32_t sh);
bool StretchBltKeyed(Dc& dst, int32_t x, int32_t y, int32_t w, int32_t h, const BlitSource& src,
                     int32_t sx, int32_t sy, int32_t sw, int32_t sh);

}  // namespace platform::gdi
