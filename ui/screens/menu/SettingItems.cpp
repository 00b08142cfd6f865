/*
 * Keeps the main menu's setting items in step with a settings store. ReadOptionsTree and
 * BuildDynamicItems fill two shared tables from the skin's first listed screen: options page names
 * to record names, and each dynamic item to the first screen that shows it. UpdateSettingItem
 * writes a record's state into an item's tip and image, or into a quick slot's texts when the item
 * is a quick slot. RefreshSettingItem applies that to an item and to any quick slot bound to the
 * same command. CopyPageSettings, CopyBackSettings and FreePageSettings copy one page's records
 * out of the store, write edits back by name, then release the copy.
 */
#include "ui/screens/menu/SettingItems.h"

#include <algorithm>
#include <cstring>

#include "engine/core/OASettings.h"
#include "engine/core/jAlloc.h"
#include "platform/Text.h"
#include "ui/screens/menu/MenuScreens.h"
#include "ui/screens/menu/QuickMenu.h"
#include "ui/screens/menu/SkinElements.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"

namespace screens {
namespace {

constexpr std::u16string_view kQuickMenu = u"QuickMenu";
constexpr char kAllocTag[] = "Menu2";

// A record of the store by name (any case); null without a store or such a record.
OASettingRecord* FindRecord(const OASettings* store, std::u16string_view name) {
  if (store == nullptr) return nullptr;
  // The view is copied into a string so that Find gets a terminated text.
  return store->Find(std::u16string(name).c_str());
}

std::u16string RecordName(const OASettingRecord& record) {
  return std::u16string(OAFieldText(record.name, OASettingRecord::kNameChars));
}

std::u16string ChoiceText(const OAChoiceList::Item& item) {
  return std::u16string(OAFieldText(item.text, OAChoiceList::kTextChars));
}

std::u16string Key(std::u16string_view text) {
  // A text key in the form GetText and the skin's attributes use: "night" becomes "@night".
  std::u16string key(u"@");
  key.append(text);
  return key;
}

}  // namespace

std::vector<DynamicItem>& DynamicItems() {
  static std::vector<DynamicItem> items;
  return items;
}

std::map<std::u16string, std::vector<std::u16string>>& OptionsPageMap() {
  static std::map<std::u16string, std::vector<std::u16string>> pages;
  return pages;
}

void ReadOptionsTree() {
  // Cleared first, so a skin without the screen leaves no pages from an earlier read.
  OptionsPageMap().clear();
  toolkit::CTinyXMLDocument* doc = MenuDocument(kFirstListedScreen);
  if (doc == nullptr) return;
  for (TiXmlElement* page : ChildElements(*doc, u"\\\\menulist", u"setting")) {
    std::vector<std::u16string> names;
    std::vector<TiXmlElement*> records;
    toolkit::CTinyXMLDocument::FindChildren(page, u"subseting", &records);
    for (TiXmlElement* record : records) names.push_back(ElementAttribute(*doc, record, u"name"));
    // A later page of the same name replaces an earlier one.
    OptionsPageMap()[ElementAttribute(*doc, page, u"name")] = std::move(names);
  }
}

void BuildDynamicItems() {
  DynamicItems().clear();
  toolkit::CTinyXMLDocument* doc = MenuDocument(kFirstListedScreen);
  if (doc == nullptr) return;
  // Names not yet placed. A name leaves this list at its first match, so later screens cannot
  // claim it, and the walk stops once all names are placed.
  std::vector<std::u16string> pending;
  for (TiXmlElement* item : ChildElements(*doc, u"\\\\itmelist:name=dynamic", u"item")) {
    std::u16string name = ElementAttribute(*doc, item, u"name");
    if (!name.empty()) pending.push_back(std::move(name));
  }
  // The fixed item screens are searched before the listed screens, so they win a name that both
  // hold.
  std::vector<std::u16string> screens(kItemScreens.begin(), kItemScreens.end());
  screens.insert(screens.end(), ScreenList().begin(), ScreenList().end());
  for (const std::u16string& screen : screens) {
    if (pending.empty()) break;
    toolkit::CTinyXMLDocument* menuDoc = MenuDocument(screen);
    if (menuDoc == nullptr) continue;
    for (TiXmlElement* element : ChildElements(*menuDoc, MenuPath(screen, u"items"), u"item")) {
      const std::u16string name = ElementAttribute(*menuDoc, element, u"name");
      // A favourite slot button never becomes a dynamic item, even if its name is listed.
      if (FavoriteSlotIndex(name) >= 0) continue;
      // The first screen that holds a name shows its state.
      const auto found = std::find_if(pending.begin(), pending.end(), [&](const std::u16string& p) {
        return platform::EqualsNoCase(p, name);
      });
      if (found == pending.end()) continue;
      DynamicItems().push_back({name, screen});
      pending.erase(found);
    }
  }
}

void RefreshSettingItem(const OASettings* store, std::u16string_view menu,
                        std::u16string_view item) {
  // The menu's name serves as the image prefix, and the item's name as the record's name.
  UpdateSettingItem(store, menu, item, menu, item);
  const std::u16string slot = FindQuickSlotOfCommand(item);
  // A quick slot bound to the same command shows the state too; the source menu still gives the
  // image prefix.
  if (!slot.empty()) UpdateSettingItem(store, menu, item, kQuickMenu, slot);
}

void UpdateSettingItem(const OASettings* store, std::u16string_view prefix,
                       std::u16string_view recordName, std::u16string_view menu,
                       std::u16string_view itemName) {
  toolkit::CTinyXMLDocument* doc = MenuDocument(menu);
  const OASettingRecord* record = FindRecord(store, recordName);
  if (doc == nullptr || record == nullptr) return;
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  std::u16string tip, image;
  switch (record->type) {
    case kOASettingSwitch: {
      // A switch that is on offers to switch it off.
      const std::u16string_view state = record->switchValue != 0 ? u"_off" : u"_on";
      // For example, switch "gps" on with prefix "Main" gives the image "@Main_gps_off" and the
      // tip "@gps_off". A switch stores keys unresolved, while the other types store resolved
      // text.
      image = Key(prefix) + u"_" + std::u16string(recordName) + std::u16string(state);
      tip = Key(recordName) + std::u16string(state);
      break;
    }
    case kOASettingCheckList:
      tip = lang->GetText(Key(recordName));
      break;
    case kOASettingSingleChoice: {
      tip = lang->GetText(Key(recordName));
      const OAChoiceList::Item* chosen =
          OAChoiceList(record->choices, record->choiceCount).FirstSelected();
      // The record's text, " - " and the first selected choice's text; with no choice selected the
      // tip is the record's text alone.
      if (chosen != nullptr) tip += u" - " + lang->GetText(Key(ChoiceText(*chosen)));
      break;
    }
    default:
      // Other record types change nothing.
      return;
  }
  DocumentCursor keep(*doc);
  // Both selections must succeed; an item the menu lacks is left untouched.
  if (doc->SelectNode(MenuPath(menu, u"items"), 0) != toolkit::S_OK ||
      doc->SelectNode(u"item:name=" + std::u16string(itemName), 0) != toolkit::S_OK) {
    return;
  }
  const int slot = QuickSlotIndex(itemName);
  // Quick slots show language texts, not attributes. Only a switch replaces the slot's image; the
  // other types keep it.
  if (slot >= 0) {
    if (record->type == kOASettingSwitch) {
      SetQuickSlot(slot, tip, image);
    } else {
      lang->SetTextAllLanguages(QuickSlotName(slot) + u"_txt", tip);
    }
    return;
  }
  if (record->type == kOASettingSwitch) doc->SetAttribute(u"image", image);
  doc->SetAttribute(u"tip", tip);
}

PageSettingsCopy CopyPageSettings(const OASettings* store, std::u16string_view pageName) {
  PageSettingsCopy copy;
  const auto page = OptionsPageMap().find(std::u16string(pageName));
  if (page == OptionsPageMap().end() || page->second.empty()) return copy;
  // This is set before any records are found. A page whose names match no record, or whose block
  // cannot be allocated, therefore returns no records but allSwitches true.
  copy.allSwitches = true;
  std::vector<const OASettingRecord*> known;
  for (const std::u16string& name : page->second) {
    if (const OASettingRecord* record = FindRecord(store, name)) known.push_back(record);
  }
  if (known.empty()) return copy;
  auto* block = static_cast<OASettingRecord*>(
      jAlloc(static_cast<uint32_t>(known.size() * sizeof(OASettingRecord)), kAllocTag, __LINE__));
  if (block == nullptr) return copy;
  for (size_t i = 0; i < known.size(); ++i) {
    // Whole records: the copy shares the store's choice arrays, which it never frees.
    std::memcpy(&block[i], known[i], sizeof(OASettingRecord));
    if (known[i]->type != kOASettingSwitch) copy.allSwitches = false;
  }
  copy.records = block;
  copy.count = static_cast<int32_t>(known.size());
  return copy;
}

void CopyBackSettings(OASettings* store, const OASettingRecord* records, int32_t count) {
  // Records are matched by name, not by position, so the copy's order need not follow the store's.
  for (int32_t i = 0; i < count && records != nullptr; ++i) {
    OASettingRecord* target = FindRecord(store, RecordName(records[i]));
    if (target != nullptr) std::memcpy(target, &records[i], sizeof(OASettingRecord));
  }
}

void FreePageSettings(PageSettingsCopy& copy) {
  if (copy.records != nullptr) jFree(copy.records, kAllocTag, __LINE__);
  // The reset leaves records null, so a second call frees nothing.
  copy = {};
}

}  // namespace screens
