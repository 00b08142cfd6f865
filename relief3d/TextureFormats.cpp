/*
 * Picks a texture format by asking the device's adapter which table entries it accepts and scoring
 * each against the wanted entry. It then shapes the requested size to the device's caps and
 * derives a mip count. CreateTextureChecked runs that check and passes the adjusted values to the
 * device. Once the adapter is obtained, it is released on every path.
 */
#include "relief3d/TextureFormats.h"

#include <algorithm>

#include "relief3d/device/SoftAdapter.h"

namespace relief3d {

const TextureFormatInfo kTextureFormats[kTextureFormatCount] = {
    {0, 0, 32, {0, 8, 8, 8, 8}, 0, 0},  {1, 0, 24, {0, 0, 8, 8, 8}, 0, 1},
    {2, 0, 32, {0, 8, 8, 8, 8}, 1, 1},  {3, 0, 32, {0, 0, 8, 8, 8}, 1, 1},
    {4, 0, 16, {0, 0, 5, 6, 5}, 1, 1},  {5, 0, 16, {0, 0, 5, 5, 5}, 1, 1},
    {11, 1, 16, {0, 8, 8, 8, 8}, 1, 1}, {12, 1, 8, {0, 8, 8, 8, 8}, 1, 1},
    {6, 0, 16, {0, 1, 5, 5, 5}, 1, 1},  {7, 0, 16, {0, 4, 4, 4, 4}, 1, 1},
    {8, 0, 8, {0, 0, 3, 3, 2}, 1, 1},   {13, 0, 8, {0, 8, 0, 0, 0}, 1, 1},
    {9, 0, 16, {0, 8, 3, 3, 2}, 1, 1},  {10, 0, 16, {0, 0, 4, 4, 4}, 1, 1},
    {14, 0, 16, {0, 0, 8, 8, 8}, 0, 1}, {15, 0, 16, {0, 0, 8, 8, 8}, 0, 1},
    {16, 0, 16, {0, 1, 5, 6, 5}, 0, 1}, {17, 0, 16, {0, 4, 5, 6, 5}, 0, 1},
    {18, 0, 16, {0, 4, 5, 6, 5}, 0, 1}, {19, 0, 16, {0, 3, 5, 6, 5}, 0, 1},
    {20, 0, 16, {0, 3, 5, 6, 5}, 0, 1}, {21, 4, 32, {0, 0, 0, 0, 32}, 1, 1},
    {22, 4, 16, {0, 0, 0, 1, 15}, 1, 1}, {23, 4, 32, {0, 0, 0, 8, 24}, 1, 1},
    {24, 4, 16, {0, 0, 0, 0, 16}, 1, 1}, {25, 4, 32, {0, 0, 0, 0, 24}, 1, 1},
    {26, 4, 32, {0, 0, 0, 4, 24}, 1, 1},
};

namespace {

// A channel the candidate lacks outweighs any narrowing, and narrowing outweighs widening. Each
// bit narrower costs 65536, each bit wider costs 1, and a channel added where the wanted format
// has none costs 256.
constexpr uint32_t kWiderWhenWantedLacks = 256;
constexpr uint32_t kNarrowerFactor = 65536;
constexpr uint32_t kCandidateLacks = 16777216;
// Formats 16 to 20 get sides in whole blocks of 4 pixels.
constexpr uint32_t kBlockFormatsFirst = 16, kBlockFormatsLast = 20, kBlockSide = 4;
constexpr uint32_t kTypeColour = 0, kTypePalette = 1, kTypeOther = 2;

bool PowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

uint32_t NextPowerOfTwo(uint32_t v) {
  uint32_t p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

// The side as given: kSizeNotGiven and 0 read as absent and 1.
uint32_t Side(int32_t v) { return v <= 0 ? 1u : static_cast<uint32_t>(v); }

}  // namespace

const TextureFormatInfo& FindTextureFormat(uint32_t format) {
  for (const TextureFormatInfo& e : kTextureFormats) {
    if (e.format == format) return e;
  }
  // Unknown ids get the first entry, whose candidate and check are both 0, so it is never chosen
  // itself.
  return kTextureFormats[0];
}

uint32_t ScoreTextureFormat(const TextureFormatInfo& wanted, const TextureFormatInfo& candidate) {
  if (candidate.candidate == 0) return kScoreNever;
  // A candidate must share the wanted type, except that a colour format may stand in for a colour,
  // palette or kTypeOther wanted format, so depth formats match only depth formats.
  if (candidate.type != wanted.type &&
      !(candidate.type == kTypeColour &&
        (wanted.type == kTypeColour || wanted.type == kTypePalette || wanted.type == kTypeOther))) {
    return kScoreNever;
  }
  uint32_t score = 0;
  for (int i = 0; i < 5; ++i) {
    const uint32_t w = wanted.channels[i];
    const uint32_t c = candidate.channels[i];
    if (c > w) {
      // Wanting {0,0,5,6,5} from {0,8,8,8,8} costs 256 for the added alpha plus 3+2+3, giving 264.
      // Wanting {0,8,8,8,8} from {0,4,4,4,4} costs 4 × 4 × 65536 = 1048576, and from {0,0,8,8,8}
      // it costs 16777216 for the missing alpha.
      score += w == 0 ? kWiderWhenWantedLacks : c - w;
    } else if (c < w) {
      score += c == 0 ? kCandidateLacks : (w - c) * kNarrowerFactor;
    }
  }
  return score;
}

device::Result CheckTextureRequirements(device::SoftDevice* device, int32_t* width,
                                        int32_t* height, int32_t* levels, uint32_t usage,
                                        uint32_t* format, uint32_t pool) {
  if (device == nullptr) return device::kErrInvalidCall;
  if (usage == kUsageNotGiven) usage = 0;
  if ((usage & ~kAllowedTextureUsage) != 0 || pool > device::kPoolManaged) {
    return device::kErrInvalidCall;
  }
  device::SoftAdapter* adapter = nullptr;
  device::Result r = device->GetDirect3D(&adapter);
  if (device::Failed(r)) return r;
  device::DeviceCaps caps;
  device::DisplayMode mode;
  device::CreationParameters creation;
  r = device->GetDeviceCaps(&caps);
  if (!device::Failed(r)) r = device->GetDisplayMode(&mode);
  if (!device::Failed(r)) r = device->GetCreationParameters(&creation);
  if (device::Failed(r)) {
    adapter->Release();
    return r;
  }

  const uint32_t wantedId = format != nullptr ? *format : 0;
  const TextureFormatInfo& wanted = FindTextureFormat(wantedId);
  const TextureFormatInfo* chosen = nullptr;
  uint32_t bestScore = kScoreNever;
  for (const TextureFormatInfo& e : kTextureFormats) {
    if (e.check == 0) continue;
    if (device::Failed(adapter->CheckDeviceFormat(creation.adapterOrdinal, creation.deviceType,
                                                  mode.format, usage,
                                                  device::kResourceTexture, e.format))) {
      continue;
    }
    // An accepted entry whose id is the wanted one ends the search at once, whatever the scores of
    // earlier entries.
    if (e.format == wantedId) {
      chosen = &e;
      break;
    }
    if (e.candidate == 0) continue;
    const uint32_t score = ScoreTextureFormat(wanted, e);
    if (score == kScoreNever) continue;
    // The lower score wins. A tie goes to fewer bits per pixel, and among equal bits the earlier
    // table entry stays.
    if (chosen == nullptr || score < bestScore ||
        (score == bestScore && e.bitsPerPixel < chosen->bitsPerPixel)) {
      chosen = &e;
      bestScore = score;
    }
  }
  adapter->Release();
  if (chosen == nullptr) return device::kErrNotAvailable;

  const int32_t givenW = width != nullptr ? *width : kSizeNotGiven;
  const int32_t givenH = height != nullptr ? *height : kSizeNotGiven;
  uint32_t w, h;
  // A missing side copies the given one, so a height of 100 alone gives 100 x 100. With neither
  // side given, the texture is 256 square.
  if (givenW == kSizeNotGiven && givenH == kSizeNotGiven) {
    w = h = kDefaultTextureSide;
  } else if (givenW == kSizeNotGiven) {
    w = h = Side(givenH);
  } else if (givenH == kSizeNotGiven) {
    w = h = Side(givenW);
  } else {
    w = Side(givenW);
    h = Side(givenH);
  }
  if (caps.maxTextureWidth != 0) w = std::min(w, caps.maxTextureWidth);
  if (caps.maxTextureHeight != 0) h = std::min(h, caps.maxTextureHeight);
  uint32_t ratio = caps.maxTextureAspectRatio;
  if ((caps.textureCaps & device::kTexCapsSquareOnly) != 0) ratio = 1;
  // Each side is held to ratio times the other, width first: ratio 2 with 1024 x 64 gives 128 x
  // 64. A square-only device uses ratio 1.
  if (ratio != 0) {
    w = static_cast<uint32_t>(std::min<uint64_t>(w, uint64_t{ratio} * h));
    h = static_cast<uint32_t>(std::min<uint64_t>(h, uint64_t{ratio} * w));
  }
  // Sides are rounded up, so 100 x 60 becomes 128 x 64.
  if ((caps.textureCaps & device::kTexCapsPow2) != 0) {
    w = NextPowerOfTwo(w);
    h = NextPowerOfTwo(h);
  }
  if (chosen->format >= kBlockFormatsFirst && chosen->format <= kBlockFormatsLast) {
    w = (w + kBlockSide - 1) / kBlockSide * kBlockSide;
    h = (h + kBlockSide - 1) / kBlockSide * kBlockSide;
  }
  // Mipmaps need the caps bit and power-of-two sides; otherwise there is one level whatever was
  // asked. For 256 x 64 the loop counts 256 down to 2, giving 9 levels. A positive request then
  // caps that, while kAllLevels keeps all 9.
  int32_t mipLevels = 1;
  if ((caps.textureCaps & device::kTexCapsMipmap) != 0 && PowerOfTwo(w) && PowerOfTwo(h)) {
    mipLevels = 1;
    for (uint32_t side = std::max(w, h); side > 1; side /= 2) ++mipLevels;
    if (levels != nullptr && *levels > 0) mipLevels = std::min(mipLevels, *levels);
  }
  // Sides stay within the device's limits, so they fit the signed outputs.
  if (width != nullptr) *width = static_cast<int32_t>(std::min<uint32_t>(w, INT32_MAX));
  if (height != nullptr) *height = static_cast<int32_t>(std::min<uint32_t>(h, INT32_MAX));
  if (levels != nullptr) *levels = mipLevels;
  if (format != nullptr) *format = chosen->format;
  return device::kOk;
}

device::Result CreateTextureChecked(device::SoftDevice* device, int32_t width, int32_t height,
                                    int32_t levels, uint32_t usage, uint32_t format,
                                    uint32_t pool, device::SoftTexture** texture) {
  if (device == nullptr || texture == nullptr) return device::kErrInvalidCall;
  if (usage == kUsageNotGiven) usage = 0;
  const device::Result r =
      CheckTextureRequirements(device, &width, &height, &levels, usage, &format, pool);
  if (r != device::kOk) return r;
  const device::Result created =
      device->CreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                            static_cast<uint32_t>(levels), usage, format, pool, texture);
  // Any non-failing result of the create call is reported as kOk.
  return device::Failed(created) ? created : device::kOk;
}

}  // namespace relief3d
