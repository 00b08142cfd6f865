// The rubber band: the rectangle the user drags out on the map while dragging the map is
// switched off, to zoom into it. It is drawn with the inverting pen into the canvas that mirrors
// the window, so drawing it again erases it; the owner shows the canvas afterwards.
//
// Start puts both corners at the pointer and makes the band active. Follow captures the
// pointer, erases the rectangle at its old place and draws it at the new one, the moving corner
// kept inside the window's client area. End releases the capture and erases the rectangle; it
// yields the rectangle only when both sides are longer than the minimum size, so a tap is not
// taken for a zoom.
//
// Whoever repaints the window while the band is active draws it again (Draw) after the new
// frame, so the next Follow erases what is really there.
#pragma once

#include <cstdint>

#include "engine/core/jTypes.h"

struct GraphicsCanvas;

namespace platform::fw {
class PresentTarget;
}

// Sides of this many pixels or fewer do not make a rectangle.
inline constexpr int32_t kDragRectMinSizePx = 8;

class jDragRect {
 public:
  // window may be null (no pointer capture).
  explicit jDragRect(platform::fw::PresentTarget* window, int32_t minSizePx = kDragRectMinSizePx);
  jDragRect(const jDragRect&) = delete;
  jDragRect& operator=(const jDragRect&) = delete;

  void Start(int32_t x, int32_t y);
  // Moves the free corner to (x, y) clamped to client; canvas may be null (nothing drawn).
  void Follow(GraphicsCanvas* canvas, int32_t x, int32_t y, const jBox& client);
  // Ends the band; true with the rectangle (left <= right, top <= bottom) when both sides are
  // longer than the minimum size.
  bool End(GraphicsCanvas* canvas, jBox& rect);
  // Inverts the rectangle where it stands (nothing while inactive).
  void Draw(GraphicsCanvas* canvas) const;

  bool Active() const { return m_active; }
  jPoint StartCorner() const { return m_start; }
  jPoint CurrentCorner() const { return m_current; }
  int32_t MinSize() const { return m_minSize; }

 private:
  jBox Rect() const;

  platform::fw::PresentTarget* m_window;
  jPoint m_start;
  jPoint m_current;
  bool m_active = false;
  bool m_drawn = false;  // the rectangle is on the canvas now
  int32_t m_minSize;
};
