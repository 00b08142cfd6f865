/*
 * Gives a full-screen skinned dialog its input routing. Keys, stylus, wheel and timer events go to
 * a keyboard menu target and a mouse menu target, and skin buttons run through a handler table
 * keyed by upper-cased name. SetActiveMenu points both targets at one menu, and LayoutMenus builds
 * the keyboard target on resize. An activated item goes to DispatchItem, which prefers a
 * registered handler and otherwise passes the item to the mouse target's hook through
 * OnItemCommand. OnInitDialog starts the menu timer and sets the initial-redraw flag, which the
 * redraw timer clears.
 */
#include "ui/toolkit/CADMBaseDialog.h"

#include "platform/Text.h"
#include "platform/fw/Messages.h"
#include "platform/fw/VirtualKeys.h"
#include "host/DeviceDependent.h"
#include "host/DialogTemplates.h"
#include "ui/toolkit/ScriptTargets.h"
#include "ui/toolkit/skin/SkinItem.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace toolkit {
namespace {

// Upper-casing the key makes registration and lookup ignore case, so "stdbuttonclose" finds the
// Close handler.
std::u16string HandlerKey(std::u16string_view name) { return platform::ToUpper(name); }

}  // namespace

CADMBaseDialog::CADMBaseDialog(platform::fw::Window* parent)
    : CFullScreenDialog(shellbase::BaseDialogTemplate(), parent) {
  SetInputMode(kPaintFull);
  // A subclass can replace any of these four handlers by adding another one under the same name.
  AddButtonHandler(u"StdButtonClose", [](CADMBaseDialog& d) { d.OnCancel(); });
  AddButtonHandler(u"StdButtonBack", [](CADMBaseDialog& d) { d.PageStep(&CSkinMenuTarget::Back); });
  AddButtonHandler(u"StdButtonNext",
                   [](CADMBaseDialog& d) { d.PageStep(&CSkinMenuTarget::NextPage); });
  AddButtonHandler(u"StdButtonPrev",
                   [](CADMBaseDialog& d) { d.PageStep(&CSkinMenuTarget::PrevPage); });
}

CADMBaseDialog::~CADMBaseDialog() {
  Destroy();
  NoteDialogGone(this);
}

// step is a member of the keyboard target and its result is ignored. Focus then returns to the
// first item before an immediate repaint. Without a keyboard target nothing happens.
void CADMBaseDialog::PageStep(int (CSkinMenuTarget::*step)()) {
  if (m_keyboardTarget == nullptr) return;
  (m_keyboardTarget->*step)();
  m_keyboardTarget->FocusFirstItem();
  Repaint();
}

void CADMBaseDialog::AddButtonHandler(std::u16string_view name, ButtonHandler handler) {
  m_handlers[HandlerKey(name)] = std::move(handler);
}

bool CADMBaseDialog::HasButtonHandler(std::u16string_view name) const {
  return m_handlers.count(HandlerKey(name)) != 0;
}

void CADMBaseDialog::SetActiveMenu(CSkinMenuTarget* menu, int32_t mode) {
  m_keyboardTarget = menu;
  m_mouseTarget = menu;
  m_activeMode = mode;
}

// m_activeMode is kept; only the rectangle and both targets are cleared.
void CADMBaseDialog::ResetMenus() {
  m_menuRect = platform::gdi::Rect{};
  m_keyboardTarget = nullptr;
  m_mouseTarget = nullptr;
}

void CADMBaseDialog::DispatchItem(SkinItem* item) {
  if (item == nullptr) return;
  const auto it = m_handlers.find(HandlerKey(item->GetName()));
  // An entry holding an empty function counts as absent and falls through to OnItemCommand.
  if (it != m_handlers.end() && it->second) {
    // A copy: the handler may replace its own entry.
    ButtonHandler handler = it->second;
    handler(*this);
    return;
  }
  OnItemCommand(item, 0);
}

int CADMBaseDialog::OnItemCommand(SkinItem* item, int32_t value) {
  if (m_mouseTarget != nullptr) m_mouseTarget->OnItemHook(item, value);
  return 0;
}

void CADMBaseDialog::OnMenuKey(uint32_t key) {
  if (m_mouseTarget == nullptr) return;
  // The Return key arrives here as well, and the item is taken from the mouse target, not the
  // keyboard target.
  DispatchItem(m_mouseTarget->GetCurrentItem(key));
}

void CADMBaseDialog::OnMenuTimer(uint32_t id) {
  if (m_mouseTarget != nullptr && m_mouseTarget->OnTimer(id) == 1) Repaint();
}

