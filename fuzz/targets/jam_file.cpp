// Jam files as the traffic server sends them and the loader reads them.
#include "engine/map/update/jJamFile.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jJamFile jams;
  jams.Parse(data, size);
  return 0;
}
