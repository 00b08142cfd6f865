// Name-value files such as "layers": read, then one entry set and the file written and read
// again, as the program does when a layer is switched.
#include "engine/core/text/jNameValueFile.h"
#include "fuzz/FuzzInput.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz::WriteScratchFile(u"layers", data, size);
  jNameValueFile file;
  file.Read(path);
  for (int32_t i = 0; i < file.Count(); ++i) file.Find(platform::Utf8ToUtf16(file.Entry(i)->name));
  file.Set(u"/maps/City.dcm", 0x1f);
  if (file.Write(path) == 1) {
    jNameValueFile again;
    again.Read(path);
  }
  return 0;
}
