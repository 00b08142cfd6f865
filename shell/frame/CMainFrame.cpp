/*
 * Implements the frame's creation, close, activation, full-screen switching and tray icon.
 * OnCreate makes the command bar for the screen size, points the document's full-screen and
 * minimise hooks at this frame, deletes a tray icon recorded by an earlier run and adds one when
 * "SysIcon" is non-zero. OnDestroy removes the icon and clears the hooks again. Full screen moves
 * the window between the whole screen and the area above the bar, remembers the window's top so it
 * can be restored, and copies the state into the document. The tray icon's "%x %x" sign is kept in
 * the settings so that a later start can delete an icon left behind.
 */
#include "shell/frame/CMainFrame.h"

#include <cstdio>

#include "platform/ShellServices.h"
#include "platform/Text.h"
#include "platform/fw/Application.h"
#include "shell/frame/CMainFrameCommandBar.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "host/DeviceDependent.h"

namespace shell {

namespace {
// Settings names: a non-zero "SysIcon" asks for the tray icon, and "SysIconSign" holds the written
// sign, which is empty when no icon is up.
constexpr char kTrayIconSetting[] = "SysIcon";
constexpr char kTraySignSetting[] = "SysIconSign";

// The whole screen as a rectangle at the origin, taken from the application's display; with no
// current application it falls back to the window's own rectangle.
platform::gdi::Rect ScreenOf(const platform::fw::Window& window) {
  const platform::fw::Application* app = platform::fw::Application::Current();
  if (app == nullptr) return window.WindowRect();
  return platform::gdi::Rect{0, 0, app->GetDisplay().ScreenWidth(), app->GetDisplay().ScreenHeight()};
}

// The Settings key: the document's, else the application's profile.
platform::SettingsStore* SettingsKey() {
  // Null when neither exists; every caller then skips its settings work.
  if (OrtaviaDoc* doc = GetDocument()) return &doc->Settings();
  platform::fw::Application* app = platform::fw::Application::Current();
  return app != nullptr ? app->Profile("Settings") : nullptr;
}

// "%x %x" as the sign is written: two hexadecimal numbers separated by blanks.
bool ParseTraySign(std::u16string_view sign, uint32_t& icon, uint32_t& window) {
  // The sign is converted to UTF-8 for sscanf. The outputs are written only when both numbers
  // parse, so a failed parse leaves icon and window as the caller set them. For example, "1a 2b"
  // gives icon 0x1a and window 0x2b.
  const std::string text = platform::Utf16ToUtf8(sign);
  unsigned first = 0;
  unsigned second = 0;
  if (std::sscanf(text.c_str(), "%x %x", &first, &second) != 2) return false;
  icon = first;
  window = second;
  return true;
}
}  // namespace

// The open-link command is bound to OnOpenUrl for the frame's lifetime.
CMainFrame::CMainFrame() { OnCommandId(kCmdOpenLink, [this] { OnOpenUrl(); }); }

CMainFrame::~CMainFrame() { Destroy(); }

// Returns the active document when it is an OrtaviaDoc, otherwise the application's document;
// Context follows it and is null when there is no document.
OrtaviaDoc* CMainFrame::Document() const {
  if (auto* doc = dynamic_cast<OrtaviaDoc*>(ActiveDocument())) return doc;
  return GetDocument();
}

OrtaviaContext* CMainFrame::Context() const {
  OrtaviaDoc* doc = Document();
  return doc != nullptr ? doc->Context() : nullptr;
}

// A failed command bar destroys the window before the document hooks or the tray icon are set up,
// so OnDestroy then finds nothing hooked.
void CMainFrame::OnCreate() {
  const platform::gdi::Rect screen = ScreenOf(*this);
  m_commandBar = std::make_unique<CCommandBar>(*this);
  if (!m_commandBar->Create(screen.Width(), screen.Height(),
                            CommandBarButtonTexts(shellbase::GetUiCodePage()))) {
    m_commandBar.reset();
    Destroy();
    return;
  }
  InstallDocumentHooks(GetDocument());
  // The stale icon is removed and its sign cleared before SetTrayIcon may write a new sign.
  RemoveStaleTrayIcon();
  platform::SettingsStore* key = SettingsKey();
  SetTrayIcon(key != nullptr && key->GetInt(kTrayIconSetting, 0) != 0);
}

void CMainFrame::OnDestroy() {
  // The icon would otherwise outlive its window in the tray.
  SetTrayIcon(false);
  // The document may outlive the frame: its hooks must not reach a frame that is gone.
  if (m_hookedDocument != nullptr && m_hookedDocument == GetDocument()) {
    m_hookedDocument->frameFullScreen = nullptr;
    m_hookedDocument->setFrameFullScreen = nullptr;
    m_hookedDocument->minimizeFrame = nullptr;
  }
  m_hookedDocument = nullptr;
  // The bar window goes before the base class finishes destroying the frame.
  m_commandBar.reset();
  FrameWindow::OnDestroy();
}

void CMainFrame::OnClose() {
  // The document does its close work before the window is destroyed.
  if (OrtaviaDoc* doc = Document()) doc->SaveOnClose();
  Destroy();
}

void CMainFrame::InstallDocumentHooks(OrtaviaDoc* doc) {
  // Recorded even when null, so that OnDestroy knows which document's hooks to clear; the lambdas
  // capture this.
  m_hookedDocument = doc;
  if (doc == nullptr) return;
  doc->frameFullScreen = [this] { return FullScreen(); };
  doc->setFrameFullScreen = [this](bool on, bool repaint) { SetFullScreen(on, repaint); };
  doc->minimizeFrame = [this] { Minimise(); };
}

void CMainFrame::OnActivate(bool active) {
  OrtaviaDoc* doc = Document();
  // Deactivation only gives the game keys back.
  if (!active) {
    if (doc != nullptr) doc->CloseGameInput();
    return;
  }
  if (doc != nullptr) doc->OpenGameInput();
  if (OrtaviaContext* context = Context()) context->ResumeGps();
  // Coming back, the shell shows its bars again: switching off and on hides them anew.
  if (m_fullScreen) {
    SetFullScreen(false, false);
    SetFullScreen(true, true);
  }
}

// With a 320-pixel-high screen and a 26-pixel bar, the window spans from 0,0 to the screen width
// and 294; without a bar it takes the full height.
void CMainFrame::PlaceNormal() {
  const platform::gdi::Rect screen = ScreenOf(*this);
  const int32_t barHeight = m_commandBar != nullptr ? m_commandBar->WindowRect().Height() : 0;
  Move(platform::gdi::Rect{0, 0, screen.right, screen.bottom - barHeight});
  Show(true);
}

void CMainFrame::OnScreenSize(int32_t widthPx, int32_t heightPx) {
  if (m_commandBar == nullptr) return;
  m_commandBar->FitScreen(widthPx, heightPx);
  // In full screen the hidden bar keeps its new rectangle; the window takes its height back
  // when full screen ends.
  if (m_fullScreen) return;
  // The window keeps its current top and takes the new width; its bottom ends where the refitted
  // bar begins.
  Move(platform::gdi::Rect{0, WindowRect().top, widthPx,
                           heightPx - m_commandBar->WindowRect().Height()});
}

void CMainFrame::SetFullScreen(bool on, bool repaint) {
  if (on == m_fullScreen) return;
  const platform::gdi::Rect screen = ScreenOf(*this);
  if (on) {
    // The top is saved before the move to the whole screen, so switching off can put the window
    // back there.
    m_savedTopPx = WindowRect().top;
    if (m_commandBar != nullptr) m_commandBar->Show(false);
    Move(screen);
    platform::SetShellFullScreen(Handle(), platform::kShellFullScreenOn);
  } else {
    // The hidden bar kept its rectangle, fitted to any new screen size meanwhile.
    const int32_t barHeight = m_commandBar != nullptr ? m_commandBar->WindowRect().Height() : 0;
    if (m_commandBar != nullptr) {
      m_commandBar->Move(
          platform::gdi::Rect{0, screen.bottom - barHeight, screen.right, screen.bottom});
      m_commandBar->Show(true);
    }
    if (repaint) {
      if (OrtaviaContext* context = Context()) context->Invalidate(1);
    }
    platform::SetShellFullScreen(Handle(), platform::kShellFullScreenOff);
    // The window goes back to the saved top, with its bottom on the bar's top edge: for a
    // 320-pixel screen and a 26-pixel bar, 320 - 26 = 294.
    Move(platform::gdi::Rect{0, m_savedTopPx, screen.right, screen.bottom - barHeight});
  }
  m_fullScreen = on;
  // The document writes the state at close.
  if (OrtaviaDoc* doc = Document()) doc->fullScreen = on;
}

bool CMainFrame::LeaveFullScreenForDialog() {
  // The state is taken before leaving full screen, because SetFullScreen clears m_fullScreen.
  const bool previous = m_fullScreen;
  if (previous) SetFullScreen(false, false);
  platform::fw::Application* app = platform::fw::Application::Current();
  platform::fw::Window* foreground = app != nullptr ? app->ActiveWindow() : nullptr;
  // SetFullScreen already handled the frame itself; here only another foreground window, such as
  // the dialog, has the shell's bars shown.
  if (foreground != nullptr && foreground != this) {
    platform::SetShellFullScreen(foreground->Handle(), platform::kShellFullScreenOff);
  }
  return previous;
}

void CMainFrame::RestoreFullScreen(bool previous) {
  if (previous) SetFullScreen(true, true);
}

// Flushed at once after every write; with no settings store nothing is written.
void CMainFrame::WriteTraySign(std::u16string_view sign) {
  platform::SettingsStore* key = SettingsKey();
  if (key == nullptr) return;
  key->SetString(kTraySignSetting, sign);
  key->Flush();
}

void CMainFrame::RemoveStaleTrayIcon() {
  platform::SettingsStore* key = SettingsKey();
  if (key == nullptr) return;
  const std::u16string sign = key->GetString(kTraySignSetting, u"");
  if (sign.empty()) return;
  uint32_t icon = 0;
  uint32_t window = 0;
  // Only the window part of the sign is used, together with the fixed icon id. An unparsable sign
  // or a failed delete leaves the sign in place for the next start.
  if (ParseTraySign(sign, icon, window) && platform::DeleteTrayIcon(window, kTrayIconId)) {
    WriteTraySign(u"");
  }
}

void CMainFrame::SetTrayIcon(bool on) {
  if (!on) {
    // Switching off without an icon, or on with one already up, does nothing.
    if (m_trayIconId == 0) return;
    platform::DeleteTrayIcon(Handle(), m_trayIconId);
    m_trayIconId = 0;
    WriteTraySign(u"");
    return;
  }
  if (m_trayIconId != 0) return;
  platform::TrayIcon icon;
  icon.window = Handle();
  icon.id = kTrayIconId;
  icon.flags = platform::kTrayIconMessage | platform::kTrayIconIcon;
  icon.callbackMessage = kMsgTrayNotify;
  icon.icon = platform::LoadProgramIcon(kProgramIconId);
  // When adding fails, m_trayIconId stays zero and no sign is written, so HasTrayIcon stays false.
  if (!platform::AddTrayIcon(icon)) return;
  m_trayIconId = kTrayIconId;
  char sign[32];
  // Written in the "%x %x" form that ParseTraySign reads back at the next start.
  std::snprintf(sign, sizeof sign, "%x %x", icon.icon, icon.window);
  WriteTraySign(platform::Utf8ToUtf16(sign));
}

void CMainFrame::OnTrayNotify(uint32_t id, uint32_t event) {
  // Any other icon id or event is ignored.
  if (id != kTrayIconId || event != kTrayLeftButtonUp) return;
  // Restores the window from the tray as well as raising it.
  Raise();
  SetFocus();
}

}  // namespace shell
