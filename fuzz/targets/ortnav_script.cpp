// The navigator's own script lines (--script): the input lines and its await, answer and close
// lines, parsed all or nothing.
#include "fuzz/FuzzInput.h"
#include "shell/OrtnavScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<shell::ScriptLine> lines;
  std::string error;
  shell::ParseOrtnavScript(fuzz::AsText(data, size), lines, error);
  return 0;
}
