/*
 * Game input is opened on construction and activation and closed on deactivation and destruction.
 * Full screen goes through ApplyFullScreen, whose 0/1 flag turns repeated requests into no-ops.
 * TestSwipe is a static helper that sorts a stroke by the screen size.
 */
#include "ui/toolkit/CFullScreenDialog.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ShellServices.h"
#include "host/DeviceDependent.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace toolkit {

CFullScreenDialog::CFullScreenDialog(const platform::fw::DialogTemplate& dialogTemplate,
                                     platform::fw::Window* parent)
    : Dialog(dialogTemplate, parent) {
  shellbase::OpenGameInput();
}

CFullScreenDialog::~CFullScreenDialog() { shellbase::CloseGameInput(); }

bool CFullScreenDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  ApplyFullScreen(true);
  SetActiveDialogWindow(Handle());
  return true;
}

void CFullScreenDialog::ApplyFullScreen(bool on) {
  const int flag = on ? 1 : 0;
  // Because of this early return, OnActivate has to switch off first so that the whole on path
  // runs again.
  if (flag == m_fullScreen) return;
  shellbase::SetFullScreen(Handle(), on);
  if (on) {
    const platform::gdi::Rect rect = PercentToScreen(m_placement, shellbase::GetScreenWidth(),
                                                     shellbase::GetScreenHeight());
    // Incremented on every switch to on that finds a menu bar, so each reactivation raises the
    // count again.
    if (platform::FindMenuBar(Handle()) != 0) ++m_menuBarsHidden;
    Move(rect);
    Raise();
  }
  m_fullScreen = flag;
}

void CFullScreenDialog::OnActivate(bool active) {
  Dialog::OnActivate(active);
  if (active) {
    shellbase::OpenGameInput();
    if (m_fullScreen != 0) {
      // Every return to the dialog takes the full screen and hides the menu bar anew.
      ApplyFullScreen(false);
      ApplyFullScreen(true);
    }
  } else {
    shellbase::CloseGameInput();
  }
}

void CFullScreenDialog::OnDestroy() {
  if (m_fullScreen != 0) {
    shellbase::SetFullScreen(Handle(), false);
    m_fullScreen = 0;
  }
  Dialog::OnDestroy();
}

int CFullScreenDialog::TestSwipe(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t width = shellbase::GetScreenWidth();
  const int32_t height = shellbase::GetScreenHeight();
  if (width <= 0 || height <= 0) return 0;
  // Negative coordinates down to minus the screen side pass this check.
  if (std::abs(x0) > width || std::abs(x1) > width || std::abs(y0) > height ||
      std::abs(y1) > height) {
    return 0;
  }
  // Example: a 240x320 screen gives 240 / 5 = 48, while a 100x140 screen gives 20, which is raised
  // to kMinSwipePx (30).
  const int32_t threshold = std::max(std::min(width, height) / 5, kMinSwipePx);
  int bits = 0;
  // On the 240x320 screen, a stroke from (10, 100) to (10, 40) moves 60 > 48 upward and gives
  // kSwipeUp. A diagonal stroke past the threshold on both axes sets two bits.
  if (std::abs(y1 - y0) > threshold) bits |= y1 < y0 ? kSwipeUp : kSwipeDown;
  if (std::abs(x1 - x0) > threshold) bits |= x1 < x0 ? kSwipeLeft : kSwipeRight;
  return bits;
}

}  // namespace toolkit
