// The 8-byte material record of the model data: colour 0xAARRGGBB, specular level in tenths and
// a flag byte. Two records are one material when the colour and both bytes are equal; the two
// bytes after them are padding and never compared.
#pragma once

#include <cstdint>

namespace relief3d {

struct MaterialRecord {
  uint32_t colour = 0;  // 0xAARRGGBB; the alpha byte is not used for lighting
  uint8_t specularTenths = 0;
  uint8_t flags = 0;
  uint8_t padding[2] = {};
};
static_assert(sizeof(MaterialRecord) == 8);

inline bool SameMaterial(const MaterialRecord& a, const MaterialRecord& b) {
  return a.colour == b.colour && a.specularTenths == b.specularTenths && a.flags == b.flags;
}

inline bool operator==(const MaterialRecord& a, const MaterialRecord& b) {
  return SameMaterial(a, b);
}

}  // namespace relief3d
