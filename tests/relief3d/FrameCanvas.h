// A frame of the 3D library (RGB565 rows, width pixels each) as a canvas, without a copy, for the
// golden-image helper and pixel probes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/graphics.h"

namespace relief3dtest {

inline GraphicsCanvas FrameCanvas(std::vector<uint16_t>& pixels, uint32_t width, uint32_t height) {
  GraphicsCanvas c{};
  c.pixels = pixels.data();
  c.stride = static_cast<int32_t>(width);
  c.width = static_cast<int32_t>(width);
  c.height = static_cast<int32_t>(height);
  c.redMask = 0xF800;
  c.greenMask = 0x07E0;
  c.blueMask = 0x001F;
  return c;
}

}  // namespace relief3dtest
