// The skinned dialog base: two menu targets (the keyboard target, laid out on resize and given
// the Backspace and arrow keys and the page buttons; the mouse target, painted and given the
// stylus, wheel, timer and key-to-item requests), a table from skin button names (any case) to
// handlers, and the paint pipeline. Every frame is composed in the shared dialog canvas and
// reaches the window by block copies; the paint mode picks a full paint, the pressed item only,
// or a screen transition (CADMBaseDialogPaint.cpp).
//
// Timers: the menu timer (GetUiTimerId, 100 ms) drives the menus' long presses and repeats; while
// the initial-redraw flag is set every paint re-arms timer kRedrawTimerId at 50 ms, so its first
// tick after the last paint clears the flag and forces one complete repaint.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "ui/toolkit/CFullScreenDialog.h"
#include "ui/toolkit/menus/CSkinMenuTarget.h"

namespace toolkit {

inline constexpr uint32_t kRedrawTimerId = 6000;
inline constexpr uint32_t kRedrawTimerMs = 50;
inline constexpr uint32_t kMenuTimerMs = 100;

class CADMBaseDialog;
using ButtonHandler = std::function<void(CADMBaseDialog&)>;

class CADMBaseDialog : public CFullScreenDialog {
 public:
  explicit CADMBaseDialog(platform::fw::Window* parent);
  ~CADMBaseDialog() override;

  void AddButtonHandler(std::u16string_view name, ButtonHandler handler);
  void SetActiveMenu(CSkinMenuTarget* menu, int32_t mode);
  void ResetMenus();
  // The item's handler by name, else OnItemCommand.
  void DispatchItem(SkinItem* item);

  virtual void LayoutMenus(int32_t widthPx, int32_t heightPx, int32_t left = 0);
  virtual void PaintSkin(platform::gdi::Dc& dc, CSkinMenuTarget* menu);
  virtual void OnMenuKey(uint32_t key);
  virtual void OnMenuTimer(uint32_t id);
  virtual int OnItemCommand(SkinItem* item, int32_t value);
  virtual void PaintScreen(platform::gdi::Dc& dc, const platform::gdi::Rect& rect,
                           GraphicsCanvas* canvas);

  bool PreTranslateMessage(platform::fw::Message& message) override;
  bool OnInitDialog() override;
  void ArmRedrawTimer();

  void OnTimer(uint32_t id) override;
  void OnDestroy() override;
  void OnSize(int32_t widthPx, int32_t heightPx) override;
  void OnPaint(platform::gdi::Dc& dc) override;
  void OnPointerDown(int32_t x, int32_t y) override;
  void OnPointerMove(int32_t x, int32_t y) override;
  void OnPointerUp(int32_t x, int32_t y) override;
  bool OnWheel(int32_t delta, int32_t x, int32_t y) override;
  void OnKeyDown(uint32_t, uint32_t) override {}

  CSkinMenuTarget* KeyboardTarget() const { return m_keyboardTarget; }
  CSkinMenuTarget* MouseTarget() const { return m_mouseTarget; }
  int32_t ActiveMenuMode() const { return m_activeMode; }
  bool InitialRedraw() const { return m_initialRedraw; }
  const platform::gdi::Rect& MenuRect() const { return m_menuRect; }
  void SetMenuRect(const platform::gdi::Rect& rect) { m_menuRect = rect; }
  void SetBuildFlags(int32_t flags) { m_buildFlags = flags; }
  bool HasButtonHandler(std::u16string_view name) const;

 protected:
  // Paints now.
  void Repaint();
  // The target of the stylus and of painting alone; the keyboard target stays.
  void SetMouseTarget(CSkinMenuTarget* menu) { m_mouseTarget = menu; }

 private:
  void PageStep(int (CSkinMenuTarget::*step)());
  void TransitionHorizontal(platform::gdi::Dc& dc, const platform::gdi::Rect& r, int32_t mode);
  void TransitionVertical(platform::gdi::Dc& dc, CSkinMenuTarget* menu,
                          const platform::gdi::Rect& r, bool up, bool partial);

  CSkinMenuTarget* m_keyboardTarget = nullptr;
  CSkinMenuTarget* m_mouseTarget = nullptr;
  int32_t m_activeMode = 0;
  bool m_initialRedraw = true;
  platform::gdi::Rect m_menuRect;
  int32_t m_buildFlags = 0;
  std::map<std::u16string, ButtonHandler> m_handlers;  // by upper-cased name
};

}  // namespace toolkit
