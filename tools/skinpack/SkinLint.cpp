/*
 * Lints a skin pack by loading it through the skin toolkit and checking what was loaded. ReadPack
 * reads every archive entry once and fills the Linter's maps: named menus, button sets and
 * layouts, texts per language, palettes, images per set, language list entries and each document's
 * top-level tags. Run then calls the checks in a fixed order, and each one adds errors or warnings
 * to m_report. The checks also fill m_classes, m_buttonNames, m_usedImages and m_usedTexts, which
 * the last three passes read, so those passes must stay at the end. LintPack runs one Linter and
 * then clears the toolkit's skin and package state.
 */
#include "tools/skinpack/SkinLint.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "platform/Text.h"
#include "host/GifImage.h"
#include "tools/skinpack/MenuReach.h"
#include "tools/skinpack/SkinPackWriter.h"
#include "tools/skinpack/SkinSource.h"
#include "tools/skinpack/SkinXmlText.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/SkinPack.h"
#include "ui/toolkit/search/T9CharMap.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

namespace skinpack {

namespace {

// Each of these palettes must hold every class any check notes, and the finish menu's document
// must define all three.
constexpr const char* kPalettes[] = {"day", "night", "default"};
// Top-level tags kept by name in m_registry. Keyboards are menus too, so required keyboards are
// looked up as "menu".
constexpr const char* kRegistryKinds[] = {"menu", "controlbuttons", "extrabuttons", "layout"};
// Screens whose items show a setting's state, visited in this order before the page chain.
constexpr const char* kDynamicScreens[] = {"StartUp1", "FinishCM", "mainscreens"};
// Rows of the quick-slot command list whose "su_" images count as used.
constexpr const char* kCommandRows[] = {"help", "exit", "search_favorites"};
// Every non-runtime text, and every "@" reference, must exist in both of these languages.
constexpr int kLanguages[] = {kEnglishLangId, kRussianLangId};
// Bounds "@" chain following and the nextmenu page chain, so a cycle still ends.
constexpr int kMaxChainSteps = 64;

// A null parent yields no calls, so callers can pass a child element that may be missing without
// testing it first.
template <typename Visit>
void Children(const TiXmlElement* e, const char* tag, Visit visit) {
  for (const TiXmlElement* c = e ? e->FirstChildElement(tag) : nullptr; c; c = c->NextSiblingElement(tag)) {
    visit(c);
  }
}

// node points into a document owned by m_documents and stays valid while the Linter lives.
// document is the archive entry name, used in messages and in m_topLevel lookups.
struct Registered {
  const TiXmlElement* node = nullptr;
  std::string document;
};

// Holds everything read from one pack. It is meant to be used once, through Run.
class Linter {
 public:
  // m_required is a reference, so the caller's vector must outlive the Linter. LintPack uses the
  // Linter only within its own call.
  Linter(const std::string& packPath, const std::vector<RequiredName>& required)
      : m_packPath(std::filesystem::absolute(packPath).string()), m_required(required) {}

  // If the pack does not open, the report holds only that one error.
  LintReport Run() {
    if (!ReadPack()) return m_report;
    CheckRequired();
    CheckTexts();
    CheckMenus();
    CheckLanguages();
    CheckLayouts();
    CheckFinishDocument();
    CheckDynamicItems();
    CheckMenuReach();
    CheckPaletteClasses();
    WarnCaseTwins();
    WarnUnused();
    return m_report;
  }

 private:
  // Findings keep the order the checks raise them in.
  void Error(const std::string& text) { m_report.findings.push_back({true, text}); }
  void Warning(const std::string& text) { m_report.findings.push_back({false, text}); }

  // --- reading --------------------------------------------------------------------------

