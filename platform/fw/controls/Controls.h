// Child-window controls that a dialog makes itself (beside its template's items): a static text
// whose background its parent chooses, a push button with an owner-draw hook, and a progress
// bar. A button sends its id to its parent as a command when a tap is released inside it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/fw/Window.h"

namespace platform::fw {

// Owner-draw item states.
inline constexpr uint32_t kOdsSelected = 0x1;
inline constexpr uint32_t kOdsFocus = 0x10;

class StaticControl : public Window {
 public:
  explicit StaticControl(uint32_t id) : m_id(id) {}
  ~StaticControl() override { Destroy(); }
  uint32_t Id() const { return m_id; }
  void SetText(std::u16string_view text) {
    SetTitle(text);
    Invalidate();
  }
  // The background colour; the button face colour unless set.
  std::function<gdi::ColorRef()> background;
  gdi::ColorRef textColor = 0x000000;
  void OnPaint(gdi::Dc& dc) override;

 private:
  uint32_t m_id;
};

class ButtonControl : public Window {
 public:
  explicit ButtonControl(uint32_t id) : m_id(id) {}
  ~ButtonControl() override { Destroy(); }
  uint32_t Id() const { return m_id; }
  void SetText(std::u16string_view text) {
    SetTitle(text);
    Invalidate();
  }
  // kOdsSelected while pressed, kOdsFocus while it has the focus.
  uint32_t ItemState() const;
  // The owner-draw hook; the default draws a framed face-coloured button.
  virtual void DrawItem(gdi::Dc& dc, uint32_t state, const gdi::Rect& rect);

  void OnPaint(gdi::Dc& dc) override { DrawItem(dc, ItemState(), ClientRect()); }
  void OnPointerDown(int32_t x, int32_t y) override;
  void OnPointerUp(int32_t x, int32_t y) override;

 private:
  uint32_t m_id;
  bool m_pressed = false;
};

class ProgressControl : public Window {
 public:
  explicit ProgressControl(uint32_t id) : m_id(id) {}
  ~ProgressControl() override { Destroy(); }
  uint32_t Id() const { return m_id; }
  void SetRange(int32_t low, int32_t high);
  // Clamped to the range; returns the previous position.
  int32_t SetPos(int32_t position);
  int32_t Pos() const { return m_pos; }
  int32_t Low() const { return m_low; }
  int32_t High() const { return m_high; }
  void OnPaint(gdi::Dc& dc) override;

 private:
  uint32_t m_id;
  int32_t m_low = 0;
  int32_t m_high = 100;
  int32_t m_pos = 0;
};

// Message-box flags (the low four bits choose the buttons) and results.
inline constexpr uint32_t kMbOk = 0;
inline constexpr uint32_t kMbOkCancel = 1;
inline constexpr uint32_t kMbYesNoCancel = 3;
inline constexpr uint32_t kMbYesNo = 4;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// A plain modal message box over the screen: the text and the buttons of the flags (OK for any
// other choice). The pressed button's result; Cancel (or No without one) when closed.
int MessageBox(Window* parent, std::u16string_view text, std::u16string_view caption,
               uint32_t flags);

}  // namespace platform::fw
