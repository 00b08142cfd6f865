// The tilted view's raised shapes: painting 2000 collected buildings (walls sorted by depth,
// then the roofs) into a 480x640 canvas, collecting them, and a whole tilted 480x640 frame of the
// demo city at 1:5 000 with its buildings raised and a route over the flyover, against the same
// frame with the buildings flat; time per pass or frame. The camera runs without the 3D library.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchScatter.h"
#include "engine/graphics/graphics.h"
#include "engine/draw/scene3d/Scene3DLibrary.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "engine/draw/tilt/jTiltRenderer.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "tests/support/contexts/MapTextSetup.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/DemoCity.h"
#include "tools/render/FrameRenderer.h"

namespace {

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 640;
constexpr int kBuildings = 2000;
constexpr double kBuildingHeight = 36.0;
constexpr double kScale = 25000.0;

// 2000 footprints of 6 to 14 pixels (rings of five points, closed) scattered over the flat area
// under the screen's lower nine tenths.
struct Footprints {
  Footprints() {
    camera.Setup(kWidth, kHeight, 135.0);
    const std::vector<bench::UnitPair> scatter = bench::UnitScatter(4711, kBuildings);
    for (const bench::UnitPair& p : scatter) {
      double x = 0.0;
      double y = 0.0;
      camera.ScreenToMap(p.u * (kWidth - 1), (0.1 + 0.9 * p.v) * (kHeight - 1), x, y);
      const double half = 3.0 + 4.0 * p.v;
      const jPointD ring[] = {{x - half, y - half},
                              {x - half, y + half},
                              {x + half, y + half},
                              {x + half, y - half},
                              {x - half, y - half}};
      points.insert(points.end(), ring, ring + 5);
    }
  }
  Scene3DLibrary library;  // none loaded
  jPerspective camera{library};
  std::vector<jPointD> points;
};

Footprints& SharedFootprints() {
  static Footprints footprints;
  return footprints;
}

void Collect(jPerspectiveRenderer& renderer, const Footprints& footprints) {
  static constexpr int32_t kRing[] = {5, 0};
  const jBox view{0, 0, kWidth - 1, kHeight - 1};
  renderer.ResetFaces();
  for (int b = 0; b < kBuildings; ++b) {
    renderer.DrawBuildingFace(footprints.points.data() + 5 * b, kRing,
                              0x808080u + static_cast<uint32_t>(b % 64), kBuildingHeight, view,
                              kScale);
  }
}

void BM_CollectBuildings(benchmark::State& state) {
  Footprints& footprints = SharedFootprints();
  jPerspectiveRenderer renderer(footprints.camera);
  for (auto _ : state) {
    Collect(renderer, footprints);
    benchmark::DoNotOptimize(renderer.Walls().Count());
  }
  state.counters["walls"] = renderer.Walls().Count();
}
BENCHMARK(BM_CollectBuildings)->Unit(benchmark::kMillisecond);

void BM_DrawFacesOf2000Buildings(benchmark::State& state) {
  Footprints& footprints = SharedFootprints();
  jPerspectiveRenderer renderer(footprints.camera);
  GraphicsCanvas* canvas = CreateDibCanvas(nullptr, kWidth, kHeight);
  if (canvas == nullptr) {
    state.SkipWithError("no canvas");
    return;
  }
  for (auto _ : state) {
    // A fresh, unsorted collection each time, as every frame has.
    state.PauseTiming();
    Collect(renderer, footprints);
    CanvasClear(canvas, 0xF0F0F0);
    state.ResumeTiming();
    renderer.DrawFaces(canvas);
  }
  state.counters["walls"] = renderer.Walls().Count();
  state.counters["roofs"] = renderer.RoofEntries().Count();
  DestroyCanvas(canvas);
}
BENCHMARK(BM_DrawFacesOf2000Buildings)->Unit(benchmark::kMillisecond);

// The demo city tilted at 1:5 000 over its flyover, with a route across it; range(0) 1 raises
// the buildings, 0 leaves them flat.
void BM_TiltedDemoCityFrame(benchmark::State& state) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  std::string error;
  if (!mapgen::WriteDemoCity(mapgen::CityOptions{10, 1}, folder.File(u"democity.dcm"), nullptr,
                             &error) ||
      !platform::WriteFileAtomically(folder.File(u"system.oaf"),
                                     testsupport::MapTextFontBytes())) {
    state.SkipWithError("cannot write the demo folder");
    platform::SetDebugOutputSink({});
    return;
  }
  std::vector<std::string> args = {
      "--folder", folder.NativePath(), "--map", "democity", "--lat", "55.7468", "--lon",
      "37.6146", "--scale", "5000", "--size", "480x640", "--tilt", "82", "--from",
      "55.7452,37.6118", "--to", "55.7490,37.6183", "--out", folder.NativePath() + "frame.bmp"};
  if (state.range(0) != 0) args.push_back("--buildings");
  render::RenderOptions options;
  render::FrameRenderer renderer;
  if (!render::ParseRenderOptions(args, options, error) || !renderer.Open(options, error)) {
    state.SkipWithError(error.c_str());
    platform::SetDebugOutputSink({});
    return;
  }
  renderer.Draw();  // loads the cells
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderer.Draw());
  }
  platform::SetDebugOutputSink({});
}
BENCHMARK(BM_TiltedDemoCityFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
