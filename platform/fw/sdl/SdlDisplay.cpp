/*
 * Shows the display in an SDL window. Create allows one instance per process, and Open brings up
 * SDL video, the window, a renderer (with a software fallback) and a streaming RGB565 texture the
 * size of the screen. Open also registers a custom event type that the message queue's wake
 * handler pushes, so SDL's event wait returns for posted messages too. Present writes the clipped
 * canvas area into the texture and renders the whole texture; ReadFrame renders it again and reads
 * it back. Translate turns SDL events into DisplayEvents and keeps screen size, texture, minimised
 * and shown state current; events caught while waiting go to m_pending, which PollInput empties
 * first.
 */
#include "platform/fw/sdl/SdlDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/DebugOutput.h"
#include "platform/ShellServices.h"
#include "platform/SoundFile.h"
#include "platform/Text.h"
#include "platform/fw/Messages.h"
#include "platform/fw/VirtualKeys.h"
#include "platform/fw/sdl/Sound.h"

namespace platform::fw {
namespace {

// Set by Create and cleared by the destructor; it is the one-window-per-process rule.
std::atomic<bool> g_displayExists{false};

void ReportSdlFailure(const char* what) {
  platform::DebugOutput(std::string("SdlDisplay: ") + what + ": " + SDL_GetError());
}

}  // namespace

// A variable set to an empty string counts as unset; any one non-empty variable is enough.
bool WindowSystemNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

// Letters, digits, F1..F12 and keypad 1..9 map by offset within their range, so SDLK_c gives
// kVkA+2. 0 means the key has no mapping, and Translate drops such keys.
uint32_t VirtualKeyFromSdlKeycode(int32_t sdlKeycode) {
  const SDL_Keycode k = sdlKeycode;
  if (k >= SDLK_a && k <= SDLK_z) return kVkA + static_cast<uint32_t>(k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return kVk0 + static_cast<uint32_t>(k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return kVkF1 + static_cast<uint32_t>(k - SDLK_F1);
  // Keypad 1..9 stand for the device's application keys, so the default key assignments work
  // on a PC keyboard.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return kVkApp1 + static_cast<uint32_t>(k - SDLK_KP_1);
  switch (k) {
    case SDLK_KP_0: return kVkNumpad0;
    case SDLK_BACKSPACE: return kVkBack;
    case SDLK_TAB: return kVkTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_RETURN2: return kVkReturn;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kVkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kVkControl;
    case SDLK_LALT:
    case SDLK_RALT: return kVkMenu;
    case SDLK_ESCAPE: return kVkEscape;
    case SDLK_SPACE: return kVkSpace;
    case SDLK_PLUS:
    case SDLK_EQUALS: return kVkOemPlus;
    case SDLK_MINUS: return kVkOemMinus;
    case SDLK_KP_PLUS: return kVkAdd;
    case SDLK_KP_MINUS: return kVkSubtract;
    case SDLK_PAGEUP: return kVkPrior;
    case SDLK_PAGEDOWN: return kVkNext;
    case SDLK_END: return kVkEnd;
    case SDLK_HOME: return kVkHome;
    case SDLK_LEFT: return kVkLeft;
    case SDLK_UP: return kVkUp;
    case SDLK_RIGHT: return kVkRight;
    case SDLK_DOWN: return kVkDown;
    case SDLK_INSERT: return kVkInsert;
    case SDLK_DELETE: return kVkDelete;
    default: return 0;
  }
}

std::unique_ptr<SdlDisplay> SdlDisplay::Create(const DisplayConfig& config) {
  bool expected = false;
  // Only one of any number of concurrent callers sees false here and goes on to open a window.
  if (!g_displayExists.compare_exchange_strong(expected, true)) {
    platform::DebugOutput("SdlDisplay: a window is already open");
    return nullptr;
  }
  std::unique_ptr<SdlDisplay> display(new SdlDisplay(config));
  // Each handle is checked before release in the destructor, so a display left half open by a
  // failing step is torn down correctly.
  if (!display->Open(config)) return nullptr;  // the destructor clears the flag
  return display;
}

SdlDisplay::SdlDisplay(const DisplayConfig& config) : Display(config) {}

SdlDisplay::~SdlDisplay() {
  // The handler is cleared before SDL shuts down, so the queue stops pushing wake events into SDL.
  Queue().SetWakeHandler(nullptr);
  if (m_texture) SDL_DestroyTexture(m_texture);
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  if (m_window) SDL_DestroyWindow(m_window);
  // Video is quit only if Open's SDL_InitSubSystem succeeded, keeping init and quit paired.
  if (m_videoInitialised) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // With no part of SDL left in use, free its process-wide state (the session-bus link).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  // Sound outputs were pointed at SDL in Open and are unset here as video goes away.
  platform::SetBeepOutput(nullptr);
  platform::SetSoundOutput(nullptr);
  // Cleared last, after all SDL teardown, so a following Create may open a new window.
  g_displayExists.store(false);
}

bool SdlDisplay::Open(const DisplayConfig& config) {
  // The program keeps its own signal handling; a window close is the way to quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A tap on an inactive window is a tap, as on the device.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    ReportSdlFailure("video");
    return false;
  }
  m_videoInitialised = true;
  // The audio output plays only where video is up, so beeps and sound files go there from now on.
  platform::SetBeepOutput(&platform::PlayBeep);
  platform::SetSoundOutput(&platform::PlayWav);

  const std::string title = platform::Utf16ToUtf8(config.title);
  // The window is resizable, so user resizes come back as SDL_WINDOWEVENT_SIZE_CHANGED and are
  // handled in Translate.
  m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              ScreenWidth(), ScreenHeight(), SDL_WINDOW_RESIZABLE);
  if (!m_window) {
    ReportSdlFailure("window");
    return false;
  }
  // The default renderer is tried first; the software renderer is used only when that fails.
  m_renderer = SDL_CreateRenderer(m_window, -1, 0);
  if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
  if (!m_renderer) {
    ReportSdlFailure("renderer");
    return false;
  }
  if (!MakeTexture()) return false;

  // SDL_RegisterEvents returns (Uint32)-1 when no user event numbers are left.
  m_wakeEventType = SDL_RegisterEvents(1);
  if (m_wakeEventType == static_cast<uint32_t>(-1)) {
    ReportSdlFailure("wake event");
    return false;
  }
  // The lambda captures only the event type, not this, since any posting thread may call it.
  const uint32_t wakeType = m_wakeEventType;
  Queue().SetWakeHandler([wakeType] {
    SDL_Event wake{};
    wake.type = wakeType;
    SDL_PushEvent(&wake);
  });
  return true;
}

bool SdlDisplay::MakeTexture() {
  if (m_texture) SDL_DestroyTexture(m_texture);
  m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                ScreenWidth(), ScreenHeight());
  if (!m_texture) {
    ReportSdlFailure("texture");
    return false;
  }
  // A texture starts undefined; the screen starts black.
  const std::vector<uint16_t> black(static_cast<size_t>(ScreenWidth()) * ScreenHeight(), 0);
  // The pitch is in bytes, two per RGB565 pixel: a 240-wide screen gives 480.
  SDL_UpdateTexture(m_texture, nullptr, black.data(), ScreenWidth() * 2);
  return true;
}

