// A target with a planted fault: it reads the byte just past its input. Replayed under
// AddressSanitizer it must be stopped, which shows that the replay hands each input over in an
// allocation of exactly its size, as libFuzzer does.
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const volatile uint8_t* bytes = data;
  const uint8_t past = bytes[size];
  static_cast<void>(past);
  return 0;
}
