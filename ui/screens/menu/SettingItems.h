// Settings shown in the main menu: the items whose names are settings records and show their
// state ("dynamic items", found once from the skin's "dynamic" item list), and the options pages
// read from the skin's "menulist" (page name to the names of its records).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class OASettings;
struct OASettingRecord;

namespace screens {

// An item that shows a setting's state, and the screen (menu) that shows it.
struct DynamicItem {
  std::u16string item;
  std::u16string menu;
};

std::vector<DynamicItem>& DynamicItems();
// Options page name to its records' names, in skin order.
std::map<std::u16string, std::vector<std::u16string>>& OptionsPageMap();

void ReadOptionsTree();
void BuildDynamicItems();
// Brings one item (and a quick slot showing the same command) up to date with the store.
void RefreshSettingItem(const OASettings* store, std::u16string_view menu,
                        std::u16string_view item);
// Sets the image and tip of item itemName of menu (or its quick slot) from record recordName.
void UpdateSettingItem(const OASettings* store, std::u16string_view prefix,
                       std::u16string_view recordName, std::u16string_view menu,
                       std::u16string_view itemName);

// The records of one options page, copied whole from the store.
struct PageSettingsCopy {
  OASettingRecord* records = nullptr;  // engine block, or null when empty
  int32_t count = 0;
  bool allSwitches = false;
};

PageSettingsCopy CopyPageSettings(const OASettings* store, std::u16string_view pageName);
// Each copied record overwrites the store's record of its name; unknown names are skipped.
void CopyBackSettings(OASettings* store, const OASettingRecord* records, int32_t count);
void FreePageSettings(PageSettingsCopy& copy);

}  // namespace screens
