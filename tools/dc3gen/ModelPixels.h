// Small conversions shared by the scenes dc3gen writes: 8-bit channels to the model file's
// 16-bit texel formats, and a model-unit coordinate held within the signed 16 bits it is stored in.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace dc3gen {

inline uint16_t Rgb565(int r, int g, int b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

inline uint16_t Argb1555(int a, int r, int g, int b) {
  return static_cast<uint16_t>((a ? 0x8000 : 0) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

inline int16_t ModelUnit(double v) {
  return static_cast<int16_t>(std::lround(std::clamp(v, -32767.0, 32767.0)));
}

}  // namespace dc3gen
