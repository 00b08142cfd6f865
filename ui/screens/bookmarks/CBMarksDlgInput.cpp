// CBMarksDlg: painting by state, the stylus, the wheel, the keys, OK and the menu timer.
#include "platform/Text.h"
#include "platform/fw/Messages.h"
#include "platform/fw/VirtualKeys.h"
#include "ui/screens/bookmarks/CBMarksDlg.h"
#include "ui/toolkit/menus/CAdvancedMenu.h"
#include "ui/toolkit/skin/SkinItem.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace screens {

namespace {

constexpr std::u16string_view kButtonBack = u"Button1";

// The activated item's name, the activation then forgotten.
std::u16string TakeActivatedName(toolkit::CAdvancedMenu& menu) {
  // Prefers the activated item's name and falls back to the menu's result. The activation is
  // cleared, so a later read does not see it again.
  toolkit::SkinItem* item = menu.GetActivatedItem();
  std::u16string name = item != nullptr ? item->GetName() : menu.GetResult();
  menu.SetActivatedItem(nullptr);
  return name;
}

}  // namespace

// Paints only the current state's menu, so nothing is painted before initialisation. The redraw
// timer is armed on every paint.
void CBMarksDlg::OnPaint(platform::gdi::Dc& dc) {
  toolkit::GetDialogCanvas(true);
  if (toolkit::CSkinMenuTarget* menu = StateMenu()) PaintSkin(dc, menu);
  ArmRedrawTimer();
}

// Repaints only when the menu answers 1.
void CBMarksDlg::OnPointerDown(int32_t x, int32_t y) {
  if (m_initialised == 0) return;
  toolkit::CSkinMenuTarget* menu = StateMenu();
  if (menu != nullptr && menu->OnLButtonDown(x, y) == 1) Repaint();
}

void CBMarksDlg::OnPointerMove(int32_t x, int32_t y) {
  if (m_initialised == 0) return;
  toolkit::CSkinMenuTarget* menu = StateMenu();
  if (menu != nullptr && menu->OnMouseMove(toolkit::kStylusHeld, x, y) == 1) Repaint();
}

// Acts only on the list state, and returns true only when the list handled the wheel.
bool CBMarksDlg::OnWheel(int32_t delta, int32_t, int32_t) {
  if (m_initialised == 0 || m_state != kBMarksStateList) return false;
  if (m_list.OnWheel(delta) != 1) return false;
  Repaint();
  return true;
}

// An answer of 2 is read as an activated item. An answer of 1 under key navigation focuses the
// first item when nothing is current. The closing repaint is skipped when the window is no longer
// created.
void CBMarksDlg::OnPointerUp(int32_t x, int32_t y) {
  if (m_initialised == 0) return;
  switch (m_state) {
    case kBMarksStateRename:
      if (m_renameKeyboard.OnLButtonUp(x, y) == 2) FinishRename();
      break;
    case kBMarksStateList: {
      const int answer = m_list.OnLButtonUp(x, y);
      if (answer == 1 && toolkit::IsKeyNavigation() && m_list.GetCurrentItem() == nullptr) {
        m_list.FocusFirstItem();
      } else if (answer == 2) {
        const std::u16string name = TakeActivatedName(m_list);
        if (platform::EqualsNoCase(name, toolkit::kButtonDone)) {
          ListDone(true);
        } else if (platform::EqualsNoCase(name, kButtonBack)) {
          BackFromList();
        }
      }
      break;
    }
    case kBMarksStateAction: {
      const int answer = m_actionMenu.OnLButtonUp(x, y);
      if (answer == 1 && toolkit::IsKeyNavigation() && m_actionMenu.GetCurrentItem() == nullptr) {
        m_actionMenu.FocusFirstItem();
      } else if (answer == 2) {
        RunAction(TakeActivatedName(m_actionMenu));
      }
      break;
    }
    default:
      break;
  }
  if (IsCreated()) Repaint();
}

