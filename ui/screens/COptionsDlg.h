// The options screen, as far as the text editor needs it: a skinned dialog with a keyboard
// control, a title text and the editor state. The options pages themselves come later.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/toolkit/CADMBaseDialog.h"
#include "ui/toolkit/CVirtKeyboard.h"

namespace screens {

struct OptionsEditorState {
  int32_t kind = 0;
  int32_t length = 0;
};

class COptionsDlg : public toolkit::CADMBaseDialog {
 public:
  COptionsDlg(std::u16string_view menuName, platform::fw::Window* parent);
  ~COptionsDlg() override;

  toolkit::CVirtKeyboard& KeyboardControl() { return m_keyboard; }
  const std::u16string& TitleText() const { return m_title; }
  const OptionsEditorState& EditorState() const { return m_editor; }
  const std::u16string& MenuName() const { return m_menuName; }

  // A keyboard command while the keyboard is not the active menu: "Button_Done" applies the
  // typed text and closes the editor, "Button1" closes it.
  virtual void OnKeyboardButton(std::u16string_view command);
  // Applies a confirmed text; nothing here.
  virtual void ApplyText(std::u16string_view) {}

 protected:
  void SetTitleText(std::u16string_view title) { m_title.assign(title); }
  OptionsEditorState& MutableEditorState() { return m_editor; }

 private:
  std::u16string m_menuName;
  std::u16string m_title;
  OptionsEditorState m_editor;
  toolkit::CVirtKeyboard m_keyboard;
};

}  // namespace screens
