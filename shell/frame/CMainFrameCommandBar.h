// The main frame's command bar: a strip along the bottom of the screen, as the handheld's menu
// bar was, with the main-menu button and six text buttons (Zoom In, Zoom Out, Step Back, Show
// Position, Bookmarks, Find). A button sends its command to the frame, which routes it to the
// view, the document, itself and the application; before each paint every button asks the same
// route for its state (greyed when nobody handles it, pressed when checked).
//
// Labels break at their blank into at most two lines; the font shrinks until every label fits
// the screen's width, and the room left over is shared out between the buttons. At night the
// bar takes the night forms of its colours, as the program's dialogs and buttons do.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fw/Window.h"

namespace shell {

class CMainFrame;

// The six buttons' commands, in order; their English texts are the strings of the same ids.
inline constexpr uint32_t kCommandBarCommands[] = {32777, 32778, 32798, 32801, 32818, 32802};
inline constexpr size_t kCommandBarButtonCount = std::size(kCommandBarCommands);
// The bar's height on the 240-pixel reference screen.
inline constexpr int32_t kCommandBarHeightRef = 26;

// The six button texts of the interface code page (1251 Russian, else English).
std::vector<std::u16string> CommandBarButtonTexts(int codePage);

class CCommandBar final : public platform::fw::Window {
 public:
  struct Button {
    uint32_t command = 0;  // 0: the main-menu button
    std::u16string text;
    platform::gdi::Rect rect;  // client pixels
  };

  explicit CCommandBar(CMainFrame& frame);
  ~CCommandBar() override;

  // Creates the bar at the bottom of a width x height screen; false when it cannot be.
  bool Create(int32_t screenWidthPx, int32_t screenHeightPx, std::vector<std::u16string> texts);
  static int32_t HeightFor(int32_t screenWidthPx, int32_t screenHeightPx);
  // Sizes and lays the bar out for a new screen and puts it along its bottom, shown or hidden
  // as it was.
  void FitScreen(int32_t screenWidthPx, int32_t screenHeightPx);
  const std::vector<Button>& Buttons() const { return m_buttons; }
  int32_t FontHeightPx() const { return m_fontHeightPx; }
  // The button under a client point, or -1.
  int HitTest(int32_t x, int32_t y) const;
  // Asks the command route for every button's state (the idle update); repaints the bar when
  // one changed or the palette turned. True when it repaints.
  bool UpdateStates();
  bool ButtonEnabled(size_t index) const { return m_states[index].enabled; }
  bool ButtonChecked(size_t index) const { return m_states[index].checked; }

  void OnSize(int32_t widthPx, int32_t heightPx) override;
  void OnPaint(platform::gdi::Dc& dc) override;
  void OnPointerDown(int32_t x, int32_t y) override;
  void OnPointerUp(int32_t x, int32_t y) override;

 private:
  void Layout(int32_t widthPx, int32_t heightPx);

  struct State {
    bool enabled = true;
    bool checked = false;
    bool operator==(const State&) const = default;
  };
  std::vector<State> CurrentStates() const;

  CMainFrame& m_frame;
  std::vector<Button> m_buttons;
  std::vector<State> m_states;
  int32_t m_fontHeightPx = 0;
  int32_t m_scaleBase = 0;  // what the reference sizes scale with
  int m_pressed = -1;
  bool m_paintedNight = false;  // the palette of the last paint
};

}  // namespace shell
