// Full frames at 480x640 through the map drawing pass, the scale bar and the compass: the demo
// city at 1:5 000, 1:25 000 and 1:200 000, and Monaco (imported from OpenStreetMap into the
// build's program folder) at 1:5 000, 1:25 000 and 1:100 000, each warm (the cells loaded by an
// earlier frame) and cold (the first frame after opening the map); time per frame. And the
// stroke of one round-joined 8-segment polyline, against Cairo stroking the same line with
// round joins and caps into an RGB565 image in the same run. And the demo city at 1:10 000 with
// its jams against the same frame without them. And frames with a planned route across the
// view (its line, manoeuvre arrow and flags), flat, against the same frames without it: the
// demo city at 1:10 000 (also with its jams) and Monaco at 1:10 000. And the warm frames of a
// map named by the environment (BM_OwnMapFrame), for large imports. And Monaco's warm frames
// without names (BM_MonacoFrameNoNames), the figure set beside Mapnik's frame without text.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/graphics/graphics.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/labels/jKeptLabelPass.h"
#include "engine/graphics/primitives.h"
#include "platform/DebugOutput.h"
#include "platform/ProcessUsage.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"
#include "tests/support/contexts/MapTextSetup.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/CityFrame.h"
#include "tools/mapgen/city/DemoCity.h"
#include "tools/mapgen/city/DemoJams.h"
#include "tools/render/FrameRenderer.h"

