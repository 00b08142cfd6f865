/*
 * Renders the intro picture on a canvas and turns it into a one-frame GIF spec. DrawIntro paints a
 * vertical sky gradient, the streets and route from DrawStreets, a darkened band and up to three
 * centred text lines. It then reads each 16-bit pixel back through the canvas's channel masks.
 * Expand widens each channel to 0..255, Dither offsets it by a 4 by 4 Bayer threshold, and
 * CubeIndex snaps it to the nearest level, indexing a 6 by 7 by 6 colour cube that forms the
 * global colour map.
 */
#include "tools/introgen/IntroPicture.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/graphics/drawText.h"
#include "engine/graphics/gradients.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/primitives.h"

namespace introgen {
namespace {

// 6 x 7 x 6 gives 252 cube entries, indices 0 to 251, which fit in one byte and a 256-entry map.
constexpr int kRedLevels = 6;
constexpr int kGreenLevels = 7;
constexpr int kBlueLevels = 6;

constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>(r | (g << 8) | (b << 16));
}

constexpr ColorRef kSkyTop = Rgb(8, 24, 56);
constexpr ColorRef kSkyBottom = Rgb(16, 72, 96);
constexpr ColorRef kStreet = Rgb(70, 110, 140);
constexpr ColorRef kAvenue = Rgb(120, 160, 190);
constexpr ColorRef kRoute = Rgb(240, 160, 40);
constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kPale = Rgb(190, 215, 235);

// Ordered dithering spreads the cube's coarse steps over the gradient instead of banding it.
constexpr int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Adds up to 15/32 of a cube step either way. For 6 levels the step is 51 and the offset runs from
// -23 to +23, so a value of 120 becomes anything from 97 to 143 and lands on level 2 or 3
// depending on the pixel.
int Dither(int value, int levels, int32_t x, int32_t y) {
  const int step = 255 / (levels - 1);
  return std::clamp(value + (kBayer4[y & 3][x & 3] * 2 - 15) * step / 32, 0, 255);
}

// Rounds to the nearest of levels evenly spaced values: with 6 levels, 97 gives (485 + 127) / 255
// = 2 and 143 gives (715 + 127) / 255 = 3.
int Level(int value, int levels) {
  return std::clamp((value * (levels - 1) + 127) / 255, 0, levels - 1);
}

// Widens one channel to 0..255 using its mask. For mask 0xF800 the shift is 11 and top is 31, so
// field 31 gives 255 and 16 gives 131; an empty mask reads as 0.
int Expand(uint16_t pixel, uint16_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int top = (mask >> shift);
  return ((pixel & mask) >> shift) * 255 / top;
}

// A quiet street grid and one route across it, in proportion to the picture.
void DrawStreets(GraphicsCanvas* c, int32_t w, int32_t h) {
  // Line widths scale with the shorter side, one unit per 240th of it.
  const double unit = std::min(w, h) / 240.0;
  // i runs past 0..6 at both ends because the lines slant by h * 0.2 and w * 0.15, so the grid
  // still reaches the corners.
  for (int i = -2; i < 9; ++i) {
    const double x = w * (i / 6.0) + h * 0.1;
    CanvasDrawLineF(c, x, 0, x - h * 0.2, h, 1.0 * unit, kStreet);
    const double y = h * (i / 7.0);
    CanvasDrawLineF(c, 0, y, w, y + w * 0.15, 1.0 * unit, kStreet);
  }
  CanvasDrawLineF(c, 0, h * 0.78, w, h * 0.62, 4.0 * unit, kAvenue);
  CanvasDrawLineF(c, w * 0.18, h, w * 0.42, 0, 3.0 * unit, kAvenue);
  // The route is four round-ended segments through these fractions of width and height, ending
  // under the white marker at (0.86, 0.42).
  const double route[][2] = {{0.08, 0.95}, {0.3, 0.74}, {0.55, 0.69}, {0.62, 0.5}, {0.86, 0.42}};
  for (size_t i = 0; i + 1 < std::size(route); ++i) {
    CanvasDrawLineRoundF(c, w * route[i][0], h * route[i][1], w * route[i + 1][0],
                         h * route[i + 1][1], 5.0 * unit, kRoute);
  }
  CanvasFillRoundRect(c, static_cast<int32_t>(w * 0.86 - 5 * unit),
                      static_cast<int32_t>(h * 0.42 - 5 * unit),
                      static_cast<int32_t>(w * 0.86 + 5 * unit),
                      static_cast<int32_t>(h * 0.42 + 5 * unit), static_cast<int>(5 * unit),
                      kWhite);
}

void DrawCentred(GraphicsCanvas* c, const std::u16string& text, double x, double y, double size,
                 int bold, ColorRef colour) {
  // An empty line draws nothing, so an empty name or title leaves its place blank.
  if (text.empty()) return;
  CanvasSelectFont(c, u"Tahoma", bold, 0, 0, 0, size, 0, colour);
  CanvasSetTextAlign(c, kTextAlignCenter | kTextAlignBaseline);
  CanvasDrawHaloTextF(c, x, y, text.c_str(), static_cast<int32_t>(text.size()), bold, 0, 0,
                      kSkyTop, colour);
}

}  // namespace

