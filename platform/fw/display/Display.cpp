/*
 * Parses display size strings, clips present rectangles and implements the Display event source.
 * PollEvent returns one event in a fixed priority: posted messages, then input, then a pending
 * redraw, then a due timer. TakeInput merges runs of pointer moves and keeps the first non-move
 * event in m_heldInput for the next call. WaitEvent repeats PollEvent and sleeps in WaitForInput
 * between tries, bounded by the timeout and the next timer.
 */
#include "platform/fw/display/Display.h"

#include <algorithm>
#include <chrono>
#include <charconv>

#include "platform/Clock.h"
#include "platform/Sync.h"

namespace platform::fw {
namespace {

// Parses a whole decimal number in [1, maxValue] from text; false for anything else.
bool ParseBounded(std::string_view text, int32_t maxValue, int32_t& value) {
  if (text.empty()) return false;
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Trailing characters, text from_chars rejects and out-of-range values all fail; the 64-bit
  // result lets values past int32 be caught by the bound check.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (v < 1 || v > maxValue) return false;
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

bool ParseDisplayConfig(std::string_view text, DisplayConfig& config) {
  // The format is width, an 'x' or 'X', height and an optional '@' with a DPI, for example
  // "800x600@120".
  const size_t cross = text.find_first_of("xX");
  if (cross == std::string_view::npos) return false;
  // The '@' is searched for only after the separator.
  const size_t at = text.find('@', cross);
  int32_t width = 0;
  int32_t height = 0;
  if (!ParseBounded(text.substr(0, cross), kMaxScreenSidePx, width)) return false;
  if (!ParseBounded(text.substr(cross + 1, at == std::string_view::npos ? at : at - cross - 1),
                    kMaxScreenSidePx, height)) {
    return false;
  }
  // Without a DPI, the density follows the shorter side: kDoubleDpi at or above
  // kDoubleDensityMinSidePx, kNormalDpi below it.
  int32_t dpi = std::min(width, height) >= kDoubleDensityMinSidePx ? kDoubleDpi : kNormalDpi;
  if (at != std::string_view::npos && !ParseBounded(text.substr(at + 1), kMaxDpi, dpi)) {
    return false;
  }
  // config is written only when every part parsed, so a failed parse leaves it unchanged.
  config.widthPx = width;
  config.heightPx = height;
  config.dpi = dpi;
  return true;
}

bool IsValidCanvas(const Canvas565& canvas) {
  return canvas.pixels != nullptr && canvas.width > 0 && canvas.height > 0 &&
         canvas.stride >= canvas.width;
}

PixelRect ClipPresentRect(const Canvas565& canvas, const PixelRect* rect, int32_t screenWidth,
                          int32_t screenHeight) {
  // 64-bit edges: a rectangle near the int32 limits must not wrap.
  int64_t left = 0;
  int64_t top = 0;
  // The full area is the overlap of the canvas and the screen, and rect, when given, narrows it
  // further.
  int64_t right = std::min(canvas.width, screenWidth);
  int64_t bottom = std::min(canvas.height, screenHeight);
  if (rect != nullptr) {
    left = std::max<int64_t>(left, rect->x);
    top = std::max<int64_t>(top, rect->y);
    right = std::min<int64_t>(right, int64_t{rect->x} + rect->width);
    bottom = std::min<int64_t>(bottom, int64_t{rect->y} + rect->height);
  }
  PixelRect clipped;
  // An empty or disjoint result comes back as a default PixelRect.
  if (right <= left || bottom <= top) return clipped;
  clipped.x = static_cast<int32_t>(left);
  clipped.y = static_cast<int32_t>(top);
  clipped.width = static_cast<int32_t>(right - left);
  clipped.height = static_cast<int32_t>(bottom - top);
  return clipped;
}

// Out-of-range sizes and DPI are clamped rather than rejected.
Display::Display(const DisplayConfig& config)
    : m_widthPx(std::clamp(config.widthPx, 1, kMaxScreenSidePx)),
      m_heightPx(std::clamp(config.heightPx, 1, kMaxScreenSidePx)),
      m_dpi(std::clamp(config.dpi, 1, kMaxDpi)) {
  // A new window has never been painted.
  m_queue.RequestRedraw();
}

Display::~Display() = default;

PresentTarget::~PresentTarget() = default;

void Display::Minimise() { SetMinimised(true); }

void Display::Raise() {
  SetMinimised(false);
  RequestRedraw();
}

void Display::SetCapture() {
  const bool was = m_pointer.HasCapture();
  m_pointer.SetCapture();
  // CaptureChanged fires only on a real change, so repeated SetCapture or ReleaseCapture calls
  // notify once.
  if (!was) CaptureChanged(true);
}

void Display::ReleaseCapture() {
  const bool was = m_pointer.HasCapture();
  m_pointer.ReleaseCapture();
  if (was) CaptureChanged(false);
}

void Display::CaptureChanged(bool) {}

bool Display::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return m_queue.Post(PostedMessage{message, wParam, lParam});
}

void Display::RequestRedraw() { m_queue.RequestRedraw(); }

void Display::SetTimer(uint32_t id, uint32_t periodMs) {
  m_timers.Set(id, periodMs, platform::TickCountMs());
}

bool Display::KillTimer(uint32_t id) { return m_timers.Kill(id); }

bool Display::AcceptPointer(PointerAction action, int32_t x, int32_t y) {
  return m_pointer.Accept(action, x, y, ScreenWidth(), ScreenHeight());
}

void Display::SetScreenSize(int32_t widthPx, int32_t heightPx) {
  m_widthPx.store(std::clamp(widthPx, 1, kMaxScreenSidePx), std::memory_order_relaxed);
  m_heightPx.store(std::clamp(heightPx, 1, kMaxScreenSidePx), std::memory_order_relaxed);
}

bool Display::PollEvent(DisplayEvent& event) {
  PostedMessage posted;
  if (m_queue.TakePosted(posted)) {
    event = DisplayEvent{};
    event.type = DisplayEventType::Posted;
    event.posted = posted;
    return true;
  }
  if (TakeInput(event)) return true;
  // A redraw ranks below input, so all queued input is taken before a paint is reported.
  if (m_queue.TakeRedraw()) {
    event = DisplayEvent{};
    event.type = DisplayEventType::Redraw;
    return true;
  }
  uint32_t id = 0;
  if (m_timers.TakeDue(platform::TickCountMs(), id)) {
    event = DisplayEvent{};
    event.type = DisplayEventType::Timer;
    event.timerId = id;
    return true;
  }
  return false;
}

bool Display::TakeInput(DisplayEvent& event) {
  if (m_heldInput) {
    event = *m_heldInput;
    m_heldInput.reset();
  } else if (!PollInput(event)) {
    return false;
  }
  // A drag draws a frame a move; the moves that came while one was drawn need only the last.
  if (event.type != DisplayEventType::PointerMove) return true;
  DisplayEvent next;
  // Moves that follow replace the event; the first other event stops the scan and waits in
  // m_heldInput.
  while (PollInput(next)) {
    if (next.type != DisplayEventType::PointerMove) {
      m_heldInput = next;
      break;
    }
    event = next;
  }
  return true;
}

bool Display::WaitEvent(DisplayEvent& event, uint32_t timeoutMs) {
  using Steady = std::chrono::steady_clock;
  const bool forever = timeoutMs == kWaitForever;
  const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (PollEvent(event)) return true;
    // The wait is capped one below kWaitForever, so WaitForInput never receives the forever value
    // even when no timer is pending.
    uint32_t waitMs = kWaitForever - 1;
    if (!forever) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                              Steady::now());
      // The deadline passing with no event returns false.
      if (left.count() <= 0) return false;
      waitMs = static_cast<uint32_t>(std::min<int64_t>(left.count(), waitMs));
    }
    // Wake for the next timer; at least 1 ms so a timer the clock has not reached yet (a fake
    // clock stands still) cannot spin the loop.
    waitMs = std::max<uint32_t>(1, std::min(waitMs, m_timers.MsUntilNext(platform::TickCountMs())));
    WaitForInput(waitMs);
  }
}

}  // namespace platform::fw
