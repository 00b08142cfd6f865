#include "relief3d/models/ModelFileName.h"

#include "platform/Text.h"

namespace relief3d {

// The extension is replaced at the last '.' in the whole path. The result must leave room for a
// terminator within kModelFileNameCapacity, so at most 259 characters fit.
bool ModelFileNameOf(const char16_t* mapName, std::u16string& modelFileName) {
  if (!mapName) return false;
  std::u16string name(mapName, platform::WideLength(mapName));
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) {
    name += u".DC3";
  } else {
    name.resize(dot);
    name += u".DC3";
  }
  if (name.size() + 1 > kModelFileNameCapacity) return false;
  modelFileName = std::move(name);
  return true;
}

}  // namespace relief3d
