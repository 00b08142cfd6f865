#include "ui/screens/menu/CMainMenuDlg.h"

namespace screens {

CMainMenuDlg::CMainMenuDlg(int32_t value, std::u16string_view screenName)
    : m_value(value), m_screenName(screenName) {}
CMainMenuDlg::~CMainMenuDlg() = default;

int CMainMenuDlg::DoModal() { return kMainMenuNoScreen; }
int CMainMenuDlg::OnCommand(std::u16string_view itemName) {
  return CSimpleLayoutDlg::OnCommand(itemName);
}
void CMainMenuDlg::OnSize(int32_t widthPx, int32_t heightPx) {
  CSimpleLayoutDlg::OnSize(widthPx, heightPx);
}
bool CMainMenuDlg::IsGoCommand(std::u16string_view) { return false; }
int CMainMenuDlg::RunCommand(std::u16string_view) { return 0; }
int CMainMenuDlg::ShowScreen(std::u16string_view) { return 1; }
int CMainMenuDlg::OnBack(std::u16string_view) { return 0; }
int CMainMenuDlg::OnScreen(std::u16string_view) { return 0; }
int CMainMenuDlg::OnFavorite(std::u16string_view, std::u16string_view) { return 0; }
int CMainMenuDlg::RunBookmarks(CBMarksDlg&) { return 0; }
int CMainMenuDlg::RunAtlas(CAtlasDlg&) { return 0; }
int CMainMenuDlg::RunOptions(COptionsDlg&) { return 0; }
void CMainMenuDlg::PlayClick() {}

std::u16string& ClickSoundPath() {
  static std::u16string path;
  return path;
}

}  // namespace screens
