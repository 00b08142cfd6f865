// GIF images, as skin images and the start-up picture are read.
#include "fuzz/FuzzInput.h"
#include "host/GifImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz::WriteScratchFile(u"image.gif", data, size);
  shellbase::LoadGifBitmap(path);
  return 0;
}
