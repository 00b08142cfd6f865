// The 3D view's per-frame costs outside the device: TransUnits over many caller points (items
// are points, so the report shows the time per point; aim at most 20 ns), building one dense
// model tile into device buffers, and moving the 3 × 3 tile window by one tile (three tiles
// reloaded) against a jump that reloads all nine (aim: a one-tile move within a 20 ms frame).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "relief3d/CCamera3D.h"
#include "relief3d/CDevice3D.h"
#include "relief3d/models/CModelDatabase.h"
#include "relief3d/CTileGrid3D.h"
#include "relief3d/CView3D.h"
#include "relief3d/device/SoftAdapter.h"
#include "relief3d/device/SoftDevice.h"
#include "tests/support/program/TempFolder.h"
#include "tools/dc3gen/BoxScene.h"

namespace {

namespace dev = relief3d::device;

constexpr double kLongitude = 7.42;
constexpr double kLatitude = 43.73;

// A software device, the library's device state and a database over a dense box scene.
class DenseScene {
 public:
  DenseScene() {
    dc3gen::BoxSceneOptions options;
    options.boxes = 3000;
    options.latitude = kLatitude;
    options.longitude = kLongitude;
    dc3writer::WriteSceneFile(dc3gen::BuildBoxScene(options), m_folder.File(u"dense.DC3"),
                              nullptr, nullptr);
    m_mapName = m_folder.File(u"dense.dcm");
    const char16_t* names[] = {m_mapName.c_str()};
    database.SetMapNames(1, names);
    m_adapter = dev::CreateSoftAdapter(dev::kSdkVersion);
    dev::PresentParameters pp;
    pp.backBufferWidth = 240;
    pp.backBufferHeight = 320;
    pp.backBufferFormat = dev::kFormatR5G6B5;
    pp.windowed = 1;
    pp.enableAutoDepthStencil = 1;
    pp.autoDepthStencilFormat = dev::kDepth24S8;
    m_adapter->CreateDevice(0, 0, nullptr, 0, &pp, &m_device);
    state.Attach(&database, m_device);
  }
  ~DenseScene() {
    if (m_device != nullptr) m_device->Release();
    m_adapter->Release();
  }

  relief3d::CModelDatabase database;
  relief3d::CDevice3D state;

 private:
  testsupport::TempFolder m_folder;
  std::u16string m_mapName;
  dev::SoftAdapter* m_adapter = nullptr;
  dev::SoftDevice* m_device = nullptr;
};

void BM_TransUnits(benchmark::State& state) {
  relief3d::CModelDatabase database;
  relief3d::CTileGrid3D grid(&database);
  relief3d::CCamera3D camera;
  relief3d::CView3D view(&camera, &grid);
  view.SetProjection(kLongitude, kLatitude, 2000.0, 45.0f, 1.0f, 480, 640, 30.0f, 40.0f, 3.0f,
                     1);
  relief3d::Point2d c1;
  relief3d::Point2d c2;
  view.GetClipGeoArea(c1, c2);
  view.SetClipUnits(0.0, 0.0, 10000.0, 10000.0);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 10000.0);
  std::vector<relief3d::Point2d> in(10000);
  for (auto& p : in) p = {unit(random), unit(random)};
  std::vector<relief3d::Point2d> out(in.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(view.TransUnits(static_cast<int>(in.size()), in.data(), out.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_TransUnits);

void BM_BuildDenseTile(benchmark::State& state) {
  DenseScene scene;
  relief3d::CTileGrid3D grid(&scene.database, &scene.state);
  grid.SelectArea(kLongitude, kLatitude, 2000.0);
  relief3d::CModelTile* middle = grid.Tile(4);
  const int column = middle->Column();
  const int row = middle->Row();
  for (auto _ : state) {
    middle->Load(column, row);
    benchmark::DoNotOptimize(middle->PrimitiveTotal());
  }
  state.counters["models"] = static_cast<double>(middle->Models().size());
}
BENCHMARK(BM_BuildDenseTile)->Unit(benchmark::kMillisecond);

void ShiftBackAndForth(benchmark::State& state, int step) {
  DenseScene scene;
  relief3d::CTileGrid3D grid(&scene.database, &scene.state);
  grid.SelectArea(kLongitude, kLatitude, 2000.0);
  const int column = grid.CurrentColumn();
  const int row = grid.CurrentRow();
  bool away = true;
  for (auto _ : state) {
    grid.ShiftGrid(away ? column + step : column, row);
    away = !away;
  }
}

void BM_ShiftOneTile(benchmark::State& state) { ShiftBackAndForth(state, 1); }
BENCHMARK(BM_ShiftOneTile)->Unit(benchmark::kMillisecond);

void BM_ReloadAllNine(benchmark::State& state) { ShiftBackAndForth(state, 3); }
BENCHMARK(BM_ReloadAllNine)->Unit(benchmark::kMillisecond);

}  // namespace
