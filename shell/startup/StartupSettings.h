// What the application reads and sets up at start, before the document exists: the engine
// memory pool and the interface language from the Settings key, and the system information
// the traffic client's version check sends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/SettingsStore.h"

namespace shell {

// "MemorySize" (megabytes; a pool only for 1..32), then "MemoryDir" and "MemoryLimit"
// (kilobytes). 1 when a pool was configured; 0 when none is wanted or it could not be.
int ConfigureMemoryPool(const platform::SettingsStore& settings);

struct LanguageChoice {
  int codePage = 1252;
  // Set when the system language is not one the program speaks: the text of the warning box.
  std::u16string warning;
};
// "Language": a stored non-zero value is used as it stands; 0 or absent chooses from the
// system language's English name ("Russian" 1251, "English" 1252, anything else 1252 with a
// warning) and writes the choice back. Sets the interface code page either way.
LanguageChoice ChooseInterfaceLanguage(platform::SettingsStore& settings,
                                       std::u16string_view systemLanguageName);
// The English name of the language a locale names ("ru_RU" -> "Russian"); a locale this table
// does not know keeps its own text; no locale (or "C") is English.
std::u16string EnglishLanguageName(std::u16string_view localeName);

// The version check's OEM text comes from the device's system information from now on.
void InstallVersionCheckOemSource();

}  // namespace shell
