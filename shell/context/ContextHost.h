// What the application's context asks of the program's windows: the document's views (redrawn
// on request; the clock and jam timers run on the first), the main frame (its title, its
// command-bar checks, the messages the background threads post to it) and the view's tap menu.
// The context holds one host; without one (tools, tests of the engine levels) it falls back on
// the display's redraw request and does nothing else.
//
// WindowContextHost is the host over framework windows; tests put a recording host in its place.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

namespace platform::fw {
class Menu;
class Window;
}  // namespace platform::fw

namespace shell {

// Messages the context posts to the main frame.
inline constexpr uint32_t kMsgJamReportQuestion = 0x401;
inline constexpr uint32_t kMsgPowerResumed = 0x402;
inline constexpr uint32_t kMsgGpsSilence = 0x403;
// Something to tell the driver in a message box; wParam names it.
inline constexpr uint32_t kMsgTellDriver = 0x410;
inline constexpr uintptr_t kTellArrival = 1;       // the finish is reached
inline constexpr uintptr_t kTellUpdateFailed = 2;  // a download from the server failed
inline constexpr uintptr_t kTellMapLost = 3;       // a map closed: its file changed or went

class ContextHost {
 public:
  virtual ~ContextHost() = default;
  // Any thread: every view of the document is to be painted again (nothing erased).
  virtual void InvalidateViews() = 0;
  // False when the document has no view yet (the timers then wait for one).
  virtual bool HasView() const = 0;
  virtual void SetViewTimer(uint32_t id, uint32_t periodMs) = 0;
  virtual void KillViewTimer(uint32_t id) = 0;
  // Any thread.
  virtual void PostToFrame(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  virtual void SetFrameTitle(std::u16string_view title) = 0;
  // The check of a command-bar button.
  virtual void CheckCommandButton(uint32_t id, bool checked) = 0;
  // Runs menu at the view's client origin; the chosen command id (0: none), which the host
  // hands to the view as a command.
  virtual uint32_t TrackViewMenu(platform::fw::Menu& menu) = 0;
  // The view's tap menu at client point (x, y).
  virtual void ShowTapMenu(int32_t x, int32_t y) = 0;
  // The next automatic jam refresh of the view: local time in seconds, 0 = none.
  virtual void SetNextJamRefresh(int64_t localSeconds) = 0;
};

// The host over framework windows (either may be null). The tap menu goes to the view when it
// is the map view; the jam refresh belongs to the map view, which replaces it.
class WindowContextHost : public ContextHost {
 public:
  WindowContextHost(platform::fw::Window* view, platform::fw::Window* frame)
      : m_view(view), m_frame(frame) {}

  void InvalidateViews() override;
  bool HasView() const override { return m_view != nullptr; }
  void SetViewTimer(uint32_t id, uint32_t periodMs) override;
  void KillViewTimer(uint32_t id) override;
  void PostToFrame(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void SetFrameTitle(std::u16string_view title) override;
  void CheckCommandButton(uint32_t id, bool checked) override;
  uint32_t TrackViewMenu(platform::fw::Menu& menu) override;
  void ShowTapMenu(int32_t x, int32_t y) override;
  void SetNextJamRefresh(int64_t localSeconds) override;

  bool CommandButtonChecked(uint32_t id) const;
  int64_t NextJamRefresh() const { return m_nextJamRefresh; }

 private:
  platform::fw::Window* m_view;
  platform::fw::Window* m_frame;
  // Kept for the frame's command bar, which reads them when it draws.
  std::map<uint32_t, bool> m_checks;
  int64_t m_nextJamRefresh = 0;
};

}  // namespace shell
