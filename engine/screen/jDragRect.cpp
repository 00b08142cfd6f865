/*
 * Keeps the band's two corners and whether its inverted outline is on the canvas; because
 * inverting twice erases, Follow and End first invert the old outline when one is drawn.
 */
#include "engine/screen/jDragRect.h"

#include <algorithm>

#include "engine/screen/jScreenRaster.h"
#include "platform/fw/display/Display.h"

// A negative minimum is raised to 0.
jDragRect::jDragRect(platform::fw::PresentTarget* window, int32_t minSizePx)
    : m_window(window), m_minSize(std::max(0, minSizePx)) {}

void jDragRect::Start(int32_t x, int32_t y) {
  m_start = {x, y};
  m_current = m_start;
  m_active = true;
  m_drawn = false;
}

void jDragRect::Follow(GraphicsCanvas* canvas, int32_t x, int32_t y, const jBox& client) {
  if (!m_active) return;
  if (m_window != nullptr && !m_window->HasCapture()) m_window->SetCapture();
  if (m_drawn) InvertRectOutline(canvas, Rect());
  // Ordering the client edges first keeps clamp's lower bound at or below its upper one, even when
  // client comes with swapped corners.
  const int32_t left = std::min(client.left, client.right);
  const int32_t right = std::max(client.left, client.right);
  const int32_t top = std::min(client.top, client.bottom);
  const int32_t bottom = std::max(client.top, client.bottom);
  m_current = {std::clamp(x, left, right), std::clamp(y, top, bottom)};
  InvertRectOutline(canvas, Rect());
  m_drawn = true;
}

bool jDragRect::End(GraphicsCanvas* canvas, jBox& rect) {
  if (!m_active) return false;
  if (m_window != nullptr && m_window->HasCapture()) m_window->ReleaseCapture();
  if (m_drawn) InvertRectOutline(canvas, Rect());
  m_drawn = false;
  m_active = false;
  rect = Rect();
  // Widened to 64 bits so the difference cannot overflow.
  const int64_t width = int64_t{rect.right} - rect.left;
  const int64_t height = int64_t{rect.bottom} - rect.top;
  // With minimum 8, a 9-by-20 drag gives true and an 8-by-20 one false.
  return width > m_minSize && height > m_minSize;
}

void jDragRect::Draw(GraphicsCanvas* canvas) const {
  if (m_active && m_drawn) InvertRectOutline(canvas, Rect());
}

jBox jDragRect::Rect() const {
  return jBox{std::min(m_start.x, m_current.x), std::min(m_start.y, m_current.y),
              std::max(m_start.x, m_current.x), std::max(m_start.y, m_current.y)};
}
