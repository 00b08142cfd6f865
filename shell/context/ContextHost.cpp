/*
 * Relays the context's requests to the framework's view and frame windows, doing nothing when that
 * window is null. Command-bar checks and the next jam refresh time touch no window: they are only
 * recorded, for the frame's command bar and the map view to read back through CommandButtonChecked
 * and NextJamRefresh.
 */
#include "shell/context/ContextHost.h"

#include "platform/fw/controls/Menu.h"
#include "platform/fw/Window.h"
#include "shell/view/OrtaviaView.h"

namespace shell {

void WindowContextHost::InvalidateViews() {
  if (m_view != nullptr) m_view->Invalidate();
}

void WindowContextHost::SetViewTimer(uint32_t id, uint32_t periodMs) {
  if (m_view != nullptr) m_view->SetTimer(id, periodMs);
}

void WindowContextHost::KillViewTimer(uint32_t id) {
  if (m_view != nullptr) m_view->KillTimer(id);
}

void WindowContextHost::PostToFrame(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (m_frame != nullptr) m_frame->PostMessage(message, wParam, lParam);
}

void WindowContextHost::SetFrameTitle(std::u16string_view title) {
  if (m_frame != nullptr) m_frame->SetTitle(title);
}

void WindowContextHost::CheckCommandButton(uint32_t id, bool checked) { m_checks[id] = checked; }

// An id that was never set reads as unchecked; find keeps this const lookup from inserting an
// entry into m_checks.
bool WindowContextHost::CommandButtonChecked(uint32_t id) const {
  auto found = m_checks.find(id);
  return found != m_checks.end() && found->second;
}

// Opens the menu at the view's top-left screen corner. A chosen command is dispatched to the
// view's OnCommand here, before the id is returned, so callers must not dispatch it again. Without
// a view, nothing is shown and 0 comes back.
uint32_t WindowContextHost::TrackViewMenu(platform::fw::Menu& menu) {
  if (m_view == nullptr) return 0;
  const platform::gdi::Rect screen = m_view->ScreenRect();
  const uint32_t id = platform::fw::TrackPopupMenu(menu, screen.left, screen.top, *m_view);
  if (id != 0) m_view->OnCommand(id);
  return id;
}

void WindowContextHost::ShowTapMenu(int32_t x, int32_t y) {
  // A view that is not an OrtaviaView ignores the tap without a message.
  if (auto* view = dynamic_cast<OrtaviaView*>(m_view)) view->ShowTapMenu(x, y);
}

void WindowContextHost::SetNextJamRefresh(int64_t localSeconds) { m_nextJamRefresh = localSeconds; }

}  // namespace shell
