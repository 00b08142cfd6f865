/*
 * Keeps a press flag and a capture flag: a press is tracked only inside the client area or under
 * capture, and moves and releases pass only during a tracked press.
 */
#include "platform/fw/PointerCapture.h"

namespace platform::fw {

bool PointerTracker::Accept(PointerAction action, int32_t x, int32_t y, int32_t widthPx,
                            int32_t heightPx) {
  const bool inside = x >= 0 && y >= 0 && x < widthPx && y < heightPx;
  switch (action) {
    case PointerAction::Down:
      m_pressed = inside || m_captured;
      return m_pressed;
    case PointerAction::Move:
      return m_pressed && (inside || m_captured);
    case PointerAction::Up: {
      const bool wasPressed = m_pressed;
      m_pressed = false;
      // The press ends even when its release is refused. If the user presses inside, slides out
      // without capture and lifts, the window gets neither the outside moves nor the release.
      return wasPressed && (inside || m_captured);
    }
  }
  return false;
}

}  // namespace platform::fw
