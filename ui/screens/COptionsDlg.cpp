#include "ui/screens/COptionsDlg.h"

namespace screens {

COptionsDlg::COptionsDlg(std::u16string_view menuName, platform::fw::Window* parent)
    : toolkit::CADMBaseDialog(parent), m_menuName(menuName) {}

COptionsDlg::~COptionsDlg() {
  // The targets point at the keyboard control, which goes before the base.
  ResetMenus();
}

void COptionsDlg::OnKeyboardButton(std::u16string_view command) {
  if (command == toolkit::kButtonDone) {
    ApplyText(m_keyboard.GetText());
    m_editor = {};
  } else if (command == u"Button1") {
    m_editor = {};
  }
}

}  // namespace screens
