/*
 * Reads the key menus of a skin document into a character-to-key map and applies that map to text.
 * LoadT9CharMap walks the root's menu elements. For each menu the language manager knows, with
 * type "kbd" and t9 "1", AddKeys maps every character of each item's name to the name's
 * upper-cased first character. Both functions push the document cursor and pop it at the end,
 * moving it to each element in between. CT9Table turns the map into a flat table indexed by UTF-16
 * unit for fast lookups.
 */
#include "ui/toolkit/search/T9CharMap.h"

#include "platform/Text.h"
#include "ui/toolkit/search/Utf16Units.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

namespace toolkit {

namespace {

// The keys of the menu at the cursor; the cursor comes back.
void AddKeys(T9CharMap& map, CTinyXMLDocument& doc) {
  doc.PushCursor();
  if (doc.SelectNode(u"items", 0) == S_OK) {
    TiXmlNode* items = doc.GetNode();
    for (TiXmlElement* item = items->FirstChildElement("item"); item;
         item = item->NextSiblingElement("item")) {
      doc.SetCursor(item);
      const std::u16string name = doc.GetAttribute(u"name");
      // Unnamed items add nothing; skipping them also keeps name.front() from reading an empty
      // string.
      if (name.empty()) continue;
      const char16_t key = platform::ToUpper(name.front());
      // Later keys overwrite entries of earlier ones that share a character.
      for (char16_t c : name) map[c] = key;
    }
  }
  doc.PopCursor();
}

}  // namespace

T9CharMap& GetT9CharMap() {
  // Never destroyed: clearing the skin at exit must find it whole (see CLangManager::Instance).
  static T9CharMap& map = *new T9CharMap;
  return map;
}

void ClearT9CharMap() { GetT9CharMap().clear(); }

int32_t LoadT9CharMap(T9CharMap& map, CTinyXMLDocument& doc, const CLangManager* manager) {
  if (!manager) manager = CLangManager::Instance();
  doc.PushCursor();
  const int32_t rooted = doc.GoRoot();
  TiXmlNode* root = rooted == S_OK ? doc.GetNode() : nullptr;
  for (TiXmlElement* menu = root ? root->FirstChildElement("menu") : nullptr; menu;
       menu = menu->NextSiblingElement("menu")) {
    doc.SetCursor(menu);
    const std::u16string type = doc.GetAttribute(u"type");
    const std::u16string name = doc.GetAttribute(u"name");
    const std::u16string t9 = doc.GetAttribute(u"t9");
    if (manager->IsKnownKeyboard(name) && platform::EqualsNoCase(type, u"kbd") &&
        platform::EqualsNoCase(t9, u"1")) {
      AddKeys(map, doc);
    }
    doc.SetCursor(root);
  }
  doc.PopCursor();
  // With no root, no menu is read and the error of GoRoot is returned.
  return rooted;
}

void MapT9Chars(const T9CharMap& map, std::u16string& text) {
  for (char16_t& c : text) {
    auto found = map.find(c);
    // A zero entry leaves the character as it is, matching how CT9Table reads zero.
    if (found != map.end() && found->second != 0) c = found->second;
  }
}

std::u16string MapT9Text(std::u16string_view text) {
  std::u16string mapped(text);
  MapT9Chars(GetT9CharMap(), mapped);
  return mapped;
}

CT9Table::CT9Table(const T9CharMap& map) : m_table(kUtf16Units, u'\0') {
  // Characters missing from the map keep the table's zero, which Map reads as no entry.
  for (const auto& [from, to] : map) m_table[from] = to;
}

}  // namespace toolkit
