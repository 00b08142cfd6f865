// The model file of a map: the map's name with "DC3" written after its last '.' (anywhere in
// the path, a folder's dot too), or ".DC3" appended when it has none, in exactly that case:
// "x.dcm" → "x.DC3", "x.dcm.zip" → "x.dcm.DC3", "maps/x" → "maps/x.DC3".
#pragma once

#include <string>

namespace relief3d {

// The name buffer's size in wide characters, terminator included.
constexpr size_t kModelFileNameCapacity = 260;

// False for a null map name or one whose model file name does not fit the buffer.
bool ModelFileNameOf(const char16_t* mapName, std::u16string& modelFileName);

}  // namespace relief3d
