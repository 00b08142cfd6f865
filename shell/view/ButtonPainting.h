// Drawing pieces the map's buttons share: the three-grey rounded panel, the skin images drawn
// centred at a fraction of their size with magenta left out, and where the images come from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/graphics/graphics.h"
#include "engine/core/jTypes.h"

namespace platform::gdi {
class Dib8;
}

namespace shell {

// Screens of at least this many pixels take the double-size skin images.
inline constexpr int64_t kDoubleImagePixels = 296101;
// Skin images on the buttons are drawn at two thirds of their size (DrawKeyedImage).
inline constexpr int kButtonImageNumerator = 2;
inline constexpr int kButtonImageDenominator = 3;
// The face of the texts the shell draws over the map: button labels and captions.
inline constexpr char16_t kOverlayFace[] = u"Tahoma";

constexpr ColorRef Grey(int level) {
  return static_cast<ColorRef>(level) * 0x010101u;
}

// A vertical three-stop gradient (top, middle, bottom) with rounded corners over box
// (corners inclusive).
void FillThreeGreyPanel(GraphicsCanvas* canvas, const jBox& box, int radius, ColorRef top,
                        ColorRef middle, ColorRef bottom);

// True when a screen of width x height takes the "day_2x" images.
bool UsesDoubleImages(int32_t screenWidth, int32_t screenHeight);
// packPath\day/name.gif or packPath\day_2x/name.gif: an entry of the skin pack.
std::u16string SkinImagePath(std::u16string_view packPath, std::u16string_view name,
                             bool doubleSize);
// The image, or null when it cannot be read (the button then stays without its picture).
std::unique_ptr<platform::gdi::Dib8> LoadSkinImage(std::u16string_view packPath,
                                                   std::u16string_view name, bool doubleSize);

// Draws image centred on (cx, cy) at numerator/denominator of its size, magenta (0xFF00FF)
// pixels left out.
void DrawKeyedImage(DeviceContext dc, const platform::gdi::Dib8& image, int32_t cx, int32_t cy,
                    int numerator, int denominator);

}  // namespace shell
