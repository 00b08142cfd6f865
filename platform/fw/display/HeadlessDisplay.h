// A display without a window: the screen is a frame in memory, input is injected by the caller
// (tests, headless tools) and timers run on the platform clock, so a test's fake clock drives
// them. The frame starts black; a size change gives a new black frame of the new size.
//
// Injected input is queued in order from any thread and filtered when it is taken (the capture
// and the screen size at that moment decide, as a handler between two events may change them).
// A size outside 1..kMaxScreenSidePx is refused at injection.
//
// To keep a frame as a picture, read it (Frame / ReadFrame) and hand it to the caller's image
// writer; the platform layer writes no image files.
#pragma once

#include <deque>
#include <mutex>

#include "platform/fw/display/Display.h"

namespace platform::fw {

class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(const DisplayConfig& config = DisplayConfig{});
  ~HeadlessDisplay() override;

  bool Present(const Canvas565& canvas, const PixelRect* rect) override;
  bool ReadFrame(Frame565& frame) override;

  // The memory frame itself (stride = width); valid until the next size change.
  Canvas565 Frame() const;
  uint16_t PixelAt(int32_t x, int32_t y) const;  // 0 outside the frame
  uint32_t PresentCount() const { return m_presentCount; }

  void InjectPointerDown(int32_t x, int32_t y);
  void InjectPointerMove(int32_t x, int32_t y);
  void InjectPointerUp(int32_t x, int32_t y);
  // The second press of a double click (a release follows it as after any press).
  void InjectPointerDoubleClick(int32_t x, int32_t y);
  // A wheel turn of delta (kWheelDelta a notch) with the pointer at (x, y).
  void InjectWheel(int32_t x, int32_t y, int32_t delta);
  void InjectKeyDown(uint32_t key, bool autoRepeat = false);
  void InjectKeyUp(uint32_t key);
  bool InjectSizeChange(int32_t widthPx, int32_t heightPx);
  void InjectClose();
  // The window system activating or deactivating the window.
  void InjectActivate(bool active);

  // Minimising deactivates and raising activates, as a window system would report.
  void Minimise() override;
  void Raise() override;

 protected:
  bool PollInput(DisplayEvent& event) override;
  void WaitForInput(uint32_t timeoutMs) override;

 private:
  void Inject(const DisplayEvent& event);
  void ResizeFrame(int32_t widthPx, int32_t heightPx);

  std::mutex m_inputMutex;
  std::deque<DisplayEvent> m_input;
  std::vector<uint16_t> m_frame;
  uint32_t m_presentCount = 0;
};

}  // namespace platform::fw
