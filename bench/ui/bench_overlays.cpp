// The application context's overlay pass alone, over a finished frame of the demo city (grid
// 10, seed 1) with the program's font: the first buffer is copied into the second and the
// overlays are drawn over it, with the six marker buttons shown (their images from a generated
// skin pack) and the GPS port-search indicator running. Arguments: screen width and height
// (240 x 320 at 96 dots per inch, 480 x 640 at 192). Times in milliseconds; aim below 3 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/DemoCityContext.h"
#include "engine/graphics/graphics.h"
#include "tests/support/skin/SkinPackBuilder.h"

namespace {

bool WritePack(const std::u16string& path) {
  testsupport::SkinPackBuilder pack;
  for (const char* name :
       {"cm_start", "cm_finish", "cm_addbookmark", "cm_point", "cm_delpoint", "cm_info"}) {
    pack.AddGif(std::string("day/") + name + ".gif", gifwriter::GradientGif(30, 30, 8));
    pack.AddGif(std::string("day_2x/") + name + ".gif", gifwriter::GradientGif(60, 60, 8));
  }
  return pack.WriteTo(path);
}

void BM_OverlayFrame(benchmark::State& state) {
  bench::DemoCityContext setup(static_cast<int32_t>(state.range(0)),
                               static_cast<int32_t>(state.range(1)));
  if (setup.Error().empty() && !WritePack(setup.File(u"LangPack.rsr"))) {
    setup.Fail("the skin pack could not be written");
  }
  if (!setup.Error().empty()) {
    state.SkipWithError(setup.Error().c_str());
    return;
  }
  shell::OrtaviaContext& context = setup.Context();
  const jBox& rect = setup.Rect();
  context.markerMode = 2;
  context.portSearchStep = 5;
  context.Present(nullptr, rect);
  for (auto _ : state) {
    CanvasCopy(context.Canvas(1), context.Canvas(0));
    context.ShowOverlays(nullptr, rect.left, rect.top, rect.right + 1, rect.bottom + 1);
  }
}
BENCHMARK(BM_OverlayFrame)->Args({240, 320})->Args({480, 640})->Unit(benchmark::kMillisecond);

}  // namespace
