/*
 * Builds the capture dialog's two templates and runs one capture for one action. OnInitDialog puts
 * the action's name into the operation label, loads the action's current code and reads the two
 * key-scan lists from settings. From then on, the key filter replaces the capture as keys arrive,
 * and Clear resets it to 0. Only OnOK writes back, through AssignHardwareKey, so Cancel leaves the
 * table as it was.
 */
#include "shell/commands/CKeyCaptureDlg.h"

#include "platform/fw/controls/EditControl.h"
#include "platform/gdi/Shapes.h"
#include "shell/SettingsTable.h"
#include "host/DialogTemplates.h"
#include "ui/toolkit/skin/InterfaceText.h"

namespace shell {
namespace key_capture_dlg {

using platform::fw::ControlKind;
using platform::fw::DialogTemplate;
using platform::gdi::Rect;

// All labels share this id because none is fetched by id.
constexpr uint32_t kIdcUnnamed = 0xFFFF;

struct CaptureTexts {
  std::u16string caption, operation, code, clear, prompt, ok, cancel;
};
// The language pack's texts in the template's language.
CaptureTexts TextsIn(int codePage) {
  auto text = [codePage](const char16_t* key) { return toolkit::InterfaceText(key, codePage); };
  return {text(u"@key_capture_caption"), text(u"@key_capture_operation"),
          text(u"@key_capture_code"),    text(u"@key_capture_clear"),
          text(u"@key_capture_prompt"),  u"OK",
          text(u"@button_cancel")};
}

// Rectangles of the 240-pixel reference screen; the dialog is centred on the screen.
DialogTemplate MakeTemplate(int id, const CaptureTexts& t) {
  auto text = [](std::u16string_view v) { return std::u16string(v); };
  return DialogTemplate{
      static_cast<uint32_t>(id),
      text(t.caption),
      Rect{0, 0, 240, 196},
      {{kIdcUnnamed, ControlKind::Static, text(t.caption), Rect{8, 6, 232, 24}},
       {kIdcCaptureOperation, ControlKind::Static, text(t.operation), Rect{8, 30, 232, 64}},
       {kIdcUnnamed, ControlKind::Static, text(t.code), Rect{8, 74, 56, 92}},
       {kIdcCaptureCode, ControlKind::Edit, u"", Rect{58, 70, 158, 94}},
       {kIdcCaptureClear, ControlKind::Button, text(t.clear), Rect{166, 70, 232, 94}},
       {kIdcUnnamed, ControlKind::Static, text(t.prompt), Rect{8, 102, 232, 150}},
       {platform::fw::kIdOk, ControlKind::Button, text(t.ok), Rect{36, 158, 116, 186}},
       {platform::fw::kIdCancel, ControlKind::Button, text(t.cancel), Rect{124, 158, 204, 186}}}};
}

// Only 227 means Russian; 226 and every other id give 1252.
int CodePageOf(int templateId) { return templateId == kKeyCaptureTemplateRussian ? 1251 : 1252; }

}  // namespace key_capture_dlg

// Both templates are built on the first call.
const key_capture_dlg::DialogTemplate& KeyCaptureTemplate(int templateId) {
  static const key_capture_dlg::DialogTemplate english =
      key_capture_dlg::MakeTemplate(kKeyCaptureTemplate, key_capture_dlg::TextsIn(1252));
  static const key_capture_dlg::DialogTemplate russian =
      key_capture_dlg::MakeTemplate(kKeyCaptureTemplateRussian, key_capture_dlg::TextsIn(1251));
  return templateId == kKeyCaptureTemplateRussian ? russian : english;
}

CKeyCaptureDlg::CKeyCaptureDlg(int templateId, int count, int index, const HardwareKeySlots& table,
                               platform::fw::Window* parent,
                               const platform::SettingsStore* settings)
    : Dialog(KeyCaptureTemplate(templateId), parent),
      m_table(table),
      m_count(count),
      m_index(index),
      m_settings(settings) {}

bool CKeyCaptureDlg::OnInitDialog() {
  shellbase::FitDialogToScreen(*this, true);
  const int codePage = key_capture_dlg::CodePageOf(static_cast<int>(Template().id));
  // This guards the table read: an index outside the count or the action table starts the capture
  // at code 0.
  const bool known = m_index >= 0 && m_index < m_count && m_index < kHardwareActionCount;
  if (auto* operation = GetDlgItem(kIdcCaptureOperation)) {
    std::u16string text = operation->Text();
    // Only the first %s is replaced; a label without one is set back unchanged.
    const size_t at = text.find(u"%s");
    const std::u16string name = HardwareActionName(m_index, codePage);
    if (at != std::u16string::npos) text.replace(at, 2, name);
    SetDlgItemText(kIdcCaptureOperation, text);
  }
  m_code = known ? *m_table[static_cast<size_t>(m_index)] : 0;
  ShowCode();
  // Without settings both lists stay empty, so neither list takes part in classifying keys.
  if (m_settings != nullptr) {
    m_allowed = DecodeKeyScanList(ReadStringSetting(*m_settings, "KeyScanEnabled"));
    m_refused = DecodeKeyScanList(ReadStringSetting(*m_settings, "KeyScanDisabled"));
  }
  // Focus goes to the edit, and false keeps it there.
  if (auto* code = GetControl(kIdcCaptureCode)) {
    code->SetFocus();
    return false;
  }
  return true;
}

void CKeyCaptureDlg::ShowCode() {
  if (auto* code = GetControl<platform::fw::EditControl>(kIdcCaptureCode)) {
    code->SetText(
        HardwareKeyName(m_code, key_capture_dlg::CodePageOf(static_cast<int>(Template().id))));
  }
}

bool CKeyCaptureDlg::PreTranslateMessage(platform::fw::Message& message) {
  if (message.message != platform::fw::kWmKeyDown) return false;
  // For a key-down, wParam carries the key code; any other message passes on untouched.
  const uint32_t key = static_cast<uint32_t>(message.wParam);
  // Take records and consumes the key, PassOn lets the focused control handle it, and Swallow
  // drops it; returning true keeps the key from the controls.
  switch (ClassifyCaptureKey(key, m_allowed, m_refused)) {
    case KeyCapture::Take:
      m_code = key;
      ShowCode();
      return true;
    case KeyCapture::PassOn: return false;
    case KeyCapture::Swallow: return true;
  }
  // This is reached only for a value outside the three cases, and such a key is swallowed.
  return true;
}

bool CKeyCaptureDlg::OnCommand(uint32_t id) {
  if (id == kIdcCaptureClear) {
    // Code 0 is the empty capture. Focus moves from the button back to the edit.
    m_code = 0;
    ShowCode();
    if (auto* code = GetControl(kIdcCaptureCode)) code->SetFocus();
    return true;
  }
  return Dialog::OnCommand(id);
}

void CKeyCaptureDlg::OnPaint(platform::gdi::Dc& dc) {
  Dialog::OnPaint(dc);
  // A frame sets the dialog off from the page it lies over.
  platform::gdi::FrameRect(dc, ClientRect(), 0x000000);
}

void CKeyCaptureDlg::OnOK() {
  // An index outside the count writes nothing, but OK still closes the dialog.
  if (m_index >= 0 && m_index < m_count) AssignHardwareKey(m_table, m_index, m_code);
  EndDialog(platform::fw::kIdOk);
}

}  // namespace shell
