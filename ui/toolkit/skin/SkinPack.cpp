/*
 * Loads the skin pack beside the program. The entry names are listed once under the package lock,
 * then walked in that order. Short names, directory entries and names that are not ASCII are
 * dropped, the last of these with a log line and a refusal. ".xml" entries go to LoadSkinDocument
 * and ".gif" entries are registered with the image store. A progress text appears each time the
 * walk enters a new directory. InitSkin clears the language manager and the T9 map and sets the
 * language before the walk; ClearSkin empties the stores.
 */
#include "ui/toolkit/skin/SkinPack.h"

#include <algorithm>
#include <vector>

#include "engine/core/text/jErrorLog.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "host/ShellHost.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/ResourcePackage.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/search/T9CharMap.h"

namespace toolkit {

namespace {

constexpr size_t kMinEntryNameBytes = 5;  // shorter names (".xml" itself) are skipped
// Caps the directory kept to tell one directory from the next.
constexpr size_t kMaxRememberedBytes = 260;
// Far beyond any real pack; a forged directory must not make the walk endless.
constexpr size_t kMaxPackEntries = 1u << 16;

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         platform::EqualsNoCaseAscii(name.substr(name.size() - suffix.size()), suffix);
}

bool IsAscii(std::string_view name) {
  // A NUL byte counts as not ASCII, as do bytes of 0x80 and above.
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') return false;
  }
  return true;
}

// The entry names in archive order, read before any document moves the handle's current entry.
std::vector<std::string> ListEntries(jArchiveHandle pack) {
  std::vector<std::string> names;
  // The lock covers only the listing; it is released on return, before any document or image is
  // touched.
  auto lock = LockResourcePackages();
  for (bool more = jGoToFirstArchiveEntry(pack); more && names.size() < kMaxPackEntries;
       more = jGoToNextArchiveEntry(pack)) {
    std::string name;
    // An entry whose name cannot be read is left out of the list.
    if (jGetCurrentEntryName(pack, name)) names.push_back(std::move(name));
  }
  return names;
}

std::u16string PackagePath(std::string_view entry) {
  // The pack's name, a backslash, then the entry name with its forward slashes kept.
  return std::u16string(kLangPackName) + u"\\" + platform::WidenAscii(entry);
}

}  // namespace

std::u16string LoadingProgressText(std::u16string_view directory, int codePage) {
  std::u16string quoted(u"<");
  quoted.append(directory).append(u">...");
  // The Cyrillic code page gets its own prefix; any other code page gives, for "skin", "Loading
  // <skin>...".
  return (codePage == platform::kCodePageCyrillic ? u"\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0430 "
                                                  : u"Loading ") +
         quoted;
}

void LoadLangPack() {
  const std::u16string packPath = GetProgramFolder() + u"\\" + kLangPackName;
  jArchiveHandle pack = OpenResourcePackage(packPath);
  if (!pack) return;
  CLangManager& manager = *CLangManager::Instance();
  CSkinImageStore& store = *CSkinImageStore::Instance();
  std::string remembered;
  for (const std::string& name : ListEntries(pack)) {
    if (name.size() < kMinEntryNameBytes || name.back() == '/') continue;
    if (!IsAscii(name)) {
      const size_t at = static_cast<size_t>(
          std::find_if(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0 || c == 0; }) -
          name.begin());
      jErrorLogDated("skin pack %s: entry dropped: its name is not ASCII (byte %zu of %zu is 0x%02X)",
                     platform::Utf16ToUtf8(packPath).c_str(), at, name.size(),
                     static_cast<unsigned>(static_cast<unsigned char>(name[at])));
      jRefuse(SkinPackRefusal::kNameNotAscii, at, name.size(),
              static_cast<unsigned char>(name[at]));
      continue;
    }
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
      const size_t d = slash;
      // For "skin/a.xml" then "skin/b.gif", d is 4 and both start with "skin", so the second shows
      // no new progress. The size test keeps the substring inside remembered. Entries without a
      // slash never change remembered.
      const bool sameDirectory = remembered.size() >= d &&
                                 platform::EqualsNoCaseAscii(std::string_view(remembered).substr(0, d),
                                                             std::string_view(name).substr(0, d));
      if (!sameDirectory) {
        remembered = name.substr(0, kMaxRememberedBytes);
        shellbase::Host().ShowStartupStatus(LoadingProgressText(
            platform::WidenAscii(name.substr(0, d)), shellbase::GetUiCodePage()));
      }
    }
    if (EndsWithNoCase(name, ".xml")) {
      // A failure is logged there; the document is dropped and the walk goes on.
      LoadSkinDocument(manager, PackagePath(name));
    } else if (EndsWithNoCase(name, ".gif")) {
      // The four bytes cut off are the ".gif" just matched, so the stem is the path without it.
      const std::string_view stem = std::string_view(name).substr(0, name.size() - 4);
      const size_t cut = stem.rfind('/');
      const std::u16string dir =
          cut == std::string_view::npos ? u"" : platform::WidenAscii(stem.substr(0, cut));
      const std::u16string file =
          platform::WidenAscii(cut == std::string_view::npos ? stem : stem.substr(cut + 1));
      store.AddPackageImage(SkinImageKey(dir, file), PackagePath(std::string(stem) + ".gif"));
    }
  }
}

int32_t InitSkin() {
  CLangManager& manager = *CLangManager::Instance();
  manager.Clear();
  ClearT9CharMap();
  // The language is set before the walk, so the documents load under the interface code page.
  manager.SetLanguage(shellbase::GetUiCodePage());
  LoadLangPack();
  return 1;
}

int32_t ClearSkin() {
  CSkinImageStore::Instance()->Reset();
  CLangManager::Instance()->Clear();
  ClearT9CharMap();
  return 1;
}

}  // namespace toolkit
