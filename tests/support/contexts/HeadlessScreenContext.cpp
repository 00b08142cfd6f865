/*
 * Bodies of the headless screen context: each override counts or records its call and then hands
 * over to jMapViewContext, except DrawView in pattern mode and ResumeWait, which replace it.
 * OnSuspend and OnResume, run on the power thread, bump their counters under m_powerMutex and wake
 * WaitForPowerEvents.
 */
#include "tests/support/contexts/HeadlessScreenContext.h"

#include <algorithm>
#include <chrono>

#include "engine/graphics/graphics.h"
#include "tests/support/fakes/FakeClock.h"

namespace testsupport {

HeadlessScreenContext::HeadlessScreenContext(platform::fw::HeadlessDisplay* display,
                                             FakeClock* clock)
    : jMapViewContext(display), m_clock(clock) {}

// Stopped here, while this object's overrides are still in place, since the power thread calls
// OnSuspend and OnResume.
HeadlessScreenContext::~HeadlessScreenContext() { StopPowerThread(); }

uint32_t HeadlessScreenContext::PatternColour(int32_t x, int32_t y) {
  // Red and blue keep five high bits, green six; for pixel (3, 5) red is 24, green 20 and blue 64,
  // giving 0x401418.
  const uint32_t red = static_cast<uint32_t>(x * 8) & 0xF8;
  const uint32_t green = static_cast<uint32_t>(y * 4) & 0xFC;
  const uint32_t blue = static_cast<uint32_t>((x + y) * 8) & 0xF8;
  return red | green << 8 | blue << 16;
}

void HeadlessScreenContext::Invalidate(int flag) {
  ++invalidations;
  lastInvalidateFlag = flag;
  jMapViewContext::Invalidate(flag);
}

int HeadlessScreenContext::DrawView(DeviceContext dc, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom) {
  ++drawViews;
  lastDrawRect = jBox{left, top, right, bottom};
  GraphicsCanvas* canvas = GetCanvas(dc);
  if (!drawPattern || canvas == nullptr) {
    return jMapViewContext::DrawView(dc, left, top, right, bottom);
  }
  // Right and bottom are inclusive and the rectangle is clipped to the canvas, so 0, 0, 239, 319
  // on a 240 x 320 canvas paints every pixel.
  for (int32_t y = std::max(top, 0); y <= bottom && y < canvas->height; ++y) {
    uint16_t* row = CanvasRow(canvas, y);
    for (int32_t x = std::max(left, 0); x <= right && x < canvas->width; ++x) {
      row[x] = ColorToPixel(canvas, PatternColour(x, y));
    }
  }
  return 1;
}

void HeadlessScreenContext::DrawAppOverlays(DeviceContext dc) {
  ++appOverlays;
  jMapViewContext::DrawAppOverlays(dc);
}

bool HeadlessScreenContext::ResumeWait(uint32_t ms) {
  resumeWaits.push_back(ms);
  // The fake clock moves by the wait, so the caller sees the time pass; false is the answer for
  // shutting down.
  if (m_clock != nullptr) m_clock->Advance(ms);
  return !cutResumeWait;
}

void HeadlessScreenContext::OnSuspend() {
  jMapViewContext::OnSuspend();
  {
    // Counted after the base handling, so a woken waiter finds that handling done.
    std::lock_guard<std::mutex> lock(m_powerMutex);
    ++m_suspends;
  }
  m_powerCv.notify_all();
}

void HeadlessScreenContext::OnResume() {
  jMapViewContext::OnResume();
  {
    std::lock_guard<std::mutex> lock(m_powerMutex);
    ++m_resumes;
  }
  m_powerCv.notify_all();
}

bool HeadlessScreenContext::WaitForPowerEvents(int suspends, int resumes, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_powerMutex);
  // The predicate form returns at once when the counts are already reached and ignores spurious
  // wake-ups.
  return m_powerCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return m_suspends >= suspends && m_resumes >= resumes;
  });
}

int HeadlessScreenContext::Suspends() const {
  std::lock_guard<std::mutex> lock(m_powerMutex);
  return m_suspends;
}

int HeadlessScreenContext::Resumes() const {
  std::lock_guard<std::mutex> lock(m_powerMutex);
  return m_resumes;
}

}  // namespace testsupport
