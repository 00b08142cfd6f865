/*
 * Collects what skin documents declare into one manager. Load walks a document in five passes
 * (string tables, language lists and names, transliteration, the T9 character map, and the
 * registry of menus and layouts), and each pass restores the document's cursor through
 * CursorGuard. LoadSkinDocument ties loading to ownership: it adopts the document before Load so
 * registry entries point at a document the manager keeps, and it drops the document when Load
 * fails. GetText resolves "@" texts through the tables. ExpandMenuIcons uses FindNode, GetText and
 * SetTextAllLanguages to publish a menu's props and up to twelve icon slots as texts in every
 * language.
 */
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/InterfaceText.h"

#include "engine/core/text/jErrorLog.h"
#include "platform/Text.h"
#include "ui/toolkit/skin/SkinPack.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/search/T9CharMap.h"

namespace toolkit {

namespace {

// Each kind is also the element tag searched at the document root and the registry's first-level
// key.
constexpr const char16_t* kRegistryKinds[] = {u"menu", u"controlbuttons", u"extrabuttons", u"layout"};
// These keys are cleared in every language before props are set, so props set earlier do not
// linger.
constexpr const char16_t* kPropKeys[] = {u"autohide", u"nextmenu", u"prevmenu", u"title", u"layout"};

// Runs visit with the cursor on each child element of the cursor that has the tag, in document
// order, and puts the cursor back on the parent afterwards. visit must not change the tree.
template <class Visit>
void ForEachChild(CTinyXMLDocument& doc, const char* tag, Visit visit) {
  // The cursor must already be on the parent; with no node there, visit is never called.
  TiXmlNode* parent = doc.GetNode();
  if (!parent) return;
  for (TiXmlElement* child = parent->FirstChildElement(tag); child;
       child = child->NextSiblingElement(tag)) {
    doc.SetCursor(child);
    visit();
  }
  doc.SetCursor(parent);
}

// The cursor saved on entry comes back on every way out.
class CursorGuard {
 public:
  // The push on construction and the pop on destruction pair up even when Load returns early from
  // inside a section.
  explicit CursorGuard(CTinyXMLDocument& doc) : m_doc(doc) { m_doc.PushCursor(); }
  ~CursorGuard() { m_doc.PopCursor(); }
  CursorGuard(const CursorGuard&) = delete;
  CursorGuard& operator=(const CursorGuard&) = delete;