  bool ReadPack() {
    // The language manager is a singleton, so it is cleared and set to English before this pack's
    // documents are loaded into it.
    toolkit::CLangManager& manager = *toolkit::CLangManager::Instance();
    manager.Clear();
    manager.SetLanguage(kEnglishLangId);
    const std::u16string archive = platform::Utf8ToUtf16(m_packPath);
    jArchiveHandle pack = toolkit::OpenResourcePackage(archive);
    if (!pack) {
      Error("cannot open the pack " + m_packPath);
      return false;
    }
    std::vector<std::string> names;
    {
      // Entry names are collected while the package lock is held. The entries are then loaded
      // after the lock is released.
      auto lock = toolkit::LockResourcePackages();
      for (bool more = jGoToFirstArchiveEntry(pack); more; more = jGoToNextArchiveEntry(pack)) {
        std::string name;
        if (jGetCurrentEntryName(pack, name)) names.push_back(name);
      }
    }
    for (const std::string& name : names) {
      // Allows bytes 1 to 126 only. Bytes of 0x80 and above fail whether char is signed (negative)
      // or unsigned (over 0x7F).
      if (!std::all_of(name.begin(), name.end(), [](char c) { return c > 0 && c < 0x7F; })) {
        Error("entry name is not ASCII: " + name);
        continue;
      }
      // The entry path is the archive path, a backslash and the entry name. This path is passed to
      // both the document loader and the GIF loader.
      const std::u16string path = archive + u"\\" + platform::Utf8ToUtf16(name);
      // For "img/day/ok.gif", dir is "img/day" and file is "ok.gif". A name without "/" gets an
      // empty dir.
      const size_t slash = name.rfind('/');
      const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash);
      const std::string file = name.substr(slash == std::string::npos ? 0 : slash + 1);
      // The suffix test ignores case. The size > 4 test skips an entry named only ".xml".
      if (name.size() > 4 && platform::EqualsNoCaseAscii(name.substr(name.size() - 4), ".xml")) {
        ReadDocument(manager, name, path);
      } else if (name.size() > 4 && platform::EqualsNoCaseAscii(name.substr(name.size() - 4), ".gif")) {
        // An image that fails to decode is still recorded, so it is reported only once and not
        // again as missing wherever it is used.
        if (!shellbase::LoadGifBitmap(path)) Error("image does not decode: " + name);
        // The set is the entry's directory. Set and name are both upper case and the name drops
        // ".gif", so "day/Ok.gif" adds "OK" to m_images["DAY"].
        m_images[Upper(dir)].insert(Upper(file.substr(0, file.size() - 4)));
        // The spelling as written is kept here for the unused-image warning.
        m_imageNames.push_back({dir, file.substr(0, file.size() - 4)});
      }
    }
    return true;
  }

  void ReadDocument(toolkit::CLangManager& manager, const std::string& entry, const std::u16string& path) {
    // The document must both load into the language manager and parse as a standalone tree for the
    // checks. Either failure skips the document's contents.
    const int32_t code = toolkit::LoadSkinDocument(manager, path);
    auto doc = std::make_unique<toolkit::CTinyXMLDocument>();
    if (code != 0 || doc->Load(path, true) != 0 || doc->GoRoot() != 0) {
      Error("document does not load: " + entry + " (code " + std::to_string(code) + ")");
      return;
    }
    const TiXmlElement* root = doc->GetNode()->ToElement();
    // A later document with the same name (ignoring case) replaces an earlier entry of that kind.
    for (const char* kind : kRegistryKinds) {
      Children(root, kind, [&](const TiXmlElement* e) {
        const std::string name = Attr(e, "name");
        if (!name.empty()) m_registry[kind][Upper(name)] = {e, entry};
      });
    }
    Children(root, "stringtable", [&](const TiXmlElement* table) {
      Children(table, "table", [&](const TiXmlElement* t) {
        // atoi gives 0 for a missing or non-numeric langid. Later strings with the same key
        // overwrite earlier ones.
        const int lang = std::atoi(Attr(t, "langid").c_str());
        Children(t, "string",
                 [&](const TiXmlElement* s) { m_texts[lang][Attr(s, "name")] = Attr(s, "value"); });
      });
    });
    Children(root, "langlist", [&](const TiXmlElement* list) {
      Children(list, "lang", [&](const TiXmlElement* lang) { m_langs.push_back({lang, entry}); });
    });
    // Names are kept as written, so CheckFinishDocument's lower-case lookups such as
    // "itmelist:dynamic" only match that exact spelling.
    for (const char* tag : {"palette", "itmelist", "menulist"}) {
      Children(root, tag, [&](const TiXmlElement* e) {
        m_topLevel[entry].insert(std::string(tag) + ":" + Attr(e, "name"));
      });
    }
    Children(root, "palette", [&](const TiXmlElement* p) {
      m_palettes[Upper(Attr(p, "name"))] = {p, entry};
    });
    Children(root, "itmelist", [&](const TiXmlElement* p) {
      // When several documents define a DYNAMIC list, the last one loaded wins.
      if (Upper(Attr(p, "name")) == "DYNAMIC") m_dynamic = {p, entry};
    });
    // The document is kept alive because the Registered entries above point into its tree.
    m_documents.push_back(std::move(doc));
  }

  // --- lookups --------------------------------------------------------------------------

