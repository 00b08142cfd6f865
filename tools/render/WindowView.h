// The render tool's window: the map of the render options shown on a display through the GPS
// level of the engine context (jGPSContext), dragged with the pointer and zoomed with keys, and
// following a GPS source when one is given.
//
//   render --window --folder DIR --map NAME --lat DEG --lon DEG [--scale N] [--size WxH]
//          [--night] [--ppm N] [--window-frames N]
//          [--gps DEVICE | --simulate LAT,LON,COURSE,SPEED | --replay FILE]
//          [[--from LAT,LON] --to LAT,LON [--via LAT,LON]... [--heading DEG]]
//
// The loop: a redraw request presents one frame (and shows it); pointer down, move and up drag
// the map; Up or '+' zooms in, Down or '-' zooms out; Escape or closing the window quits.
// --window-frames N quits after N presented frames (tests).
//
// GPS: --gps reads a receiver's NMEA from a serial device (a USB or Bluetooth serial link, or
// the pseudo-terminal nmea-feed prints), at the program's default 4800 bits per second (a
// pseudo-terminal ignores the speed); --simulate drives from a point at a course (degrees) and
// a speed (m/s), wandering gently; --replay plays a track file back (ReplayTrack.h). The map
// follows the position and turns with the course; dragging the map stops following, Return
// starts it again.
//
// Route: --to with a GPS source guides to the finish along the drawn route, as the program
// does: the next manoeuvre's arrow moves on as the car passes each one, and the guidance plans
// anew when the car leaves the route. The route starts at --from when given, else where the car
// is: the simulated drive's start (its course the start's heading), planned when the window
// opens, or the first position of a receiver or a track, planned by the guidance. The simulated
// drive then drives the planned route at its speed instead of wandering, and stands at the
// finish.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/render/FrameRenderer.h"

class jGPSContext;

namespace platform::fw {
class Display;
struct DisplayConfig;
struct DisplayEvent;
}  // namespace platform::fw

namespace render {

// The port number the window gives a --gps device in the port table.
inline constexpr int kWindowGpsPort = 99;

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

  jGPSContext* Context() const { return m_context.get(); }
  uint32_t FramesPresented() const { return m_frames; }

 private:
  void PresentFrame();
  void Zoom(bool in);
  // Starts the options' GPS source, if any, and follows it; false with a reason.
  bool StartGps(const RenderOptions& options, std::string& error);

  platform::fw::Display& m_display;
  std::unique_ptr<jGPSContext> m_context;
  uint32_t m_frames = 0;
  bool m_pointerDown = false;
};

// The whole --window mode: a real window of the options' size; exit status.
int RunWindow(const RenderOptions& options);

}  // namespace render
