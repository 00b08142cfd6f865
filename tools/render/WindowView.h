// The render tool's window: the map of the render options shown on a display through the screen
// context (jMapViewContext), dragged with the pointer and zoomed with keys.
//
//   render --window --folder DIR --map NAME --lat DEG --lon DEG [--scale N] [--size WxH]
//          [--night] [--ppm N] [--window-frames N]
//
// The loop: a redraw request presents one frame (and shows it); pointer down, move and up drag
// the map; Up or '+' zooms in, Down or '-' zooms out; Escape or closing the window quits.
// --window-frames N quits after N presented frames (tests).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/render/FrameRenderer.h"

class jMapViewContext;

namespace platform::fw {
class Display;
struct DisplayConfig;
struct DisplayEvent;
}  // namespace platform::fw

namespace render {

// The display's size and density for the options: --size, with --ppm as the density when given
// (else the handheld family's density for that size).
platform::fw::DisplayConfig WindowDisplayConfig(const RenderOptions& options);

class WindowView {
 public:
  explicit WindowView(platform::fw::Display& display);
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // Makes the screen context over the display (the program folder becomes the program's
  // folder) and opens the map as the current one at the options' view; false with a reason.
  bool Open(const RenderOptions& options, std::string& error);
  // Handles one event; false when the loop is to end.
  bool Handle(const platform::fw::DisplayEvent& event);
  // Takes events until the view quits, the display gives no event for timeoutMs, or maxFrames
  // frames (0: no limit) were presented; with a limit each frame requests the next. The frames
  // presented in all.
  uint32_t Run(uint32_t maxFrames, uint32_t timeoutMs);

  jMapViewContext* Context() const { return m_context.get(); }
  uint32_t FramesPresented() const { return m_frames; }

 private:
  void PresentFrame();
  void Zoom(bool in);

  platform::fw::Display& m_display;
  std::unique_ptr<jMapViewContext> m_context;
  uint32_t m_frames = 0;
  bool m_pointerDown = false;
};

// The whole --window mode: a real window of the options' size; exit status.
int RunWindow(const RenderOptions& options);

}  // namespace render
