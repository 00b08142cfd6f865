// The plain values the device-context functions trade in: points, rectangles (right and bottom
// exclusive, as the platform's own), colours as 0x00BBGGRR and their RGB565 form.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace platform::gdi {

using ColorRef = uint32_t;  // 0x00BBGGRR

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};

struct Size {
  int32_t cx = 0;
  int32_t cy = 0;
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int32_t x, int32_t y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
  bool operator==(const Rect&) const = default;
};

inline Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.IsEmpty()) return Rect{};
  return r;
}

// The smallest rectangle holding both (an empty one adds nothing).
inline Rect Union(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

inline Rect Offset(const Rect& r, int32_t dx, int32_t dy) {
  return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

inline constexpr ColorRef Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16;
}
inline constexpr uint32_t RedOf(ColorRef c) { return c & 0xFF; }
inline constexpr uint32_t GreenOf(ColorRef c) { return (c >> 8) & 0xFF; }
inline constexpr uint32_t BlueOf(ColorRef c) { return (c >> 16) & 0xFF; }

inline constexpr uint16_t ToRgb565(ColorRef c) {
  return static_cast<uint16_t>((RedOf(c) >> 3) << 11 | (GreenOf(c) >> 2) << 5 | BlueOf(c) >> 3);
}

// The transparent colour of keyed blits: magenta.
inline constexpr ColorRef kKeyColor = 0xFF00FF;

}  // namespace platform::gdi