namespace {

constexpr int32_t kFrameWidth = 480;
constexpr int32_t kFrameHeight = 640;
// Port Hercule, between the Rock and Monte-Carlo, as the demo frames show it.
constexpr double kMonacoLatitudeDeg = 43.7340;
constexpr double kMonacoLongitudeDeg = 7.4230;

// Writes the demo city (with its jam file when jams) into folder and the options of a frame of
// it at scale; false when the benchmark was skipped.
bool DemoCityOptions(benchmark::State& state, const testsupport::ScopedProgramFolder& folder,
                     double scale, bool jams, render::RenderOptions& options) {
  std::string error;
  if (!mapgen::WriteDemoCity(mapgen::CityOptions{10, 1}, folder.File(u"democity.dcm"), nullptr,
                             &error) ||
      !platform::WriteFileAtomically(folder.File(u"system.oaf"),
                                     testsupport::MapTextFontBytes()) ||
      (jams && !mapgen::WriteDemoJams(mapgen::CityOptions{10, 1}, folder.File(u"democity.jam"),
                                      nullptr, &error))) {
    state.SkipWithError("cannot write the demo folder");
    return false;
  }
  options.folder = folder.NativePath();
  options.map = "democity";
  options.latitudeDeg = mapgen::kCityLatitudeDeg;
  options.longitudeDeg = mapgen::kCityLongitudeDeg;
  options.scale = scale;
  options.width = kFrameWidth;
  options.height = kFrameHeight;
  options.jams = jams;
  options.out = folder.NativePath() + "frame.bmp";
  return true;
}

// Opens the demo city (with its jam file applied in the wide-line form when jams) in renderer
// and draws the first frame, which loads the cells; false when the benchmark was skipped.
bool OpenDemoCity(benchmark::State& state, const testsupport::ScopedProgramFolder& folder,
                  double scale, bool jams, render::FrameRenderer& renderer,
                  const render::RouteFrameOptions& route = {}) {
  render::RenderOptions options;
  if (!DemoCityOptions(state, folder, scale, jams, options)) return false;
  options.route = route;
  std::string error;
  if (!renderer.Open(options, error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  renderer.Draw();
  return true;
}

void BM_DemoCityFrame(benchmark::State& state) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  render::FrameRenderer renderer;
  if (OpenDemoCity(state, folder, static_cast<double>(state.range(0)), false, renderer)) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(renderer.Draw());
    }
  }
  platform::SetDebugOutputSink({});
}
BENCHMARK(BM_DemoCityFrame)->Arg(5000)->Arg(25000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The demo city at 1:10 000 without (0) and with (1) its jams drawn as wide lines.
void BM_DemoCityJamFrame(benchmark::State& state) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  render::FrameRenderer renderer;
  if (OpenDemoCity(state, folder, 10000.0, state.range(0) != 0, renderer)) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(renderer.Draw());
    }
  }
  platform::SetDebugOutputSink({});
}
BENCHMARK(BM_DemoCityJamFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A route between two points (degrees).
render::RouteFrameOptions RouteBetween(double fromLatDeg, double fromLonDeg, double toLatDeg,
                                       double toLonDeg) {
  render::RouteFrameOptions route;
  route.haveFrom = true;
  route.haveTo = true;
  route.from = {fromLatDeg * kRadiansPerDegree, fromLonDeg * kRadiansPerDegree};
  route.to = {toLatDeg * kRadiansPerDegree, toLonDeg * kRadiansPerDegree};
  return route;
}

// The demo city at 1:10 000 without a route (0), with one from the south-west of the view to
// its north-east (1), and with that route and the demo jams as wide lines (2).
void BM_DemoCityRouteFrame(benchmark::State& state) {
  platform::SetDebugOutputSink([](std::string_view) {});
  testsupport::ScopedProgramFolder folder;
  render::FrameRenderer renderer;
  const render::RouteFrameOptions route =
      state.range(0) == 0 ? render::RouteFrameOptions{}
                          : RouteBetween(mapgen::kCityLatitudeDeg - 0.003,
                                         mapgen::kCityLongitudeDeg - 0.004,
                                         mapgen::kCityLatitudeDeg + 0.003,
                                         mapgen::kCityLongitudeDeg + 0.004);
  if (OpenDemoCity(state, folder, 10000.0, state.range(0) == 2, renderer, route)) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(renderer.Draw());
    }
  }
  platform::SetDebugOutputSink({});
}
BENCHMARK(BM_DemoCityRouteFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Monaco as the build imported it, with the build's font; false (the benchmark skipped) when
// the build had no OpenStreetMap data.
bool MonacoOptions(benchmark::State& state, render::RenderOptions& options) {
  options.folder = ORTNAV_PROGRAM_FOLDER_DIR;
  options.map = "monaco";
  if (!platform::FileExists(platform::Utf8ToUtf16(options.folder + "/monaco.dcm"))) {
    state.SkipWithError("no monaco.dcm in the build's program folder");
    return false;
  }
  options.latitudeDeg = kMonacoLatitudeDeg;
  options.longitudeDeg = kMonacoLongitudeDeg;
  options.scale = static_cast<double>(state.range(0));
  options.width = kFrameWidth;
  options.height = kFrameHeight;
  return true;
}

// Monaco's frames drawn warm, one a benchmark iteration; beforeEach runs before every frame,
// inside the timed loop.
template <class BeforeEach>
void MonacoFrames(benchmark::State& state, bool names, BeforeEach beforeEach) {
  platform::SetDebugOutputSink([](std::string_view) {});
  render::RenderOptions options;
  std::string error;
  render::FrameRenderer renderer;
  options.names = names;
  if (!MonacoOptions(state, options) || !renderer.Open(options, error)) {
    if (!error.empty()) state.SkipWithError(error.c_str());
    return;
  }
  renderer.Draw();  // the cells are loaded by the first frame
  for (auto _ : state) {
    beforeEach(renderer);
    benchmark::DoNotOptimize(renderer.Draw());
  }
  platform::SetDebugOutputSink({});
}

void BM_MonacoFrame(benchmark::State& state) {
  MonacoFrames(state, true, [](render::FrameRenderer&) {});
}
BENCHMARK(BM_MonacoFrame)->Arg(5000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same frames with the labels placed in each (as when the view has moved): the kept label
// passes are forgotten before every frame, everything else warm.
void BM_MonacoFramePlaced(benchmark::State& state) {
  MonacoFrames(state, true, [](render::FrameRenderer& renderer) {
    renderer.Context()->labelList.KeptPasses().Clear();
  });
}
BENCHMARK(BM_MonacoFramePlaced)->Arg(5000)->Arg(25000)->Unit(benchmark::kMillisecond);

// The same frames without names (symbols still drawn): the figure set beside Mapnik's frame
// without its text symbolizers (bench/peers/mapnik_frame.py --names off).
void BM_MonacoFrameNoNames(benchmark::State& state) {
  MonacoFrames(state, false, [](render::FrameRenderer&) {});
}
BENCHMARK(BM_MonacoFrameNoNames)->Arg(5000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A map of one's own, for the frames of large imports (a tiled extract, a region of a set):
// ORTNAV_BENCH_MAP names it as FOLDER/NAME (FOLDER holding NAME.dcm, and the font system.oaf
// for the labels), ORTNAV_BENCH_AT the view's centre as LAT,LON in degrees. Skipped without
// them. At 1:5 000, 1:25 000, 1:200 000 and 1:1 000 000: warm frames (mode 0: the same view
// again, its extractions kept) and moved ones (mode 1: the view goes a screen east and back in
// turn, so each frame extracts what it shows again, as a pan does).
bool OwnMapOptions(benchmark::State& state, render::RenderOptions& options) {
  const char* map = std::getenv("ORTNAV_BENCH_MAP");
  const char* at = std::getenv("ORTNAV_BENCH_AT");
  double lat = 0.0;
  double lon = 0.0;
  if (map == nullptr || at == nullptr || std::sscanf(at, "%lf,%lf", &lat, &lon) != 2) {
    state.SkipWithError("set ORTNAV_BENCH_MAP=FOLDER/NAME and ORTNAV_BENCH_AT=LAT,LON");
    return false;
  }
  const std::string path(map);
  const size_t slash = path.find_last_of('/');
  options.folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  options.map = slash == std::string::npos ? path : path.substr(slash + 1);
  options.latitudeDeg = lat;
  options.longitudeDeg = lon;
  options.scale = static_cast<double>(state.range(0));
  options.width = kFrameWidth;
  options.height = kFrameHeight;
  return true;
}

void BM_OwnMapFrame(benchmark::State& state) {
  platform::SetDebugOutputSink([](std::string_view) {});
  render::RenderOptions options;
  std::string error;
  render::FrameRenderer renderer;
  if (!OwnMapOptions(state, options) || !renderer.Open(options, error)) {
    if (!error.empty()) state.SkipWithError(error.c_str());
    platform::SetDebugOutputSink({});
    return;
  }
  // A screen's width east in degrees: 480 pixels of 1/8 mm at the scale.
  const double metres = kFrameWidth / 8.0 / 1000.0 * options.scale;
  const double east =
      metres / (111319.49 * std::cos(options.latitudeDeg * 3.14159265358979 / 180.0));
  const bool moving = state.range(1) != 0;
  if (moving)
    renderer.SetView(options.latitudeDeg, options.longitudeDeg + east, options.scale, false);
  renderer.Draw();  // the cells are loaded by the first frames
  bool away = false;
  for (auto _ : state) {
    if (moving) {
      renderer.SetView(options.latitudeDeg, options.longitudeDeg + (away ? east : 0.0),
                       options.scale, false);
      away = !away;
    }
    benchmark::DoNotOptimize(renderer.Draw());
  }
  platform::SetDebugOutputSink({});
}
BENCHMARK(BM_OwnMapFrame)
    ->ArgsProduct({{5000, 25000, 200000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Monaco at 1:10 000 without (0) and with (1) a route from the foot of the Rock along the
// harbour to Monte-Carlo.
void BM_MonacoRouteFrame(benchmark::State& state) {
  platform::SetDebugOutputSink([](std::string_view) {});
  render::RenderOptions options;
  std::string error;
  render::FrameRenderer renderer;
  if (!MonacoOptions(state, options)) return;
  if (state.range(1) != 0) options.route = RouteBetween(43.7308, 7.4197, 43.7395, 7.4270);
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
BENCHMARK(BM_MonacoRouteFrame)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// The first frame after the map was opened: its cells are loaded on the way. Time per frame is
// the drawing's wall time; beside it, per cold frame: its CPU time (cold_ms), its page faults
// (faults, from the system's usage report; perf_faults from the kernel's fault counter where it
// can be opened), the page faults and CPU time of the very first cold frame of the benchmark's
// map in the process (first_faults, first_ms: it also pays for the code and the allocator's
// first pages), and the CPU time of a warm frame of the same view drawn after the last cold one
// (warm_ms) with the ratios of the two (cold/warm, first/warm).
struct FirstColdFrame {
  double faults = -1.0;
  double cpuSeconds = -1.0;
};

void MeasureColdFrames(benchmark::State& state, const render::RenderOptions& options,
                       FirstColdFrame& first) {
  const platform::PageFaultCounter perfFaults;
  double coldCpu = 0.0;
  double coldFaults = 0.0;
  double coldPerfFaults = 0.0;
  int64_t frames = 0;
  std::unique_ptr<render::FrameRenderer> last;
  for (auto _ : state) {
    last.reset();
    auto renderer = std::make_unique<render::FrameRenderer>();
    std::string error;
    if (!renderer->Open(options, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    const platform::ProcessUsage before = platform::QueryProcessUsage();
    const uint64_t perfBefore = perfFaults.Read();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(renderer->Draw());
    const auto end = std::chrono::steady_clock::now();
    const uint64_t perfAfter = perfFaults.Read();
    const platform::ProcessUsage after = platform::QueryProcessUsage();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    const double faults = static_cast<double>(after.minorFaults + after.majorFaults -
                                              before.minorFaults - before.majorFaults);
    if (first.faults < 0.0) {
      first.faults = faults;
      first.cpuSeconds = after.cpuSeconds - before.cpuSeconds;
    }
    coldCpu += after.cpuSeconds - before.cpuSeconds;
    coldFaults += faults;
    coldPerfFaults += static_cast<double>(perfAfter - perfBefore);
    ++frames;
    last = std::move(renderer);
  }
  if (frames > 0 && last != nullptr) {
    constexpr int kWarmFrames = 10;
    last->Draw();  // the extraction kept for a frame of the same view
    const platform::ProcessUsage before = platform::QueryProcessUsage();
    for (int i = 0; i < kWarmFrames; ++i) benchmark::DoNotOptimize(last->Draw());
    const platform::ProcessUsage after = platform::QueryProcessUsage();
    const double warmCpu = (after.cpuSeconds - before.cpuSeconds) / kWarmFrames;
    const double cold = coldCpu / static_cast<double>(frames);
    state.counters["cold_ms"] = cold * 1e3;
    state.counters["warm_ms"] = warmCpu * 1e3;
    state.counters["cold/warm"] = warmCpu > 0.0 ? cold / warmCpu : 0.0;
    state.counters["first/warm"] = warmCpu > 0.0 ? first.cpuSeconds / warmCpu : 0.0;
    state.counters["faults"] = coldFaults / static_cast<double>(frames);
    state.counters["first_faults"] = first.faults;
    state.counters["first_ms"] = first.cpuSeconds * 1e3;
    if (perfFaults.IsOpen()) {
      state.counters["perf_faults"] = coldPerfFaults / static_cast<double>(frames);
    }
  }
}

void BM_MonacoColdFrame(benchmark::State& state) {
  platform::SetDebugOutputSink([](std::string_view) {});
  static FirstColdFrame first;
  render::RenderOptions options;
  if (MonacoOptions(state, options)) MeasureColdFrames(state, options, first);
  platform::SetDebugOutputSink({});
}
BENCHMARK(BM_MonacoColdFrame)
    ->Arg(5000)
    ->Arg(25000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The demo city's first frames, measured as Monaco's are.
void BM_DemoCityColdFrame(benchmark::State& state) {
  platform::SetDebugOutputSink([](std::string_view) {});
  static FirstColdFrame first;
  testsupport::ScopedProgramFolder folder;
  render::RenderOptions options;
  if (DemoCityOptions(state, folder, static_cast<double>(state.range(0)), false, options)) {
    MeasureColdFrames(state, options, first);
  }
  platform::SetDebugOutputSink({});
}
BENCHMARK(BM_DemoCityColdFrame)
    ->Arg(5000)
    ->Arg(25000)
    ->Arg(200000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// An 8-segment zigzag across a 480-pixel canvas, off the pixel grid, with sharp and gentle
// turns; stroked with round joins and ends.
constexpr int kStrokeSide = 480;
constexpr int kStrokeBatch = 64;
constexpr ColorRef kStrokeColor = 0x0030A0E0;  // 0x00BBGGRR
const jPointD kZigzag[9] = {{20.3, 400.6},  {70.1, 120.4},  {130.7, 380.2},
                            {190.2, 90.9},  {250.6, 300.3}, {300.4, 260.8},
                            {360.9, 420.1}, {410.3, 150.7}, {460.8, 330.5}};

void BM_StrokePolylineRound(benchmark::State& state) {
  const double width = static_cast<double>(state.range(0));
  GraphicsCanvas* canvas = CreateDibCanvas(nullptr, kStrokeSide, kStrokeSide);
  CanvasClear(canvas, 0x00FFFFFF);
  CanvasSetAntiAlias(canvas, 1);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, kStrokeSide, kStrokeSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0xE0 / 255.0, 0xA0 / 255.0, 0x30 / 255.0);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

  using Clock = std::chrono::steady_clock;
  double oursSeconds = 0;
  double cairoSeconds = 0;
  int64_t calls = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kStrokeBatch; ++i) {
      CanvasDrawPolylineRoundF(canvas, kZigzag, 9, width, kStrokeColor);
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < kStrokeBatch; ++i) {
      cairo_new_path(cr);
      cairo_move_to(cr, kZigzag[0].x, kZigzag[0].y);
      for (int k = 1; k < 9; ++k) cairo_line_to(cr, kZigzag[k].x, kZigzag[k].y);
      cairo_stroke(cr);
    }
    const auto t2 = Clock::now();
    const double ours = std::chrono::duration<double>(t1 - t0).count();
    oursSeconds += ours;
    cairoSeconds += std::chrono::duration<double>(t2 - t1).count();
    calls += kStrokeBatch;
    state.SetIterationTime(ours / kStrokeBatch);
  }
  state.counters["ours_us"] = oursSeconds / static_cast<double>(calls) * 1e6;
  state.counters["cairo_us"] = cairoSeconds / static_cast<double>(calls) * 1e6;
  state.counters["ours/cairo"] = cairoSeconds > 0 ? oursSeconds / cairoSeconds : 0;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  DestroyCanvas(canvas);
}
BENCHMARK(BM_StrokePolylineRound)
    ->Arg(3)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
