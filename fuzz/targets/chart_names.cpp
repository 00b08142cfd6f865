// Chart streams read for their names alone, as the address index reads a name chart, then
// walked as the index walks them: every feature's list, its attributes and their texts.
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartNames.h"
#include "fuzz/FuzzInput.h"
#include "tests/support/builders/MemoryInStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testsupport::MemoryInStream stream(fuzz::AsText(data, size));
  jChartNames names;
  if (names.Read(stream, size) != kChartOk) return 0;
  volatile size_t units = 0;  // kept: the texts are read
  for (uint32_t index = 1; index < names.FeatureCount(); ++index) {
    const uint32_t ref = names.ListRef(index);
    if (ref == 0) continue;
    uint32_t count = 0;
    const jAttribute* attribute = names.Attributes(ref - 1, count);
    for (uint32_t i = 0; i < count; ++i, ++attribute) {
      for (const char16_t* text = names.TextValue(*attribute); text != nullptr && *text != 0;
           ++text) {
        units = units + 1;
      }
    }
  }
  return 0;
}