  const Registered* Find(const std::string& kind, const std::string& name) const {
    // Case-insensitive, because registry keys are stored upper case.
    auto k = m_registry.find(kind);
    if (k == m_registry.end()) return nullptr;
    auto n = k->second.find(Upper(name));
    return n == k->second.end() ? nullptr : &n->second;
  }
  // An empty value counts as missing. Text keys are matched exactly, including case.
  bool HasText(int lang, const std::string& key) const {
    auto t = m_texts.find(lang);
    if (t == m_texts.end()) return false;
    auto v = t->second.find(key);
    return v != t->second.end() && !v->second.empty();
  }
  // Scans m_required linearly on each call.
  bool IsRuntimeText(const std::string& key) const {
    for (const RequiredName& r : m_required) {
      if (r.kind == "text" && r.runtime && r.name == key) return true;
    }
    return false;
  }
  // Runtime texts count as required too.
  bool IsRequiredText(const std::string& key) const {
    for (const RequiredName& r : m_required) {
      if (r.kind == "text" && r.name == key) return true;
    }
    return false;
  }
  // A text as the language manager gives it in English: "@" chains followed, a key without an
  // entry without its "@".
  std::string EnglishText(const std::string& text) {
    // For "@a" with a = "@b" and no b, this returns "b". A plain "x" or a lone "@" is returned as
    // is. After kMaxChainSteps steps the current value is returned with its "@".
    std::string current = text;
    for (int step = 0; step < kMaxChainSteps && current.size() > 1 && current[0] == '@'; ++step) {
      // operator[] creates an empty English map if none was read, so the lookup simply fails.
      auto found = m_texts[kEnglishLangId].find(current.substr(1));
      if (found == m_texts[kEnglishLangId].end()) return current.substr(1);
      current = found->second;
    }
    return current;
  }
  bool HasImage(const std::string& set, const std::string& name) const {
    // Set and name are both compared in upper case, matching how ReadPack stored them.
    auto s = m_images.find(Upper(set));
    return s != m_images.end() && s->second.count(Upper(name)) > 0;
  }
  bool IsAlias(const std::string& name) const {
    // An alias is an image element of the DEFAULT palette. The check matches names ignoring case
    // and scans the palette on every call.
    auto p = m_palettes.find("DEFAULT");
    if (p == m_palettes.end()) return false;
    bool found = false;
    Children(p->second.node, "image", [&](const TiXmlElement* i) {
      found = found || Upper(Attr(i, "name")) == Upper(name);
    });
    return found;
  }

  // Every "@" text a document writes must exist in both languages (or be set by the program).
  void CheckTextRef(const std::string& value, const std::string& where) {
    // A value without a leading "@", or a lone "@", is a literal and needs no text.
    if (value.size() < 2 || value[0] != '@') return;
    const std::string key = value.substr(1);
    // The key is marked used before the runtime and alias exits, so those keys never draw an
    // unused-text warning.
    m_usedTexts.insert(key);
    // An alias resolves to an image rather than a text, so it needs no string table entry.
    if (IsRuntimeText(key) || IsAlias(key)) return;
    for (int lang : kLanguages) {
      if (!HasText(lang, key)) Error(where + ": text " + key + " is missing in language " + std::to_string(lang));
    }
  }

  // An image name as the program resolves it; section: the item's lang; expand: screen items,
  // whose names without a set get the current image set.
  void CheckImage(std::string name, const std::string& section, bool expand, const std::string& where) {
    if (name.empty()) return;
    // "@" names resolve in this order: an alias goes to the day set, and otherwise the English
    // text's value becomes the image name. For "@logo" with logo = "gen:big", set "gen" and name
    // "big" are checked.
    if (name[0] == '@') {
      const std::string key = name.substr(1);
      if (IsAlias(key)) {
        name = "day:" + key;
      } else if (HasText(kEnglishLangId, key)) {
        m_usedTexts.insert(key);
        name = m_texts[kEnglishLangId][key];
      } else {
        Error(where + ": image " + name + " names no alias and no text");
        return;
      }
    }
    // The set comes from a "set:" prefix if present, else "day" for screen items, else the item's
    // lang, and finally kGeneralSet when that is empty.
    std::string set = section;
    const size_t colon = name.find(':');
    if (colon != std::string::npos) {
      set = name.substr(0, colon);
      name = name.substr(colon + 1);
    } else if (expand) {
      set = "day";
    }
    if (set.empty()) set = kGeneralSet;
    // Use is recorded by name alone, so a name used from any set marks that name used in all sets.
    m_usedImages.insert(Upper(name));
    // A day or day_2x image must exist in every image set ImageSets lists, not only in the one
    // named.
    if (Upper(set) == "DAY" || Upper(set) == "DAY_2X") {
      for (const auto& [imageSet, scale] : ImageSets()) {
        if (!HasImage(imageSet, name)) Error(where + ": image " + name + " is missing from " + imageSet);
      }
    } else if (!HasImage(set, name)) {
      Error(where + ": image " + name + " is missing from " + set);
    }
  }

