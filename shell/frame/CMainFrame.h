// The main frame: the program's one top-level window. It holds the map view above its command
// bar (the main-menu button and six text buttons along the bottom of the screen, hidden in full
// screen), an optional tray icon mirrored in "SysIconSign", the full-screen switch and the
// activation handling (game keys, a paused GPS), and it answers what background threads and the
// shell post to it: 0x401 the jam-report question, 0x402 power resumed, 0x403 GPS silence,
// 0x404 the tray icon, 0x8101 a removed storage card, and the low-memory request (0x3FF), which
// is looked for before every message the frame or its view receives.
//
// The menus' item tables belong to the command set: the frame asks menuSource for menu 128
// (English) or 139 (Russian) each time the menu button is pressed; without one the button
// opens nothing.
//
// Everything here runs on the user-interface thread.
//
// Where the operations live:
//   CMainFrame.cpp             creation, close, activation, full screen, tray icon, the web address
//   CMainFrameMessages.cpp     the posted messages and the low-memory request
//   CMainFrameCommandBar.cpp   the command bar (CCommandBar) and its button texts
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fw/DocTemplate.h"
#include "platform/fw/controls/Menu.h"
#include "shell/commands/CommandIds.h"

namespace shell {

class CCommandBar;
class OrtaviaContext;
class OrtaviaDoc;

// Messages of the frame beyond the context's 0x401-0x403 (ContextHost.h).
inline constexpr uint32_t kMsgTrayNotify = 0x404;
inline constexpr uint32_t kMsgShellChange = 0x8101;
inline constexpr uint32_t kWmHibernate = 0x3FF;
// The tray icon: its id, the program icon it shows, the pointer release that raises the window.
inline constexpr uint32_t kTrayIconId = 199;
inline constexpr uint32_t kProgramIconId = 128;
inline constexpr uint32_t kTrayLeftButtonUp = 0x202;
// Card removals are not acted on this soon after the start (the shell reports the cards it
// finds while the program comes up).
inline constexpr uint32_t kShellChangeQuietMs = 3000;
// The error log's "lost access" line is cut to this many bytes.
inline constexpr size_t kLostAccessLineBytes = 255;

// Whether map path lies inside the folder removed (whole folder names: "/media/card" holds
// "/media/card/a.zip" but not "/media/card2/a.zip"; '/' and '\' both separate).
bool PathUnderFolder(std::u16string_view path, std::u16string_view folder);
// The error-log line of a lost card: "YYYY-MM-DD hh:mm:ss -- lost access to <path>", in UTF-8,
// cut to kLostAccessLineBytes on a character boundary.
std::string LostAccessLine(std::u16string_view path);

class CMainFrame final : public platform::fw::FrameWindow {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // The menu of an id (128, 139) as the command set declares it; empty: no menu.
  std::function<platform::fw::Menu(uint32_t menuId)> menuSource;

  // ---- Creation, close, activation (CMainFrame.cpp)
  // The command bar with its button texts, the stale tray icon of an earlier run removed, the
  // tray icon as "SysIcon" asks. A command bar that cannot be made fails the creation.
  void OnCreate() override;
  void OnDestroy() override;
  // The document's close work, then the window goes and with it the message loop.
  void OnClose() override;
  // Deactivated: the game keys go back. Activated: the game keys are taken, a paused GPS
  // resumes and full screen is applied again.
  void OnActivate(bool active) override;
  // The window outside full screen: the screen above the command bar.
  void PlaceNormal();
  // A new screen size: the command bar sized for it along its bottom, and outside full screen
  // the window above the bar (in full screen the window already fills the screen).
  void OnScreenSize(int32_t widthPx, int32_t heightPx) override;

  // ---- Full screen and tray icon (CMainFrame.cpp)
  // Nothing when the state is unchanged. On: the command bar hidden, the window over the whole
  // screen, the shell's bars hidden (42). Off: the bar back at the bottom, the map marked for a
  // full redraw when repaint is asked, the shell's bars shown (21), the window above the bar.
  void SetFullScreen(bool on, bool repaint);
  bool FullScreen() const { return m_fullScreen; }
  // Around a modal dialog: full screen left without repaint (and the shell's bars shown for a
  // foreground window other than this); the previous state, which RestoreFullScreen takes.
  bool LeaveFullScreenForDialog();
  void RestoreFullScreen(bool previous);
  // The tray icon on or off, mirrored in "SysIconSign".
  void SetTrayIcon(bool on);
  bool HasTrayIcon() const { return m_trayIconId != 0; }
  // The tray icon's callback: a left-button release on icon 199 raises the window.
  void OnTrayNotify(uint32_t id, uint32_t event);

  // ---- Messages (CMainFrameMessages.cpp)
  bool OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  bool PreTranslateMessage(platform::fw::Message& message) override;
  // The jam-report question for chart value (0x401; mapSet is the current map's map set when
  // the request was made). Asked once at a time, with the traffic service on and a login.
  void OnJamReportQuestion(uintptr_t value, intptr_t mapSet);
  // After power resume (0x402): the skin pack closed, to be opened again at its next use.
  int OnResumed();
  // Resumes handled since the start (the script's "await resumed").
  uint32_t ResumesHandled() const { return m_resumesHandled; }
  // Arrivals told since the start (the script's "await arrival").
  uint32_t ArrivalsTold() const { return m_arrivalsTold; }
  // GPS silence (0x403): with "Restart" on, the GPS stopped and started again.
  void OnGpsRestart();
  // What the context tells the driver (0x410): arrival at the finish, a failed download; in the
  // timed message box, in the interface language.
  void TellDriver(uintptr_t what);
  // A change notice of the shell (0x8101): a removed card unloads the maps read from it.
  void OnShellChange(uint32_t event, std::u16string_view path);
  // The system asks for memory: every map set keeps its active chart only. Once per notice;
  // true when one was taken.
  bool FreeMemoryIfAsked();
  void FreeMapMemory();
  // Command 32910: the version check's address in the browser, when the document holds no
  // address of its own.
  void OnOpenUrl();
  void SetWebAddress(std::u16string address) { m_webAddress = std::move(address); }
  const std::u16string& WebAddress() const { return m_webAddress; }

  // ---- Command bar (CMainFrameCommandBar.cpp)
  CCommandBar* CommandBar() const { return m_commandBar.get(); }
  uint32_t MainMenuId() const;
  // The main menu of the interface language, from menuSource.
  platform::fw::Menu MainMenu() const;
  // Runs the main menu at screen point (x, y) and sends the chosen command.
  void TrackMainMenu(int32_t x, int32_t y);

 private:
  OrtaviaDoc* Document() const;
  OrtaviaContext* Context() const;
  // The document's full-screen state, switch and minimize become this frame's.
  void InstallDocumentHooks(OrtaviaDoc* doc);
  void RemoveStaleTrayIcon();
  void WriteTraySign(std::u16string_view sign);

  std::unique_ptr<CCommandBar> m_commandBar;
  OrtaviaDoc* m_hookedDocument = nullptr;
  bool m_fullScreen = false;
  // The window's top when full screen was switched on.
  int32_t m_savedTopPx = 0;
  uint32_t m_trayIconId = 0;
  bool m_askingJamReport = false;
  bool m_restartingGps = false;
  uint32_t m_resumesHandled = 0;
  uint32_t m_arrivalsTold = 0;
  std::u16string m_webAddress;
};

}  // namespace shell
