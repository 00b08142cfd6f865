// The start-up picture: a night-blue map of a few streets and a route, the program's name, its
// title and its version, drawn with the raster layer in the glyph font and reduced to a GIF of
// at most 256 colours (an even 6 x 7 x 6 colour cube, so a picture of any size fits).
#pragma once

#include <cstdint>
#include <string>

#include "tools/gifwriter/GifWriter.h"

struct BitmapFont;

namespace introgen {

inline constexpr int32_t kDefaultWidthPx = 480;
inline constexpr int32_t kDefaultHeightPx = 640;

struct IntroSpec {
  int32_t widthPx = kDefaultWidthPx;
  int32_t heightPx = kDefaultHeightPx;
  std::u16string name = u"Ortnav";
  std::u16string title = u"Trafeo@Brevmo";
  std::u16string version;  // "0.1"
};

// The picture, or an empty spec (no frames) when the canvas could not be made.
gifwriter::GifSpec DrawIntro(BitmapFont* font, const IntroSpec& spec);
// The cube colour nearest to (red, green, blue), as an index of the 252-entry palette.
uint8_t CubeIndex(int red, int green, int blue);

}  // namespace introgen
