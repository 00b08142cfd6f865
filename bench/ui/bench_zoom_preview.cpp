// One tick of a held zoom button at 480 x 640 (192 dots per inch) over a finished frame of the
// demo city: the repeat counts a step and the screen context previews the zoom by stretching the
// first buffer into the second and showing it, without drawing the map. The steps run 1 to 8,
// then start again, zooming in (factor (10/9)^n, a part of the buffer stretched over the view)
// or out (0.9^n, the buffer shrunk into the middle). Times in milliseconds; aim below 10 ms.
#include <benchmark/benchmark.h>

#include "bench/DemoCityContext.h"
#include "shell/view/OrtaviaViewButtons.h"
#include "shell/view/OrtaviaViewZoom.h"

namespace {

constexpr uint32_t kStepsPerHold = 8;

void BM_ZoomPreviewTick(benchmark::State& state) {
  bench::DemoCityContext setup(480, 640);
  if (!setup.Error().empty()) {
    state.SkipWithError(setup.Error().c_str());
    return;
  }
  shell::OrtaviaContext& context = setup.Context();
  context.Present(nullptr, setup.Rect());
  const uint32_t button = state.range(0) != 0 ? shell::kHitZoomIn : shell::kHitZoomOut;
  shell::ZoomRepeat zoom;
  zoom.Start(button);
  int64_t refused = 0;
  for (auto _ : state) {
    if (zoom.Count() >= kStepsPerHold) zoom.Start(button);
    zoom.OnTick(false);
    if (context.ZoomPreview(nullptr, zoom.PreviewFactor()) == 0) {
      zoom.TakeBack();
      ++refused;
    }
  }
  state.counters["refused"] = static_cast<double>(refused);
}
BENCHMARK(BM_ZoomPreviewTick)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
