/*
 * Writes a 565 frame as an uncompressed 24-bit BMP. The whole file is built in memory: a 14-byte
 * file header, a 40-byte info header, then the padded pixel rows. The file is handed to one atomic
 * write.
 */
#include "shell/frame/FrameBmp.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/files/File.h"
#include "platform/Text.h"

namespace shell {
namespace {

// BMP header fields are little-endian, low byte first.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

bool WriteFrameBmp(const platform::fw::Frame565& frame, const std::string& path) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() < static_cast<size_t>(frame.width) * frame.height) {
    return false;
  }
  // Each row is padded to a multiple of four bytes: a width of 3 gives 9 bytes of pixels and 12 in
  // the row.
  const uint32_t rowBytes = (static_cast<uint32_t>(frame.width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(frame.height);
  std::vector<uint8_t> out;
  out.reserve(54 + imageBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + imageBytes);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(frame.width));
  Put32(out, static_cast<uint32_t>(frame.height));  // bottom-up rows
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, imageBytes);
  Put32(out, 3780);
  Put32(out, 3780);
  Put32(out, 0);
  Put32(out, 0);
  for (int32_t y = frame.height - 1; y >= 0; --y) {
    const uint16_t* row = frame.pixels.data() + static_cast<size_t>(y) * frame.width;
    for (int32_t x = 0; x < frame.width; ++x) {
      const uint16_t p = row[x];
      // Each channel is stretched to 0–255: a 5-bit 31 becomes 255, and 16 becomes 4080 / 31 =
      // 131.
      const uint8_t r = static_cast<uint8_t>(((p >> 11) & 0x1F) * 255 / 31);
      const uint8_t g = static_cast<uint8_t>(((p >> 5) & 0x3F) * 255 / 63);
      const uint8_t b = static_cast<uint8_t>((p & 0x1F) * 255 / 31);
      // BMP stores each pixel as blue, green, red.
      out.push_back(b);
      out.push_back(g);
      out.push_back(r);
    }
    for (uint32_t pad = static_cast<uint32_t>(frame.width) * 3; pad < rowBytes; ++pad) {
      out.push_back(0);
    }
  }
  return platform::WriteFileAtomically(
      platform::Utf8ToUtf16(path),
      std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
}

}  // namespace shell
