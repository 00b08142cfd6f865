/*
 * Implements the memory-backed display: the frame is a vector of RGB565 pixels sized to the
 * screen, filled by Present through the shared clipping rule and read back through ReadFrame,
 * Frame and PixelAt. Inject methods push events into a mutex-guarded deque from any thread and
 * wake the message queue. PollInput then takes them one at a time on the user-interface thread,
 * drops pointer actions that AcceptPointer refuses, and applies a size change to the frame before
 * handing the event on. Minimise and Raise add an Activate event to that same input queue, so the
 * change reaches the program the way real window input would.
 */
#include "platform/fw/display/HeadlessDisplay.h"

#include <algorithm>
#include <cstring>

namespace platform::fw {

HeadlessDisplay::HeadlessDisplay(const DisplayConfig& config) : Display(config) {
  ResizeFrame(ScreenWidth(), ScreenHeight());
}

HeadlessDisplay::~HeadlessDisplay() = default;

void HeadlessDisplay::ResizeFrame(int32_t widthPx, int32_t heightPx) {
  SetScreenSize(widthPx, heightPx);
  // The size is read back after SetScreenSize rather than taken from the arguments. assign
  // replaces the whole frame with zeros, so old contents are lost: 240x320 gives 76800 black
  // pixels.
  m_frame.assign(static_cast<size_t>(ScreenWidth()) * static_cast<size_t>(ScreenHeight()), 0);
}

bool HeadlessDisplay::Present(const Canvas565& canvas, const PixelRect* rect) {
  if (!IsValidCanvas(canvas)) return false;
  const int32_t width = ScreenWidth();
  // Canvas pixel (x, y) lands on screen pixel (x, y), so one clipped rect indexes both buffers and
  // only the row widths differ. For a rect at x=10, y=5 on a 240-wide screen with canvas stride
  // 256, the source row starts at 5*256+10=1290 and the destination row at 5*240+10=1210.
  const PixelRect r = ClipPresentRect(canvas, rect, width, ScreenHeight());
  for (int32_t row = 0; row < r.height; ++row) {
    const int32_t y = r.y + row;
    const uint16_t* src = canvas.pixels + static_cast<size_t>(y) * canvas.stride + r.x;
    uint16_t* dst = m_frame.data() + static_cast<size_t>(y) * width + r.x;
    std::memcpy(dst, src, static_cast<size_t>(r.width) * sizeof(uint16_t));
  }
  // Counted and reported even when the clip left nothing to copy, matching the true result.
  ++m_presentCount;
  NotifyPresented();
  return true;
}

bool HeadlessDisplay::ReadFrame(Frame565& frame) {
  frame.width = ScreenWidth();
  frame.height = ScreenHeight();
  // ReadFrame hands out a copy, so later presents do not change a frame already read.
  frame.pixels = m_frame;
  return true;
}

Canvas565 HeadlessDisplay::Frame() const {
  return Canvas565{m_frame.data(), ScreenWidth(), ScreenHeight(), ScreenWidth()};
}

uint16_t HeadlessDisplay::PixelAt(int32_t x, int32_t y) const {
  // Off-frame reads give 0, which is also black, so a caller cannot tell them apart from a black
  // pixel.
  if (x < 0 || y < 0 || x >= ScreenWidth() || y >= ScreenHeight()) return 0;
  return m_frame[static_cast<size_t>(y) * ScreenWidth() + x];
}

void HeadlessDisplay::Inject(const DisplayEvent& event) {
  {
    std::lock_guard lock(m_inputMutex);
    m_input.push_back(event);
  }
  // Wake comes after the lock is released; it is what lets a WaitForInput blocked in WaitForNews
  // return for injected input.
  Queue().Wake();
}

namespace {

DisplayEvent PointerEvent(DisplayEventType type, int32_t x, int32_t y) {
  DisplayEvent e;
  e.type = type;
  e.x = x;
  e.y = y;
  return e;
}

}  // namespace

void HeadlessDisplay::InjectPointerDown(int32_t x, int32_t y) {
  Inject(PointerEvent(DisplayEventType::PointerDown, x, y));
}

void HeadlessDisplay::InjectPointerDoubleClick(int32_t x, int32_t y) {
  Inject(PointerEvent(DisplayEventType::PointerDoubleClick, x, y));
}

void HeadlessDisplay::InjectPointerMove(int32_t x, int32_t y) {
  Inject(PointerEvent(DisplayEventType::PointerMove, x, y));
}

void HeadlessDisplay::InjectPointerUp(int32_t x, int32_t y) {
  Inject(PointerEvent(DisplayEventType::PointerUp, x, y));
}

void HeadlessDisplay::InjectWheel(int32_t x, int32_t y, int32_t delta) {
  DisplayEvent e;
  e.type = DisplayEventType::Wheel;
  e.x = x;
  e.y = y;
  e.delta = delta;
  Inject(e);
}

void HeadlessDisplay::InjectKeyDown(uint32_t key, bool autoRepeat) {
  DisplayEvent e;
  e.type = DisplayEventType::KeyDown;
  e.key = key;
  e.repeatCount = 1;
  e.autoRepeat = autoRepeat;
  Inject(e);
}

void HeadlessDisplay::InjectKeyUp(uint32_t key) {
  DisplayEvent e;
  e.type = DisplayEventType::KeyUp;
  e.key = key;
  Inject(e);
}

bool HeadlessDisplay::InjectSizeChange(int32_t widthPx, int32_t heightPx) {
  if (widthPx < 1 || heightPx < 1 || widthPx > kMaxScreenSidePx || heightPx > kMaxScreenSidePx) {
    return false;
  }
  DisplayEvent e;
  e.type = DisplayEventType::SizeChanged;
  e.width = widthPx;
  e.height = heightPx;
  Inject(e);
  return true;
}

void HeadlessDisplay::InjectClose() {
  DisplayEvent e;
  e.type = DisplayEventType::Close;
  Inject(e);
}

void HeadlessDisplay::InjectActivate(bool active) {
  DisplayEvent e;
  e.type = DisplayEventType::Activate;
  e.active = active;
  Inject(e);
}

void HeadlessDisplay::Minimise() {
  // Without this guard, a second Minimise would queue a second deactivation.
  if (IsMinimised()) return;
  Display::Minimise();
  InjectActivate(false);
}

void HeadlessDisplay::Raise() {
  // The state is taken before Display::Raise changes it, so only a raise from the minimised state
  // reports an activation.
  const bool was = IsMinimised();
  Display::Raise();
  if (was) InjectActivate(true);
}

bool HeadlessDisplay::PollInput(DisplayEvent& event) {
  for (;;) {
    DisplayEvent e;
    {
      std::lock_guard lock(m_inputMutex);
      if (m_input.empty()) return false;
      e = m_input.front();
      m_input.pop_front();
    }
    // Filtering happens at take time, so the capture and screen size set by handlers of earlier
    // events apply. A double click is checked as a Down. Refused pointer events are dropped and
    // the loop takes the next one; wheel, key and other events pass unchanged.
    switch (e.type) {
      case DisplayEventType::PointerDown:
      case DisplayEventType::PointerDoubleClick:
        if (!AcceptPointer(PointerAction::Down, e.x, e.y)) continue;
        break;
      case DisplayEventType::PointerMove:
        if (!AcceptPointer(PointerAction::Move, e.x, e.y)) continue;
        break;
      case DisplayEventType::PointerUp:
        if (!AcceptPointer(PointerAction::Up, e.x, e.y)) continue;
        break;
      case DisplayEventType::SizeChanged:
        // The frame is resized and a redraw requested only when the event is taken, so the frame
        // already has the new size when the program sees SizeChanged.
        ResizeFrame(e.width, e.height);
        RequestRedraw();
        break;
      default:
        break;
    }
    event = e;
    return true;
  }
}

// Inject and posting both wake the queue, so this one wait covers injected input and queue news.
void HeadlessDisplay::WaitForInput(uint32_t timeoutMs) { Queue().WaitForNews(timeoutMs); }

}  // namespace platform::fw
