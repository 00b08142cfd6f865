/*
 * Turns frames into rows of 0xRRGGBB pixels, top row first: a 24-bit BMP read from disk, or the
 * intro GIF drawn the way the shell draws it onto a 565 surface. DominantColour and ChangedShare
 * then compare frames in that common form.
 */
#include "tests/support/OrtnavFrames.h"

#include <map>

#include "platform/File.h"
#include "platform/Text.h"
#include "platform/gdi/Dc.h"
#include "shell/base/GifImage.h"
#include "shell/base/StartupStatus.h"

namespace testsupport {

namespace {
// Pixel data is taken to start right after this fixed 54-byte header; the header's own offset
// field is not read.
constexpr size_t kBmpHeaderBytes = 54;
}  // namespace

std::vector<uint32_t> ReadFrameFile(const std::string& path, int32_t width, int32_t height) {
  std::string bytes;
  if (!platform::ReadWholeFile(platform::Utf8ToUtf16(path), bytes)) return {};
  // Rows are padded to a multiple of 4 bytes: width 237 gives 711 bytes, rounded up to 712.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  // A file too short for the whole grid yields an empty vector, the same as a file that could not
  // be read.
  if (bytes.size() < kBmpHeaderBytes + stride * height) return {};
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    // BMP rows are stored bottom-up, so y = 0 reads the last row in the file.
    const size_t row = kBmpHeaderBytes + static_cast<size_t>(height - 1 - y) * stride;
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = row + static_cast<size_t>(x) * 3;
      // Bytes are stored blue, green, red and are packed here as 0xRRGGBB.
      pixels.push_back(uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 16 |
                       uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 8 |
                       static_cast<uint8_t>(bytes[at]));
    }
  }
  return pixels;
}

std::vector<uint32_t> IntroAsShown(const std::string& programFolder, int32_t width,
                                   int32_t height) {
  auto picture = shellbase::LoadGifBitmap(platform::Utf8ToUtf16(programFolder + "/oa_intro.gif"));
  if (!picture) return {};
  platform::gdi::OwnedSurface surface(width, height);
  platform::gdi::Dc dc(surface.Surface());
  shellbase::DrawIntroPicture(dc, *picture, width, height);
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint16_t p = surface.PixelAt(x, y);
      // Each 565 field is scaled to 0..255 with integer division: red 31 gives 255, and red 16
      // gives 16*255/31 = 131.
      pixels.push_back(uint32_t(((p >> 11) & 0x1F) * 255 / 31) << 16 |
                       uint32_t(((p >> 5) & 0x3F) * 255 / 63) << 8 | (p & 0x1F) * 255 / 31);
    }
  }
  return pixels;
}

uint32_t DominantColour(const std::vector<uint32_t>& pixels) {
  std::map<uint32_t, size_t> counts;
  for (uint32_t p : pixels) ++counts[p];
  uint32_t best = 0;
  size_t most = 0;
  for (const auto& [colour, n] : counts) {
    // Colours are visited in ascending order and only a strictly larger count wins, so a tie goes
    // to the smaller colour; an empty frame gives 0.
    if (n > most) best = colour, most = n;
  }
  return best;
}

double ChangedShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  // Frames of different sizes, or two empty ones, count as wholly changed.
  if (a.size() != b.size() || a.empty()) return 1.0;
  size_t changed = 0;
  for (size_t i = 0; i < a.size(); ++i) changed += a[i] != b[i];
  return static_cast<double>(changed) / static_cast<double>(a.size());
}

}  // namespace testsupport
