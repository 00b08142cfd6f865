// One whole 3D frame as the navigator asks for it: Get3DImage565 of a 240 × 320 view over a
// window of dc3gen's textured boxes (some with alpha textures), rendered on the software device
// and read back into the caller's buffer. Aim: well within a 100 ms frame at 100 boxes; the
// box count is the argument, so the report shows how the frame grows with the scene.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/draw/scene3d/Relief3DExports.h"
#include "relief3d/models/CModelDatabase.h"
#include "relief3d/CRenderer3D.h"
#include "tests/support/program/TempFolder.h"
#include "tools/dc3gen/BoxScene.h"

namespace {

constexpr double kLongitude = 7.42;
constexpr double kLatitude = 43.73;
constexpr uint32_t kWidth = 240;
constexpr uint32_t kHeight = 320;

void BM_Get3DImage565(benchmark::State& state) {
  testsupport::TempFolder folder;
  dc3gen::BoxSceneOptions options;
  options.boxes = static_cast<int>(state.range(0));
  options.latitude = kLatitude;
  options.longitude = kLongitude;
  dc3writer::WriteSceneFile(dc3gen::BuildBoxScene(options), folder.File(u"boxes.DC3"), nullptr,
                            nullptr);
  const std::u16string mapName = folder.File(u"boxes.dcm");
  const char16_t* names[] = {mapName.c_str()};
  relief3d::CModelDatabase database;
  database.SetMapNames(1, names);
  relief3d::CRenderer3D renderer(&database);
  Relief3DWindow window{kWidth, kHeight};
  if (renderer.Initialize(&window, 1, 45.0f) == 0 ||
      renderer.SetViewportSize(kWidth, kHeight) == 0 ||
      renderer.View().SetProjection(kLongitude, kLatitude - 0.0005, 200.0, 45.0f, 1.0f, kWidth,
                                    kHeight, 20.0f, 60.0f, 3.0f, 1) == 0) {
    state.SkipWithError("no view of the box scene");
    return;
  }
  std::vector<uint16_t> image(size_t{kWidth} * kHeight);
  const auto bytes = static_cast<uint32_t>(image.size() * 2);
  for (auto _ : state) {
    if (renderer.Get3DImage565(0x3050A0, 1.0, 0xC0C0C0, bytes, image.data()) == 0) {
      state.SkipWithError("frame refused");
      return;
    }
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(BM_Get3DImage565)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
