// Choosing a texture format, size and mip count the device supports. The format table holds a
// default entry and 26 formats, each described by its type (0 colour, 1 palette, 4 depth and
// stencil), bits per pixel and five channel widths (an unused first channel, then alpha, red,
// green and blue; stencil and depth for depth formats), whether it may be chosen as the closest
// match and whether it is tried at all.
#pragma once

#include <cstdint>

#include "relief3d/device/SoftDevice.h"
#include "relief3d/device/SoftSurface.h"

namespace relief3d {

struct TextureFormatInfo {
  uint32_t format;
  uint32_t type;
  uint32_t bitsPerPixel;
  uint32_t channels[5];
  uint32_t candidate;
  uint32_t check;
};
static_assert(sizeof(TextureFormatInfo) == 40);

constexpr int kTextureFormatCount = 27;
constexpr int32_t kSizeNotGiven = -1;
constexpr int32_t kAllLevels = -1;
constexpr uint32_t kUsageNotGiven = 0xFFFFFFFF;
constexpr uint32_t kAllowedTextureUsage = 0xB9;
constexpr uint32_t kDefaultTextureSide = 256;
constexpr uint32_t kScoreNever = 0xFFFFFFFF;

extern const TextureFormatInfo kTextureFormats[kTextureFormatCount];

// The entry of a format id, or the default entry.
const TextureFormatInfo& FindTextureFormat(uint32_t format);
// Lower is closer; kScoreNever for a format that may not stand in for the wanted one.
uint32_t ScoreTextureFormat(const TextureFormatInfo& wanted, const TextureFormatInfo& candidate);

// Adjusts width, height (kSizeNotGiven when absent), levels (kAllLevels or fewer) and format
// (a null format asks for none in particular) to what the device supports. 0, or
// device::kErrInvalidCall for a bad call, device::kErrNotAvailable when no format fits.
device::Result CheckTextureRequirements(device::SoftDevice* device, int32_t* width,
                                        int32_t* height, int32_t* levels, uint32_t usage,
                                        uint32_t* format, uint32_t pool);
// CheckTextureRequirements, then the texture; 0 or the failure.
device::Result CreateTextureChecked(device::SoftDevice* device, int32_t width, int32_t height,
                                    int32_t levels, uint32_t usage, uint32_t format,
                                    uint32_t pool, device::SoftTexture** texture);

}  // namespace relief3d
