/*
 * Runs a dialog whose whole screen is a CLayoutItem: either the dialog's own layout or one fetched
 * by name from CLayoutManager. BuildLayout selects the layout, attaches the owner, rereads the
 * cell texts and arms or cancels the auto-hide timer. LoadLayout finds the name through the menu's
 * "@layout" plus an orientation suffix. Painting, Enter and arrow keys go to the active layout
 * when key navigation is on. CSimpleLayoutDlg adds pages: items, commands, arrow keys and
 * horizontal swipes follow "@nextmenu"/"@prevmenu" and push each target on a history. Any other
 * command ends the dialog with OK, and "closedlg" ends it with Cancel.
 */
#include "ui/toolkit/menus/CLayoutDialog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/Text.h"
#include "platform/fw/Messages.h"
#include "platform/fw/VirtualKeys.h"
#include "host/DeviceDependent.h"
#include "ui/toolkit/menus/CLayoutManager.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinItem.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace toolkit {
namespace {

constexpr std::u16string_view kSettingsNextPage = u"SettingsNextPage";
constexpr std::u16string_view kSettingsPrevPage = u"SettingsPrevPage";
// Paint modes of the page slides.
constexpr int32_t kPaintSlideFromRight = 4;
constexpr int32_t kPaintSlideFromLeft = 8;

// A range check, so it relies on the four arrow codes running contiguously from kVkLeft to
// kVkDown.
bool IsArrow(uintptr_t key) { return key >= platform::fw::kVkLeft && key <= platform::fw::kVkDown; }

}  // namespace

// Only a strictly wider screen counts as landscape, so a square screen gets "_vert". For example,
// "main" on 800x480 gives "main_hor".
std::u16string AddOrientationSuffix(std::u16string_view name) {
  if (name.empty()) return {};
  const bool landscape = shellbase::GetScreenHeight() < shellbase::GetScreenWidth();
  return std::u16string(name) + (landscape ? u"_hor" : u"_vert");
}