void CADMBaseDialog::LayoutMenus(int32_t widthPx, int32_t heightPx, int32_t /*left*/) {
  // Zero sizes or a menu without a name leave the previous layout in place. The left argument is
  // not used.
  if (m_keyboardTarget == nullptr || widthPx == 0 || heightPx == 0) return;
  if (m_keyboardTarget->GetMenuName().empty()) return;
  m_menuRect = platform::gdi::Rect{0, 0, widthPx, heightPx};
  m_keyboardTarget->Build(m_menuRect, m_buildFlags);
  m_keyboardTarget->FocusFirstItem();
}

void CADMBaseDialog::PaintScreen(platform::gdi::Dc&, const platform::gdi::Rect&, GraphicsCanvas*) {}

bool CADMBaseDialog::PreTranslateMessage(platform::fw::Message& m) {
  // Only key-down messages are examined here, and only with keyboard navigation on and a keyboard
  // target set.
  if (IsKeyNavigation() && m_keyboardTarget != nullptr && m.message == platform::fw::kWmKeyDown) {
    const uint32_t key = static_cast<uint32_t>(m.wParam);
    bool taken = true;
    if (key == platform::fw::kVkBack) {
      m_keyboardTarget->OnBackKey();
    } else if (key == platform::fw::kVkReturn) {
      OnMenuKey(key);
    } else if (key >= platform::fw::kVkLeft && key <= platform::fw::kVkDown) {
      m_keyboardTarget->MoveFocus(key);
    } else {
      taken = false;
    }
    // A handled key is repainted at once and never reaches the base dialog. Any other key goes on
    // to it.
    if (taken) {
      Repaint();
      return true;
    }
  }
  return CFullScreenDialog::PreTranslateMessage(m);
}

bool CADMBaseDialog::OnInitDialog() {
  CFullScreenDialog::OnInitDialog();
  NoteDialogShown(this);
  m_initialRedraw = true;
  Invalidate();
  // The menu timer uses the host's timer id and is killed in OnDestroy.
  SetTimer(static_cast<uint32_t>(shellbase::GetUiTimerId()), kMenuTimerMs);
  return true;
}

void CADMBaseDialog::ArmRedrawTimer() {
  // Setting the same id again restarts its 50 ms count, so the tick comes only once paints have
  // stopped for that long.
  if (m_initialRedraw) SetTimer(kRedrawTimerId, kRedrawTimerMs);
}

void CADMBaseDialog::OnTimer(uint32_t id) {
  if (id == kRedrawTimerId) {
    KillTimer(kRedrawTimerId);
    // The flag is cleared before Repaint, so the paint's ArmRedrawTimer call does not arm the
    // timer again. This tick never reaches the menu target or the base dialog.
    m_initialRedraw = false;
    Repaint();
    return;
  }
  OnMenuTimer(id);
  CFullScreenDialog::OnTimer(id);
}

void CADMBaseDialog::OnDestroy() {
  NoteDialogGone(this);
  KillTimer(static_cast<uint32_t>(shellbase::GetUiTimerId()));
  CFullScreenDialog::OnDestroy();
}

void CADMBaseDialog::OnSize(int32_t widthPx, int32_t heightPx) {
  CFullScreenDialog::OnSize(widthPx, heightPx);
  LayoutMenus(widthPx, heightPx);
}

void CADMBaseDialog::Repaint() {
  Invalidate();
  UpdateWindow();
}

void CADMBaseDialog::OnPointerDown(int32_t x, int32_t y) {
  // A negative coordinate cancels the dialog, and the press still goes to the mouse target
  // afterwards.
  if (x < 0 || y < 0) OnCancel();
  if (m_mouseTarget != nullptr && m_mouseTarget->OnLButtonDown(x, y) == 1) Repaint();
}

void CADMBaseDialog::OnPointerMove(int32_t x, int32_t y) {
  if (m_mouseTarget != nullptr && m_mouseTarget->OnMouseMove(kStylusHeld, x, y) == 1) Repaint();
}

void CADMBaseDialog::OnPointerUp(int32_t x, int32_t y) {
  if (m_mouseTarget == nullptr) return;
  const int answer = m_mouseTarget->OnLButtonUp(x, y);
  // An answer of 1 means the target changed and needs a repaint; 2 means an item was activated.
  if (answer == 1) {
    Repaint();
  } else if (answer == 2) {
    SkinItem* item = m_mouseTarget->GetActivatedItem();
    // The activated and current items are cleared before dispatch, so the handler sees the menu in
    // its released state.
    m_mouseTarget->SetActivatedItem(nullptr);
    m_mouseTarget->SetCurrentItem(nullptr);
    DispatchItem(item);
    // The handler may have destroyed the window, so the repaint happens only while it still
    // exists.
    if (IsCreated()) Repaint();
  }
}

bool CADMBaseDialog::OnWheel(int32_t delta, int32_t, int32_t) {
  // Returns true only when the target took the wheel.
  if (m_mouseTarget == nullptr || m_mouseTarget->OnWheel(delta) != 1) return false;
  Repaint();
  return true;
}

}  // namespace toolkit
