// The 3D building models in the tilted view.
//
// BM_DenseModelWindow: SetProjection and Get3DImage565 as the map pass asks for them each frame
// (the navigator's camera: map scale ÷ 6 at 1:1 800, the largest scale the 200 m tiles of the
// window hold; 60 degrees, tilt 37 degrees for its default 80-degree camera, depth factor 4), at
// 240 × 320 and 480 × 640, over a written window of about 30 000 triangles (3 000 of dc3gen's
// boxes in 3 × 3 tiles of 200 m). The "triangles" counter is what reached the software device's
// rasteriser per frame. Aim: under 12 ms at 480 × 640 on one core (Release).
//
// BM_DemoCityCamera: SetProjection and Get3DImage565 over the demo city's own models
// (democity.DC3 of the build's program folder) at 480 × 640 through two cameras: a driver's
// (0: 150 m above the centre, looking north 37 degrees down) and a street-level one (1: 15 m
// up, looking east 10 degrees down along the street, walls in front of walls). Counters per frame:
// triangles handed to the device ("drawn"), those that reached its rasteriser after culling and
// clipping, pixels written (overdraw counted), rasterised triangles left out whole behind the
// depth buffer's tiles ("behind"), and draws left out whole before their triangles
// ("draws_behind"). Aim: under 5 ms each on one core (Release); the street-level
// one under 3.5 ms.
//
// BM_DemoCityTiltedFrame: a whole tilted 480 × 640 frame of the demo city at 1:5 000 from the
// build's program folder (democity.dcm, democity.DC3, libRelief3D.so), through the render tool,
// without (0) and with (1) the models; time per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/draw/scene3d/Relief3DExports.h"
#include "platform/DebugOutput.h"
#include "platform/files/File.h"
#include "platform/Text.h"
#include "relief3d/models/CModelDatabase.h"
#include "relief3d/CRenderer3D.h"
#include "relief3d/device/SoftDevice.h"
#include "tests/support/program/TempFolder.h"
#include "tools/dc3gen/BoxScene.h"
#include "tools/mapgen/city/CityFrame.h"
#include "tools/render/FrameRenderer.h"

