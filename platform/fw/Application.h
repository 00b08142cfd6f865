// The application: the one object that owns the message loop on the user-interface thread, the
// composition of the top-level windows on the display's screen, the timers and the posted
// messages, and the profile (the program's registry key).
//
// The loop takes the display's events in its order (posted, input, redraw, timers) and hands
// them to windows: input to the capture window, else to the top modal window (taps outside it
// reach it with outside coordinates), else to the topmost window under the pointer; keys to the
// focus window inside the top modal window. PreTranslateMessage (the target's chain of windows,
// then the application) sees input first. Paints happen in the redraw step for the windows
// that were invalidated, bottom to top, and only where a window is not covered.
//
// Modal loops nest: RunModal runs the same loop until EndModal, so timers, posted messages and
// paints of every window go on underneath. Window-less timers call a function instead.
//
// One application exists at a time (Current); windows find it there. Posting and invalidating
// are safe from any thread as long as the application lives.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/SettingsStore.h"
#include "platform/fw/CommandTarget.h"
#include "platform/fw/display/Display.h"
#include "platform/fw/Messages.h"
#include "platform/gdi/Dc.h"

namespace platform::fw {

class Window;

class Application : public CommandTarget {
 public:
  // The display outlives the application; the calling thread becomes the user-interface thread.
  explicit Application(Display& display);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application* Current();
  Display& GetDisplay() { return m_display; }
  const Display& GetDisplay() const { return m_display; }
  bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }

  // Run: InitInstance; when it succeeds the loop until PostQuitMessage (or the main window's
  // end); then ExitInstance, whose result Run returns.
  virtual bool InitInstance();
  virtual int ExitInstance();
  int Run();
  virtual bool PreTranslateMessage(Message& message);
  // Called when no event is ready; true asks to be called again before the loop waits.
  virtual bool OnIdle(int count);
  void PostQuitMessage(int exitCode);
  bool QuitRequested() const { return m_quit; }
  int ExitCode() const { return m_exitCode; }

  void SetMainWindow(Window* window) { m_mainWindow = window; }
  Window* MainWindow() const { return m_mainWindow; }

  // One event (waiting up to waitMs); false when none came.
  bool PumpOne(uint32_t waitMs);
  // Every event that is ready now, without waiting.
  void PumpPending();
  // Runs until EndModal(window) or quit; the result given to EndModal (0 on quit, -1 when the
  // window went away first).
  int RunModal(Window& window);
  void EndModal(Window& window, int result);
  Window* TopModal() const;
  size_t ModalDepth() const { return m_modal.size(); }

  uint32_t SetCallbackTimer(uint32_t periodMs, std::function<void()> callback);
  bool KillCallbackTimer(uint32_t timerId);

  // Any thread. A message for a window that is gone by the time it is taken is dropped.
  bool PostWindowMessage(uint32_t handle, uint32_t message, uintptr_t wParam, intptr_t lParam);
  void InvalidateHandle(uint32_t handle);

  // The profile: the key is $XDG_CONFIG_HOME (else ~/.config) / company / application name,
  // one file "<section>.reg" per section, unless SetProfilePath names a section's file.
  void SetRegistryKey(std::u16string_view company);
  void SetAppName(std::u16string_view name) { m_appName = name; }
  const std::u16string& AppName() const { return m_appName; }
  void SetProfilePath(std::string_view section, std::u16string path);
  std::u16string ProfilePath(std::string_view section) const;
  int32_t GetProfileInt(std::string_view section, std::string_view entry, int32_t fallback);
  std::u16string GetProfileString(std::string_view section, std::string_view entry,
                                  std::u16string_view fallback);
  // Written through at once (temporary file, then rename); false when the file was not.
  bool WriteProfileInt(std::string_view section, std::string_view entry, int32_t value);
  bool WriteProfileString(std::string_view section, std::string_view entry,
                          std::u16string_view value);
  SettingsStore* Profile(std::string_view section);

