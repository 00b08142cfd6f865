// The address search's frame: painting, resizing, and the stylus, keys and timers routed to the
// active menu, whose activated item goes to the current screen's button handler.
#include "platform/fw/Messages.h"
#include "platform/fw/VirtualKeys.h"
#include "ui/screens/search/CFullSearch.h"
#include "ui/toolkit/skin/SkinItem.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace screens {
namespace {

constexpr int kActivated = 2;

}  // namespace

void CFullSearch::OnPaint(platform::gdi::Dc& dc) {
  // With no active menu there is nothing of ours to paint yet; the redraw timer brings the
  // first full paint once a screen is up.
  if (KeyboardTarget() == nullptr) {
    ArmRedrawTimer();
    return;
  }
  CADMBaseDialog::OnPaint(dc);
}

void CFullSearch::OnSize(int32_t widthPx, int32_t heightPx) {
  CFullScreenDialog::OnSize(widthPx, heightPx);
  toolkit::CSkinMenuTarget* active = KeyboardTarget();
  if (active == nullptr || widthPx == 0 || heightPx == 0) return;
  m_layoutRect = platform::gdi::Rect{0, 0, widthPx, heightPx};
  SetMenuRect(m_layoutRect);
  active->Build(m_layoutRect, m_layoutMode);
  if (toolkit::IsKeyNavigation()) active->FocusFirstItem();
}

void CFullSearch::OnPointerMove(int32_t x, int32_t y) {
  toolkit::CSkinMenuTarget* active = KeyboardTarget();
  if (active != nullptr && active->OnMouseMove(toolkit::kStylusHeld, x, y) == 1) Invalidate();
}

void CFullSearch::OnPointerDown(int32_t x, int32_t y) {
  toolkit::CSkinMenuTarget* active = KeyboardTarget();
  if (active != nullptr && active->OnLButtonDown(x, y) == 1) Invalidate();
}

bool CFullSearch::OnWheel(int32_t delta, int32_t, int32_t) {
  toolkit::CSkinMenuTarget* active = KeyboardTarget();
  if (active == nullptr || active->OnWheel(delta) != 1) return false;
  Invalidate();
  return true;
}

void CFullSearch::OnPointerUp(int32_t x, int32_t y) {
  toolkit::CSkinMenuTarget* active = KeyboardTarget();
  if (active == nullptr) return;
  DispatchMenuResult(active->OnLButtonUp(x, y));
}

void CFullSearch::OnMenuKey(uint32_t) {
  toolkit::CSkinMenuTarget* active = KeyboardTarget();
  if (active == nullptr) return;
  auto* menu = dynamic_cast<toolkit::CAdvancedMenu*>(active);
  DispatchMenuResult(menu != nullptr ? menu->ActivateCurrent() : 0);
}

void CFullSearch::OnMenuTimer(uint32_t id) {
  toolkit::CSkinMenuTarget* active = KeyboardTarget();
  if (active != nullptr && active->OnTimer(id) == 1) Invalidate();
}

void CFullSearch::OnOK() {
  // Enter confirms the screen as its done button does; it never ends the dialog by itself.
  auto* menu = dynamic_cast<toolkit::CAdvancedMenu*>(KeyboardTarget());
  if (menu == nullptr) return;
  if (menu->ActivateItemByName(toolkit::kButtonDone) == kActivated) DispatchMenuResult(kActivated);
}

void CFullSearch::DispatchMenuResult(int answer) {
  toolkit::CSkinMenuTarget* active = KeyboardTarget();
  if (answer == kActivated && active != nullptr) {
    const auto handler = m_handlers.find(m_screen);
    toolkit::SkinItem* item = active->GetActivatedItem();
    if (item == nullptr) item = active->GetCurrentItem();
    // The name is copied: the handler may load another menu into the control that holds it.
    const std::u16string name = item != nullptr ? item->GetName() : std::u16string();
    active->SetActivatedItem(nullptr);
    if (handler != m_handlers.end() && handler->second != nullptr) (this->*(handler->second))(name);
  }
  if (IsCreated()) Invalidate();
}

bool CFullSearch::PreTranslateMessage(platform::fw::Message& message) {
  if (message.message == platform::fw::kWmKeyDown) {
    const auto key = static_cast<uint32_t>(message.wParam);
    if (key >= platform::fw::kVkLeft && key <= platform::fw::kVkDown) HandleArrowKey(key);
    // The dialog's Enter key (with key navigation the focused item takes it instead).
    if (key == platform::fw::kVkReturn && !toolkit::IsKeyNavigation()) {
      OnOK();
      return true;
    }
  }
  return CADMBaseDialog::PreTranslateMessage(message);
}

int CFullSearch::HandleArrowKey(uint32_t key) {
  if (KeyboardTarget() != &m_list || toolkit::IsKeyNavigation()) return 0;
  switch (key) {
    case platform::fw::kVkLeft:
      m_list.ScrollLeft(false);
      break;
    case platform::fw::kVkRight:
      m_list.ScrollRight(false);
      break;
    case platform::fw::kVkUp:
      m_list.SelectPrev();
      break;
    case platform::fw::kVkDown:
      m_list.SelectNext();
      break;
    default:
      return 0;
  }
  if (IsCreated()) Invalidate();
  return 1;
}

}  // namespace screens
