/*
 * A box goes through one cycle: Keep copies what lies under its rectangle (clipped to the plane),
 * Drawn copies the box as drawn, and Restore writes the saved pixels back only while the rectangle
 * still holds exactly the box's pixels. If the picture was redrawn in between, that comparison
 * fails and nothing is written.
 */
#include "platform/gdi/CoveredArea.h"

#include <algorithm>
#include <cstddef>

namespace platform::gdi {
namespace {

Rect Inside(const PixelPlane& plane, const Rect& rect) {
  return Intersect(rect, Rect{0, 0, plane.width, plane.height});
}

// The rectangle's pixels row after row.
std::vector<uint16_t> Copy(const PixelPlane& plane, const Rect& r) {
  std::vector<uint16_t> out;
  out.reserve(static_cast<size_t>(r.Width()) * static_cast<size_t>(r.Height()));
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const uint16_t* row = plane.pixels + static_cast<ptrdiff_t>(y) * plane.stride;
    out.insert(out.end(), row + r.left, row + r.right);
  }
  return out;
}

}  // namespace

Rect CoveredArea::Restore(const PixelPlane& plane) {
  const Rect r = m_rect;
  m_rect = Rect{};
  // The rectangle must lie wholly inside the current plane; if the plane shrank since Keep,
  // nothing is given back.
  const bool fits = !r.IsEmpty() && plane.pixels != nullptr && Inside(plane, r) == r;
  // A single changed pixel in the area cancels the restore.
  const bool shown = fits && m_under.size() == m_box.size() && Copy(plane, r) == m_box;
  if (!shown) return Rect{};
  const uint16_t* from = m_under.data();
  for (int32_t y = r.top; y < r.bottom; ++y, from += r.Width()) {
    std::copy(from, from + r.Width(), plane.pixels + static_cast<ptrdiff_t>(y) * plane.stride + r.left);
  }
  return r;
}

void CoveredArea::Keep(const PixelPlane& plane, const Rect& rect) {
  m_rect = plane.pixels != nullptr ? Inside(plane, rect) : Rect{};
  m_under = m_rect.IsEmpty() ? std::vector<uint16_t>{} : Copy(plane, m_rect);
  m_box.clear();
}

void CoveredArea::Drawn(const PixelPlane& plane) {
  m_box = m_rect.IsEmpty() || plane.pixels == nullptr ? std::vector<uint16_t>{} : Copy(plane, m_rect);
  // Restore relies on the two copies having the same size; a mismatch forgets the box.
  if (m_box.size() != m_under.size()) m_rect = Rect{};
}

}  // namespace platform::gdi