bool SdlDisplay::Present(const Canvas565& canvas, const PixelRect* rect) {
  if (!IsValidCanvas(canvas)) return false;
  // m_texture is null when the last MakeTexture failed; nothing can be shown then.
  if (!m_texture) return false;
  const PixelRect r = ClipPresentRect(canvas, rect, ScreenWidth(), ScreenHeight());
  // An empty clip skips the update but still presents and notifies, as Present reports true then.
  if (r.width > 0 && r.height > 0) {
    const SDL_Rect area{r.x, r.y, r.width, r.height};
    const uint16_t* first = canvas.pixels + static_cast<size_t>(r.y) * canvas.stride + r.x;
    // The pitch is the canvas stride in bytes, so the stride-minus-width padding at the end of
    // each row is skipped: stride 256 gives 512.
    if (SDL_UpdateTexture(m_texture, &area, first, canvas.stride * 2) != 0) {
      ReportSdlFailure("texture update");
      return false;
    }
  }
  // The back buffer is undefined after each present, so every frame shows the whole texture.
  SDL_RenderClear(m_renderer);
  // Null rects stretch the texture over the whole render output, which may have more pixels than
  // the screen.
  SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
  SDL_RenderPresent(m_renderer);
  NotifyPresented();
  return true;
}

bool SdlDisplay::ReadFrame(Frame565& frame) {
  if (!m_texture) return false;
  int outWidth = 0;
  int outHeight = 0;
  // The output size can differ from the screen size and decides how many pixels come back.
  if (SDL_GetRendererOutputSize(m_renderer, &outWidth, &outHeight) != 0 || outWidth < 1 ||
      outHeight < 1) {
    ReportSdlFailure("output size");
    return false;
  }
  // Render the texture again into the back buffer (which a present left undefined) and read it.
  SDL_RenderClear(m_renderer);
  SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
  std::vector<uint16_t> out(static_cast<size_t>(outWidth) * outHeight);
  if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGB565, out.data(),
                           outWidth * 2) != 0) {
    ReportSdlFailure("read pixels");
    return false;
  }
  const int32_t width = ScreenWidth();
  const int32_t height = ScreenHeight();
  frame.width = width;
  frame.height = height;
  // When the sizes match, the buffer is moved into the frame without copying.
  if (outWidth == width && outHeight == height) {
    frame.pixels = std::move(out);
    return true;
  }
  // A scaled desktop renders more pixels than the screen has: take the nearest one of each.
  frame.pixels.assign(static_cast<size_t>(width) * height, 0);
  for (int32_t y = 0; y < height; ++y) {
    // Nearest-pixel sampling, in 64 bits: with screen height 320 and output height 640, row 10
    // reads output row 10*640/320=20.
    const int64_t sy = int64_t{y} * outHeight / height;
    for (int32_t x = 0; x < width; ++x) {
      const int64_t sx = int64_t{x} * outWidth / width;
      frame.pixels[static_cast<size_t>(y) * width + x] = out[sy * outWidth + sx];
    }
  }
  return true;
}