  void NoteClass(const std::string& cls, const std::string& where) {
    // The first user of a class is kept for messages, and its spelling is kept for display. Empty
    // class names are ignored.
    if (!cls.empty() && m_classes.emplace(Upper(cls), where).second) m_classNames[Upper(cls)] = cls;
  }

  // --- checks ---------------------------------------------------------------------------

  void CheckRequired() {
    // Required commands are not handled here. CheckMenuReach checks them.
    for (const RequiredName& r : m_required) {
      const std::string where = "required " + r.kind + " " + r.name + " (" + r.module + ")";
      if (r.kind == "menu" || r.kind == "keyboard") {
        if (!Find("menu", r.name)) Error(where + ": no such menu");
      } else if (r.kind == "layout") {
        for (const char* suffix : {"_hor", "_vert"}) {
          if (!Find("layout", r.name + suffix)) Error(where + ": no layout " + r.name + suffix);
        }
      } else if (r.kind == "controlbuttons" || r.kind == "extrabuttons") {
        if (!Find(r.kind, r.name)) Error(where + ": no such set");
      } else if (r.kind == "class") {
        // Classes are only noted here. CheckPaletteClasses later requires each of them in every
        // palette.
        NoteClass(r.name, where);
      } else if (r.kind == "image") {
        for (const auto& [set, scale] : ImageSets()) {
          if (!HasImage(set, r.name)) Error(where + ": missing from " + set);
        }
        // Marked used even when missing, so the image is not also reported as unused.
        m_usedImages.insert(Upper(r.name));
      } else if (r.kind == "text") {
        // Runtime texts count as used but need not be in the pack.
        m_usedTexts.insert(r.name);
        if (r.runtime) continue;
        for (int lang : kLanguages) {
          if (!HasText(lang, r.name)) Error(where + ": missing in language " + std::to_string(lang));
        }
      }
    }
  }

  void CheckTexts() {
    // operator[] makes a missing language an empty map, so it is reported here instead of failing
    // the loop.
    for (int lang : kLanguages) {
      if (m_texts[lang].empty()) Error("no texts in language " + std::to_string(lang));
      for (const auto& [key, value] : m_texts[lang]) {
        std::vector<std::string> chain{key};
        std::string current = value;
        // Follows each value's "@" chain. For a = "@b" and b = "@a", the chain is [a, b], next is
        // a again, and the error reads "@a -> @b -> @a -> @a". A target without an entry ends the
        // chain silently. Every target is marked used.
        while (current.size() > 1 && current[0] == '@' && chain.size() < kMaxChainSteps) {
          const std::string next = current.substr(1);
          m_usedTexts.insert(next);
          if (std::find(chain.begin(), chain.end(), next) != chain.end()) {
            std::string path;
            for (const std::string& c : chain) path += "@" + c + " -> ";
            Error("text chain does not end in language " + std::to_string(lang) + ": " + path + "@" + next);
            break;
          }
          chain.push_back(next);
          auto found = m_texts[lang].find(next);
          if (found == m_texts[lang].end()) break;
          current = found->second;
        }
      }
    }
  }

  void CheckButtonSet(const TiXmlElement* set, const char* defaultClass, const std::string& where) {
    // An item without a class attribute, or with an empty one, takes the set's default class
    // ("control" or "extra").
    Children(set, "item", [&](const TiXmlElement* item) {
      const std::string name = Attr(item, "name");
      const std::string at = where + " button " + name;
      const std::string cls = Attr(item, "class");
      NoteClass(cls.empty() ? defaultClass : cls, at);
      CheckTextRef(Attr(item, "tip"), at);
      // The layout buttons' own images serve when the language list gives none.
      CheckImage(item->Attribute("image") ? Attr(item, "image") : name, Attr(item, "lang"), false,
                 at);
      // nextmenu is optional, but when given it must name a registered menu.
      const std::string next = Attr(item, "nextmenu");
      if (!next.empty() && !Find("menu", next)) Error(at + ": nextmenu " + next + " is no menu");
    });
  }

