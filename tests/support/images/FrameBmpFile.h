// Reading back the frames a headless program run keeps (24-bit BMP, bottom-up rows) as
// 0xRRGGBB pixels, for tests that look at what the program showed. Header-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/files/File.h"
#include "platform/Text.h"

namespace testsupport {

struct FramePixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // rows top first
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Empty (no pixels) when the file is missing, not a 24-bit BMP or short.
inline FramePixels ReadFrameBmpFile(const std::string& path) {
  FramePixels frame;
  std::string bytes;
  if (!platform::ReadWholeFile(platform::Utf8ToUtf16(path), bytes) || bytes.size() < 54) return frame;
  const auto u32 = [&](size_t at) {
    return uint32_t{static_cast<uint8_t>(bytes[at])} | uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8 |
           uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 16 |
           uint32_t{static_cast<uint8_t>(bytes[at + 3])} << 24;
  };
  const uint32_t offset = u32(10);
  const auto width = static_cast<int32_t>(u32(18));
  const auto height = static_cast<int32_t>(u32(22));
  const uint32_t bits = u32(28) & 0xFFFF;
  if (bits != 24 || width <= 0 || height <= 0 || width > 8192 || height > 8192) return frame;
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  if (bytes.size() < offset + stride * static_cast<size_t>(height)) return frame;
  frame.width = width;
  frame.height = height;
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = offset + static_cast<size_t>(height - 1 - y) * stride;
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = row + static_cast<size_t>(x) * 3;
      frame.pixels.push_back(uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 16 |
                             uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8 |
                             static_cast<uint8_t>(bytes[at]));
    }
  }
  return frame;
}

// How many pixels of rows [top, bottom) have colour.
inline size_t CountColour(const FramePixels& frame, uint32_t colour, int32_t top = 0,
                          int32_t bottom = -1) {
  if (bottom < 0) bottom = frame.height;
  size_t count = 0;
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = 0; x < frame.width; ++x) count += frame.At(x, y) == colour;
  }
  return count;
}

// The commonest colour of rows [top, bottom).
inline uint32_t DominantColour(const FramePixels& frame, int32_t top = 0, int32_t bottom = -1) {
  if (bottom < 0) bottom = frame.height;
  std::map<uint32_t, size_t> counts;
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = 0; x < frame.width; ++x) ++counts[frame.At(x, y)];
  }
  uint32_t best = 0;
  size_t most = 0;
  for (const auto& [colour, n] : counts) {
    if (n > most) best = colour, most = n;
  }
  return best;
}

}  // namespace testsupport
