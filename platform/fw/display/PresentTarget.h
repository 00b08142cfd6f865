// Where a finished picture goes: the display's one screen, or a window on it. The engine's
// screen context draws into its own back buffers and presents through one of these, so the
// same code serves a bare display (tools) and a window among others (the program), where only
// the window's visible part reaches the screen.
#pragma once

#include <cstdint>

namespace platform::fw {

struct Canvas565;
struct PixelRect;

class PresentTarget {
 public:
  virtual ~PresentTarget();

  // Shows the canvas (or the part in rect; target coordinates); see Display::Present.
  virtual bool Present(const Canvas565& canvas, const PixelRect* rect) = 0;
  // The target's size in pixels and the screen's density.
  virtual int32_t ScreenWidth() const = 0;
  virtual int32_t ScreenHeight() const = 0;
  virtual int32_t Dpi() const = 0;
  // Any thread: the target is to be painted again.
  virtual void RequestRedraw() = 0;
  // The pointer stays with the target while pressed outside it.
  virtual void SetCapture() = 0;
  virtual void ReleaseCapture() = 0;
  virtual bool HasCapture() const = 0;
};

}  // namespace platform::fw
