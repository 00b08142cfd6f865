// The chart memory image beside a map, mapped back as the map set does on resume and with
// "MappedMemory" on: the bytes as they stand, then once more with both sums made right, so that
// what lies behind them (the sections, the references, the projection) is reached too. A chart
// that opens is projected through as drawing would.
#include <cstring>
#include <memory>

#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartImage.h"
#include "engine/map/chart/jChartRecords.h"
#include "fuzz/FuzzInput.h"

namespace {

// The identifier the input names: a stale image is refused before anything else is read.
uint32_t IdentifierOf(const uint8_t* data, size_t size) {
  return size >= kImageIdentifierAt + 4 ? ReadU32LE(data + kImageIdentifierAt) : 0;
}

void OpenAndUse(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz::WriteScratchFile(u"chart.mem.bin", data, size);
  jChart chart;
  if (chart.OpenImage(path.c_str(), IdentifierOf(data, size)) == kChartOk) {
    chart.ValidateReferences();
    if (const jMercatorProjection* projection = chart.Projection()) {
      const jPixelBox box = projection->GetPixelBox();
      double latitude = 0.0;
      double longitude = 0.0;
      jPointD pixel;
      for (const jPointD& corner : {jPointD{box.x0, box.y0}, jPointD{box.x1, box.y1}}) {
        if (projection->Inverse(corner, latitude, longitude)) {
          projection->Forward(latitude, longitude, pixel);
        }
      }
    }
  }
  chart.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OpenAndUse(data, size);
  if (size < kImageHeaderSize) return 0;
  // The same image with its sums as the writer would have made them.
  std::unique_ptr<uint8_t[]> fixed(new uint8_t[size]);
  std::memcpy(fixed.get(), data, size);
  const uint32_t bodySize = ReadU32LE(fixed.get() + kImageBodySizeAt);
  const size_t bodyBytes = bodySize <= size - kImageHeaderSize ? bodySize : size - kImageHeaderSize;
  WriteU32LE(fixed.get() + kImageHeaderSumAt, jImageHeaderSum(fixed.get()));
  WriteU32LE(fixed.get() + kImageBodySumAt,
             jImageBodySum(fixed.get() + kImageHeaderSize, bodyBytes));
  OpenAndUse(fixed.get(), size);
  return 0;
}
