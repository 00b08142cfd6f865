/*
 * Builds the 8-bit test image the header describes: a three-entry palette of the two given colours
 * and the key colour, with every pixel an index into it.
 */
#include "tests/support/skin/SkinPaintKit.h"

namespace testsupport {

std::shared_ptr<platform::gdi::Dib8> MakeTestImage(int32_t w, int32_t h, uint32_t colour1,
                                                   uint32_t colour2) {
  auto dib = std::make_shared<platform::gdi::Dib8>();
  if (!dib->Create(w, h)) return nullptr;
  // Colours are read as 0xRRGGBB: 0x102030 gives red 0x10, green 0x20, blue 0x30, alpha 0xFF.
  auto entry = [](uint32_t c) {
    return platform::gdi::PaletteEntry{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                       static_cast<uint8_t>(c), 0xFF};
  };
  dib->Palette()[0] = entry(colour1);
  dib->Palette()[1] = entry(colour2);
  dib->Palette()[2] = entry(platform::gdi::kKeyColor);
  dib->SetColorsUsed(3);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      dib->Row(y)[x] = edge ? 0 : 1;
    }
  }
  // Written after the loop, so for a 5 x 4 image pixel (2, 2) takes the key colour even where it
  // lies on the border.
  dib->Row(h / 2)[w / 2] = 2;
  return dib;
}

}  // namespace testsupport