  Window* FromHandle(uint32_t handle) const;
  Window* FocusWindow() const { return FromHandle(m_focus); }
  // Gives the focus back to the window of that handle when it still exists and shows (after a
  // modal window that took it is gone); 0 or a gone window changes nothing.
  void RestoreFocus(uint32_t handle);
  Window* CaptureWindow() const { return FromHandle(m_capture); }
  Window* ActiveWindow() const;
  // The composed screen (what the display was last given).
  const gdi::OwnedSurface& ScreenImage() const { return m_screen; }
  // Top-level windows bottom to top.
  const std::vector<Window*>& TopLevelWindows() const { return m_topLevel; }
  uint32_t PaintCount() const { return m_paintCount; }

  // Window bookkeeping (Window calls these).
  uint32_t Register(Window& window);
  void Unregister(Window& window);
  void RaiseWindow(Window& window);
  void WindowGeometryChanged(Window& window, const gdi::Rect& oldScreenRect);
  void SetFocus(Window* window);
  void SetCapture(Window* window);
  void ReleaseCapture(Window& window);
  void SetWindowTimer(Window& window, uint32_t id, uint32_t periodMs);
  bool KillWindowTimer(Window& window, uint32_t id);
  void PaintNow(Window& topLevel);
  bool PresentFromWindow(Window& window, const Canvas565& canvas, const PixelRect* rect);
  // Shows what the window's top-level surface holds in clientRect (the window's pixels).
  void ShowWindowPixels(Window& window, const gdi::Rect& clientRect);

 private:
  struct Posted {
    uint32_t handle;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  struct ModalFrame {
    uint32_t handle;
    bool ended = false;
    int result = 0;
  };
  struct TimerOwner {
    uint32_t handle = 0;  // 0: a callback timer
    uint32_t id = 0;
    std::function<void()> callback;
  };

  void Dispatch(const DisplayEvent& event);
  void DispatchPosted();
  void DispatchInput(const DisplayEvent& event);
  void DispatchTimer(uint32_t displayId);
  void PaintPass();
  void Paint(Window& topLevel);
  std::vector<gdi::Rect> VisibleRegion(const Window& topLevel) const;
  void PresentRegion(const std::vector<gdi::Rect>& region);
  void InvalidateBelow(const gdi::Rect& screenRect);
  Window* PointerTarget(int32_t x, int32_t y) const;
  Window* KeyTarget() const;
  void KillTimersOf(uint32_t handle);
  uint32_t NewTimerId();

  Display& m_display;
  std::thread::id m_uiThread;
  std::map<uint32_t, Window*> m_windows;
  std::vector<Window*> m_topLevel;
  uint32_t m_nextHandle = 1;
  Window* m_mainWindow = nullptr;
  uint32_t m_focus = 0;
  uint32_t m_capture = 0;
  std::vector<ModalFrame> m_modal;
  bool m_quit = false;
  int m_exitCode = 0;
  uint64_t m_loopEnds = 0;  // counts EndModal and quit, so an idle step can end a loop

  std::mutex m_postMutex;
  std::deque<Posted> m_posted;
  std::set<uint32_t> m_invalid;  // guarded by m_postMutex
  // The pending redraw was asked by InvalidateHandle, not by the display itself.
  std::atomic<bool> m_invalidRedraw{false};

  std::map<uint32_t, TimerOwner> m_timers;                  // by display timer id
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_windowTimers;  // (handle, id) -> display id
  uint32_t m_nextTimerId = 1;

  gdi::OwnedSurface m_screen;
  uint32_t m_paintCount = 0;
  // The top-level window Paint is painting: what its windows present meanwhile goes into its
  // surface only, and reaches the screen once, when the paint ends.
  Window* m_paintingTop = nullptr;

  std::u16string m_company;
  std::u16string m_appName = u"Ortnav";
  std::map<std::string, std::u16string> m_profilePaths;
  std::map<std::string, std::unique_ptr<SettingsStore>> m_profiles;
};

// The news message the application posts to the display when its own queue fills.
inline constexpr uint32_t kApplicationQueueNews = 0x7FFF0001;
inline constexpr size_t kMaxPostedWindowMessages = 100000;

}  // namespace platform::fw
