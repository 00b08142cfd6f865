#include "ui/screens/menu/QuickMenu.h"

namespace screens {

int QuickSlotIndex(std::u16string_view) { return -1; }
int FavoriteSlotIndex(std::u16string_view) { return -1; }

std::map<std::u16string, std::u16string>& QuickSlotMap() {
  static std::map<std::u16string, std::u16string> map;
  return map;
}

void SetQuickSlot(int, std::u16string_view, std::u16string_view) {}
void LoadFavoriteSlots() {}
void LoadQuickMenu() {}
void SaveQuickMenu() {}
std::u16string FindQuickSlotOfCommand(std::u16string_view) { return {}; }
void BuildCommandList(CommandList& list, std::u16string_view) {
  list.rows.clear();
  list.commands.clear();
  list.images.clear();
}
void AddCommandEntry(CommandList&, std::u16string_view, std::u16string_view, std::u16string_view,
                     std::u16string_view, std::u16string_view) {}
std::u16string CommandImage(std::u16string_view) { return {}; }

}  // namespace screens
