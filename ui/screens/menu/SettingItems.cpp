#include "ui/screens/menu/SettingItems.h"

namespace screens {

std::vector<DynamicItem>& DynamicItems() {
  static std::vector<DynamicItem> items;
  return items;
}

std::map<std::u16string, std::vector<std::u16string>>& OptionsPageMap() {
  static std::map<std::u16string, std::vector<std::u16string>> pages;
  return pages;
}

void ReadOptionsTree() { OptionsPageMap().clear(); }
void BuildDynamicItems() { DynamicItems().clear(); }
void RefreshSettingItem(const OASettings*, std::u16string_view, std::u16string_view) {}
void UpdateSettingItem(const OASettings*, std::u16string_view, std::u16string_view,
                       std::u16string_view, std::u16string_view) {}
PageSettingsCopy CopyPageSettings(const OASettings*, std::u16string_view) { return {}; }
void CopyBackSettings(OASettings*, const OASettingRecord*, int32_t) {}
void FreePageSettings(PageSettingsCopy& copy) { copy = {}; }

}  // namespace screens
