/*
 * Keeps the decoded picture and, between Show and Close, registers the window in a file-level
 * pointer and with the start-up status drawing so both can find it. Show records the screen size,
 * and painting later fits the picture to that size.
 */
#include "shell/startup/CIntroWnd.h"

#include "platform/ShellServices.h"
#include "platform/fw/Application.h"
#include "host/GifImage.h"
#include "host/StartupStatus.h"

namespace shell {
namespace {
CIntroWnd* g_introWnd = nullptr;
}  // namespace

CIntroWnd* IntroWindow() { return g_introWnd; }

CIntroWnd::~CIntroWnd() { Close(); }

bool CIntroWnd::LoadPicture(std::u16string_view path) {
  m_picture = shellbase::LoadGifBitmap(path);
  return m_picture != nullptr;
}

bool CIntroWnd::Show() {
  platform::fw::Application* app = platform::fw::Application::Current();
  if (m_picture == nullptr || app == nullptr || IsCreated()) return false;
  m_screenWidth = app->GetDisplay().ScreenWidth();
  m_screenHeight = app->GetDisplay().ScreenHeight();
  if (!Create(nullptr, platform::gdi::Rect{0, 0, m_screenWidth, m_screenHeight})) return false;
  // This is set only after creation has succeeded, so IntroWindow never returns a window without a
  // handle.
  g_introWnd = this;
  shellbase::SetStartupIntro(this, m_picture.get());
  platform::SetShellFullScreen(Handle(), platform::kShellFullScreenOn);
  Invalidate();
  UpdateWindow();
  return true;
}

void CIntroWnd::Close() {
  // Unregistering comes first, and the destructor calls Close, so the pointer never outlives the
  // object.
  if (g_introWnd == this) {
    g_introWnd = nullptr;
    shellbase::SetStartupIntro(nullptr, nullptr);
  }
  if (!IsCreated()) return;
  platform::SetShellFullScreen(Handle(), platform::kShellFullScreenOff);
  Destroy();
}

void CIntroWnd::OnPaint(platform::gdi::Dc& dc) {
  if (m_picture) shellbase::DrawIntroPicture(dc, *m_picture, m_screenWidth, m_screenHeight);
}

}  // namespace shell
