// The process-wide holder of what the skin documents declare: the interface texts per language
// (string tables keyed by code page, 1251 Russian and 1252 English), the language lists with
// their keyboards, the language names, the transliteration table, and a registry of which loaded
// document defines which menu, control-button set, extra-button set and layout. It owns the
// documents it loaded, so menus and layouts can be read again at any time through FindNode.
//
// Texts written "@key" resolve here in the current language, following "@" chains for at most
// kMaxTextSteps steps; what cannot be resolved falls back to the caller's default or to the key
// itself. User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/skin/CPropertyMap.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

namespace toolkit {

struct LanguageName {
  int32_t id = 0;
  bool extfont = false;
  std::u16string name;
  std::u16string tip;
  std::u16string image;
  std::u16string sname;
};

// One `lang` element of a language list: its id and all its attributes ("kbd" among them).
struct LanguageEntry {
  int32_t id = 0;
  CPropertyMap props;
};

inline constexpr int kMaxTextSteps = 16;
inline constexpr int kMenuIconSlots = 12;

class CLangManager {
 public:
  // Never null.
  static CLangManager* Instance();

  CLangManager() = default;
  CLangManager(const CLangManager&) = delete;
  CLangManager& operator=(const CLangManager&) = delete;

  // Returns the previous language.
  int32_t SetLanguage(int32_t languageId);
  int32_t GetLanguage() const { return m_currentLanguage; }

  // Takes in one loaded document: string tables, language lists and names, transliteration,
  // T9 character map, registry. 0 or the first error.
  int32_t Load(CTinyXMLDocument& document);
  // Keeps a loaded document for the manager's lifetime (until Clear).
  CTinyXMLDocument* AdoptDocument(std::unique_ptr<CTinyXMLDocument> document);
  void DropDocument(CTinyXMLDocument* document);

  // languageId 0: the current language; def null: the key itself is the fallback.
  std::u16string GetText(std::u16string_view text, int32_t languageId = 0,
                         const char16_t* def = nullptr);
  void SetTextAllLanguages(std::u16string_view key, std::u16string_view value);
  std::vector<int32_t> GetLanguageIds() const;

  CTinyXMLDocument* FindNode(std::u16string_view kind, std::u16string_view name) const;
  const LanguageName* FindLanguage(int32_t languageId) const;
  bool UsesExtFont(int32_t languageId) const;
  const LanguageEntry* FindKeyboard(std::u16string_view keyboard) const;
  bool IsKnownKeyboard(std::u16string_view keyboard) const;
  std::u16string NextKeyboard(std::u16string_view keyboard) const;
  std::u16string PrevKeyboard(std::u16string_view keyboard) const;
  std::u16string GetKeyboardName(int32_t languageId, bool caps, bool qwerty) const;
  // The pack's own character table (older packs bring one). Map names never go through it:
  // they have one spelling everywhere (engine/core/text/jNameSpelling.h).
  // count -1: up to the first NUL. 0 when source or out is null, else 1.
  int32_t Transliterate(const char16_t* source, int32_t count, std::u16string* out) const;
  // True once a document brought transliteration rules.
  bool HasTransliteration() const { return !m_translit.empty(); }
  int32_t SetProps(const CPropertyMap* props);
  int32_t ExpandMenuIcons(std::u16string_view menuName);
  void Clear();

  const std::map<std::u16string, std::vector<LanguageEntry>>& LanguageLists() const { return m_lists; }
  const std::vector<LanguageName>& LanguageNames() const { return m_names; }
  size_t DocumentCount() const { return m_documents.size(); }

 private:
  std::u16string StepKeyboard(std::u16string_view keyboard, bool forward) const;

  std::map<int32_t, std::map<std::u16string, std::u16string, std::less<>>> m_tables;
  std::map<std::u16string, std::vector<LanguageEntry>> m_lists;
  int32_t m_currentLanguage = 0;
  std::vector<std::unique_ptr<CTinyXMLDocument>> m_documents;
  std::map<std::u16string, std::map<std::u16string, CTinyXMLDocument*, std::less<>>, std::less<>> m_registry;
  std::vector<LanguageName> m_names;
  std::map<char16_t, std::u16string> m_translit;
};

// Loads the document at packagePath (an entry of the pack: "LangPack.rsr\xml/a.xml") and takes it
// into manager; a document that does not load or is not taken in is not kept. 0, or the load's
// or the take-in's code; failures leave a line in the error log.
int32_t LoadSkinDocument(CLangManager& manager, std::u16string_view packagePath);

}  // namespace toolkit