// m_shown is set by Translate on SHOWN or EXPOSED. Each wait lasts at most one second and is
// capped by the time left. Events translated meanwhile are kept in m_pending for PollInput; false
// means the deadline passed first.
bool SdlDisplay::WaitUntilShown(uint32_t timeoutMs) {
  using Steady = std::chrono::steady_clock;
  const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
  while (!m_shown) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
    if (left <= 0) return false;
    SDL_Event sdlEvent;
    // 0 means time-out or error; the loop then checks the deadline again.
    if (SDL_WaitEventTimeout(&sdlEvent, static_cast<int>(std::min<int64_t>(left, 1000))) == 0) {
      continue;
    }
    DisplayEvent event;
    if (Translate(sdlEvent, event)) m_pending.push_back(event);
  }
  return true;
}

void SdlDisplay::Minimise() {
  // Display's state changes first; the MINIMIZED event that SDL sends later sets the flag again
  // through Translate.
  Display::Minimise();
  SDL_MinimizeWindow(m_window);
}

void SdlDisplay::Raise() {
  Display::Raise();
  // Restore undoes a minimise, and Raise then brings the window to the front.
  SDL_RestoreWindow(m_window);
  SDL_RaiseWindow(m_window);
}

void SdlDisplay::CaptureChanged(bool captured) {
  // Best effort: some window systems cannot capture; the display still applies its own rules.
  SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
}

bool SdlDisplay::PollInput(DisplayEvent& event) {
  // Events held from earlier waits are older than anything still in SDL's queue, so they go out
  // first to keep arrival order.
  if (!m_pending.empty()) {
    event = m_pending.front();
    m_pending.pop_front();
    return true;
  }
  SDL_Event sdlEvent;
  // SDL events that Translate drops, such as the wake event, are skipped until one maps or the
  // queue is empty.
  while (SDL_PollEvent(&sdlEvent) != 0) {
    if (Translate(sdlEvent, event)) return true;
  }
  return false;
}

void SdlDisplay::WaitForInput(uint32_t timeoutMs) {
  SDL_Event sdlEvent;
  // SDL takes an int timeout, hence the clamp. The awaited event is taken off SDL's queue, so it
  // is translated and kept rather than lost.
  if (SDL_WaitEventTimeout(&sdlEvent, static_cast<int>(std::min<uint32_t>(timeoutMs, INT32_MAX))) ==
      0) {
    return;
  }
  DisplayEvent event;
  if (Translate(sdlEvent, event)) m_pending.push_back(event);
}

