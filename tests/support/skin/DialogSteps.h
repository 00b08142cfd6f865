// Driving a framework dialog from a test: a list of steps run one per idle step of the modal
// loop (nested dialogs included, as the application's idle hook runs in every loop), and taps
// and key presses aimed at a window's centre on the headless display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/fw/display/HeadlessDisplay.h"
#include "platform/fw/Window.h"

namespace testsupport {

class DialogSteps {
 public:
  DialogSteps& Then(std::function<void()> step) {
    m_steps.push_back(std::move(step));
    return *this;
  }
  // Runs the next step; true while steps remain.
  bool operator()() {
    if (m_next >= m_steps.size()) return false;
    m_steps[m_next++]();
    return true;
  }
  bool Done() const { return m_next >= m_steps.size(); }

 private:
  std::vector<std::function<void()>> m_steps;
  size_t m_next = 0;
};

inline void TapAt(platform::fw::HeadlessDisplay& display, int32_t x, int32_t y) {
  display.InjectPointerDown(x, y);
  display.InjectPointerUp(x, y);
}

inline void TapCentre(platform::fw::HeadlessDisplay& display, const platform::fw::Window* window) {
  if (window == nullptr) return;
  const platform::gdi::Rect r = window->ScreenRect();
  TapAt(display, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

inline void PressKey(platform::fw::HeadlessDisplay& display, uint32_t key) {
  display.InjectKeyDown(key);
  display.InjectKeyUp(key);
}

}  // namespace testsupport
