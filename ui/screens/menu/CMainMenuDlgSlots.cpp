#include "ui/screens/menu/CMainMenuDlg.h"

namespace screens {

int CMainMenuDlg::OnSetSlot(std::u16string_view, std::u16string_view) { return 0; }

}  // namespace screens
