/*
 * Turns stored settings and the system locale into the engine's memory pool and the interface code
 * page, and hooks the version check to the device's system text.
 */
#include "shell/startup/StartupSettings.h"

#include "engine/core/jMemPool.h"
#include "platform/ShellServices.h"
#include "shell/SettingsTable.h"
#include "host/DeviceDependent.h"
#include "traffic/VersionCheck.h"

namespace shell {

namespace {
constexpr int32_t kMaxPoolMb = 32;
// This marks a missing "Language" value so that absence can be told apart from a stored 0,
// although both lead to the same choice.
constexpr int32_t kLanguageNotStored = 0x7FFFFFFF;

struct LocaleLanguage {
  std::u16string_view prefix;
  std::u16string_view name;
};
constexpr LocaleLanguage kLanguages[] = {
    {u"ru", u"Russian"}, {u"en", u"English"},   {u"de", u"German"},  {u"fr", u"French"},
    {u"es", u"Spanish"}, {u"it", u"Italian"},   {u"uk", u"Ukrainian"}, {u"be", u"Belarusian"},
    {u"pl", u"Polish"},  {u"pt", u"Portuguese"}, {u"nl", u"Dutch"},   {u"fi", u"Finnish"},
};
}  // namespace

int ConfigureMemoryPool(const platform::SettingsStore& settings) {
  const int32_t sizeMb = ReadIntSetting(settings, "MemorySize");
  // Outside 1..kMaxPoolMb, no pool is set up and 0 is returned.
  if (sizeMb < 1 || sizeMb > kMaxPoolMb) return 0;
  const std::u16string location = settings.GetString("MemoryDir", u"");
  const int32_t limitKb = ReadIntSetting(settings, "MemoryLimit");
  // A negative limit counts as no limit below the pool's own size.
  const uint32_t limit =
      limitKb < 0 ? static_cast<uint32_t>(sizeMb) * 1024 : static_cast<uint32_t>(limitKb);
  return jMemPool::InitFromSettings(location, static_cast<uint32_t>(sizeMb), limit);
}

std::u16string EnglishLanguageName(std::u16string_view localeName) {
  if (localeName.empty() || localeName == u"C" || localeName == u"POSIX") return u"English";
  // The language part ends at the first of _ - . @, so "de_AT.UTF-8" gives "de", which is German.
  // The match is case-sensitive, and "sv_SE" comes back whole.
  const std::u16string_view language = localeName.substr(0, localeName.find_first_of(u"_-.@"));
  for (const auto& entry : kLanguages) {
    if (language == entry.prefix) return std::u16string(entry.name);
  }
  return std::u16string(localeName);
}

LanguageChoice ChooseInterfaceLanguage(platform::SettingsStore& settings,
                                       std::u16string_view systemLanguageName) {
  LanguageChoice choice;
  int32_t stored = settings.GetInt("Language", kLanguageNotStored);
  if (stored == kLanguageNotStored) stored = 0;
  if (stored != 0) {
    choice.codePage = stored;
  } else {
    const std::u16string name = EnglishLanguageName(systemLanguageName);
    if (name == u"Russian") {
      choice.codePage = 1251;
    } else {
      choice.codePage = 1252;
      if (name != u"English") {
        choice.warning = name + u" language is not supported, English is used.";
      }
    }
    // Only a newly chosen language is written and flushed, so the next start finds it stored.
    settings.SetInt("Language", choice.codePage);
    settings.Flush();
  }
  shellbase::SetUiCodePage(choice.codePage);
  return choice;
}

void InstallVersionCheckOemSource() {
  // The lambda reads the text each time it is called, not once here.
  traffic::SetVersionCheckOemSource([] { return platform::OemInfoText(); });
}

}  // namespace shell
