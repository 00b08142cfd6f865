// Point-list files (bookmarks, recent destinations, favourites) in either form.
#include "engine/core/points/jPointList.h"
#include "engine/core/points/jPointListFile.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RemoveScratchFile(u"bookmarks.dat");
  const std::u16string path = fuzz::WriteScratchFile(u"bookmarks.dat", data, size);
  jPointList list;
  LoadPointListFile(path, list, 1251);
  return 0;
}
