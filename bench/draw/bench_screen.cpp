// The screen context's frame work on a 480 x 640 display at 192 dots per inch (the
// double-density handheld), headless.
//  - BM_PresentRepaint: one full frame: the demo city (grid 10, seed 1) is the current map and
//    every iteration asks for a repaint, so the frame clears the first buffer, runs the map
//    pass, copies into the second buffer, paints the overlays and shows it on the display. The
//    program folder has no font file, so texts cost nothing.
//  - BM_PresentCopy: a frame without a repaint: the copy, the overlays and the display.
//  - BM_ZoomPreview/<factor x 100>: the zoom preview of a painted frame, stretched (200) and
//    shrunk (50), shown on the display.
// Times in milliseconds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/HandheldDisplay.h"
#include "engine/screen/jScreenContext.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/contexts/HeadlessScreenContext.h"
#include "tests/support/program/TempFolder.h"
#include "tools/mapgen/city/DemoCity.h"

namespace {

constexpr int32_t kWidth = bench::kHandheldWidth;
constexpr int32_t kHeight = bench::kHandheldHeight;
constexpr jBox kScreen{0, 0, kWidth - 1, kHeight - 1};

class ScreenSetup {
 public:
  ScreenSetup() : m_display(bench::HandheldDisplayConfig()), m_context(&m_display) {
    m_context.SetViewSize(kWidth, kHeight);
    const std::u16string path = m_folder.File(u"democity.dcm");
    std::string error;
    if (!mapgen::WriteDemoCity(mapgen::CityOptions{10, 1}, path, nullptr, &error)) {
      m_error = "the demo city could not be written: " + error;
      return;
    }
    if (!testsupport::AddUnopenedMap(m_context, path) || m_context.SelectMapByName(path) != 0) {
      m_error = "the demo city did not open";
      return;
    }
    m_context.ShowWholeMap();
    m_context.SetScale(12000.0);
  }

  const std::string& Error() const { return m_error; }
  testsupport::HeadlessScreenContext& Context() { return m_context; }

 private:
  testsupport::ScopedProgramFolder m_folder;
  platform::fw::HeadlessDisplay m_display;
  testsupport::HeadlessScreenContext m_context;
  std::string m_error;
};

void BM_PresentRepaint(benchmark::State& state) {
  ScreenSetup setup;
  if (!setup.Error().empty()) {
    state.SkipWithError(setup.Error().c_str());
    return;
  }
  auto& context = setup.Context();
  for (auto _ : state) {
    context.Invalidate(1);
    context.Present(nullptr, kScreen);
  }
}
BENCHMARK(BM_PresentRepaint)->Unit(benchmark::kMillisecond);

void BM_PresentCopy(benchmark::State& state) {
  ScreenSetup setup;
  if (!setup.Error().empty()) {
    state.SkipWithError(setup.Error().c_str());
    return;
  }
  auto& context = setup.Context();
  context.Present(nullptr, kScreen);
  for (auto _ : state) context.Present(nullptr, kScreen);
}
BENCHMARK(BM_PresentCopy)->Unit(benchmark::kMillisecond);

void BM_ZoomPreview(benchmark::State& state) {
  ScreenSetup setup;
  if (!setup.Error().empty()) {
    state.SkipWithError(setup.Error().c_str());
    return;
  }
  auto& context = setup.Context();
  context.drawPattern = true;
  context.Present(nullptr, kScreen);
  const double factor = static_cast<double>(state.range(0)) / 100.0;
  for (auto _ : state) {
    if (context.ZoomPreview(nullptr, factor) != 1) {
      state.SkipWithError("the preview was refused");
      return;
    }
  }
}
BENCHMARK(BM_ZoomPreview)->Arg(200)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