// strtol with base 0 reads "1500" as 1500, "0x10" as 16 and "010" as 8. Text after the digits is
// ignored, so "200ms" gives 200. No digits, or a value outside long, gives 0; values beyond int32
// are clamped. Negative values pass through, and BuildLayout treats them as off.
int32_t ParseAutoHideMs(std::u16string_view text) {
  const std::string narrow = platform::Utf16ToUtf8(text);
  if (narrow.empty()) return 0;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(narrow.c_str(), &end, 0);
  if (end == narrow.c_str() || errno == ERANGE) return 0;
  return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

CLayoutDialog::CLayoutDialog(std::u16string_view menuName)
    : CADMBaseDialog(nullptr), m_menuName(menuName) {}

// An empty layout name means the dialog's own layout, which always exists; a cache lookup may
// return null.
CLayoutItem* CLayoutDialog::GetActiveLayout() {
  if (m_layoutName.empty()) return &m_ownLayout;
  return CLayoutManager::Find(m_layoutName);
}

CLayoutItem* CLayoutDialog::SetLayoutName(std::u16string_view name) {
  m_layoutName = std::u16string(name);
  return GetActiveLayout();
}

void CLayoutDialog::SetLayoutOwner(CLayoutOwner* owner) {
  if (CLayoutItem* layout = GetActiveLayout()) layout->SetOwner(owner);
  m_owner = owner;
}

// The owner set earlier through SetLayoutOwner is attached again, so a layout fetched afterwards
// also reports to it. Update rereads every cell's text. A missing or sub-1 "@autohide" kills any
// earlier timer, so a page without it does not close.
int CLayoutDialog::BuildLayout(std::u16string_view name) {
  CLayoutItem* layout = SetLayoutName(name);
  // A name not in the cache leaves the dialog without a target: it paints and reacts to nothing.
  SetMouseTarget(layout);
  if (layout == nullptr) return 0;
  m_layoutRect = layout->GetRect();
  m_menuName = layout->GetName();
  layout->SetOwner(m_owner);
  layout->Update();
  const int32_t autoHideMs = ParseAutoHideMs(CLangManager::Instance()->GetText(u"@autohide"));
  if (autoHideMs >= 1) SetTimer(kAutoHideTimerId, static_cast<uint32_t>(autoHideMs));
  else KillTimer(kAutoHideTimerId);
  return 1;
}

// ExpandMenuIcons must succeed before "@layout" is read. The layout is non-null in the
// key-navigation branch because BuildLayout returned 1. Focus is first reset to -1 because
// FocusFirstSelectable does nothing while a cell is current.
int CLayoutDialog::LoadLayout(std::u16string_view menuName) {
  CLangManager* lang = CLangManager::Instance();
  if (lang == nullptr || lang->ExpandMenuIcons(menuName) == 0) return 0;
  const std::u16string name = AddOrientationSuffix(lang->GetText(u"@layout", 0, u""));
  if (name.empty() || BuildLayout(name) == 0) return 0;
  if (IsKeyNavigation()) {
    CLayoutItem* layout = GetActiveLayout();
    layout->SetCurrentCell(-1);
    layout->FocusFirstSelectable();
    SetInputMode(kPaintFullThenFocused);
  }
  return 1;
}

// An empty menu name fails the dialog. BuildLayout's result is ignored, so a name missing from the
// cache still opens a dialog that paints nothing.
bool CLayoutDialog::OnInitDialog() {
  if (!CADMBaseDialog::OnInitDialog() || m_menuName.empty()) return false;
  m_layoutRect = ClientRect();
  BuildLayout(m_menuName);
  if (IsKeyNavigation()) {
    if (CLayoutItem* layout = GetActiveLayout()) layout->FocusFirstSelectable();
    SetInputMode(kPaintFullThenFocused);
  }
  ApplyFullScreen(true);
  return true;
}

// With key navigation on and a named layout active, every key-down is consumed: Enter invokes,
// arrows move focus, and other keys are swallowed too.
bool CLayoutDialog::PreTranslateMessage(platform::fw::Message& m) {
  CLayoutItem* layout = m_layoutName.empty() ? nullptr : GetActiveLayout();
  if (IsKeyNavigation() && layout != nullptr && m.message == platform::fw::kWmKeyDown) {
    if (m.wParam == platform::fw::kVkReturn) {
      OnMenuKey(static_cast<uint32_t>(m.wParam));
    } else if (IsArrow(m.wParam)) {
      layout->MoveFocus(static_cast<uint32_t>(m.wParam));
      SetInputMode(kPaintFullThenFocused);
    }
    if (IsCreated()) Repaint();
    return true;
  }
  return CADMBaseDialog::PreTranslateMessage(m);
}

void CLayoutDialog::OnMenuKey(uint32_t) {
  if (CLayoutItem* layout = GetActiveLayout()) layout->Invoke();
}

void CLayoutDialog::PaintScreen(platform::gdi::Dc& dc, const platform::gdi::Rect& rect,
                                GraphicsCanvas* canvas) {
  if (CLayoutItem* layout = GetActiveLayout()) layout->Draw(dc, rect, canvas);
}

// The auto-hide is one-shot: the timer is killed before OnCancel.
void CLayoutDialog::OnTimer(uint32_t id) {
  if (id == kAutoHideTimerId) {
    KillTimer(kAutoHideTimerId);
    OnCancel();
    return;
  }
  CADMBaseDialog::OnTimer(id);
}

CSimpleLayoutDlg::CSimpleLayoutDlg(std::u16string_view menuName) : CLayoutDialog(menuName) {}

// The history is cleared before the base init so pages of an earlier run do not remain. The sink
// is attached afterwards to the layout BuildLayout chose.
bool CSimpleLayoutDlg::OnInitDialog() {
  m_history.clear();
  if (!CLayoutDialog::OnInitDialog()) return false;
  SetLayoutOwner(&m_sink);
  return true;
}

int CSimpleLayoutDlg::CommandSink::OnCommand(std::u16string_view command) {
  // A pressed cell's command (already resolved) becomes the last command.
  if (!command.empty()) m_dialog.m_command = std::u16string(command);
  // The dialog's OnCommand ignores its argument and acts on m_command, so an empty command repeats
  // the stored one.
  return m_dialog.OnCommand(m_dialog.m_command);
}

// The item is remembered even when it is null. Page items turn the page directly; any other item's
// command is the resolved text of its name. The function always returns 1.
int CSimpleLayoutDlg::OnItem(SkinItem* item) {
  m_lastItem = item;
  if (item == nullptr) return 1;
  const std::u16string name = item->GetName();
  if (name == kSettingsNextPage) {
    NextPage();
    return 1;
  }
  if (name == kSettingsPrevPage) {
    PrevPage();
    return 1;
  }
  m_command = CLangManager::Instance()->GetText(name);
  OnCommand(name);
  return 1;
}

// Returns 1 only when a page turned. "closedlg" clears the command, so GetCommand is empty after
// that cancel. Any other nonempty command ends with OK and stays readable.
int CSimpleLayoutDlg::OnCommand(std::u16string_view) {
  if (m_command.empty()) return 0;
  if (m_command == u"NextPage") {
    NextPage();
    return 1;
  }
  if (m_command == u"PrevPage") {
    PrevPage();
    return 1;
  }
  if (m_command == u"closedlg") {
    m_command.clear();
    OnCancel();
    return 0;
  }
  OnOK();
  return 0;
}

std::u16string CSimpleLayoutDlg::PageTarget(bool next) {
  return CLangManager::Instance()->GetText(next ? u"@nextmenu" : u"@prevmenu");
}

void CSimpleLayoutDlg::TurnPage(bool next) {
  const std::u16string target = PageTarget(next);
  // The key itself (or nothing) comes back when the page names no such page: it stays.
  if (target.empty() || target == (next ? u"nextmenu" : u"prevmenu")) return;
  // The page and its history entry are recorded whether or not LoadLayout then succeeds.
  m_page = target;
  m_history.push_back(target);
  LoadLayout(target);
}

void CSimpleLayoutDlg::NextPage() { TurnPage(true); }
void CSimpleLayoutDlg::PrevPage() { TurnPage(false); }

// Returns the most recent page and removes it, or an empty string when there is no history.
std::u16string CSimpleLayoutDlg::PopPage() {
  if (m_history.empty()) return {};
  std::u16string last = std::move(m_history.back());
  m_history.pop_back();
  return last;
}

// Left and Up go back, Right and Down go forward; other keys return false without repainting.
bool CSimpleLayoutDlg::OnArrowKey(uint32_t key) {
  if (key == platform::fw::kVkLeft || key == platform::fw::kVkUp) PrevPage();
  else if (key == platform::fw::kVkRight || key == platform::fw::kVkDown) NextPage();
  else return false;
  if (IsCreated()) Repaint();
  return true;
}

// Arrows turn pages only when key navigation is off or no named layout is active. The message is
// then still passed on, and the base does not consume it in that state.
bool CSimpleLayoutDlg::PreTranslateMessage(platform::fw::Message& m) {
  const bool layoutActive = !LayoutName().empty() && GetActiveLayout() != nullptr;
  if (m.message == platform::fw::kWmKeyDown && IsArrow(m.wParam) &&
      (!IsKeyNavigation() || !layoutActive)) {
    OnArrowKey(static_cast<uint32_t>(m.wParam));
  }
  return CLayoutDialog::PreTranslateMessage(m);
}

void CSimpleLayoutDlg::OnPointerDown(int32_t x, int32_t y) {
  m_pressed = true;
  m_pressX = x;
  m_pressY = y;
  CLayoutDialog::OnPointerDown(x, y);
}

// A swipe is tested only while pressed and only when this page names a next page. A left swipe
// goes forward and slides in from the right. Clearing m_pressed makes the following release do
// nothing.
void CSimpleLayoutDlg::OnPointerMove(int32_t x, int32_t y) {
  if (m_pressed) {
    const std::u16string next = PageTarget(true);
    if (!next.empty() && next != u"nextmenu") {
      const int swipe = TestSwipe(m_pressX, m_pressY, x, y);
      if (swipe & (kSwipeLeft | kSwipeRight)) {
        m_pressed = false;
        SetDialogRect(ClientRect());
        if (swipe & kSwipeLeft) {
          SetInputMode(kPaintSlideFromRight);
          NextPage();
        } else {
          SetInputMode(kPaintSlideFromLeft);
          PrevPage();
        }
        Repaint();
        return;
      }
    }
  }
  CLayoutDialog::OnPointerMove(x, y);
}

void CSimpleLayoutDlg::OnPointerUp(int32_t x, int32_t y) {
  // A release after a page-turning swipe presses nothing.
  if (!m_pressed) return;
  m_pressed = false;
  CLayoutDialog::OnPointerUp(x, y);
}

}  // namespace toolkit
