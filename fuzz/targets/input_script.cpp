// ortnav's input scripts (--script), parsed all or nothing.
#include "fuzz/FuzzInput.h"
#include "platform/fw/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::fw::InputScript script;
  std::string error;
  platform::fw::ParseInputScript(fuzz::AsText(data, size), script, error);
  return 0;
}
