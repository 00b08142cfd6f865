// Writes GIF images through giflib's encoder: the image tools' pictures and the loaders' test images.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gifwriter {

struct GifColor {
  uint8_t red = 0, green = 0, blue = 0;
};

struct GifFrame {
  int32_t width = 1;
  int32_t height = 1;
  std::vector<uint8_t> pixels;  // width * height indices, rows top first
  std::vector<GifColor> localColors;  // empty: the image uses the global map
  bool interlaced = false;
  int transparentIndex = -1;  // >= 0: a graphic-control block with the flag set
  bool controlBlockWithoutFlag = false;  // a graphic-control block with the flag clear
};

struct GifSpec {
  std::vector<GifColor> globalColors;  // empty: no global map
  std::vector<GifFrame> frames;
  bool gif89 = true;
};

// The GIF file's bytes; empty when giflib refused the description.
std::string WriteGif(const GifSpec& spec);
// A w x h single-frame GIF whose pixel (x, y) is (x + y) mod colours, in a global map of
// colours grey levels.
GifSpec GradientGif(int32_t width, int32_t height, int colours = 4);

}  // namespace gifwriter
