/*
 * Holds the skin's image sources and decoded bitmaps in two maps keyed by upper-cased names,
 * inside one process-wide store. AddSource and AddPackageImage record where a GIF lives. GetImage
 * builds the lookup key from name, variant and section, then returns the cached bitmap, or decodes
 * the source's up or down path and caches the result. Reset empties both maps.
 */
#include "ui/toolkit/skin/SkinImageStore.h"

#include "platform/Text.h"
#include "host/GifImage.h"
#include "ui/toolkit/skin/LangManager.h"

namespace toolkit {

namespace {
constexpr std::u16string_view kGeneralSection = u"general";
constexpr std::u16string_view kGeneralPrefix = u"general:";
}  // namespace

std::u16string SkinImageKey(std::u16string_view dir, std::u16string_view name) {
  // Example: ("day", "btn") gives "DAY:BTN", while ("General", "logo") and ("", "logo") both give
  // "LOGO".
  if (dir.empty() || platform::EqualsNoCase(dir, kGeneralSection)) return platform::ToUpper(name);
  return platform::ToUpper(std::u16string(dir) + u":" + std::u16string(name));
}

CSkinImageStore* CSkinImageStore::Instance() {
  // Never destroyed: clearing the skin at exit must find it whole (see CLangManager::Instance).
  static CSkinImageStore* const store = new CSkinImageStore;
  return store;
}

void CSkinImageStore::AddPackageImage(std::u16string_view key, std::u16string_view packagePath) {
  AddSource(key, key, packagePath, packagePath);
}

void CSkinImageStore::AddSource(std::u16string_view key, std::u16string_view name,
                                std::u16string_view downPath, std::u16string_view upPath) {
  SkinImageSource& source = m_sources[platform::ToUpper(key)];
  // Every field is reset first, so resource ids left by an earlier source under the same key do
  // not survive.
  source = SkinImageSource{};
  source.valid = true;
  source.fromFile = true;
  source.name = name;
  source.downPath = downPath;
  source.upPath = upPath;
}

void CSkinImageStore::AddImage(std::u16string_view key, std::shared_ptr<platform::gdi::Dib8> bitmap) {
  m_cache[platform::ToUpper(key)] = std::move(bitmap);
}

platform::gdi::Dib8* CSkinImageStore::GetImage(std::u16string_view nameIn, std::u16string_view variant,
                                               std::u16string_view section, bool down) {
  std::u16string name(nameIn);
  // A name starting with '@' is a language key; its text in the current language becomes the image
  // name.
  if (!name.empty() && name.front() == u'@') name = CLangManager::Instance()->GetText(name);
  std::u16string key = name;
  // Example: name "btn" with variant "x" and down true gives "btn_down_x".
  if (!variant.empty()) {
    key += down ? u"_down_" : u"_up_";
    key += variant;
  }
  // A name carrying its own section keeps that section, with a leading "general:" dropped so it
  // matches SkinImageKey. Otherwise the section is prefixed: "btn" in "day" becomes "DAY:BTN".
  if (name.find(u':') != std::u16string::npos) {
    if (key.size() >= kGeneralPrefix.size() &&
        platform::EqualsNoCase(std::u16string_view(key).substr(0, kGeneralPrefix.size()), kGeneralPrefix)) {
      key.erase(0, kGeneralPrefix.size());
    }
  } else if (!section.empty()) {
    key = std::u16string(section) + u":" + key;
  }
  key = platform::ToUpper(key);

  auto cached = m_cache.find(key);
  // A null bitmap stored by AddImage counts as absent, and the lookup falls through to the
  // sources.
  if (cached != m_cache.end() && cached->second) return cached->second.get();
  auto source = m_sources.find(key);
  // Resource sources name bitmaps the program does not carry here: null, like a failed load.
  if (source == m_sources.end() || !source->second.valid || !source->second.fromFile) return nullptr;
  std::unique_ptr<platform::gdi::Dib8> loaded =
      shellbase::LoadGifBitmap(down ? source->second.downPath : source->second.upPath);
  // A failed load caches nothing, so the next lookup tries again.
  if (!loaded) return nullptr;
  // Cached under the full key, so each variant and state is decoded once.
  std::shared_ptr<platform::gdi::Dib8>& slot = m_cache[key];
  slot = std::move(loaded);
  return slot.get();
}

void CSkinImageStore::Reset() {
  m_cache.clear();
  m_sources.clear();
}

const SkinImageSource* CSkinImageStore::FindSource(std::u16string_view key) const {
  auto found = m_sources.find(platform::ToUpper(key));
  return found == m_sources.end() ? nullptr : &found->second;
}

}  // namespace toolkit
