// The full-screen dialog every skinned screen is: it places itself by a rectangle in percent of
// the screen, switches the shell's full-screen state on (the menu bar hidden) while it is shown
// and holds the device's game keys while it is active. Every return to the dialog takes the full
// screen again; destruction gives it back. Key-up messages are swallowed.
#pragma once

#include <cstdint>

#include "platform/fw/Dialog.h"

namespace toolkit {

// Swipe directions of TestSwipe.
inline constexpr int kSwipeUp = 1;
inline constexpr int kSwipeDown = 2;
inline constexpr int kSwipeLeft = 4;
inline constexpr int kSwipeRight = 8;
inline constexpr int32_t kMinSwipePx = 30;

class CFullScreenDialog : public platform::fw::Dialog {
 public:
  CFullScreenDialog(const platform::fw::DialogTemplate& dialogTemplate,
                    platform::fw::Window* parent);
  ~CFullScreenDialog() override;

  bool OnInitDialog() override;
  // Nothing unless the state changes. On: full screen, the window placed by its percentages and
  // raised, the menu bar (when the shell has one) hidden. Off: the shell's state only.
  void ApplyFullScreen(bool on);
  void OnActivate(bool active) override;
  void OnDestroy() override;
  void OnKeyUp(uint32_t) override {}

  // Placement in percent of the screen (left, top, right, bottom).
  void SetPlacement(const platform::gdi::Rect& percent) { m_placement = percent; }
  const platform::gdi::Rect& Placement() const { return m_placement; }
  bool IsFullScreen() const { return m_fullScreen != 0; }
  // Menu bars found and hidden so far (there is none on this platform).
  int MenuBarsHidden() const { return m_menuBarsHidden; }

  // Direction bits of a stroke from (x0, y0) to (x1, y1): a bit only when the stroke on its axis
  // passes the threshold (the smaller screen side / 5, at least 30 pixels); 0 for a coordinate
  // beyond the screen.
  static int TestSwipe(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

 private:
  platform::gdi::Rect m_placement{0, 0, 100, 100};
  int m_fullScreen = 0;
  int m_menuBarsHidden = 0;
};

}  // namespace toolkit
