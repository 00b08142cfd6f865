// The skin's images by key. Sources say where an image comes from (a GIF in the pack, named by
// its package path for the up and down state); the cache holds what was decoded, on the first
// request. Keys are upper-cased: "DAY:BTN" for day/btn.gif, "LOGO" for general/logo.gif (and
// for an image outside any directory). A bitmap may be cached under several keys; it lives as
// long as one of them holds it, and Reset lets go of each exactly once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/Dib8.h"

namespace toolkit {

struct SkinImageSource {
  bool valid = false;
  bool fromFile = false;
  std::u16string name;
  std::u16string downPath;
  std::u16string upPath;
  uint16_t upResourceId = 0;
  uint16_t downResourceId = 0;
};

// The key of an archive image with directory dir and file name name (without ".gif").
std::u16string SkinImageKey(std::u16string_view dir, std::u16string_view name);

class CSkinImageStore {
 public:
  static CSkinImageStore* Instance();

  CSkinImageStore() = default;
  virtual ~CSkinImageStore() = default;
  CSkinImageStore(const CSkinImageStore&) = delete;
  CSkinImageStore& operator=(const CSkinImageStore&) = delete;

  void AddPackageImage(std::u16string_view key, std::u16string_view packagePath);
  void AddSource(std::u16string_view key, std::u16string_view name, std::u16string_view downPath,
                 std::u16string_view upPath);
  // Images the program draws itself; replaces what the key held.
  void AddImage(std::u16string_view key, std::shared_ptr<platform::gdi::Dib8> bitmap);
  void AddImageSource(std::u16string_view key, std::shared_ptr<platform::gdi::Dib8> bitmap) {
    AddImage(key, std::move(bitmap));
  }
  // The image, decoded and cached on first use, or null. An empty variant or section is none.
  virtual platform::gdi::Dib8* GetImage(std::u16string_view name, std::u16string_view variant,
                                        std::u16string_view section, bool down);
  void Reset();

  const SkinImageSource* FindSource(std::u16string_view key) const;
  size_t CachedCount() const { return m_cache.size(); }
  size_t SourceCount() const { return m_sources.size(); }

 private:
  std::map<std::u16string, SkinImageSource, std::less<>> m_sources;
  std::map<std::u16string, std::shared_ptr<platform::gdi::Dib8>, std::less<>> m_cache;
};

}  // namespace toolkit