 private:
  CTinyXMLDocument& m_doc;
};

// Worked: menu "main" and child "props" give the query \\menu:name=main\props, since the string
// literals double each backslash.
std::u16string MenuQuery(std::u16string_view menu, std::u16string_view child) {
  return u"\\\\menu:name=" + std::u16string(menu) + u"\\" + std::u16string(child);
}

std::u16string Decimal(int value) { return platform::WidenAscii(std::to_string(value)); }

}  // namespace

namespace {
// Whatever uses the skin links the interface texts too, whose loading installs them as
// host's text source.
[[maybe_unused]] std::u16string (*const g_interfaceText)(std::u16string_view, int) = &InterfaceText;
}  // namespace

CLangManager* CLangManager::Instance() {
  // Never destroyed, like the other skin singletons: the skin may be cleared from a static's
  // destructor at exit, after a destroyed manager would already have freed its documents.
  static CLangManager* const manager = new CLangManager;
  return manager;
}

int32_t CLangManager::SetLanguage(int32_t languageId) {
  const int32_t previous = m_currentLanguage;
  m_currentLanguage = languageId;
  return previous;
}

// The returned pointer stays valid as the vector grows, because the unique_ptr owns a separate
// object; it dies only at DropDocument or Clear.
CTinyXMLDocument* CLangManager::AdoptDocument(std::unique_ptr<CTinyXMLDocument> document) {
  m_documents.push_back(std::move(document));
  return m_documents.back().get();
}

void CLangManager::DropDocument(CTinyXMLDocument* document) {
  // Nothing may keep pointing at a document that goes.
  for (auto& [kind, names] : m_registry) {
    std::erase_if(names, [document](const auto& entry) { return entry.second == document; });
  }
  std::erase_if(m_documents, [document](const auto& owned) { return owned.get() == document; });
}

// Sections run in order and stop at the first failure of GoRoot or the T9 map; what earlier
// sections added stays. Within a table, a later string of the same name replaces the earlier one,
// and tables, lists and names from several documents add up.
int32_t CLangManager::Load(CTinyXMLDocument& doc) {
  {  // String tables.
    CursorGuard guard(doc);
    if (doc.SelectNode(u"\\\\stringtable", 0) == S_OK) {
      ForEachChild(doc, "table", [&] {
        // The langid attribute picks the table; a table without one goes to 0, the same table
        // GetText falls back to.
        auto& table = m_tables[doc.GetIntAttribute(u"langid", 0)];
        ForEachChild(doc, "string", [&] {
          const CPropertyMap& attributes = doc.GetAttributes();
          table[attributes.GetString(u"name")] = attributes.GetString(u"value");
        });
      });
    }
  }
  {  // Language lists and language names.
    CursorGuard guard(doc);
    if (const int32_t rooted = doc.GoRoot(); rooted != S_OK) return rooted;
    ForEachChild(doc, "langlist", [&] {
      // List names are upper-cased, so "Main" and "MAIN" fill one list; a list without a name
      // becomes the "" list that StepKeyboard falls back to.
      auto& list = m_lists[platform::ToUpper(doc.GetAttribute(u"name"))];
      ForEachChild(doc, "lang", [&] {
        LanguageEntry entry;
        entry.props = doc.GetAttributes();  // with the attributes' document order
        entry.id = doc.GetIntAttribute(u"id", 0);
        list.push_back(std::move(entry));
      });
    });
    ForEachChild(doc, "langname", [&] {
      LanguageName name;
      name.id = doc.GetIntAttribute(u"id", 0);
      name.extfont = doc.GetIntAttribute(u"extfont", 0) == 1;
      name.name = doc.GetAttribute(u"name");
      name.tip = doc.GetAttribute(u"tip");
      name.image = doc.GetAttribute(u"image");
      name.sname = doc.GetAttribute(u"sname");
      m_names.push_back(std::move(name));
    });
  }
  {  // Transliteration.
    CursorGuard guard(doc);
    if (doc.SelectNode(u"\\\\translit", 0) == S_OK) {
      ForEachChild(doc, "item", [&] {
        const std::u16string from = doc.GetAttribute(u"name");
        // An item without a name has no character to replace.
        if (!from.empty()) m_translit[from.front()] = doc.GetAttribute(u"value");
      });
    }
  }
  // The map is filled from the same document, and its failure ends Load before the registry is
  // built.
  if (const int32_t t9 = LoadT9CharMap(GetT9CharMap(), doc, this); t9 != S_OK) return t9;
  {  // Registry.
    CursorGuard guard(doc);
    for (const char16_t* kind : kRegistryKinds) {
      // Each kind restarts from the root, because ForEachChild leaves the cursor on the parent it
      // began with.
      if (const int32_t rooted = doc.GoRoot(); rooted != S_OK) return rooted;
      const std::string tag = platform::Utf16ToUtf8(kind);
      ForEachChild(doc, tag.c_str(), [&] {
        const std::u16string name = doc.GetAttribute(u"name");
        // Stores the address of doc itself, so doc must outlive the entry; a later document with
        // the same name takes the entry over.
        if (!name.empty()) m_registry[kind][name] = &doc;
      });
    }
  }
  return S_OK;
}

// Text without a leading "@" comes back unchanged. Worked with "ok"→"@yes" and "yes"→"Yes": "@ok"
// looks up "ok", gets "@yes" and goes round again; "yes" then gives "Yes", which has no "@", so
// "Yes" is returned.
std::u16string CLangManager::GetText(std::u16string_view text, int32_t languageId,
                                     const char16_t* def) {
  if (text.empty()) return {};
  if (text.front() != u'@') return std::u16string(text);
  if (languageId == 0) languageId = m_currentLanguage;
  auto tableIt = m_tables.find(languageId);
  // An unknown language reads table 0, which is created empty if no document gave one, so
  // afterwards GetLanguageIds also lists 0.
  if (tableIt == m_tables.end()) tableIt = m_tables.try_emplace(0).first;
  const auto& table = tableIt->second;

  const std::u16string firstKey(text.substr(1));
  auto fallback = [&](std::u16string_view key) { return def ? std::u16string(def) : std::u16string(key); };
  std::u16string current(text);
  for (int step = 0; step < kMaxTextSteps; ++step) {
    const std::u16string_view key = std::u16string_view(current).substr(1);
    auto found = table.find(key);
    // A missing key or an empty value gives def, or the key without its "@" when def is null.
    if (found == table.end() || found->second.empty()) return fallback(key);
    const std::u16string& value = found->second;
    // A value that is one character followed by the key, ignoring case, such as "@OK" for "ok",
    // counts as pointing at itself and gives the fallback.
    if (platform::EqualsNoCase(std::u16string_view(value).substr(1), key)) return fallback(key);
    if (value.front() != u'@') return value;
    current = value;
  }
  // A circle of keys: what the caller asked for is the fallback.
  return fallback(firstKey);
}

// Only tables that already exist receive the value; with no table loaded, nothing is stored.
void CLangManager::SetTextAllLanguages(std::u16string_view key, std::u16string_view value) {
  for (auto& [id, table] : m_tables) table[std::u16string(key)] = value;
}

// The ids come out in ascending order, as the map keeps them.
std::vector<int32_t> CLangManager::GetLanguageIds() const {
  std::vector<int32_t> ids;
  for (const auto& [id, table] : m_tables) ids.push_back(id);
  return ids;
}

CTinyXMLDocument* CLangManager::FindNode(std::u16string_view kind, std::u16string_view name) const {
  if (kind.empty() || name.empty()) return nullptr;
  auto names = m_registry.find(kind);
  if (names == m_registry.end()) return nullptr;
  auto found = names->second.find(name);
  return found == names->second.end() ? nullptr : found->second;
}

const LanguageName* CLangManager::FindLanguage(int32_t languageId) const {
  for (const LanguageName& name : m_names) {
    if (name.id == languageId) return &name;
  }
  return nullptr;
}

bool CLangManager::UsesExtFont(int32_t languageId) const {
  const LanguageName* name = FindLanguage(languageId);
  return name && name->extfont;
}

// Lists are searched in name order and their entries in document order; the first entry whose kbd
// matches, ignoring case, wins.
const LanguageEntry* CLangManager::FindKeyboard(std::u16string_view keyboard) const {
  for (const auto& [listName, entries] : m_lists) {
    for (const LanguageEntry& entry : entries) {
      if (platform::EqualsNoCase(entry.props.GetString(u"kbd"), keyboard)) return &entry;
    }
  }
  return nullptr;
}

bool CLangManager::IsKnownKeyboard(std::u16string_view keyboard) const {
  return FindKeyboard(keyboard) != nullptr;
}

// Steps within the list that holds keyboard and wraps at both ends. Worked with entries en, ru:
// forward from ru is (1+1) % 2 = 0, giving en; back from en is (0+2-1) % 2 = 1, giving ru. An
// unknown keyboard gets the first or last entry of the unnamed list, or else alpha-en.
std::u16string CLangManager::StepKeyboard(std::u16string_view keyboard, bool forward) const {
  for (const auto& [listName, entries] : m_lists) {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!platform::EqualsNoCase(entries[i].props.GetString(u"kbd"), keyboard)) continue;
      const size_t n = entries.size();
      const size_t other = forward ? (i + 1) % n : (i + n - 1) % n;
      return entries[other].props.GetString(u"kbd");
    }
  }
  auto unnamed = m_lists.find(u"");
  if (unnamed != m_lists.end() && !unnamed->second.empty()) {
    const auto& entries = unnamed->second;
    return (forward ? entries.front() : entries.back()).props.GetString(u"kbd");
  }
  return u"alpha-en";
}

