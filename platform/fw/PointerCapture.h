// Which pointer events reach the window. The device has a touch screen: the pointer moves only
// while pressed, so a move or release without a delivered press is not delivered. Outside the
// client area a press, and the moves and release of a press, reach the window only while it
// holds the capture; a release ends the press either way. The capture lasts until the window
// releases it.
#pragma once

#include <cstdint>

namespace platform::fw {

enum class PointerAction : uint8_t { Down, Move, Up };

class PointerTracker {
 public:
  // Whether the window receives this action at client point (x, y) of a widthPx x heightPx
  // client area; updates the press state.
  bool Accept(PointerAction action, int32_t x, int32_t y, int32_t widthPx, int32_t heightPx);

  void SetCapture() { m_captured = true; }
  void ReleaseCapture() { m_captured = false; }
  bool HasCapture() const { return m_captured; }
  bool IsPressed() const { return m_pressed; }

 private:
  bool m_pressed = false;
  bool m_captured = false;
};

}  // namespace platform::fw
