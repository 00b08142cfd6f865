#include "ui/screens/address/ListedName.h"

#include "host/DeviceDependent.h"
#include "ui/toolkit/skin/LangManager.h"

namespace screens {
namespace {

constexpr int kEnglishCodePage = 1252;

}  // namespace

bool ListsTransliterated(int codePage) {
  return codePage == kEnglishCodePage && toolkit::CLangManager::Instance() != nullptr;
}

bool TransliterateListedName(std::u16string_view name, std::u16string& latin, int codePage) {
  if (!ListsTransliterated(codePage)) return false;
  std::u16string out;
  // An empty view may hold no pointer at all; the language manager refuses a null source.
  const char16_t* source = name.empty() ? u"" : name.data();
  const auto length = static_cast<int32_t>(name.size());
  if (toolkit::CLangManager::Instance()->Transliterate(source, length, &out) == 0) return false;
  if (out.size() > kMaxTransliteratedChars) out.resize(kMaxTransliteratedChars);
  latin = std::move(out);
  return true;
}

bool TransliterateListedName(std::u16string_view name, std::u16string& latin) {
  return TransliterateListedName(name, latin, shellbase::GetUiCodePage());
}

std::u16string ListedName(std::u16string_view name, int codePage) {
  std::u16string latin;
  if (TransliterateListedName(name, latin, codePage)) return latin;
  return std::u16string(name);
}

std::u16string ListedName(std::u16string_view name) {
  return ListedName(name, shellbase::GetUiCodePage());
}

}  // namespace screens