std::u16string CLangManager::NextKeyboard(std::u16string_view keyboard) const {
  return StepKeyboard(keyboard, true);
}

std::u16string CLangManager::PrevKeyboard(std::u16string_view keyboard) const {
  return StepKeyboard(keyboard, false);
}

// Worked: sname "ru" with caps and qwerty gives alpha-ru-cap-qwerty; an unknown language starts
// from alpha-en.
std::u16string CLangManager::GetKeyboardName(int32_t languageId, bool caps, bool qwerty) const {
  const LanguageName* name = FindLanguage(languageId);
  std::u16string keyboard = name ? u"alpha-" + name->sname : std::u16string(u"alpha-en");
  if (caps) keyboard += u"-cap";
  if (qwerty) keyboard += u"-qwerty";
  return keyboard;
}

// Each unit that has a rule is replaced by the rule's whole value and other units are copied, so
// the output may be longer than the input. Any negative count measures up to the first NUL.
int32_t CLangManager::Transliterate(const char16_t* source, int32_t count, std::u16string* out) const {
  if (!source || !out) return 0;
  out->clear();
  const size_t length = count < 0 ? platform::WideLength(source) : static_cast<size_t>(count);
  for (size_t i = 0; i < length; ++i) {
    auto found = m_translit.find(source[i]);
    if (found != m_translit.end()) {
      *out += found->second;
    } else {
      *out += source[i];
    }
  }
  return 1;
}