// A tap under finishAtOnce finishes with the selected point, and stays on the list when none is
// selected. finishAtOnce is checked before pickMode. A plain tap moves only the stylus to the
// action menu. A key (byTap false) goes through SetActiveState, which moves the keys too.
void CBMarksDlg::ListDone(bool byTap) {
  if (byTap && finishAtOnce != 0) {
    if (jPointNode* node = GetSelectedBookmark()) StoreAndEnd(*node, kBMarksFinish);
    return;
  }
  if (byTap && pickMode != 0) {
    EndDialog(kBMarksPicked);
    return;
  }
  if (byTap) {
    // The action menu is shown and takes the stylus; the keys stay with the list.
    m_state = kBMarksStateAction;
    SetMouseTarget(&m_actionMenu);
    toolkit::SetInputMode(toolkit::kPaintFull);
    return;
  }
  SetActiveState(kBMarksStateAction);
}

void CBMarksDlg::BackFromList() {
  closedByBack = 1;
  EndDialog(kBMarksClosed);
}

// Up and Down move the list selection only while the list has focus and key navigation is off.
// Every message, handled here or not, still goes to the base.
bool CBMarksDlg::PreTranslateMessage(platform::fw::Message& message) {
  if (m_initialised != 0 && message.message == platform::fw::kWmKeyDown && m_listHasFocus != 0 &&
      !toolkit::IsKeyNavigation()) {
    const uint32_t key = static_cast<uint32_t>(message.wParam);
    if (key == platform::fw::kVkUp || key == platform::fw::kVkDown) {
      if (key == platform::fw::kVkUp) {
        m_list.SelectPrev();
      } else {
        m_list.SelectNext();
      }
      Repaint();
    }
  }
  return CADMBaseDialog::PreTranslateMessage(message);
}

// Only the rename state reacts. Left and Right move the edit cursor by one place.
void CBMarksDlg::OnKeyDown(uint32_t key, uint32_t /*flags*/) {
  if (m_state != kBMarksStateRename) return;
  if (key != platform::fw::kVkLeft && key != platform::fw::kVkRight) return;
  toolkit::KeyTextBox& edit = m_renameKeyboard.Edit();
  edit.SetCursor(edit.GetCursor() + (key == platform::fw::kVkLeft ? -1 : 1));
  Repaint();
}

// With the list focused, the current list item is activated: "Button1" ends the screen and Done
// opens the action menu by key. In the list state without focus, or in the action state, the
// keyboard target's current item for the key runs as an action. This covers the action menu shown
// by a tap.
void CBMarksDlg::OnMenuKey(uint32_t key) {
  if (m_state == kBMarksStateList && m_listHasFocus != 0) {
    if (m_list.ActivateCurrent() == 2) {
      const std::u16string name = TakeActivatedName(m_list);
      if (platform::EqualsNoCase(name, kButtonBack)) {
        BackFromList();
        return;
      }
      if (platform::EqualsNoCase(name, toolkit::kButtonDone)) ListDone(false);
    }
  } else if (m_state == kBMarksStateList || m_state == kBMarksStateAction) {
    toolkit::CSkinMenuTarget* active = KeyboardTarget();
    toolkit::SkinItem* item = active != nullptr ? active->GetCurrentItem(key) : nullptr;
    if (item != nullptr) RunAction(item->GetName());
  } else if (m_state == kBMarksStateRename) {
    if (m_renameKeyboard.ActivateCurrent() == 2) FinishRename();
  }
  if (IsCreated()) Repaint();
}

// OK counts as a tap on Done, and only in the list state.
void CBMarksDlg::OnOK() {
  if (m_state != kBMarksStateList) return;
  ListDone(true);
  if (IsCreated()) Repaint();
}

// Both the rename keyboard and the list get every timer. The base's forwarding to the stylus
// target is skipped when that target is one of them, so neither sees the same timer twice.
void CBMarksDlg::OnMenuTimer(uint32_t id) {
  const bool keyboard = m_renameKeyboard.OnTimer(id) == 1;
  const bool list = m_list.OnTimer(id) == 1;
  if (keyboard || list) Repaint();
  // The base passes the timer to the stylus target: only when that is not one of these two.
  if (MouseTarget() != &m_renameKeyboard && MouseTarget() != &m_list) {
    CADMBaseDialog::OnMenuTimer(id);
  }
}

}  // namespace screens
