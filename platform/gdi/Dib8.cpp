/*
 * Create empties the bitmap first, so a failed call leaves it empty. It then zeroes the indices
 * with a stride of the width rounded up to a multiple of 4 (5 gives 8).
 */
#include "platform/gdi/Dib8.h"

namespace platform::gdi {

bool Dib8::Create(int32_t width, int32_t height) {
  m_pixels.clear();
  m_width = m_height = m_stride = 0;
  if (width < 1 || height < 1 || width > kMaxDibSidePx || height > kMaxDibSidePx) return false;
  m_width = width;
  m_height = height;
  m_stride = (width + 3) & ~3;
  m_pixels.assign(static_cast<size_t>(m_stride) * height, 0);
  return true;
}

}  // namespace platform::gdi