// SDL counts presses in a row, and every even count is the second of a pair: clicks 1, 2, 3 give
// PointerDown, PointerDoubleClick, PointerDown.
bool IsDoubleClickPress(uint32_t clicks) { return clicks >= 2 && clicks % 2 == 0; }

bool SdlDisplay::Translate(const SDL_Event& e, DisplayEvent& event) {
  event = DisplayEvent{};
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Only the left button counts as the touch pointer; other buttons are dropped.
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (!AcceptPointer(down ? PointerAction::Down : PointerAction::Up, e.button.x, e.button.y)) {
        return false;
      }
      event.type = down ? DisplayEventType::PointerDown : DisplayEventType::PointerUp;
      if (down && IsDoubleClickPress(e.button.clicks)) {
        event.type = DisplayEventType::PointerDoubleClick;
      }
      event.x = e.button.x;
      event.y = e.button.y;
      return true;
    }
    case SDL_MOUSEWHEEL: {
      // Only vertical turns are reported; a purely horizontal scroll is dropped.
      if (e.wheel.y == 0) return false;
      int x = 0;
      int y = 0;
      // The wheel event does not go through AcceptPointer, and its position is the pointer state
      // at translation time.
      SDL_GetMouseState(&x, &y);
      // A flipped direction is negated, so positive stays away from the user: 2 notches give
      // 2*kWheelDelta.
      const int32_t notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      event.type = DisplayEventType::Wheel;
      event.x = x;
      event.y = y;
      event.delta = notches * kWheelDelta;
      return true;
    }
    case SDL_MOUSEMOTION:
      if (!AcceptPointer(PointerAction::Move, e.motion.x, e.motion.y)) return false;
      event.type = DisplayEventType::PointerMove;
      event.x = e.motion.x;
      event.y = e.motion.y;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const uint32_t key = VirtualKeyFromSdlKeycode(e.key.keysym.sym);
      if (key == 0) return false;
      const bool down = e.type == SDL_KEYDOWN;
      event.type = down ? DisplayEventType::KeyDown : DisplayEventType::KeyUp;
      event.key = key;
      // repeatCount is 1 for a press and 0 for a release.
      event.repeatCount = down ? 1 : 0;
      event.autoRepeat = down && e.key.repeat != 0;
      return true;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
          // No event is produced, but a redraw is requested and WaitUntilShown learns the window
          // is up.
          m_shown = true;
          RequestRedraw();
          return false;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // An unchanged size produces no event and keeps the current texture.
          if (e.window.data1 == ScreenWidth() && e.window.data2 == ScreenHeight()) return false;
          SetScreenSize(e.window.data1, e.window.data2);
          // The new texture starts black. If creating it fails, m_texture is null and Present
          // returns false until a later MakeTexture succeeds.
          MakeTexture();
          RequestRedraw();
          event.type = DisplayEventType::SizeChanged;
          event.width = ScreenWidth();
          event.height = ScreenHeight();
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          event.type = DisplayEventType::Activate;
          event.active = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          return true;
        case SDL_WINDOWEVENT_MINIMIZED:
          // Minimising is tracked without an event; only a restore from minimised asks for a
          // redraw.
          SetMinimised(true);
          return false;
        case SDL_WINDOWEVENT_RESTORED:
          if (IsMinimised()) {
            SetMinimised(false);
            RequestRedraw();
          }
          return false;
        case SDL_WINDOWEVENT_CLOSE:
          event.type = DisplayEventType::Close;
          return true;
        default:
          return false;
      }
    case SDL_QUIT:
      // A quit request from SDL is reported like a window close.
      event.type = DisplayEventType::Close;
      return true;
    case SDL_RENDER_DEVICE_RESET:
      // Every texture lost its contents with the device.
      MakeTexture();
      // The recreated texture is black, so a redraw is requested to make the program present
      // again.
      RequestRedraw();
      return false;
    default:
      return false;  // the wake event and everything the program does not use
  }
}

}  // namespace platform::fw
