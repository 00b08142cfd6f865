// The display as a real window through SDL2: one window of the screen size whose contents are
// an RGB565 streaming texture. Present updates the texture (the whole of it or a rectangle) and
// shows it at once; ReadFrame reads the rendered picture back (screenshots, the smoke test).
// Resizing the window is a size change of the screen: the texture is made anew (black) and a
// redraw is requested. Closing the window is a Close event.
//
// Other threads wake the event wait with an SDL user event; the messages themselves stay in the
// display's own queue. SDL's event queue is one per process, so only one SdlDisplay may exist
// at a time. The window belongs to the thread that created it, which is the user-interface
// thread.
#pragma once

#include <deque>
#include <memory>

#include "platform/fw/display/Display.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace platform::fw {

// The virtual-key code of an SDL key code, or 0 for a key the program has no code for.
uint32_t VirtualKeyFromSdlKeycode(int32_t sdlKeycode);
// Whether the press that is the clicks-th of a run of quick clicks is a double click: every
// second one, as on the device (press, double click, press, double click ...).
bool IsDoubleClickPress(uint32_t clicks);

// Whether the environment leads to a window system: DISPLAY or WAYLAND_DISPLAY set, or an SDL
// video driver chosen by hand (SDL_VIDEODRIVER). Without one SDL may still find a console
// device and open a "window" nobody sees, so a program that needs a window asks first.
bool WindowSystemNamed();

class SdlDisplay final : public Display {
 public:
  // Null (and a debug-output line) when there is no video device, another SdlDisplay exists,
  // or the window, renderer or texture cannot be made.
  static std::unique_ptr<SdlDisplay> Create(const DisplayConfig& config);
  ~SdlDisplay() override;

  bool Present(const Canvas565& canvas, const PixelRect* rect) override;
  bool ReadFrame(Frame565& frame) override;

  // Pumps the window's events (keeping them for PollEvent) until the window system has shown
  // it, at most timeoutMs; true when it was shown. Reading pixels back needs a shown window.
  bool WaitUntilShown(uint32_t timeoutMs);

  void Minimise() override;
  void Raise() override;

 protected:
  bool PollInput(DisplayEvent& event) override;
  void WaitForInput(uint32_t timeoutMs) override;
  void CaptureChanged(bool captured) override;

 private:
  explicit SdlDisplay(const DisplayConfig& config);
  bool Open(const DisplayConfig& config);
  bool MakeTexture();
  // Turns an SDL event into the display's event; false when it yields none.
  bool Translate(const SDL_Event& sdlEvent, DisplayEvent& event);

  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  uint32_t m_wakeEventType = 0;
  bool m_videoInitialised = false;
  bool m_shown = false;
  std::deque<DisplayEvent> m_pending;  // translated while waiting, not yet taken
};

}  // namespace platform::fw
