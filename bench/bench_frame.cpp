// A full frame of the demo city at 480x640 through the map drawing pass, the scale bar and the
// compass, at 1:5 000, 1:25 000 and 1:200 000 (the argument); time per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/DebugOutput.h"
#include "platform/File.h"
#include "tests/support/MapTextSetup.h"
#include "tests/support/TempFolder.h"
#include "tools/mapgen/CityFrame.h"
#include "tools/mapgen/DemoCity.h"
#include "tools/render/FrameRenderer.h"

namespace {

void BM_DemoCityFrame(benchmark::State& state) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  std::string error;
  if (!mapgen::WriteDemoCity(mapgen::CityOptions{10, 1}, folder.File(u"democity.dcm"), nullptr,
                             &error) ||
      !platform::WriteFileAtomically(folder.File(u"system.oaf"),
                                     testsupport::MapTextFontBytes())) {
    state.SkipWithError("cannot write the demo folder");
    return;
  }
  render::RenderOptions options;
  options.folder = folder.NativePath();
  options.map = "democity";
  options.latitudeDeg = mapgen::kCityLatitudeDeg;
  options.longitudeDeg = mapgen::kCityLongitudeDeg;
  options.scale = static_cast<double>(state.range(0));
  options.width = 480;
  options.height = 640;
  options.out = folder.NativePath() + "frame.bmp";
  render::FrameRenderer renderer;
  if (!renderer.Open(options, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  renderer.Draw();  // the cells are loaded by the first frame
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderer.Draw());
  }
  platform::SetDebugOutputSink({});
}
BENCHMARK(BM_DemoCityFrame)->Arg(5000)->Arg(25000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
