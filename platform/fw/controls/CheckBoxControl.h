// A check box: a square that shows a tick when checked, and its label (the window's title) to
// the right. A tap released inside it, or Space while it has the focus, flips the check and
// sends its id to its parent as a command; SetCheck changes it without a command.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/Window.h"

namespace platform::fw {

class CheckBoxControl : public Window {
 public:
  explicit CheckBoxControl(uint32_t id) : m_id(id) {}
  ~CheckBoxControl() override { Destroy(); }
  uint32_t Id() const { return m_id; }
  bool IsChecked() const { return m_checked; }
  void SetCheck(bool checked);
  // The square's pixels within the control.
  gdi::Rect BoxRect() const;

  void OnPaint(gdi::Dc& dc) override;
  void OnPointerDown(int32_t x, int32_t y) override;
  void OnPointerUp(int32_t x, int32_t y) override;
  void OnKeyDown(uint32_t key, uint32_t repeatCount) override;

 private:
  void Toggle();

  uint32_t m_id;
  bool m_checked = false;
  bool m_pressed = false;
};

}  // namespace platform::fw
