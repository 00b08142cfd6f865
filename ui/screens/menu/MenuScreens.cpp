#include "ui/screens/menu/MenuScreens.h"

namespace screens {

std::vector<std::u16string>& ScreenList() {
  static std::vector<std::u16string> list;
  return list;
}
bool IsListedScreen(std::u16string_view) { return false; }
void InitMainMenus() {}
void BuildScreenList() {}
void BuildScreens() {}
void SetImageSet(std::u16string_view) {}
void PreloadScreenImages(std::u16string_view) {}
void ApplyPalette() {}
void BuildMainScreens() {}
void ApplyMenuPalette() {}
void FreeDialogBuffers() {}

}  // namespace screens
