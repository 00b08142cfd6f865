// A damaged map drawn: the bytes opened as the program folder's map and drawn as the render
// tool draws frames (DrawMap.h). Most damage is refused by the archive's CRCs before drawing;
// map_entries reaches the drawing of damaged chart content.
#include "fuzz/DrawMap.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteScratchFile(u"damaged.dcm", data, size);
  fuzz::DrawScratchMap("damaged");
  return 0;
}
