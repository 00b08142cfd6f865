// The address index: a map file in a program folder opened as addrsearch does, the index built
// (every category: chart names, type words, content texts) and a text typed into it.
#include "fuzz/FuzzInput.h"
#include "platform/Text.h"
#include "tools/addrsearch/AddressSearchTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteScratchFile(u"map.dcm", data, size);
  addrsearch::Options options;
  options.folder = platform::Utf16ToUtf8(fuzz::ScratchFolder());
  options.map = "map.dcm";
  options.text = "a1";
  std::vector<std::string> out;
  std::string error;
  addrsearch::Run(options, out, error);
  return 0;
}
