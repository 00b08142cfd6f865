// Chart streams, read from memory as the map set reads them from an archive entry, then the
// references of what was read checked as before a chart is drawn.
#include "engine/map/chart/jChart.h"
#include "fuzz/FuzzInput.h"
#include "tests/support/builders/MemoryInStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testsupport::MemoryInStream stream(fuzz::AsText(data, size));
  jChart chart;
  if (chart.ReadStream(stream) == kChartOk) chart.ValidateReferences();
  return 0;
}
