// Update files: the check made of files that arrive before they are stored, the reader of a
// stored file (for a map that fits and one that does not), and the stamp read alone.
#include "engine/map/update/jUpdateFile.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckUpdateBytes(data, size);
  const std::u16string path = fuzz::WriteScratchFile(u"map.prod.upd", data, size);
  for (const uint16_t mapVersion : {uint16_t{0}, uint16_t{7}}) {
    jUpdateLists lists;
    int32_t stamp = 0;
    ReadUpdateLists(path, mapVersion, lists, &stamp);
    ReadUpdateStamp(mapVersion, path);
  }
  return 0;
}
