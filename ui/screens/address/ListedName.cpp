/*
 * Turns a map name into the text a list shows: it is spelled with the letters of the code page's
 * interface and cut to kMaxTransliteratedChars UTF-16 code units. The overloads without a code
 * page use the shell's interface code page.
 */
#include "ui/screens/address/ListedName.h"

#include "engine/core/text/jNameSpelling.h"
#include "host/DeviceDependent.h"

namespace screens {
namespace {

std::u16string Cut(std::u16string text) {
  // The size is counted in code units, so a character stored as a surrogate pair takes two of the
  // 512.
  if (text.size() > kMaxTransliteratedChars) text.resize(kMaxTransliteratedChars);
  return text;
}

}  // namespace

bool ListsTransliterated(int codePage) {
  return InterfaceLettersOf(codePage) == InterfaceLetters::kLatin;
}

bool TransliterateListedName(std::u16string_view name, std::u16string& latin, int codePage) {
  // Under a non-Latin interface, latin keeps whatever the caller had in it.
  if (!ListsTransliterated(codePage)) return false;
  latin = Cut(SpellMapName(name, InterfaceLetters::kLatin));
  return true;
}

bool TransliterateListedName(std::u16string_view name, std::u16string& latin) {
  return TransliterateListedName(name, latin, shellbase::GetUiCodePage());
}

std::u16string ListedName(std::u16string_view name, int codePage) {
  return Cut(SpellMapName(name, InterfaceLettersOf(codePage)));
}

std::u16string ListedName(std::u16string_view name) {
  return ListedName(name, shellbase::GetUiCodePage());
}

}  // namespace screens
