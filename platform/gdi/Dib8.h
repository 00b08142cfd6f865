// An 8-bit device-independent bitmap: palette indices, rows top first, each row padded to a
// multiple of 4 bytes, and a palette of up to 256 entries in the platform's (blue, green, red,
// reserved) order. The GIF loader builds these; the blits below draw them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::gdi {

struct PaletteEntry {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t reserved = 0;
};

inline constexpr int32_t kMaxDibSidePx = 16384;

class Dib8 {
 public:
  // False (and empty) for a side outside 1..kMaxDibSidePx.
  bool Create(int32_t width, int32_t height);

  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  int32_t Stride() const { return m_stride; }  // bytes per row, a multiple of 4
  bool IsEmpty() const { return m_pixels.empty(); }
  uint8_t* Row(int32_t y) { return m_pixels.data() + static_cast<ptrdiff_t>(y) * m_stride; }
  const uint8_t* Row(int32_t y) const {
    return m_pixels.data() + static_cast<ptrdiff_t>(y) * m_stride;
  }
  std::array<PaletteEntry, 256>& Palette() { return m_palette; }
  const std::array<PaletteEntry, 256>& Palette() const { return m_palette; }
  int32_t ColorsUsed() const { return m_colorsUsed; }
  void SetColorsUsed(int32_t n) { m_colorsUsed = n; }

 private:
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_stride = 0;
  int32_t m_colorsUsed = 0;
  std::vector<uint8_t> m_pixels;
  std::array<PaletteEntry, 256> m_palette{};
};

}  // namespace platform::gdi
