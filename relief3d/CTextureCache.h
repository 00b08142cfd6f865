// A model tile's textures by the sections' 16-bit texture ids. Entries are 12 bytes on a
// SmallArray growing by 100: a slot of the owned texture (0 for none), the texture's average
// colour 0x00RRGGBB, the alpha flag and a stored flag. An opaque texture that could not be made
// is still stored, without a texture, so its average colour can stand in for it; an alpha texture
// that could not be made is not stored. Textures are released in the reverse order of creation.
#pragma once

#include <cstdint>
#include <optional>

#include "relief3d/SmallArray.h"
#include "relief3d/device/SoftSurface.h"

namespace relief3d {

class CDevice3D;

struct CachedTexture {
  device::SoftTexture* texture = nullptr;  // owned by the cache; may be null
  uint32_t averageColour = 0;
  bool alpha = false;
};

class CTextureCache {
 public:
  static constexpr uint16_t kGrowStep = 100;

  explicit CTextureCache(CDevice3D* owner);
  ~CTextureCache() { Clear(); }
  CTextureCache(const CTextureCache&) = delete;
  CTextureCache& operator=(const CTextureCache&) = delete;

  std::optional<CachedTexture> Find(uint16_t id) const;
  // 1 when the id has an entry afterwards; 0 when an alpha texture could not be made or the
  // entry could not be stored.
  int GetOrCreate(uint16_t id, uint32_t format, int32_t width, int32_t height,
                  uint32_t averageColour, const uint8_t* pixels);
  void Clear();

 private:
  struct Entry {
    uint32_t slot;  // 1 + index into m_textures; 0 for none
    uint32_t averageColour;
    uint8_t alpha;
    uint8_t stored;
    uint8_t padding[2];
  };
  static_assert(sizeof(Entry) == 12);

  CDevice3D* m_owner;
  SmallArray m_entries;
  SmallArray m_textures;  // texture pointers in the order they were made
};

}  // namespace relief3d