  void CheckMenus() {
    // Menus are visited in upper-case name order. A menu without items is reported, and its other
    // checks still run because Children accepts null.
    for (const auto& [key, menu] : m_registry["menu"]) {
      const std::string name = Attr(menu.node, "name");
      const std::string where = "menu " + name;
      const TiXmlElement* items = menu.node->FirstChildElement("items");
      if (!items) Error(where + ": no items");
      const TiXmlElement* props = menu.node->FirstChildElement("props");
      // A menu counts as a screen when its props name a layout. Its unprefixed item images are
      // then looked up in the day set.
      const bool screen = props && !Attr(props, "layout").empty();
      if (props) {
        const std::string layout = Attr(props, "layout");
        int itemCount = 0;
        Children(items, "item", [&](const TiXmlElement*) { ++itemCount; });
        for (const char* suffix : {"_hor", "_vert"}) {
          const Registered* built = layout.empty() ? nullptr : Find("layout", layout + suffix);
          if (!layout.empty() && !built) Error(where + ": props layout " + layout + suffix + " is no layout");
          // A cell of a slot past the menu's items would show its text's key.
          const int slots = built ? MaxIconSlot(built->node) : 0;
          // For example, a layout whose cells use up to icon6_ on a 5-item menu is an error.
          // Without props.layout, slots is 0 and nothing is compared.
          if (slots > itemCount) {
            Error(where + ": layout " + layout + suffix + " shows " + std::to_string(slots) + " items, the menu has " +
                  std::to_string(itemCount));
          }
        }
        for (const char* attr : {"nextmenu", "prevmenu"}) {
          const std::string target = Attr(props, attr);
          if (!target.empty() && !Find("menu", target)) Error(where + ": props " + attr + " " + target + " is no menu");
        }
        CheckTextRef(Attr(props, "title"), where + " props");
      }
      // Items without a class take the menu's class, and the menu's class is "text" when the
      // attribute is absent. A present but empty attribute gives no class at all.
      const std::string menuClass =
          menu.node->Attribute("class") ? Attr(menu.node, "class") : "text";
      const std::string menuLang = Attr(menu.node, "lang");
      const bool keyboard = Upper(Attr(menu.node, "type")) == "KBD";
      const bool t9 = keyboard && Attr(menu.node, "t9") == "1";
      std::set<std::string> names;
      Children(items, "item", [&](const TiXmlElement* item) {
        const std::string itemName = Attr(item, "name");
        const std::string at = where + " item " + itemName;
        if (itemName.empty()) Error(at + ": no name");
        const std::string cls = Attr(item, "class");
        NoteClass(cls.empty() ? menuClass : cls, at);
        CheckTextRef(Attr(item, "tip"), at);
        if (item->Attribute("image"))
          CheckImage(Attr(item, "image"), item->Attribute("lang") ? Attr(item, "lang") : menuLang,
                     screen, at);
        for (const char* attr : {"submenu", "nextmenu"}) {
          const std::string target = Attr(item, attr);
          if (!target.empty() && !Find("menu", target))
            Error(at + ": " + attr + " " + target + " is no menu");
        }
        // Only keyboards marked t9="1" need both letter cases in each key name.
        if (t9) CheckT9Key(itemName, at);
        // Names are collected only from menus that are not keyboards and whose items do not all
        // start with a non-letter. This keeps digit keypads out of the case-twin warning.
        if (!keyboard && !t9 && !IsT9Keypad(items)) m_buttonNames[Upper(itemName)].insert(itemName);
      });
      if (const TiXmlElement* controls = menu.node->FirstChildElement("controlbuttons")) {
        const std::string ref = Attr(controls, "ref");
        // With forced="1" the inline element's own items are checked and ref is ignored. Otherwise
        // a ref must name a registered controlbuttons set, which is checked in its place.
        const Registered* shared =
            ref.empty() || Attr(controls, "forced") == "1" ? nullptr : Find("controlbuttons", ref);
        if (!ref.empty() && Attr(controls, "forced") != "1" && !shared)
          Error(where + ": controlbuttons ref " + ref + " is no set");
        CheckButtonSet(shared ? shared->node : controls, "control", where + " controls");
      }
      if (const TiXmlElement* extras = menu.node->FirstChildElement("extrabuttons")) {
        const std::string ref = Attr(extras, "ref");
        // For extrabuttons, ref has no forced override. An empty ref checks the inline items.
        const Registered* shared = ref.empty() ? nullptr : Find("extrabuttons", ref);
        if (!ref.empty() && !shared) Error(where + ": extrabuttons ref " + ref + " is no set");
        CheckButtonSet(shared ? shared->node : extras, "extra", where + " extras");
      }
    }
    // Every registered set is also checked on its own, even when no menu refers to it.
    for (const char* kind : {"controlbuttons", "extrabuttons"}) {
      for (const auto& [key, set] : m_registry[kind]) {
        CheckButtonSet(set.node, kind == std::string("controlbuttons") ? "control" : "extra",
                       std::string(kind) + " " + Attr(set.node, "name"));
      }
    }
  }