namespace {

constexpr double kLongitude = 7.42;
constexpr double kLatitude = 43.73;
constexpr int kBoxes = 3000;  // 10 triangles a box
constexpr double kTileEdgeM = 200.0;
constexpr double kNavigatorScale = 1800.0 / 6.0;
constexpr float kNavigatorFieldOfViewDeg = 60.0f;
constexpr float kNavigatorTiltDeg = 37.0f;
constexpr float kNavigatorDepthFactor = 4.0f;
constexpr float kScreenDiagonalM = 0.1f;

void BM_DenseModelWindow(benchmark::State& state) {
  const auto width = static_cast<uint32_t>(state.range(0));
  const auto height = static_cast<uint32_t>(state.range(1));
  testsupport::TempFolder folder;
  dc3gen::BoxSceneOptions options;
  options.boxes = kBoxes;
  options.latitude = kLatitude;
  options.longitude = kLongitude;
  options.tileEdgeM = kTileEdgeM;
  std::string error;
  if (!dc3writer::WriteSceneFile(dc3gen::BuildBoxScene(options), folder.File(u"dense.DC3"),
                                 nullptr, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::u16string mapName = folder.File(u"dense.dcm");
  const char16_t* names[] = {mapName.c_str()};
  relief3d::CModelDatabase database;
  database.SetMapNames(1, names);
  relief3d::CRenderer3D renderer(&database);
  Relief3DWindow window{width, height};
  if (renderer.Initialize(&window, 1, 45.0f) == 0 || renderer.SetViewportSize(width, height) == 0) {
    state.SkipWithError("no device");
    return;
  }
  std::vector<uint16_t> image(size_t{width} * height);
  const auto bytes = static_cast<uint32_t>(image.size() * 2);
  const uint64_t before = renderer.Device()->Counters().trianglesRasterised;
  const uint64_t pixelsBefore = renderer.Device()->Counters().pixelsWritten;
  for (auto _ : state) {
    if (renderer.View().SetProjection(kLongitude, kLatitude, kNavigatorScale,
                                      kNavigatorFieldOfViewDeg, kScreenDiagonalM, width, height,
                                      0.0f, kNavigatorTiltDeg, kNavigatorDepthFactor, 1) == 0 ||
        renderer.Get3DImage565(0xFF00FF, 1.0, 0xF0F0F0, bytes, image.data()) == 0) {
      state.SkipWithError("frame refused");
      return;
    }
    benchmark::DoNotOptimize(image.data());
  }
  const uint64_t drawn = renderer.Device()->Counters().trianglesRasterised - before;
  state.counters["triangles"] =
      benchmark::Counter(static_cast<double>(drawn) / static_cast<double>(state.iterations()));
  state.counters["pixels"] = benchmark::Counter(
      static_cast<double>(renderer.Device()->Counters().pixelsWritten - pixelsBefore) /
      static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DenseModelWindow)->Args({240, 320})->Args({480, 640})->Unit(benchmark::kMillisecond);

// The library's eye stands at the map scale × the screen diagonal ÷ tan(half its 45-degree
// field of view) ÷ 2 metres above the ground.
constexpr float kCameraFieldOfViewDeg = 45.0f;
constexpr double kHalfFieldTangent = 0.41421356237309503;  // tan(22.5 degrees)

struct DemoCamera {
  double heightM;
  float pitchDeg;
  float headingDeg;
};
constexpr DemoCamera kDemoCameras[] = {{150.0, 37.0f, 0.0f}, {15.0, 10.0f, 90.0f}};

void BM_DemoCityCamera(benchmark::State& state) {
  const DemoCamera& camera = kDemoCameras[state.range(0)];
  constexpr uint32_t kWidth = 480;
  constexpr uint32_t kHeight = 640;
  const std::u16string mapName =
      platform::Utf8ToUtf16(std::string(ORTNAV_PROGRAM_FOLDER_DIR) + "/democity.dcm");
  const char16_t* names[] = {mapName.c_str()};
  relief3d::CModelDatabase database;
  database.SetMapNames(1, names);
  relief3d::CRenderer3D renderer(&database);
  Relief3DWindow window{kWidth, kHeight};
  if (renderer.Initialize(&window, 1, kCameraFieldOfViewDeg) == 0 ||
      renderer.SetViewportSize(kWidth, kHeight) == 0) {
    state.SkipWithError("no device");
    return;
  }
  const double scale = camera.heightM * 2.0 * kHalfFieldTangent / kScreenDiagonalM;
  std::vector<uint16_t> image(size_t{kWidth} * kHeight);
  const auto bytes = static_cast<uint32_t>(image.size() * 2);
  auto frame = [&] {
    return renderer.View().SetProjection(mapgen::kCityLongitudeDeg, mapgen::kCityLatitudeDeg,
                                         scale, kNavigatorFieldOfViewDeg, kScreenDiagonalM,
                                         kWidth, kHeight, camera.headingDeg, camera.pitchDeg,
                                         kNavigatorDepthFactor, 1) != 0 &&
           renderer.Get3DImage565(0xFF00FF, 1.0, 0xF0F0F0, bytes, image.data()) != 0;
  };
  if (!frame()) {  // the first frame loads the tiles
    state.SkipWithError("frame refused (no democity.DC3 in the program folder?)");
    return;
  }
  const relief3d::device::DeviceCounters before = renderer.Device()->Counters();
  for (auto _ : state) {
    if (!frame()) {
      state.SkipWithError("frame refused");
      return;
    }
    benchmark::DoNotOptimize(image.data());
  }
  const relief3d::device::DeviceCounters& after = renderer.Device()->Counters();
  const auto perFrame = [&](uint64_t count) {
    return benchmark::Counter(static_cast<double>(count) /
                              static_cast<double>(state.iterations()));
  };
  state.counters["drawn"] = perFrame(after.primitives - before.primitives);
  state.counters["triangles"] = perFrame(after.trianglesRasterised - before.trianglesRasterised);
  state.counters["pixels"] = perFrame(after.pixelsWritten - before.pixelsWritten);
  state.counters["behind"] = perFrame(after.trianglesBehind - before.trianglesBehind);
  state.counters["draws_behind"] = perFrame(after.drawsBehind - before.drawsBehind);
}
BENCHMARK(BM_DemoCityCamera)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DemoCityTiltedFrame(benchmark::State& state) {
  platform::SetDebugOutputSink([](std::string_view) {});
  render::RenderOptions options;
  options.folder = ORTNAV_PROGRAM_FOLDER_DIR;
  options.map = "democity";
  options.latitudeDeg = mapgen::kCityLatitudeDeg;
  options.longitudeDeg = mapgen::kCityLongitudeDeg;
  options.scale = 5000;
  options.width = 480;
  options.height = 640;
  options.tilt = 0.2;
  options.tiltDeg = 82.0;
  options.models = state.range(0) != 0;
  render::FrameRenderer renderer;
  std::string error;
  if (!renderer.Open(options, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  renderer.Draw();  // the cells and the model tiles are loaded by the first frame
  for (auto _ : state) {
    benchmark::DoNotOptimize(renderer.Draw());
  }
  render::BindSceneLibrary(false);
  platform::SetDebugOutputSink({});
}
BENCHMARK(BM_DemoCityTiltedFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