// The index (r * 7 + g) * 6 + b follows the r, g, b nesting of the loops that fill the colour map.
// White (255, 255, 255) therefore maps to (5 * 7 + 6) * 6 + 5 = 251.
uint8_t CubeIndex(int red, int green, int blue) {
  return static_cast<uint8_t>((Level(red, kRedLevels) * kGreenLevels + Level(green, kGreenLevels)) *
                                  kBlueLevels +
                              Level(blue, kBlueLevels));
}

gifwriter::GifSpec DrawIntro(BitmapFont* font, const IntroSpec& spec) {
  gifwriter::GifSpec gif;
  GraphicsCanvas* c = CreateDibCanvas(font, spec.widthPx, spec.heightPx);
  // Without a canvas, the spec comes back with no colours and no frames.
  if (c == nullptr) return gif;
  const int32_t w = spec.widthPx;
  const int32_t h = spec.heightPx;
  const double unit = std::min(w, h) / 240.0;
  CanvasGradientRectV(c, 0, 0, w, h, kSkyTop, kSkyBottom);
  DrawStreets(c, w, h);
  // A translucent sky-coloured band from 20 to 44 percent of the height sits behind the text lines
  // at 30, 36 and 41 percent.
  CanvasFillRectAlpha(c, 0, static_cast<int32_t>(h * 0.2), w, static_cast<int32_t>(h * 0.44),
                      kSkyTop, 170);
  DrawCentred(c, spec.name, w / 2.0, h * 0.3, 34 * unit, 1, kWhite);
  DrawCentred(c, spec.title, w / 2.0, h * 0.36, 14 * unit, 0, kPale);
  if (!spec.version.empty()) {
    DrawCentred(c, u"Version " + spec.version, w / 2.0, h * 0.41, 10 * unit, 0, kPale);
  }

  for (int r = 0; r < kRedLevels; ++r) {
    for (int g = 0; g < kGreenLevels; ++g) {
      for (int b = 0; b < kBlueLevels; ++b) {
        // Each entry is level * 255 / (levels - 1): red and blue take 0, 51, ..., 255, and green
        // takes 0, 42, 85, 127, 170, 212, 255.
        gif.globalColors.push_back({static_cast<uint8_t>(r * 255 / (kRedLevels - 1)),
                                    static_cast<uint8_t>(g * 255 / (kGreenLevels - 1)),
                                    static_cast<uint8_t>(b * 255 / (kBlueLevels - 1))});
      }
    }
  }
  // giflib wants a power-of-two colour map.
  gif.globalColors.resize(256);
  gifwriter::GifFrame frame;
  frame.width = w;
  frame.height = h;
  frame.pixels.resize(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y) {
    // stride counts 16-bit pixels, since it offsets a uint16_t pointer.
    const uint16_t* row = c->pixels + static_cast<ptrdiff_t>(y) * c->stride;
    for (int32_t x = 0; x < w; ++x) {
      frame.pixels[static_cast<size_t>(y) * w + x] =
          CubeIndex(Dither(Expand(row[x], c->redMask), kRedLevels, x, y),
                    Dither(Expand(row[x], c->greenMask), kGreenLevels, x, y),
                    Dither(Expand(row[x], c->blueMask), kBlueLevels, x, y));
    }
  }
  gif.frames.push_back(std::move(frame));
  // The canvas is freed only after every pixel has been copied into the frame.
  DestroyCanvas(c);
  return gif;
}

}  // namespace introgen