  // The highest N of the "iconN_" texts a layout's cells use (0 for none).
  static int MaxIconSlot(const TiXmlElement* e) {
    // Scans every attribute value of e and of all its descendants.
    int most = 0;
    for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
      const std::string value = a->Value();
      for (size_t at = value.find("icon"); at != std::string::npos; at = value.find("icon", at + 1)) {
        size_t end = at + 4;
        while (end < value.size() && std::isdigit(static_cast<unsigned char>(value[end]))) ++end;
        // A match is "icon", at least one digit, then "_". So "icon12_text" gives 12, while
        // "icon_x" or a trailing "icon3" count nothing.
        if (end > at + 4 && end < value.size() && value[end] == '_') most = std::max(most, std::atoi(value.c_str() + at + 4));
      }
    }
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) most = std::max(most, MaxIconSlot(c));
    return most;
  }

  static bool IsT9Keypad(const TiXmlElement* items) {
    // Null items gives false. Items with no item children give true. Otherwise every name must
    // start with a non-letter, as in "1" or "*".
    bool digitKeys = items != nullptr;
    Children(items, "item", [&](const TiXmlElement* item) {
      const std::string n = Attr(item, "name");
      digitKeys = digitKeys && !n.empty() && !std::isalpha(static_cast<unsigned char>(n[0]));
    });
    return digitKeys;
  }

  void CheckT9Key(const std::string& name, const std::string& where) {
    const std::u16string key = platform::Utf8ToUtf16(name);
    for (char16_t c : key) {
      // Characters without case, such as digits, are skipped. For the key "2ab", 'a' lacks 'A' and
      // 'b' lacks 'B', so two errors are raised.
      const char16_t upper = platform::ToUpper(c), lower = platform::ToLower(c);
      if (upper == lower) continue;
      if (key.find(upper) == std::u16string::npos || key.find(lower) == std::u16string::npos) {
        Error(where + ": T9 key lacks the other case of " + platform::Utf16ToUtf8(std::u16string(1, c)));
      }
    }
  }

  void CheckLanguages() {
    if (m_langs.empty()) Error("no language lists");
    // T9 search maps typed letters through the keypad of a listed keyboard.
    if (toolkit::GetT9CharMap().empty()) Error("no T9 keypad (type kbd, t9 1) among the listed keyboards");
    // Each entry needs a kbd menu. caps_nextmenu is optional, but when given it must name a menu.
    for (const Registered& lang : m_langs) {
      const std::string where = "language list entry " + Attr(lang.node, "kbd");
      for (const char* attr : {"kbd", "caps_nextmenu"}) {
        const std::string target = Attr(lang.node, attr);
        if (std::string(attr) == "kbd" && target.empty()) Error(where + ": no kbd");
        if (!target.empty() && !Find("menu", target)) Error(where + ": " + attr + " " + target + " is no menu");
      }
      for (const char* attr : {"image", "caps_image"}) {
        // Both images are resolved in the entry's lang section, so a missing attribute gives an
        // empty name and is skipped.
        CheckImage(Attr(lang.node, attr), Attr(lang.node, "lang"), false, where);
      }
    }
  }

  void CheckCell(const TiXmlElement* cell, const std::string& where) {
    // Used both for the table element and for each td.
    NoteClass(Attr(cell, "class"), where);
    CheckTextRef(Attr(cell, "text"), where);
    const std::string image = Attr(cell, "bgimage");
    // A bgimage that names a runtime text is set by the program, so it is only marked used and not
    // checked as an image.
    if (!image.empty() && image[0] == '@' && IsRuntimeText(image.substr(1))) m_usedTexts.insert(image.substr(1));
    else if (!image.empty()) CheckImage(image, "", false, where);
    const std::string invoke = Attr(cell, "invoke");
    // invoke is stored as a bare text key, without "@".
    if (!invoke.empty()) m_usedTexts.insert(invoke);
    const std::string menu = Attr(cell, "menuname");
    // An ADM cell must name a menu, and a missing menuname fails the lookup and is reported.
    if (Upper(Attr(cell, "type")) == "ADM" && !Find("menu", menu))
      Error(where + ": menuname " + menu + " is no menu");
  }

  void CheckTable(const TiXmlElement* table, const std::string& where) {
    CheckCell(table, where);
    Children(table, "tr", [&](const TiXmlElement* tr) {
      if (!tr->Attribute("height")) Error(where + ": a row without height");
      Children(tr, "td", [&](const TiXmlElement* td) {
        if (!td->Attribute("width")) Error(where + ": a cell without width");
        CheckCell(td, where);
        // Only the first nested table of each cell is checked, recursively, with the same location
        // text.
        if (const TiXmlElement* inner = td->FirstChildElement("table")) CheckTable(inner, where);
      });
    });
  }

  void CheckLayouts() {
    for (const auto& [key, layout] : m_registry["layout"]) {
      const std::string where = "layout " + Attr(layout.node, "name");
      const TiXmlElement* table = layout.node->FirstChildElement("table");
      // A layout without a table is reported and skipped.
      if (!table) Error(where + ": no table");
      else CheckTable(table, where);
    }
  }

  void CheckFinishDocument() {
    // The palettes, the dynamic list and a menulist must sit in the same document as the finish
    // menu.
    const Registered* finish = Find("menu", "finish");
    if (!finish) return;  // required.txt names it
    const std::set<std::string>& top = m_topLevel[finish->document];
    for (const char* palette : kPalettes) {
      if (!top.count(std::string("palette:") + palette)) Error(finish->document + ": the finish document has no palette " + palette);
    }
    if (!top.count("itmelist:dynamic")) Error(finish->document + ": the finish document has no itmelist dynamic");
    bool menulist = false;
    // Any menulist name is accepted.
    for (const std::string& t : top) menulist = menulist || t.rfind("menulist:", 0) == 0;
    if (!menulist) Error(finish->document + ": the finish document has no menulist");
    // The count check comes first because operator[] would otherwise insert an empty DEFAULT
    // palette.
    if (const Registered* def = m_palettes.count("DEFAULT") ? &m_palettes["DEFAULT"] : nullptr) {
      Children(def->node, "image", [&](const TiXmlElement* image) {
        const std::string name = Attr(image, "name");
        for (const auto& [set, scale] : ImageSets()) {
          // An alias must exist in every image set.
          if (!HasImage(set, name)) Error("image alias " + name + " is missing from " + set);
        }
        for (int lang : kLanguages) {
          // A text key equal to an alias name would be shadowed, because CheckTextRef and
          // CheckImage try aliases first.
          if (m_texts[lang].count(name))
            Error("image alias " + name + " would replace the text " + name);
        }
      });
    }
  }

  // The main menu's screen list: "finish", the pages its "nextmenu" chain leads to, "tel_info"
  // and "chart_info".
  std::vector<std::string> ScreenList() {
    // For finish → page2 → finish, this gives [finish, page2, tel_info, chart_info]. The chain
    // stops at a missing menu, an empty nextmenu, a return to "finish" or kMaxChainSteps pages.
    std::vector<std::string> order;
    std::string name = "finish";
    for (int guard = 0; guard < kMaxChainSteps && !name.empty(); ++guard) {
      const Registered* menu = Find("menu", name);
      if (!menu) break;
      order.push_back(name);
      const TiXmlElement* props = menu->node->FirstChildElement("props");
      name = props ? Attr(props, "nextmenu") : "";
      if (name == "finish") break;
    }
    order.push_back("tel_info");
    order.push_back("chart_info");
    return order;
  }

  // The screens in the order the program looks for the items that show a setting's state.
  std::vector<std::string> ScreenOrder() {
    // A screen that appears twice in the order does no harm, because CheckDynamicItems stops at
    // the first screen that holds an item.
    std::vector<std::string> order(std::begin(kDynamicScreens), std::end(kDynamicScreens));
    const std::vector<std::string> list = ScreenList();
    order.insert(order.end(), list.begin(), list.end());
    return order;
  }

  void CheckDynamicItems() {
    // Without a DYNAMIC list this returns early, and the "su_" images below are then never marked
    // used.
    if (!m_dynamic.node) return;
    const std::vector<std::string> screens = ScreenOrder();
    Children(m_dynamic.node, "item", [&](const TiXmlElement* dynamic) {
      const std::string item = Attr(dynamic, "name");
      // Only the first screen holding the item, compared ignoring case, is checked.
      for (const std::string& screen : screens) {
        const Registered* menu = Find("menu", screen);
        bool holds = false;
        Children(
            menu ? menu->node->FirstChildElement("items") : nullptr, "item",
            [&](const TiXmlElement* i) { holds = holds || Upper(Attr(i, "name")) == Upper(item); });
        if (!holds) continue;
        // A switch shows its state by image and tip; a choice shows its title and value.
        if (!IsRequiredText(item + "_on")) {
          CheckTextRef("@" + item, "dynamic item " + item);
          return;
        }
        for (const char* state : {"_on", "_off"}) {
          CheckImage(screen + "_" + item + state, "day", false, "dynamic item " + item);
          CheckTextRef("@" + item + state, "dynamic item " + item);
        }
        return;
      }
      Warning("dynamic item " + item + " is on no screen");
    });
    // The quick-slot editor's command list shows "su_" images for rows without a command image.
    for (const std::string& screen : screens) m_usedImages.insert(Upper("su_" + screen));
    for (const char* row : kCommandRows) m_usedImages.insert(Upper(std::string("su_") + row));
  }

  // Every required command is given, or its screen shown, on the main menu's screens reached
  // from the start screen, in each orientation.
  void CheckMenuReach() {
    // The callbacks capture this and resolve menus and layouts through the registry, and texts as
    // English. The skin is used only within this call.
    MenuSkin skin;
    skin.menu = [this](const std::string& name) {
      const Registered* r = Find("menu", name);
      return r != nullptr ? r->node : nullptr;
    };
    skin.layout = [this](const std::string& name) {
      const Registered* r = Find("layout", name);
      return r != nullptr ? r->node : nullptr;
    };
    skin.text = [this](const std::string& text) { return EnglishText(text); };
    skin.screenList = ScreenList();
    // Each orientation is walked separately. Command names are compared in upper case.
    for (const char* suffix : {"_vert", "_hor"}) {
      const std::set<std::string> reached = ReachFromStartScreen(skin, suffix);
      for (const RequiredName& r : m_required) {
        if (r.kind == "command" && !reached.count(Upper(r.name))) {
          Error("required command " + r.name + " (" + r.module + "): not reachable from " + kStartScreen +
                " with the " + suffix + " layouts");
        }
      }
    }
  }

  void CheckPaletteClasses() {
    for (const char* palette : kPalettes) {
      auto p = m_palettes.find(Upper(palette));
      // A missing palette is skipped here. CheckFinishDocument already reports it.
      if (p == m_palettes.end()) continue;
      std::set<std::string> held;
      Children(p->second.node, "class",
               [&](const TiXmlElement* c) { held.insert(Upper(Attr(c, "name"))); });
      // Class names are compared in upper case. Each message names the first user and the first
      // spelling seen.
      for (const auto& [cls, where] : m_classes) {
        if (!held.count(cls)) Error(where + ": class " + m_classNames[cls] + " is missing from palette " + palette);
      }
    }
  }

  void WarnCaseTwins() {
    // The key is the upper-case name and the set holds each spelling. For example, "Ok" and "OK"
    // give one warning that lists both.
    for (const auto& [key, spellings] : m_buttonNames) {
      if (spellings.size() < 2) continue;
      std::string list;
      for (const std::string& s : spellings) list += (list.empty() ? "" : ", ") + s;
      Warning("button names differ only in case: " + list);
    }
  }

  void WarnUnused() {
    std::set<std::string> reported;
    // Images are matched by name across all sets and warned about once per name, whichever
    // directory they are in.
    for (const auto& [dir, name] : m_imageNames) {
      if (!m_usedImages.count(Upper(name)) && reported.insert(Upper(name)).second)
        Warning("image " + name + " is not used");
    }
    // Only English keys are checked for use. Keys are matched exactly, including case.
    for (const auto& [key, value] : m_texts[kEnglishLangId]) {
      if (!m_usedTexts.count(key)) Warning("text " + key + " is not used");
    }
  }

  std::string m_packPath;
  const std::vector<RequiredName>& m_required;
  LintReport m_report;
  std::vector<std::unique_ptr<toolkit::CTinyXMLDocument>> m_documents;
  // Maps kind to upper-case name to entry.
  std::map<std::string, std::map<std::string, Registered>> m_registry;
  // Maps language id to key to value. Keys keep their case.
  std::map<int, std::map<std::string, std::string>> m_texts;
  std::vector<Registered> m_langs;
  std::map<std::string, std::set<std::string>> m_topLevel;  // document -> "tag:name"
  std::map<std::string, Registered> m_palettes;
  Registered m_dynamic;
  std::map<std::string, std::set<std::string>> m_images;  // set -> names, upper case
  // Holds (directory, name without ".gif") as written.
  std::vector<std::pair<std::string, std::string>> m_imageNames;
  std::map<std::string, std::string> m_classes;  // upper-case class -> first user
  // Maps the upper-case class to the spelling of its first user.
  std::map<std::string, std::string> m_classNames;
  // Maps the upper-case button name to every spelling seen.
  std::map<std::string, std::set<std::string>> m_buttonNames;
  // Holds upper-case image names, without set.
  std::set<std::string> m_usedImages;
  // Holds text keys without "@", case kept.
  std::set<std::string> m_usedTexts;
};

}  // namespace

int LintReport::Errors() const {
  // Counts findings raised as errors. Warnings is the remainder.
  return static_cast<int>(std::count_if(findings.begin(), findings.end(), [](const LintFinding& f) { return f.error; }));
}

int LintReport::Warnings() const { return static_cast<int>(findings.size()) - Errors(); }

LintReport LintPack(const std::string& packPath, const std::vector<RequiredName>& required) {
  // The temporary Linter, and with it its documents, is destroyed before the toolkit's skin and
  // package are cleared. The next pack then starts from empty singletons.
  LintReport report = Linter(packPath, required).Run();
  toolkit::ClearSkin();
  toolkit::CloseResourcePackage();
  return report;
}

}  // namespace skinpack
