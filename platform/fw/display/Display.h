// The display: the one full-screen window of the device, seen by the program as a screen of a
// configured size and density that shows RGB565 canvases, and as the source of the events the
// user-interface thread handles.
//
// Presenting is synchronous: when Present returns, the screen shows the given part of the
// canvas and the canvas may be drawn on again. A canvas pixel (x, y) lands on screen pixel
// (x, y); what falls outside either is cut off.
//
// Events come out of PollEvent / WaitEvent on the user-interface thread in this order:
// messages posted by any thread (in posting order), then input (pointer, keys, size changes,
// close; in arrival order), then one redraw when one was requested, then timers that fell due.
// Input is filtered by PointerTracker (touch-screen pointer with capture). Posting and redraw
// requests are safe from any thread; everything else belongs to the user-interface thread.
// A new display asks for its first redraw, and a size change asks for another.
//
// Backends: HeadlessDisplay (memory frame, injected input; tests and headless tools) and
// SdlDisplay (a real window).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fw/MessageQueue.h"
#include "platform/fw/PointerCapture.h"
#include "platform/fw/display/PresentTarget.h"
#include "platform/fw/Timers.h"

namespace platform::fw {

inline constexpr int32_t kMaxScreenSidePx = 4096;
inline constexpr int32_t kMaxDpi = 1200;
// Screens whose shorter side reaches this many pixels are the double-density models.
inline constexpr int32_t kDoubleDensityMinSidePx = 480;
inline constexpr int32_t kNormalDpi = 96;
inline constexpr int32_t kDoubleDpi = 192;

struct DisplayConfig {
  int32_t widthPx = 240;
  int32_t heightPx = 320;
  int32_t dpi = kNormalDpi;
  std::u16string title = u"Ortnav";
};

// "WxH" or "WxH@DPI" ("240x320@96", "800x480"). Without a density the screen gets the
// handheld family's: 96 dpi, or 192 when the shorter side has at least 480 pixels. False (config
// untouched) for anything else, a side outside 1..kMaxScreenSidePx or a density outside
// 1..kMaxDpi.
bool ParseDisplayConfig(std::string_view text, DisplayConfig& config);

// RGB565, the only pixel format the display shows.
inline constexpr uint16_t kRed565Mask = 0xF800;
inline constexpr uint16_t kGreen565Mask = 0x07E0;
inline constexpr uint16_t kBlue565Mask = 0x001F;

// Pixels to show: rows top first, row y at pixels + y x stride; not owned.
struct Canvas565 {
  const uint16_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // pixels per row, >= width
};

// A copy of the screen: width x height pixels, rows top first, no padding.
struct Frame565 {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;
};

struct PixelRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

enum class DisplayEventType : uint8_t {
  PointerDown,
  PointerMove,
  PointerUp,
  KeyDown,
  KeyUp,
  SizeChanged,
  Close,  // the user closed the window
  Activate,  // the window became active (active = true) or lost the focus
  Posted,
  Redraw,
  Timer,
  Wheel,  // the wheel turned by delta with the pointer at (x, y)
  // The second press of a double click, in place of its PointerDown; a PointerUp follows.
  PointerDoubleClick,
};

struct DisplayEvent {
  DisplayEventType type = DisplayEventType::Redraw;
  int32_t x = 0;  // pointer: client pixels (outside the client area only while captured)
  int32_t y = 0;
  uint32_t key = 0;          // KeyDown / KeyUp: virtual-key code (VirtualKeys.h)
  uint32_t repeatCount = 0;  // KeyDown: 1
  bool autoRepeat = false;   // KeyDown: the key was already down
  int32_t width = 0;         // SizeChanged: the new screen size
  int32_t height = 0;
  uint32_t timerId = 0;      // Timer
  bool active = false;       // Activate
  int32_t delta = 0;         // Wheel: kWheelDelta per notch, positive away from the user
  PostedMessage posted;      // Posted
};

class Display : public PresentTarget {
 public:
  ~Display() override;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  int32_t ScreenWidth() const override { return m_widthPx.load(std::memory_order_relaxed); }
  int32_t ScreenHeight() const override { return m_heightPx.load(std::memory_order_relaxed); }
  int32_t Dpi() const override { return m_dpi; }

  // Shows the canvas, or only the part of it in rect. False for a canvas without pixels, with a
  // size below 1 or a stride below its width; true otherwise, also when nothing was in view.
  bool Present(const Canvas565& canvas, const PixelRect* rect) override = 0;
  // What the screen shows now; false when it cannot be read.
  virtual bool ReadFrame(Frame565& frame) = 0;
  // Called after every present that reached the screen (the program keeps its frames with
  // it); empty: none. User-interface thread.
  void SetPresentListener(std::function<void()> listener) {
    m_presentListener = std::move(listener);
  }

  void SetCapture() override;
  void ReleaseCapture() override;
  bool HasCapture() const override { return m_pointer.HasCapture(); }

  // The window as the window system sees it: minimised (no input reaches it, nothing shows)
  // until raised, and raised to the front. Minimising deactivates it; raising activates it.
  virtual void Minimise();
  virtual void Raise();
  bool IsMinimised() const { return m_minimised.load(std::memory_order_relaxed); }

  // Any thread. False when the queue is full.
  bool PostMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  // Any thread; requests made before the redraw is taken fold into one.
  void RequestRedraw() override;

  void SetTimer(uint32_t id, uint32_t periodMs);
  bool KillTimer(uint32_t id);
  bool HasTimer(uint32_t id) const { return m_timers.IsSet(id); }

  // The next event, without waiting; false when there is none. Pointer moves that queued up
  // behind each other (the program was busy drawing) come as one, the last.
  bool PollEvent(DisplayEvent& event);
  // The next event, waiting up to timeoutMs of real time (platform kWaitForever: no limit);
  // false on time-out. Timers are due on the platform clock.
  bool WaitEvent(DisplayEvent& event, uint32_t timeoutMs);

 protected:
  explicit Display(const DisplayConfig& config);

  // The backend's next input event, already filtered; false when there is none now.
  virtual bool PollInput(DisplayEvent& event) = 0;
  // Blocks until the backend may have input or queue news, or timeoutMs passed.
  virtual void WaitForInput(uint32_t timeoutMs) = 0;
  virtual void CaptureChanged(bool captured);

  // For backends: whether a raw pointer action reaches the window (PointerTracker's rules).
  bool AcceptPointer(PointerAction action, int32_t x, int32_t y);
  void SetScreenSize(int32_t widthPx, int32_t heightPx);
  void SetMinimised(bool minimised) { m_minimised.store(minimised, std::memory_order_relaxed); }
  MessageQueue& Queue() { return m_queue; }
  void NotifyPresented() {
    if (m_presentListener) m_presentListener();
  }

 private:
  std::atomic<int32_t> m_widthPx;
  std::atomic<int32_t> m_heightPx;
  int32_t m_dpi;
  std::atomic<bool> m_minimised{false};
  MessageQueue m_queue;
  TimerSet m_timers;
  PointerTracker m_pointer;
  std::function<void()> m_presentListener;
  // The input taken while joining moves that was not a move; the next input to hand out.
  std::optional<DisplayEvent> m_heldInput;

  bool TakeInput(DisplayEvent& event);
};

// The part of rect (whole canvas when null) that lies on both the canvas and a screen of
// screenWidth x screenHeight; width or height 0 when nothing does.
PixelRect ClipPresentRect(const Canvas565& canvas, const PixelRect* rect, int32_t screenWidth,
                          int32_t screenHeight);
bool IsValidCanvas(const Canvas565& canvas);

}  // namespace platform::fw
