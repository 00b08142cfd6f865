// What a passing box (a status line over the map) covered, so the next box first gives it back:
// a narrower "Closing program..." must not leave the edges of a wider "Closing connection..."
// beside it. The picture may have been drawn anew since (then the box is gone already and
// nothing is given back): the box's own pixels, kept when it was drawn, tell.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace platform::gdi {

// A 16-bit picture as the caller holds it: rows top first, stride pixels apart.
struct PixelPlane {
  uint16_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

class CoveredArea {
 public:
  // Gives back what the last box covered when the picture still shows that box, and returns
  // the rectangle given back (empty when nothing was). The box is forgotten either way.
  Rect Restore(const PixelPlane& plane);
  // Before a box is drawn over rect: keeps what lies there.
  void Keep(const PixelPlane& plane, const Rect& rect);
  // After it is drawn: keeps the box's own pixels.
  void Drawn(const PixelPlane& plane);

 private:
  Rect m_rect;
  std::vector<uint16_t> m_under;
  std::vector<uint16_t> m_box;
};

}  // namespace platform::gdi
