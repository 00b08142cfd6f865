// An icon's pixels as a one-frame GIF: the key colour first in the colour map, then the drawn
// colours in ascending order (so the same pixels always give the same bytes), reduced to 255 by
// giflib's quantizer when the anti-aliased edges made more.
#include <gif_lib.h>

#include <algorithm>
#include <map>

#include "tools/gifwriter/GifWriter.h"
#include "tools/skinpack/IconFile.h"

namespace skinpack {

namespace {

constexpr int kMaxDrawnColours = 255;

gifwriter::GifColor ToGif(uint32_t rgb) {
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
}

// Drawn pixel colours to map indices 1..n through giflib's quantizer.
bool Quantize(const IconPixels& pixels, std::vector<gifwriter::GifColor>& colours,
              std::vector<uint8_t>& indices) {
  std::vector<GifByteType> r, g, b;
  std::vector<size_t> where;
  for (size_t i = 0; i < pixels.rgb.size(); ++i) {
    const uint32_t rgb = pixels.rgb[i];
    if (rgb == kKeyColourRgb) continue;
    r.push_back(static_cast<GifByteType>(rgb >> 16));
    g.push_back(static_cast<GifByteType>(rgb >> 8));
    b.push_back(static_cast<GifByteType>(rgb));
    where.push_back(i);
  }
  int mapSize = kMaxDrawnColours;
  std::vector<GifByteType> out(where.size());
  std::vector<GifColorType> map(256);
  if (GifQuantizeBuffer(static_cast<unsigned>(where.size()), 1, &mapSize, r.data(), g.data(), b.data(),
                        out.data(), map.data()) == GIF_ERROR ||
      mapSize < 1 || mapSize > kMaxDrawnColours) {
    return false;
  }
  for (int i = 0; i < mapSize; ++i) {
    uint32_t rgb = (uint32_t{map[i].Red} << 16) | (uint32_t{map[i].Green} << 8) | map[i].Blue;
    if (rgb == kKeyColourRgb) rgb = kNearKeyRgb;
    colours.push_back(ToGif(rgb));
  }
  for (size_t k = 0; k < where.size(); ++k) indices[where[k]] = static_cast<uint8_t>(out[k] + 1);
  return true;
}

}  // namespace

std::string EncodeIconGif(const IconPixels& pixels) {
  if (pixels.widthPx < 1 || pixels.heightPx < 1 ||
      pixels.rgb.size() != static_cast<size_t>(pixels.widthPx) * pixels.heightPx) {
    return {};
  }
  std::map<uint32_t, uint8_t> drawn;
  for (uint32_t rgb : pixels.rgb) {
    if (rgb != kKeyColourRgb) drawn.emplace(rgb, 0);
  }
  gifwriter::GifSpec spec;
  spec.globalColors.push_back(ToGif(kKeyColourRgb));
  gifwriter::GifFrame frame;
  frame.width = pixels.widthPx;
  frame.height = pixels.heightPx;
  frame.pixels.assign(pixels.rgb.size(), 0);
  if (drawn.size() <= static_cast<size_t>(kMaxDrawnColours)) {
    uint8_t next = 1;
    for (auto& [rgb, index] : drawn) {
      index = next++;
      spec.globalColors.push_back(ToGif(rgb));
    }
    for (size_t i = 0; i < pixels.rgb.size(); ++i) {
      if (pixels.rgb[i] != kKeyColourRgb) frame.pixels[i] = drawn[pixels.rgb[i]];
    }
  } else if (!Quantize(pixels, spec.globalColors, frame.pixels)) {
    return {};
  }
  spec.frames.push_back(std::move(frame));
  return gifwriter::WriteGif(spec);
}

}  // namespace skinpack
