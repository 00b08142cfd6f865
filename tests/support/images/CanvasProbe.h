// Pixel probes for canvas tests: read a pixel, count the pixels of a colour, compare a region.
// Header-only so the test support library needs no link to the graphics layer.
#pragma once

#include <cstdint>

#include "engine/graphics/graphics.h"

namespace testsupport {

// RGB565 pixel of 8-bit channels (the low bits dropped, as the canvas does).
constexpr uint16_t Rgb565(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

inline uint16_t PixelAt(const GraphicsCanvas* canvas, int32_t x, int32_t y) {
  return CanvasRow(canvas, y)[x];
}

// Pixels equal to value within columns [0, columns) and rows [0, rows); columns defaults to
// the canvas width (not the stride).
inline int64_t CountPixels(const GraphicsCanvas* canvas, uint16_t value, int32_t columns = -1,
                           int32_t rows = -1) {
  if (columns < 0) columns = canvas->width;
  if (rows < 0) rows = canvas->height;
  int64_t count = 0;
  for (int32_t y = 0; y < rows; ++y) {
    for (int32_t x = 0; x < columns; ++x) count += PixelAt(canvas, x, y) == value;
  }
  return count;
}

// Fills the whole surface, spare row included, with value.
inline void FillSurface(GraphicsCanvas* canvas, uint16_t value) {
  const int64_t count = int64_t{canvas->stride} * (canvas->height + 1);
  for (int64_t i = 0; i < count; ++i) canvas->pixels[i] = value;
}

}  // namespace testsupport
