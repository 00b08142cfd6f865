/*
 * Reads back what a headless run leaves and measures it, all as flat vectors of 0xRRGGBB pixels
 * with rows top first. Frame files come through the bitmap reader, and the intro GIF is drawn onto
 * a 16-bit surface and widened to 8 bits per channel. The remaining helpers compare or probe such
 * vectors: the most common colour, the share of pixels that changed, and a count of panel-green
 * pixels in the top-right box.
 */
#include "tests/support/images/OrtnavFrames.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/files/File.h"
#include "platform/Text.h"
#include "platform/gdi/Dc.h"
#include "host/GifImage.h"
#include "host/StartupStatus.h"
#include "tests/support/images/FrameBmpFile.h"

namespace testsupport {

std::vector<uint32_t> ReadFrameFile(const std::string& path, int32_t width, int32_t height) {
  FramePixels frame = ReadFrameBmpFile(path);
  // A file of another size yields no pixels at all, so callers see it as a read failure.
  if (frame.width != width || frame.height != height) return {};
  return std::move(frame.pixels);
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
      // Each channel is scaled to 0..255 and rounded down. For example, red 16 gives 16*255/31 =
      // 131, and green 32 gives 129.
      pixels.push_back(uint32_t(((p >> 11) & 0x1F) * 255 / 31) << 16 |
                       uint32_t(((p >> 5) & 0x3F) * 255 / 63) << 8 | (p & 0x1F) * 255 / 31);
    }
  }
  return pixels;
}

uint32_t DominantColour(const std::vector<uint32_t>& pixels) {
  // One row of every pixel: the frame reader's count serves.
  const FramePixels row{static_cast<int32_t>(pixels.size()), pixels.empty() ? 0 : 1, pixels};
  return DominantColour(row);
}

double ChangedShare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  // Pictures of different sizes, or two empty ones, count as wholly changed.
  if (a.size() != b.size() || a.empty()) return 1.0;
  size_t changed = 0;
  for (size_t i = 0; i < a.size(); ++i) changed += a[i] != b[i];
  return static_cast<double>(changed) / static_cast<double>(a.size());
}

int PanelSketchPixels(const std::vector<uint32_t>& frame, int32_t width, int32_t height) {
  constexpr int kSlack = 8;
  constexpr double kBoxUnits = 48.0, kUnitsAcross = 180.0;
  if (width <= 0 || height <= 0 || frame.size() != static_cast<size_t>(width) * height) return 0;
  // For a 240 x 320 frame, this is 48*240/180 = 64, so the top-right 64 x 64 pixels are checked.
  const auto box = static_cast<int32_t>(kBoxUnits * std::min(width, height) / kUnitsAcross);
  int count = 0;
  for (int32_t y = 0; y < box; ++y) {
    for (int32_t x = width - box; x < width; ++x) {
      const uint32_t p = frame[static_cast<size_t>(y) * width + x];
      const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF),
                b = static_cast<int>(p & 0xFF);
      // The pixel counts when red and blue are at most 8 and green is within 120..136, which
      // covers 128 after rounding.
      count += r <= kSlack && b <= kSlack && std::abs(g - 128) <= kSlack;
    }
  }
  return count;
}

}  // namespace testsupport
