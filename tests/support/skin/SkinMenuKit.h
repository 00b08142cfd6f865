// Helpers for tests of skinned menus and layouts: a skin document given as text taken into the
// language manager (English current), and a stylus tap on a named menu item.
#pragma once

#include <memory>
#include <string_view>

#include "ui/toolkit/menus/CAdvancedMenu.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"

namespace testsupport {

// Clears the language manager and loads xml into it; false when the text does not load.
inline bool LoadTestSkin(std::u16string_view xml) {
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  lang->Clear();
  auto doc = std::make_unique<toolkit::CTinyXMLDocument>();
  if (doc->Load(xml, false) != toolkit::S_OK) return false;
  if (lang->Load(*lang->AdoptDocument(std::move(doc))) != toolkit::S_OK) return false;
  lang->SetLanguage(1252);
  return true;
}

// Press and release at the centre of the named item: the release's answer, -1 without the item.
inline int TapItem(toolkit::CAdvancedMenu& menu, std::u16string_view name) {
  toolkit::SkinItem* item = menu.FindItem(name);
  if (item == nullptr) return -1;
  const platform::gdi::Rect r = item->Rect();
  menu.OnLButtonDown((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return menu.OnLButtonUp((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace testsupport
