/*
 * Builds the hotkeys page's four templates, English or Russian and upright or wide, from
 * language-pack texts, and runs the page over one of them. The page works out its code page from
 * its template id, so list entries and messages match the template's language. The check box only
 * enables the action list. Choosing an entry opens the capture dialog, holding the device keys for
 * the capture when they were not held before and putting the earlier state back when the release
 * succeeds. OK writes the box into the game-input state, which the page holds by reference, so the
 * caller sees the result after the dialog ends.
 */
#include "shell/commands/CHardwareKeysPage.h"

#include "platform/ShellServices.h"
#include "platform/fw/controls/CheckBoxControl.h"
#include "platform/fw/controls/ListBoxControl.h"
#include "platform/fw/VirtualKeys.h"
#include "shell/commands/CKeyCaptureDlg.h"
#include "host/DeviceDependent.h"
#include "host/DialogTemplates.h"
#include "ui/toolkit/skin/InterfaceText.h"
#include "host/MessageBoxes.h"

namespace shell {
namespace {

using platform::fw::CheckBoxControl;
using platform::fw::ControlKind;
using platform::fw::DialogTemplate;
using platform::fw::ListBoxControl;
using platform::gdi::Rect;

// Every label shares this id because no code fetches a label by id.
constexpr uint32_t kIdcUnnamed = 0xFFFF;
// State 0 means the box is unchecked, 1 means wanted but the keys could not be held, and 2 means
// held; OnInitDialog checks the box for both 1 and 2.
constexpr int kGameInputUnused = 0;
constexpr int kGameInputClosed = 1;
constexpr int kGameInputOpen = 2;

struct PageTexts {
  std::u16string caption, useHotkeys, select, ok;
};
// The language pack's texts in the template's language.
PageTexts TextsIn(int codePage) {
  return {toolkit::InterfaceText(u"@keys_page_caption", codePage),
          toolkit::InterfaceText(u"@keys_page_use", codePage),
          toolkit::InterfaceText(u"@keys_page_select", codePage), u"OK"};
}

// Rectangles of the 240-pixel reference screen, upright (240 x 320) or wide (320 x 240).
DialogTemplate MakeTemplate(int id, const PageTexts& t, bool wide) {
  auto text = [](std::u16string_view v) { return std::u16string(v); };
  // For example, a wide page is 320 x 240: the list ends at 200, and the 80-pixel OK button runs
  // from 120 to 200, from 8 below the list to 6 above the bottom.
  const int32_t width = wide ? 320 : 240;
  const int32_t height = wide ? 240 : 320;
  const int32_t listBottom = height - 40;
  const int32_t okLeft = (width - 80) / 2;
  return DialogTemplate{
      static_cast<uint32_t>(id),
      text(t.caption),
      Rect{0, 0, width, height},
      {{kIdcUnnamed, ControlKind::Static, text(t.caption), Rect{8, 4, width - 8, 22}},
       {kIdcUseHotkeys, ControlKind::CheckBox, text(t.useHotkeys), Rect{8, 26, width - 8, 46}},
       {kIdcUnnamed, ControlKind::Static, text(t.select), Rect{8, 50, width - 8, 66}},
       {kIdcOperations, ControlKind::ListBox, u"", Rect{8, 68, width - 8, listBottom}},
       {platform::fw::kIdOk, ControlKind::Button, text(t.ok),
        Rect{okLeft, listBottom + 8, okLeft + 80, height - 6}}}};
}

bool IsRussianTemplate(int id) {
  return id == kHardwareKeysTemplateRussian || id == kHardwareKeysTemplateWideRussian;
}

}  // namespace

// Only code page 1251 picks Russian. Wide needs the width strictly greater, so a square screen
// counts as upright; 320 x 240 with 1251 gives 517.
int HardwareKeysTemplateId(int codePage, int32_t screenWidthPx, int32_t screenHeightPx) {
  const bool wide = screenWidthPx > screenHeightPx;
  if (codePage == 1251) return wide ? kHardwareKeysTemplateWideRussian : kHardwareKeysTemplateRussian;
  return wide ? kHardwareKeysTemplateWide : kHardwareKeysTemplate;
}

// All four templates are built on the first call; an unknown id falls back to the upright English
// one.
const DialogTemplate& HardwareKeysTemplate(int templateId) {
  static const DialogTemplate english = MakeTemplate(kHardwareKeysTemplate, TextsIn(1252), false);
  static const DialogTemplate russian =
      MakeTemplate(kHardwareKeysTemplateRussian, TextsIn(1251), false);
  static const DialogTemplate englishWide =
      MakeTemplate(kHardwareKeysTemplateWide, TextsIn(1252), true);
  static const DialogTemplate russianWide =
      MakeTemplate(kHardwareKeysTemplateWideRussian, TextsIn(1251), true);
  switch (templateId) {
    case kHardwareKeysTemplateRussian: return russian;
    case kHardwareKeysTemplateWide: return englishWide;
    case kHardwareKeysTemplateWideRussian: return russianWide;
    default: return english;
  }
}

std::u16string CannotSetHardwareKeyText(int codePage) {
  return toolkit::InterfaceText(u"@cannot_set_key", codePage);
}

CHardwareKeysPage::CHardwareKeysPage(int templateId, const HardwareKeySlots& table,
                                     int32_t& gameInputState,
                                     const platform::SettingsStore* settings,
                                     platform::fw::Window* parent)
    : Dialog(HardwareKeysTemplate(templateId), parent),
      m_table(table),
      m_gameInputState(gameInputState),
      m_settings(settings) {}

// Templates 515 and 517 give 1251; every other id gives 1252.
int CHardwareKeysPage::CodePage() const {
  return IsRussianTemplate(static_cast<int>(Template().id)) ? 1251 : 1252;
}

bool CHardwareKeysPage::Checked() const {
  const auto* check = GetControl<CheckBoxControl>(kIdcUseHotkeys);
  return check != nullptr && check->IsChecked();
}

// Returning false after setting focus keeps that focus. True is returned only when neither the
// list nor the check box exists.
bool CHardwareKeysPage::OnInitDialog() {
  shellbase::FitDialogToScreen(*this, false);
  if (auto* check = GetControl<CheckBoxControl>(kIdcUseHotkeys)) {
    check->SetCheck(m_gameInputState != kGameInputUnused);
  }
  // FillList enables the list only while the box is checked, so an unchecked page falls through to
  // focus the box.
  FillList();
  auto* list = GetControl<ListBoxControl>(kIdcOperations);
  if (list != nullptr && list->IsEnabled()) {
    list->SetFocus();
    return false;
  }
  if (auto* check = GetControl(kIdcUseHotkeys)) {
    check->SetFocus();
    return false;
  }
  return true;
}

void CHardwareKeysPage::FillList() {
  auto* list = GetControl<ListBoxControl>(kIdcOperations);
  if (list == nullptr) return;
  list->ResetContent();
  for (int action = 0; action < kHardwareActionCount; ++action) {
    // List entries are added in action order, so an entry's index is its action number, which
    // SelectAction relies on. Each slot is dereferenced, so every slot must point to a code.
    list->AddString(HardwareKeyListEntry(action, *m_table[static_cast<size_t>(action)], CodePage()));
  }
  list->Enable(Checked());
}

bool CHardwareKeysPage::OnCommand(uint32_t id) {
  if (id == kIdcUseHotkeys) {
    // Toggling the box changes only the list here; the game-input state changes only on OK.
    if (auto* list = GetControl<ListBoxControl>(kIdcOperations)) list->Enable(Checked());
    return true;
  }
  if (id == kIdcOperations) {
    // The selected index is taken as the action; a negative or out-of-range value is rejected by
    // SelectAction.
    if (auto* list = GetControl<ListBoxControl>(kIdcOperations)) SelectAction(list->CurSel());
    return true;
  }
  return Dialog::OnCommand(id);
}

void CHardwareKeysPage::SelectAction(int action) {
  if (action < 0 || action >= kHardwareActionCount) return;
  // The keys are held only when they are not open already. If the device refuses, the state stays
  // below 2 and the error box ends the action without a capture.
  const int32_t earlier = m_gameInputState;
  const bool wasOpen = earlier == kGameInputOpen;
  if (!wasOpen && platform::HoldGameKeys(true)) m_gameInputState = kGameInputOpen;
  if (m_gameInputState != kGameInputOpen) {
    shellbase::ShowMessageBox(CannotSetHardwareKeyText(CodePage()), shellbase::kMbIconError);
    return;
  }
  const int captureTemplate =
      CodePage() == 1251 ? kKeyCaptureTemplateRussian : kKeyCaptureTemplate;
  // The capture writes into the shared table, so the list is refilled afterwards to show its
  // result.
  CKeyCaptureDlg capture(captureTemplate, kHardwareActionCount, action, m_table, this, m_settings);
  capture.DoModal();
  // Only keys this call took are released. The earlier state, 0 or 1, comes back only when the
  // release succeeds; otherwise the state stays 2.
  if (!wasOpen && platform::HoldGameKeys(false)) m_gameInputState = earlier;
  FillList();
}

bool CHardwareKeysPage::PreTranslateMessage(platform::fw::Message& message) {
  if (message.message != platform::fw::kWmKeyDown) return false;
  // Escape cancels the page even while a control has focus; other keys go on to the controls.
  if (message.wParam == platform::fw::kVkEscape) {
    OnCancel();
    return true;
  }
  return false;
}

// If checked, the state stays 2 or a hold is tried, ending at 2 or 1; if unchecked, held keys are
// released and the state becomes 0. For example, state 1, still checked and refused again, stays
// 1.
void CHardwareKeysPage::OnOK() {
  if (Checked()) {
    if (m_gameInputState != kGameInputOpen) {
      m_gameInputState = platform::HoldGameKeys(true) ? kGameInputOpen : kGameInputClosed;
    }
  } else {
    if (m_gameInputState == kGameInputOpen) platform::HoldGameKeys(false);
    m_gameInputState = kGameInputUnused;
  }
  EndDialog(platform::fw::kIdOk);
}

}  // namespace shell
