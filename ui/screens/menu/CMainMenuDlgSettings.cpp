#include "ui/screens/menu/CMainMenuDlg.h"

namespace screens {

int CMainMenuDlg::OnSetting(std::u16string_view) { return 0; }
int CMainMenuDlg::OnOptionsPage(std::u16string_view) { return 0; }
void CMainMenuDlg::RefreshSettingItems() {}

}  // namespace screens
