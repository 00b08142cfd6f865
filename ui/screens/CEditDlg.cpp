/*
 * Runs the one-line text editor on an options dialog's keyboard. OnInitDialog loads the keyboard
 * named for the mode, and ShowEditor fills it with the text and prompt. The keyboard's Done
 * command stores the typed text through ApplyText and ends with OK. Button1 cancels and keeps the
 * text given at construction.
 */
#include "ui/screens/CEditDlg.h"

#include "host/DeviceDependent.h"
#include "ui/toolkit/lists/CListBaseDlg.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace screens {

namespace {
constexpr int32_t kEditorKind = 2;
constexpr int32_t kEditorLength = 10;
}  // namespace

// The text and the initial text start equal, so an untouched editor reports no change.
CEditDlg::CEditDlg(std::u16string_view prompt, std::u16string_view text, int32_t mode,
                   platform::fw::Window* parent)
    : COptionsDlg(u"", parent), m_text(text), m_initialText(text), m_prompt(prompt), m_mode(mode) {}

std::u16string CEditDlg::KeyboardName() const {
  if (m_mode != 0) return shellbase::IsQwertyKeyboard() ? u"numeric_qwerty" : u"numeric";
  return toolkit::InterfaceKeyboardName();
}

bool CEditDlg::OnInitDialog() {
  // The base dialog's initialisation is called directly, not COptionsDlg's, and a failed keyboard
  // load does not stop the dialog.
  toolkit::CADMBaseDialog::OnInitDialog();
  toolkit::CVirtKeyboard& keyboard = KeyboardControl();
  keyboard.SetImageStore(toolkit::CSkinImageStore::Instance());
  keyboard.Load(KeyboardName().c_str(), false);
  keyboard.SetControlButtonsRef(toolkit::FullKeyboardControls());
  // The control strip spans the dialog rectangle: this dialog's, not the last one shown.
  toolkit::SetDialogRect(ClientRect());
  ShowEditor(m_text);
  return true;
}

void CEditDlg::ShowEditor(std::u16string_view text) {
  toolkit::CVirtKeyboard& keyboard = KeyboardControl();
  keyboard.SetText(text);
  MutableEditorState() = {kEditorKind, kEditorLength};
  SetTitleText(m_prompt);
  // The keyboard shows the title in its caption area.
  keyboard.SetPrompt(m_prompt);
  SetActiveMenu(&keyboard, toolkit::kKeyboardMenuMode);
  const platform::gdi::Rect client = ClientRect();
  LayoutMenus(client.Width(), client.bottom - client.top);
}

void CEditDlg::ApplyText(std::u16string_view text) {
  m_text.assign(text);
  // The change is measured against the text given, so typing that text back exactly counts as
  // unchanged.
  m_changed = m_text != m_initialText;
}

void CEditDlg::OnEditorCommand(std::u16string_view command) {
  if (command == toolkit::kButtonDone) {
    ApplyText(KeyboardControl().GetText());
    // The options page's OK edits its selected row: the editor ends itself.
    EndDialog(platform::fw::kIdOk);
  } else if (command == u"Button1") {
    OnCancel();
  }
}

void CEditDlg::OnPointerUp(int32_t x, int32_t y) {
  toolkit::CVirtKeyboard& keyboard = KeyboardControl();
  if (MouseTarget() != &keyboard) {
    const int answer = MouseTarget() != nullptr ? MouseTarget()->OnLButtonUp(x, y) : 0;
    // A result of 2 from another target is passed on as a keyboard button.
    if (answer == 2) OnKeyboardButton(keyboard.GetResult());
  } else if (keyboard.OnLButtonUp(x, y) == 2) {
    OnEditorCommand(keyboard.GetResult());
    // No repaint here, because the command may have ended the dialog.
    return;
  }
  if (IsCreated()) Repaint();
}

}  // namespace screens
