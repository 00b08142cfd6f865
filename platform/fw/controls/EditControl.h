// A one-line text field. Its text is the window's title; the caret is an index into it (kept
// within the text when the text is set from outside). While it has the focus, keys edit it:
// letters (upper case while Shift is down), digits of both rows, Space, Back and Delete,
// Left/Right/Home/End for the caret. A tap gives it the focus. What a dialog's key filter takes
// never reaches it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/Window.h"

namespace platform::fw {

class EditControl : public Window {
 public:
  explicit EditControl(uint32_t id) : m_id(id) {}
  ~EditControl() override { Destroy(); }
  uint32_t Id() const { return m_id; }
  const std::u16string& Text() const { return Title(); }
  // Sets the text with the caret at its end.
  void SetText(std::u16string_view text);
  size_t Caret() const;
  // The text a key types, or 0 when it types none.
  static char16_t CharacterOfKey(uint32_t key, bool shift);

  void OnPaint(gdi::Dc& dc) override;
  void OnPointerDown(int32_t x, int32_t y) override;
  void OnKeyDown(uint32_t key, uint32_t repeatCount) override;
  void OnKeyUp(uint32_t key) override;

 private:
  uint32_t m_id;
  size_t m_caret = 0;
  bool m_shift = false;
};

}  // namespace platform::fw
