/*
 * Keeps one 12-byte entry per texture id in m_entries, indexed directly by the id, and the owned
 * texture pointers in m_textures, linked from an entry by a 1-based slot. GetOrCreate makes
 * textures through the owning device and appends them, Find reads an entry back as a
 * CachedTexture, and Clear, also run by the destructor, releases each non-null pointer and frees
 * both arrays.
 */
#include "relief3d/CTextureCache.h"

#include "relief3d/CDevice3D.h"

namespace relief3d {

CTextureCache::CTextureCache(CDevice3D* owner)
    : m_owner(owner),
      m_entries(sizeof(Entry), kGrowStep, true),
      m_textures(sizeof(device::SoftTexture*), kGrowStep, true) {}

std::optional<CachedTexture> CTextureCache::Find(uint16_t id) const {
  const Entry* e = static_cast<const Entry*>(m_entries.Get(id));
  // An entry whose stored flag is 0 counts as absent, the same as an id the array does not reach.
  if (e == nullptr || e->stored == 0) return std::nullopt;
  CachedTexture found;
  if (e->slot != 0) {
    found.texture = *static_cast<device::SoftTexture**>(m_textures.Get(e->slot - 1));
  }
  found.averageColour = e->averageColour;
  found.alpha = e->alpha != 0;
  return found;
}

int CTextureCache::GetOrCreate(uint16_t id, uint32_t format, int32_t width, int32_t height,
                               uint32_t averageColour, const uint8_t* pixels) {
  const std::optional<CachedTexture> existing = Find(id);
  // Only an entry that already holds a texture ends the call here; an opaque entry stored without
  // one gets another attempt on each call.
  if (existing && existing->texture != nullptr) return 1;
  device::SoftTexture* texture =
      m_owner != nullptr ? m_owner->CreateTextureFromPixels(format, width, height, pixels)
                         : nullptr;
  if (texture == nullptr && format == device::kFormatA1R5G5B5) return 0;
  Entry entry{};
  entry.averageColour = averageColour;
  entry.alpha = format == device::kFormatA1R5G5B5 ? 1 : 0;
  entry.stored = 1;
  if (texture != nullptr) {
    uint16_t index = 0;
    if (m_textures.Append(&texture, &index) == nullptr) {
      texture->Release();
      return 0;
    }
    entry.slot = uint32_t{index} + 1;
  }
  if (m_entries.SetAt(id, &entry) == nullptr) {
    // Ids past the array's reach get no entry; the texture goes back at once.
    if (texture != nullptr) {
      *static_cast<device::SoftTexture**>(m_textures.Get(entry.slot - 1)) = nullptr;
      texture->Release();
    }
    return 0;
  }
  return 1;
}

void CTextureCache::Clear() {
  for (uint16_t i = m_textures.Count(); i > 0; --i) {
    device::SoftTexture* t = *static_cast<device::SoftTexture**>(m_textures.Get(i - 1u));
    if (t != nullptr) t->Release();
  }
  m_textures.Free();
  m_entries.Free();
}

}  // namespace relief3d