// A property named like one of the cleared keys sets that key again; with props null, only the
// clearing happens and 0 comes back.
int32_t CLangManager::SetProps(const CPropertyMap* props) {
  for (const char16_t* key : kPropKeys) SetTextAllLanguages(key, u"");
  if (!props) return 0;
  props->ForEach([&](const std::u16string& key, const std::u16string& value) {
    SetTextAllLanguages(key, value);
  });
  return 1;
}

// Returns 0 when the menu is not registered or has no items element. Slots past the item count, up
// to twelve, get an empty image, invoke and text, so the icons of a longer earlier menu vanish.
int32_t CLangManager::ExpandMenuIcons(std::u16string_view menuName) {
  const std::u16string palette = GetText(u"@curpalette");
  CTinyXMLDocument* doc = FindNode(u"menu", menuName);
  if (!doc) return 0;
  CursorGuard guard(*doc);
  if (doc->SelectNode(MenuQuery(menuName, u"props"), 0) == S_OK) {
    SetProps(&doc->GetAttributes());
  } else {
    SetProps(nullptr);
  }
  if (doc->SelectNode(MenuQuery(menuName, u"items"), 0) != S_OK) return 0;
  int32_t count = 0;
  doc->CountChildren(u"item", &count);
  for (int k = 1; k <= kMenuIconSlots; ++k) {
    std::u16string invoke, text, image;
    // SelectNode moves the cursor onto the item, and GoParent brings it back to items for the next
    // k.
    if (k <= count && doc->SelectNode(u"item", k - 1) == S_OK) {
      invoke = doc->GetAttribute(u"name");
      text = doc->GetAttribute(u"tip");
      image = GetText(doc->GetAttribute(u"image"));
      // An image with no palette named gets the current one: palette "day" and image "back" give
      // "day:back".
      if (image.find(u':') == std::u16string::npos) image = palette + u":" + image;
      doc->GoParent();
    }
    // Keys run from icon1_ to icon12_, for example icon3_image.
    const std::u16string prefix = u"icon" + Decimal(k) + u"_";
    SetTextAllLanguages(prefix + u"image", image);
    SetTextAllLanguages(prefix + u"invoke", invoke);
    SetTextAllLanguages(prefix + u"text", text);
  }
  return 1;
}

void CLangManager::Clear() {
  // Everything a document brought goes: a rule or language name left behind would outlive the
  // pack that declared it and apply to the next one.
  m_tables.clear();
  m_lists.clear();
  m_registry.clear();
  m_documents.clear();
  m_names.clear();
  m_translit.clear();
  // With 0 here, GetText reads table 0 until SetLanguage picks another language.
  m_currentLanguage = 0;
}

// The document is adopted before Load because the registry stores its address. When Load fails,
// DropDocument removes the document and its registry entries, while texts, lists and names it
// added before the failure stay.
int32_t LoadSkinDocument(CLangManager& manager, std::u16string_view packagePath) {
  auto document = std::make_unique<CTinyXMLDocument>();
  if (const int32_t loaded = document->Load(packagePath, true); loaded != S_OK) {
    const std::string& detail = document->ErrorDetail();
    jErrorLogDated("skin document %s dropped: %s (error %d)%s%s",
                   platform::Utf16ToUtf8(packagePath).c_str(), document->ErrorDesc(),
                   document->ErrorId(), detail.empty() ? "" : ": ", detail.c_str());
    jRefuse(SkinPackRefusal::kDocumentUnreadable, document->ErrorId());
    return loaded;
  }
  CTinyXMLDocument* kept = manager.AdoptDocument(std::move(document));
  if (const int32_t taken = manager.Load(*kept); taken != S_OK) {
    jErrorLogDated("skin document %s dropped: taking it in failed with 0x%08x",
                   platform::Utf16ToUtf8(packagePath).c_str(), static_cast<unsigned>(taken));
    jRefuse(SkinPackRefusal::kDocumentNotTaken, taken);
    manager.DropDocument(kept);
    return taken;
  }
  return S_OK;
}

}  // namespace toolkit
